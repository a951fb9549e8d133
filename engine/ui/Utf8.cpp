/*
 * Converts between UTF-8 and code points without failing: input that is not valid text becomes
 * U+FFFD in both directions. Decoding classifies each lead byte through SequenceLength, gathers
 * the continuation bytes and only then judges the value, while encoding picks the byte count from
 * the size of the code point.
 */
#include "engine/ui/Utf8.h"

namespace tamo::engine {

namespace {
constexpr char32_t Replacement = 0xFFFD;

// The length of the sequence a lead byte starts and the bits it carries, 0 for a bad lead.
int SequenceLength(unsigned char lead) {
  // C0 and C1 could only start overlong two-byte forms, so they count as bad leads, and the later
  // overlong test needs just the three- and four-byte cases.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}
}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = SequenceLength(lead);
    // The length test comes before any continuation byte is read, so a sequence cut off by the end
    // of the text never reads past it.
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
      out.push_back(Replacement);
      ++i;
      continue;
    }
    // The shift strips the length marker: for E2 82 AC the mask is 0x0F, leaving 2, and the two
    // continuation bytes make it 0x82 and then 0x20AC.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (!ok || overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out.push_back(Replacement);
      // Only the lead is skipped, so valid text right after it survives: E2 82 41 gives two
      // replacements and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(length);
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = Replacement;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace tamo::engine
