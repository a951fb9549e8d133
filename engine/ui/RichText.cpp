/*
 * Turns label markup into characters with one style each. The text is decoded to code points, then
 * the parser goes through it once, trying each '<' as a tag and emitting it as a plain character
 * when that fails. A stack holds the style in force: an opening tag pushes a changed copy and a
 * closing tag pops back. The escaping function relies on the parser's noparse handling, so the two
 * must change together.
 */
#include "engine/ui/RichText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/ui/Utf8.h"

namespace tamo::engine {

namespace {

// A tag longer than this is text: it also keeps a line of '<' without '>' linear.
constexpr size_t MaxTagLength = 128;
constexpr std::u32string_view NoParseEnd = U"</noparse>";

struct NamedColor {
  std::string_view name;
  Color color;
};
constexpr std::array<NamedColor, 10> Names{{{"black", Color::Black()},
                                            {"white", Color::White()},
                                            {"red", Color::Red()},
                                            {"green", Color::Green()},
                                            {"blue", Color::Blue()},
                                            {"yellow", Color::Yellow()},
                                            {"orange", {1, 128.0f / 255, 0, 1}},
                                            {"purple", {160.0f / 255, 32.0f / 255, 240.0f / 255, 1}},
                                            {"cyan", {0, 1, 1, 1}},
                                            {"grey", {0.5f, 0.5f, 0.5f, 1}}}};

// A lone quote or a pair that does not match is left in the value.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::optional<Color> ParseColor(std::string_view value) {
  for (const auto& named : Names)
    if (named.name == value) return named.color;
  if (value.empty() || value[0] != '#') return std::nullopt;
  std::string hex(value);
  // Short forms are widened before FromHex reads them: #f80 becomes #ff8800, and #f808 becomes
  // #ff880088.
  if (hex.size() == 4 || hex.size() == 5) {  // #RGB(A): each digit doubled
    std::string wide = "#";
    for (size_t i = 1; i < hex.size(); ++i) wide += std::string(2, hex[i]);
    hex = wide;
  }
  bool ok = false;
  Color color = Color::FromHex(hex, &ok);
  return ok ? std::optional<Color>(color) : std::nullopt;
}

std::optional<TextStyle> ParseSize(std::string_view value, TextStyle style) {
  bool percent = false;
  if (value.ends_with('%')) {
    percent = true;
    value.remove_suffix(1);
  } else if (value.ends_with("px")) {
    value.remove_suffix(2);
  }
  float number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The number must use up the whole value, so 12abc is refused. from_chars also accepts inf and
  // nan, which the finite check turns away. The limit of 10000 holds for percentages and absolute
  // sizes alike.
  if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(number) || number <= 0 ||
      number > 10000)
    return std::nullopt;
  style.sizeKind = percent ? TextStyle::SizeKind::Percent : TextStyle::SizeKind::Absolute;
  style.size = number;
  return style;
}

class Parser {
 public:
  explicit Parser(std::u32string_view source) : _source(source) {}

  ParsedText Run() {
    for (size_t i = 0; i < _source.size();) {
      if (_source[i] == U'<') {
        if (size_t next = TryTag(i); next != i) {
          i = next;
          continue;
        }
      }
      Emit(_source[i]);
      ++i;
    }
    return std::move(_out);
  }

 private:
  void Emit(char32_t c) {
    _out.chars.push_back(c);
    _out.styles.push_back(Current());
    // The count is measured from the link's first character, not incremented. If link a holds x,
    // then a nested link b around y, then z, emitting z sets a's count to 3, which takes in the y.
    if (Current().link >= 0) {
      TextLink& link = _out.links[static_cast<size_t>(Current().link)];
      link.count = _out.chars.size() - link.first;
    }
  }

  TextStyle& Current() { return _stack.back(); }

  // Reads the tag at `at`; returns where the text goes on, or `at` when it is no tag.
  size_t TryTag(size_t at) {
    const size_t limit = std::min(_source.size(), at + MaxTagLength);
    // Stopping at a second '<' lets a stray one stay as text while the tag after it is still read.
    size_t close = at + 1;
    while (close < limit && _source[close] != U'>' && _source[close] != U'<') ++close;
    if (close >= limit || _source[close] != U'>') return at;
    std::string tag;
    for (size_t k = at + 1; k < close; ++k) {
      // One non-ASCII character makes the whole tag plain text, so the narrowing cast below loses
      // nothing.
      if (_source[k] >= 0x80) return at;
      tag.push_back(static_cast<char>(_source[k]));
    }
    // Handled apart from Apply because noparse never goes on the stack; its end is found by
    // searching the source.
    if (tag == "noparse") return NoParse(close + 1);
    return Apply(tag) ? close + 1 : at;
  }

  // The characters inside still take the style in force around them. With no closing tag,
  // everything to the end of the source is literal.
  size_t NoParse(size_t from) {
    const size_t end = _source.find(NoParseEnd, from);
    const size_t stop = end == std::u32string_view::npos ? _source.size() : end;
    for (size_t k = from; k < stop; ++k) Emit(_source[k]);
    return end == std::u32string_view::npos ? stop : stop + NoParseEnd.size();
  }

  // Opening pushes a copy of the current style with one change; closing pops back to the
  // style before the innermost open tag of that name.
  bool Apply(std::string_view tag) {
    if (tag.starts_with('/')) return Close(tag.substr(1));
    const size_t equals = tag.find('=');
    const std::string_view name = tag.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? "" : Unquote(tag.substr(equals + 1));
    // Changes are made to a copy, so a refused value returns false with the stack and the links
    // untouched.
    TextStyle style = Current();
    if (name == "b" && equals == std::string_view::npos) {
      style.bold = true;
    } else if (name == "color" && !value.empty()) {
      auto color = ParseColor(value);
      if (!color) return false;
      style.hasColor = true;
      style.color = *color;
    } else if (name == "size" && !value.empty()) {
      auto sized = ParseSize(value, style);
      if (!sized) return false;
      style = *sized;
    } else if (name == "link" && !value.empty()) {
      style.link = static_cast<int>(_out.links.size());
      // The link starts at the next character to be emitted and stays at count 0 if none follows
      // inside it.
      _out.links.push_back({std::string(value), _out.chars.size(), 0});
    } else {
      return false;
    }
    _stack.push_back(style);
    _names.emplace_back(name);
    return true;
  }

  bool Close(std::string_view name) {
    // Searches from the innermost tag outwards. Closing b while a size tag is open inside it drops
    // both, and a later closing size tag then finds nothing and shows as text.
    for (size_t k = _names.size(); k-- > 0;) {
      if (_names[k] != name) continue;
      // Tags opened inside this one close with it.
      _names.resize(k);
      // There is one more style than there are names, because the base style has none; keeping k +
      // 1 styles restores the one from before tag k.
      _stack.resize(k + 1);
      return true;
    }
    return false;
  }

  std::u32string_view _source;
  ParsedText _out;
  // The unnamed base style is never popped, so Current has an entry to return.
  std::vector<TextStyle> _stack{TextStyle{}};
  std::vector<std::string> _names;
};

}  // namespace

std::string ParsedText::LinkText(size_t link) const {
  if (link >= links.size()) return {};
  const TextLink& l = links[link];
  return EncodeUtf8(std::u32string_view(chars).substr(l.first, l.count));
}

ParsedText ParseRichText(std::string_view text) {
  // The parser only views this string, so it has to outlive the Run call.
  const std::u32string source = DecodeUtf8(text);
  return Parser(source).Run();
}

ParsedText PlainText(std::string_view text) {
  ParsedText out;
  out.chars = DecodeUtf8(text);
  out.styles.assign(out.chars.size(), TextStyle{});
  return out;
}

std::string EscapeRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Every '<' goes inside its own noparse, so no tag, not even a closing noparse, opens.
  for (char c : text) {
    if (c == '<')
      out += "<noparse><</noparse>";
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace tamo::engine
