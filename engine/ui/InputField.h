#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace tamo::engine {

class Text;
class ComponentTypes;

// A one-line text field. A press focuses it; typed text and keys then edit it at the
// caret (counted in characters, not bytes). What may be typed depends on the content type;
// the character limit (0: none) caps the length. The label shows the text as typed —
// markup in it is never read — and the placeholder shows while it is empty.
class InputField : public Selectable, public PointerDownHandler {
 public:
  // Address: a host name, IPv4 or bracketed IPv6 address, with an optional ":port".
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Address };

  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;  // focus lost or the text submitted

  const std::string& GetText() const { return _text; }
  // Keeps only what may be typed here, as if it were typed into an empty field.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);
  int CaretPosition() const { return _caret; }
  void SetCaretPosition(int caret);

  bool IsFocused() const;
  void ActivateInputField();
  void DeactivateInputField();

  // Typed text at the caret; characters the field does not take are dropped.
  void Insert(const std::string& utf8);
  void HandleKey(UiKey key);

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(PointerEvent&) override {
    if (IsInteractable()) ActivateInputField();
  }

 private:
  friend class UiSystem;
  friend void RegisterUiComponents(ComponentTypes& types);
  void OnFocusLost() { onEndEdit.Invoke(_text); }
  bool Accepts(const std::u32string& text, size_t at, char32_t c) const;
  std::u32string Filter(const std::string& text) const;
  void Store(const std::u32string& text, int caret, bool notify);
  void UpdateLabel();

  std::string _text;
  int _caret = 0;
};

}  // namespace tamo::engine
