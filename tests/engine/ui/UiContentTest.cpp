/*
 * Loads windows from template files and uses them as a player would, from the layout down to
 * presses that run through UiDriver. The fixture prepares a runtime with its content folder, the
 * registered UI component types and a canvas to build under. Instantiate then makes a tree whose
 * authored values are compared with the live components. Driver actions come next, with a step
 * before their effects are read, and last come the refusals and a template with a bad value.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiDriver.h"
#include "tests/engine/ui/UiFixture.h"

namespace tamo::engine::testing {
namespace {

class UiContentTest : public ::testing::Test {
 protected:
  // Static because it is called while the runtime is being constructed, before the rest of the
  // fixture exists.
  static RuntimeConfig Config() {
    RuntimeConfig config;
    config.contentRoot = std::filesystem::path(TAMO_FIXTURES_DIR) / "ui";
    return config;
  }
  UiContentTest() : runtime(Config()) {
    // The content loader finds component types in this registry, so they have to be registered
    // before a template that uses them is made.
    RegisterUiComponents(runtime.Content().Types());
    Ui(runtime).SetScreen({800, 600});
    SceneObject* object = runtime.CreateObject("WindowCanvas");
    object->AddComponent<RectTransform>();
    object->AddComponent<Canvas>()->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas = object;
  }

  Runtime runtime;
  SceneObject* canvas;
};

// A window authored as a template, made by name under a canvas, laid out and pressed
// through the pointer path like a player would.
TEST_F(UiContentTest, AWindowTemplateIsBuiltByNameAndWorks) {
  SceneObject* window = runtime.Content().Instantiate("templates/PauseMenu", canvas);
  ASSERT_NE(window, nullptr) << runtime.Content().LastError();
  runtime.Step(0.02);

  // The result of Find is used unchecked, so the path must exist in the template.
  auto find = [&](const char* path) { return &window->GetTransform().Find(path)->Owner(); };
  EXPECT_EQ(window->GetComponent<RectTransform>()->ScreenRect(), (Rect{100, 50, 600, 500}));
  EXPECT_EQ(window->GetComponent<Image>()->sprite, "ui/panel.png");
  EXPECT_EQ(find("Resume")->GetComponent<RectTransform>()->ScreenRect(), (Rect{120, 380, 560, 80}));
  EXPECT_EQ(find("Address")->GetComponent<RectTransform>()->ScreenRect(), (Rect{120, 230, 560, 40}));

  Text* title = find("Title")->GetComponent<Text>();
  ASSERT_NE(title->Layout(), nullptr);
  EXPECT_EQ(title->Layout()->glyphs.size(), 6u);
  EXPECT_TRUE(title->Layout()->glyphs[0].bold);

  auto* toggle = find("Music")->GetComponent<Toggle>();
  EXPECT_TRUE(toggle->IsOn());
  // The template's reference to the check mark has to resolve to the image inside this very
  // instance.
  EXPECT_EQ(toggle->graphic.Get(), find("Music/Check")->GetComponent<Image>());
  auto* slider = find("Zoom")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->Value(), 13) << "authored 12.7 with whole numbers";
  // The lowest value is 5, as the drag further down shows, so a fill of 0.8 at 13 means a range of
  // 10: (13 - 5) / 10.
  EXPECT_FLOAT_EQ(find("Zoom/Fill")->GetComponent<RectTransform>()->anchorMax.x, 0.8f);
  auto* address = find("Address")->GetComponent<InputField>();
  EXPECT_EQ(address->contentType, InputField::ContentType::Address);
  EXPECT_EQ(find("Address/Text")->GetComponent<Text>()->text, "127.0.0.1:7777");

  int resumed = 0;
  find("Resume")->GetComponent<Button>()->onClick.AddListener([&] { ++resumed; });
  UiDriver driver(runtime);
  ASSERT_TRUE(driver.Tap("PauseMenu/Resume")) << driver.Error();
  ASSERT_TRUE(driver.Tap("PauseMenu/Music")) << driver.Error();
  runtime.Step(0.02);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(toggle->IsOn());
  // The pull to the left is far longer than the slider, so the value must stop at its lowest and
  // not run past it.
  ASSERT_TRUE(driver.Drag("PauseMenu/Zoom", {-1000, 0})) << driver.Error();
  runtime.Step(0.02);
  EXPECT_FLOAT_EQ(slider->Value(), 5);

  // The driver refuses what a player could not press either.
  SceneObject* blocker = runtime.CreateObject("Blocker", canvas);
  auto* cover = blocker->AddComponent<RectTransform>();
  cover->anchorMin = {0, 0};
  cover->anchorMax = {1, 1};
  cover->sizeDelta = {0, 0};
  blocker->AddComponent<Image>();
  EXPECT_FALSE(driver.Tap("PauseMenu/Resume"));
  EXPECT_EQ(driver.Error(), "'PauseMenu/Resume' is covered by 'Blocker'");
  EXPECT_FALSE(driver.Tap("PauseMenu/Nothing"));
  EXPECT_EQ(driver.Error(), "no object 'PauseMenu/Nothing'");
  // The blocker is removed first, so that being inactive is the one reason left to refuse the tap.
  runtime.Destroy(blocker);
  find("Resume")->SetActive(false);
  EXPECT_FALSE(driver.Tap("PauseMenu/Resume"));
  EXPECT_EQ(driver.Error(), "'PauseMenu/Resume' is inactive");
  runtime.Step(0.02);
  // The count is still 1 after another step: a refused tap leaves no press behind that arrives
  // late.
  EXPECT_EQ(resumed, 1);

  // A second instance is a tree of its own.
  SceneObject* again = runtime.Content().Instantiate("templates/PauseMenu", canvas);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->GetTransform().Find("Music")->Owner().GetComponent<Toggle>(), toggle);
  // The first window's toggle was switched off above, so a second one that is on must come from
  // the authored values and not from shared state.
  EXPECT_TRUE(again->GetTransform().Find("Music")->Owner().GetComponent<Toggle>()->IsOn());
}

TEST_F(UiContentTest, ABadUiFieldIsAnErrorNamingTheFileAndPath) {
  LogCapture log(runtime.Log());
  // One bad value rejects the whole window: the result is null, and the error names the file, the
  // field and the value that was not understood.
  EXPECT_EQ(runtime.Content().Instantiate("templates/BadWindow", canvas), nullptr);
  const std::string& error = runtime.Content().LastError();
  EXPECT_NE(error.find("BadWindow.json"), std::string::npos) << error;
  EXPECT_NE(error.find("alignment"), std::string::npos) << error;
  EXPECT_NE(error.find("Sideways"), std::string::npos) << error;
}

}  // namespace
}  // namespace tamo::engine::testing
