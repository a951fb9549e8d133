/*
 * Drives buttons, toggles, sliders and input fields through the UI system's pointer, text and key
 * entry points, then compares their state and the callbacks they made. A test builds a control on
 * the fixture's canvas, hooks a listener that records into a local or a member, sends input, and
 * lets a frame run before checking. The input field tests build on the same fixture, adding a
 * field with a label and two lists of reported texts.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace tamo::engine::testing {
namespace {

// The canvas is made in the constructor, so a derived fixture can already hang its controls on it
// in its own constructor.
class ControlsTest : public UiTest {
 protected:
  ControlsTest() { canvas = MakeCanvas("Canvas"); }

  // Press and release go to the same point with the same pointer, and a single frame runs after
  // both, so checks that follow see the finished click.
  void Tap(Vector2 at) {
    Ui(runtime).PointerDown(0, at);
    Ui(runtime).PointerUp(0, at);
    Frame();
  }

  Canvas* canvas;
};

TEST_F(ControlsTest, ButtonsClickOnlyWhileInteractable) {
  RectTransform* rect = MakeTarget(canvas->Owner(), "Play", {0, 0}, {100, 100});
  auto* button = rect->Owner().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Tap({50, 50});
  EXPECT_EQ(clicks, 1);
  // Three taps follow, each blocked by a different switch. The switch before is turned back on
  // first, so just one is off at a time and each has to stop the click by itself. The count stays
  // at the 1 from the first tap.
  button->interactable = false;
  Tap({50, 50});
  button->interactable = true;
  auto* group = canvas->Owner().AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap({50, 50});
  group->interactable = true;
  button->SetEnabled(false);
  Tap({50, 50});
  EXPECT_EQ(clicks, 1) << "not interactable, under a group that is not, disabled";
}

TEST_F(ControlsTest, TogglesFlipOnClickAndShowTheirMark) {
  RectTransform* rect = MakeTarget(canvas->Owner(), "Music", {0, 0}, {100, 100});
  // The mark covers 10 to 30 on both axes, so a tap at {15, 15} hits it while {50, 50} hits the
  // toggle's own area.
  RectTransform* mark = MakeRect(rect->Owner(), "Check", {10, 10}, {20, 20});
  auto* toggle = rect->Owner().AddComponent<Toggle>();
  toggle->graphic = Ref<Graphic>(mark->Owner().AddComponent<Image>());
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  // Starts from off without an entry in heard, while the mark still has to follow. From there the
  // two taps report true and false, the repeated off reports nothing, and the last call reports
  // true.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle->graphic->enabled);
  Tap({50, 50});
  Tap({15, 15});           // on the mark: it bubbles to the toggle
  toggle->SetIsOn(false);  // already off: nothing to tell
  toggle->SetIsOn(true);
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(toggle->graphic->enabled);
}

TEST_F(ControlsTest, SlidersClampRoundAndFollowThePointer) {
  RectTransform* rect = MakeTarget(canvas->Owner(), "Zoom", {100, 0}, {200, 20});
  RectTransform* fill = MakeRect(rect->Owner(), "Fill", {0, 0}, {0, 0});
  auto* slider = rect->Owner().AddComponent<Slider>();
  slider->minValue = 10;
  slider->maxValue = 20;
  slider->fillRect = Ref<RectTransform>(fill);
  std::vector<float> heard;
  slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  struct Case {
    float set;
    bool whole;
    float value;
  } cases[] = {{15, false, 15},   {25, false, 20},   {-3, false, 10},
               {12.4f, true, 12}, {12.6f, true, 13}, {std::nanf(""), false, 10}};
  // The cases share one slider, so order matters: 25 clamps to 20, -3 clamps to 10, 12.6 rounds to
  // 13, and NaN ends at the minimum. Each result differs from the one before it, which is why
  // there is one notice per case. Two equal neighbours would give one notice fewer.
  for (const Case& c : cases) {
    slider->wholeNumbers = c.whole;
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->Value(), c.value) << c.set;
  }
  EXPECT_EQ(heard, (std::vector<float>{15, 20, 10, 12, 13, 10}));
  slider->SetValue(10);
  EXPECT_EQ(heard.size(), 6u) << "no change, no notice";

  // Pressing at a quarter of the way along, then dragging past the end.
  slider->wholeNumbers = false;
  UiSystem& ui = Ui(runtime);
  // The slider spans x 100 to 300, so x 150 is (150 - 100) / 200 = 0.25 of the way, and 10 + 0.25
  // * 10 = 12.5.
  ui.PointerDown(0, {150, 10});
  Frame();
  EXPECT_FLOAT_EQ(slider->Value(), 12.5f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f) << "the fill stretches to the value";
  // This point is outside the slider on both axes. The pressed slider keeps following the pointer,
  // and the value stops at the maximum of 20.
  ui.PointerMove(0, {900, 300});
  ui.PointerUp(0, {900, 300});
  Frame();
  EXPECT_FLOAT_EQ(slider->Value(), 20);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 1);

  // The track now runs along the height of 20, so y 5 is a quarter of the way up and the value
  // goes from 20 back to 12.5.
  slider->direction = Slider::Direction::BottomToTop;
  ui.PointerDown(0, {150, 5});
  ui.PointerUp(0, {150, 5});
  Frame();
  EXPECT_FLOAT_EQ(slider->Value(), 12.5f);
}

class InputFieldTest : public ControlsTest {
 protected:
  // The field covers x 0 to 300 and y 0 to 40: a tap at {50, 20} lands on it and one at {500, 500}
  // misses it. The listeners capture this, so they are valid just as long as the fixture's
  // members.
  InputFieldTest() {
    RectTransform* rect = MakeTarget(canvas->Owner(), "Address", {0, 0}, {300, 40});
    field = rect->Owner().AddComponent<InputField>();
    RectTransform* labelRect = MakeRect(rect->Owner(), "Label", {0, 0}, {300, 40});
    label = labelRect->Owner().AddComponent<Text>();
    field->textComponent = Ref<Text>(label);
    field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
  }
  // The runtime outlives these members; its teardown must not report into them.
  ~InputFieldTest() override {
    field->onValueChanged.RemoveAllListeners();
    field->onEndEdit.RemoveAllListeners();
  }

  // Text is handed to the UI system and not to the field, so it arrives only if the field has
  // focus. Tests have to tap or activate the field first.
  void Type(const std::string& text) {
    Ui(runtime).TypeText(text);
    Frame();
  }
  void Press(UiKey key) {
    Ui(runtime).PressKey(key);
    Frame();
  }

  InputField* field;
  Text* label;
  // changes gets the text of each onValueChanged and ends that of each onEndEdit, in order, so a
  // missing or doubled notice shows up in the comparison.
  std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, APressFocusesAndKeysEditAtTheCaret) {
  Type("ignored");
  EXPECT_EQ(field->GetText(), "") << "typing goes nowhere before the field has focus";
  Tap({50, 20});
  ASSERT_TRUE(field->IsFocused());
  Type("héllo");
  EXPECT_EQ(field->CaretPosition(), 5) << "the caret counts characters, not bytes";
  // Two steps left put the caret at 3. Backspace then removes the first 'l' (hélo, caret 2),
  // typing L gives héLlo with the caret at 3, and Delete takes the 'l' that follows.
  Press(UiKey::Left);
  Press(UiKey::Left);
  Press(UiKey::Backspace);  // the 'l' before the caret
  Type("L");
  Press(UiKey::Delete);  // the 'l' after the caret
  EXPECT_EQ(field->GetText(), "héLo");
  Press(UiKey::Home);
  Type(">");
  Press(UiKey::End);
  Press(UiKey::Delete);  // nothing after the caret
  EXPECT_EQ(field->GetText(), ">héLo");
  // One entry per edit that changed the text: typing a whole string counts once, while moving the
  // caret and the Delete at the end add nothing.
  EXPECT_EQ(changes, (std::vector<std::string>{"héllo", "hélo", "héLlo", "héLo", ">héLo"}));

  Tap({500, 500});  // elsewhere: focus goes, editing ends
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{">héLo"}));
  Type("x");
  EXPECT_EQ(field->GetText(), ">héLo");
}

TEST_F(InputFieldTest, TheLabelShowsTypedMarkupAsText) {
  Tap({50, 20});
  Type("<b>me</b>");
  // The nine glyphs are the nine typed characters, 3 + 2 + 4. Had the tags been read as markup,
  // only the two letters would be laid out, and in bold.
  EXPECT_EQ(label->Layout()->glyphs.size(), 9u);
  EXPECT_FALSE(label->Layout()->glyphs[0].bold);
  Press(UiKey::Submit);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"<b>me</b>"}));
}

TEST_F(InputFieldTest, ContentTypeAndLimitDecideWhatIsKept) {
  struct Case {
    InputField::ContentType type;
    int limit;
    const char* typed;
    const char* kept;
  } cases[] = {
      {InputField::ContentType::Standard, 0, "a b\tc\nd", "a bcd"},  // one line: no control characters
      {InputField::ContentType::Standard, 4, "abcdef", "abcd"},
      {InputField::ContentType::Standard, 3, "héllo", "hél"},
      {InputField::ContentType::IntegerNumber, 0, "-12-3.4x", "-1234"},
      {InputField::ContentType::DecimalNumber, 0, "1.2.3", "1.23"},
      {InputField::ContentType::Alphanumeric, 0, "ab_1 é2", "ab12"},
      {InputField::ContentType::Address, 0, "192.0.2.7:9000", "192.0.2.7:9000"},
      {InputField::ContentType::Address, 0, "[2001:db8::1]:7777", "[2001:db8::1]:7777"},
      {InputField::ContentType::Address, 0, "host; rm -rf /", "hostrm-rf"},
  };
  // Each case goes in twice, typed and set by code, because both routes must filter alike. The
  // field is emptied and activated before typing, or the previous case's text would still be
  // there. A limit of 0 means no limit, and the limit counts characters: hél is three characters
  // but four bytes.
  for (const Case& c : cases) {
    field->contentType = c.type;
    field->characterLimit = c.limit;
    field->SetTextWithoutNotify("");
    field->ActivateInputField();
    Type(c.typed);
    EXPECT_EQ(field->GetText(), c.kept) << c.typed;
    field->SetText(c.typed);
    EXPECT_EQ(field->GetText(), c.kept) << "set by code: " << c.typed;
  }
  // A sign only at the front, and nothing typed before it.
  field->contentType = InputField::ContentType::IntegerNumber;
  field->characterLimit = 0;
  field->SetText("-5");
  // The field is still active from the last case, so typing reaches it. With the caret at 0 the 7
  // would land before the sign and the '-' would be a second sign, so neither is kept.
  field->SetCaretPosition(0);
  Type("7-");
  EXPECT_EQ(field->GetText(), "-5");
}

}  // namespace
}  // namespace tamo::engine::testing
