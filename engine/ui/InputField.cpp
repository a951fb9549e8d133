/*
 * Edits a line of text as decoded characters and stores it as UTF-8. Typing, keys and SetText each
 * build a new character string and hand it to Store, which sets the text and caret, refreshes the
 * label and reports a change. Accepts judges one character at a time against the text built so
 * far, so pasted and assigned text obeys the same rules as typing. Focus itself is held by the UI
 * system, not by the field.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Utf8.h"

namespace tamo::engine {

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

}  // namespace

// `text` is the content before the insertion and `at` the index where `c` would go.
bool InputField::Accepts(const std::u32string& text, size_t at, char32_t c) const {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;  // control characters, line ends too
  if (characterLimit > 0 && text.size() >= static_cast<size_t>(characterLimit)) return false;
  switch (contentType) {
    case ContentType::Standard:
      return true;
    case ContentType::Alphanumeric:
      return IsDigit(c) || IsLetter(c);
    case ContentType::Address:
      return IsDigit(c) || IsLetter(c) || c == U'.' || c == U':' || c == U'-' || c == U'[' || c == U']';
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber:
      break;
  }
  if (IsDigit(c)) return !(at == 0 && !text.empty() && text[0] == U'-');  // nothing before the sign
  // A single minus, only at the front: typing it at the start of "5" gives "-5", and a second one
  // is refused.
  if (c == U'-') return at == 0 && (text.empty() || text[0] != U'-');
  if (c == U'.' && contentType == ContentType::DecimalNumber)
    return text.find(U'.') == std::u32string::npos && !(at == 0 && !text.empty() && text[0] == U'-');
  return false;
}

void InputField::Store(const std::u32string& text, int caret, bool notify) {
  std::string encoded = EncodeUtf8(text);
  // Compared before the move below empties `encoded`. Caret keys also end in Store, and this keeps
  // them from raising a change event.
  const bool changed = encoded != _text;
  _text = std::move(encoded);
  _caret = std::clamp(caret, 0, static_cast<int>(text.size()));
  // The label is refreshed before the listeners run, so they see it match the text.
  UpdateLabel();
  if (changed && notify) onValueChanged.Invoke(_text);
}

std::u32string InputField::Filter(const std::string& text) const {
  // Each character is judged against what was kept, not the raw input: "1-2" in an integer field
  // becomes "12".
  std::u32string kept;
  for (char32_t c : DecodeUtf8(text))
    if (Accepts(kept, kept.size(), c)) kept.push_back(c);
  return kept;
}

void InputField::SetText(const std::string& text) {
  const std::u32string kept = Filter(text);
  Store(kept, static_cast<int>(kept.size()), true);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
  const std::u32string kept = Filter(text);
  Store(kept, static_cast<int>(kept.size()), false);
}

void InputField::SetCaretPosition(int caret) {
  _caret = std::clamp(caret, 0, static_cast<int>(DecodeUtf8(_text).size()));
}

bool InputField::IsFocused() const { return Ui(runtime()).Focused() == this; }

void InputField::ActivateInputField() { Ui(runtime()).SetFocus(this); }

void InputField::DeactivateInputField() {
  // Checked first so that disabling an unfocused field does not take the focus from another.
  if (IsFocused()) Ui(runtime()).SetFocus(nullptr);
}

void InputField::Insert(const std::string& utf8) {
  if (!IsInteractable()) return;
  std::u32string text = DecodeUtf8(_text);
  auto at = static_cast<size_t>(std::clamp(_caret, 0, static_cast<int>(text.size())));
  // `at` moves only past accepted characters: inserting "a3" at caret 1 of the integer "12" gives
  // "132" with the caret at 2.
  for (char32_t c : DecodeUtf8(utf8))
    if (Accepts(text, at, c)) text.insert(at++, 1, c);
  Store(text, static_cast<int>(at), true);
}

void InputField::HandleKey(UiKey key) {
  if (!IsInteractable()) return;
  std::u32string text = DecodeUtf8(_text);
  const int length = static_cast<int>(text.size());
  int caret = std::clamp(_caret, 0, length);
  switch (key) {
    case UiKey::Backspace:
      // The caret steps back first and then marks the character to remove: in "abc" at caret 2,
      // "b" goes and the caret ends at 1.
      if (caret > 0) text.erase(static_cast<size_t>(--caret), 1);
      break;
    case UiKey::Delete:
      if (caret < length) text.erase(static_cast<size_t>(caret), 1);
      break;
    case UiKey::Left:
      caret = std::max(0, caret - 1);
      break;
    case UiKey::Right:
      caret = std::min(length, caret + 1);
      break;
    case UiKey::Home:
      caret = 0;
      break;
    case UiKey::End:
      caret = length;
      break;
    case UiKey::Submit:
      DeactivateInputField();
      // Submitting changes no text, so Store is skipped.
      return;
  }
  Store(text, caret, true);
}

// Passes the initial text through the filter and sets up the label and placeholder without raising
// a change event.
void InputField::Awake() { SetTextWithoutNotify(_text); }

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::UpdateLabel() {
  if (Text* label = textComponent.Get()) label->text = label->richText ? EscapeRichText(_text) : _text;
  if (Graphic* hint = placeholder.Get()) hint->enabled = _text.empty();
}

}  // namespace tamo::engine
