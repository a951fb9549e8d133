// The settings window's switches and sliders (live, and kept for the next start) and the
// links of rich-text labels, on one device with the shipped GUI, pressed through the
// real pointer path.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiSystem.h"
#include "game/gui/windows/HyperlinkOpener.h"
#include "game/gui/windows/SettingsPanel.h"
#include "game/player/CameraController.h"
#include "game/player/CameraShake.h"
#include "game/settings/PreferencesKeys.h"
#include "tests/game/gui/GuiTestSupport.h"
#include "tests/game/settings/SettingsTestSupport.h"

namespace tamo::guitest {
namespace {

using UGUI::SettingsPanel;

// Opens the window and runs one frame before looking up the panel, so its controls can be found
// and pressed. Callers assert the result, which may be nullptr.
SettingsPanel* OpenSettings(GuiDevice& device) {
  device.Do([&] { device.gui->OpenWindow("Settings", true); });
  device.Step();
  return SettingsPanel::Instance(device.runtime);
}

// The path is relative to the panel, unlike the driver's paths, which begin at the canvas. An
// unknown path gives nullptr, and since the callers read the text straight away, the path must
// exist in the GUI.
engine::Text* Label(SettingsPanel& panel, const std::string& path) {
  engine::Transform* at = panel.Owner().GetTransform().Find(path);
  return at ? at->Owner().GetComponentInChildren<engine::Text>() : nullptr;
}

TEST(SettingsPanel, EachSwitchFlipsLiveIsStoredAndComesBackOn) {
  struct Case {
    const char* row;
    const char* key;
  };
  // Each row path serves twice: with a prefix as the place to tap, and on its own to find the
  // switch under the panel. The key is the preference that the switch has to write.
  const Case cases[] = {{"MusicRow/Music", "AllowMusic"},
                        {"SoundRow/Sound", "AllowSounds"},
                        {"CameraShakeRow/CameraShake", "CameraShake"},
                        {"ColourBlindRow/ColourBlind", "ColourBlindPalette"}};
  GuiDevice device;
  SettingsPanel* panel = OpenSettings(device);
  ASSERT_NE(panel, nullptr);
  engine::UiDriver driver(device.runtime);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Only the colour-blind palette starts off, the other three start on. The key is compared
    // through std::string because comparing two char pointers would compare addresses and not the
    // text.
    const bool before = c.key == std::string("ColourBlindPalette") ? false : true;
    // Checks three things that must agree after a tap: the label, the colour and the stored
    // preference. A failed ASSERT in here leaves only the lambda, so the test itself goes on with
    // the next tap.
    auto shows = [&](bool on) {
      engine::Transform* at = panel->Owner().GetTransform().Find(c.row);
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(at->Owner().GetComponentInChildren<engine::Text>()->text, on ? "ON" : "OFF");
      EXPECT_EQ(at->Owner().GetComponent<engine::Image>()->color,
                on ? engine::Color::Green() : engine::Color::Red());
      // The switches are stored as the words "True" and "False", so they are read back as strings.
      EXPECT_EQ(device.runtime.Prefs().GetString(c.key), on ? "True" : "False");
    };
    ASSERT_TRUE(driver.Tap(std::string("WindowCanvas/Settings/") + c.row)) << driver.Error();
    device.Step(2);
    // The starting state is not read beforehand. The first tap has to give its opposite and the
    // second has to bring it back, so a wrong default shows up as a failure here.
    shows(!before);
    ASSERT_TRUE(driver.Tap(std::string("WindowCanvas/Settings/") + c.row)) << driver.Error();
    device.Step(2);
    shows(before);
  }
  // The shake switch is the camera's own setting.
  ASSERT_TRUE(driver.Tap("WindowCanvas/Settings/CameraShakeRow/CameraShake")) << driver.Error();
  device.Step(2);
  // The loop tapped this switch twice and left it on, so the single tap above turns it off. Asking
  // CameraShake itself shows that the game reads the setting and that more than the label has
  // changed.
  EXPECT_FALSE(CameraShake::ShakesAllowed(device.runtime));
}

TEST(SettingsPanel, TheCameraSlidersMoveTheLiveRig) {
  GuiDevice device;
  CameraControllerBase* rig = nullptr;
  device.Do([&] {
    // The rig comes from its template and exists before the settings window is opened, so the
    // sliders have a live camera to act on.
    device.runtime.Content().Instantiate("templates/CameraRig");
    rig = CameraControllerBase::Instance(device.runtime);
  });
  ASSERT_NE(rig, nullptr);
  device.Step();
  SettingsPanel* panel = OpenSettings(device);
  ASSERT_NE(panel, nullptr);
  // Taken after the panel has opened, so that a change made by the opening itself would not pass
  // for the effect of a drag.
  const engine::Vector3 zoomBefore = rig->zoomTransform->GetTransform().LocalPosition();

  engine::UiDriver driver(device.runtime);
  struct Case {
    const char* slider;
    float (*read)(const CameraSettings&);
    const char* label;
  };
  // Each row pairs a slider with the rig setting it drives and with the label of its value.
  // CameraZ is read from the offset's y, because the second component of CameraOffset holds what
  // the slider calls Z. The readers capture nothing, which lets them convert to plain function
  // pointers.
  const Case cases[] = {
      {"CameraZoomRow/CameraZoom", [](const CameraSettings& s) { return s.zoomDistance; },
       "CameraZoomRow/Value"},
      {"CameraXRow/CameraX", [](const CameraSettings& s) { return s.CameraOffset.x; }, "CameraXRow/Value"},
      {"CameraZRow/CameraZ", [](const CameraSettings& s) { return s.CameraOffset.y; }, "CameraZRow/Value"},
      {"CameraTiltRow/CameraTilt", [](const CameraSettings& s) { return s.verticalAngle; },
       "CameraTiltRow/Value"},
      {"CameraTurnRow/CameraTurn", [](const CameraSettings& s) { return s.horizontalAngle; },
       "CameraTurnRow/Value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    ASSERT_TRUE(driver.Drag(std::string("WindowCanvas/Settings/") + c.slider, {60, 0})) << driver.Error();
    device.Step(8);
    engine::Slider* slider =
        panel->Owner().GetTransform().Find(c.slider)->Owner().GetComponent<engine::Slider>();
    // Only the direction of the drag is checked, as the exact value depends on how wide the slider
    // is drawn. The next two checks then take whatever value the slider reached and demand it from
    // the rig and the label.
    EXPECT_GT(slider->NormalizedValue(), 0.5f) << "dragged right of the middle";
    EXPECT_FLOAT_EQ(c.read(rig->cameraSettings), slider->Value());
    // The label must show the float in fmt's default form, the shortest one that reads back the
    // same, such as 2.5 and not 2.50. Rounding in the panel would break this comparison.
    EXPECT_EQ(Label(*panel, c.label)->text, fmt::format("{}", slider->Value()));
  }
  // Compared once, after all five drags, so it shows that the settings reach the transform but not
  // which slider moved it.
  EXPECT_NE(rig->zoomTransform->GetTransform().LocalPosition(), zoomBefore) << "applied to the rig";
}

TEST(SettingsPanel, VolumesAndTheInterfaceSizeAreLiveAndKeptForTheNextStart) {
  testing_settings::TempFolder folder;
  const auto file = folder.Path() / "preferences.json";
  // Carries the canvas's scale factor out of the block for the second device to be compared with.
  // In spite of its name it holds no width.
  float scaledWidth = 0;
  {
    GuiDevice device(GuiDevice::Consent::Given, {}, true, file);
    SettingsPanel* panel = OpenSettings(device);
    ASSERT_NE(panel, nullptr);
    engine::Canvas* canvas = device.gui->WindowCanvas.Get();
    const engine::Vector2 screen = engine::Ui(device.runtime).ScreenSize();
    // ScaleFor is asked with the same screen and the same second argument before and after the
    // drag, so a difference can come only from the interface size.
    const float scaleBefore = canvas->ScaleFor(screen, 96);
    // The drawn height of the Back button is the probe for the layout. The canvas could report a
    // new scale while its elements still stood at their old size.
    const float backBefore = panel->Owner()
                                 .GetTransform()
                                 .Find("Back")
                                 ->Owner()
                                 .GetComponent<engine::RectTransform>()
                                 ->ScreenRect()
                                 .height;

    engine::UiDriver driver(device.runtime);
    ASSERT_TRUE(driver.Drag("WindowCanvas/Settings/InterfaceSizeRow/InterfaceSize", {80, 0}))
        << driver.Error();
    device.Step(8);  // the next control is found where the grown layout puts it
    ASSERT_TRUE(driver.Drag("WindowCanvas/Settings/MusicVolumeRow/MusicVolume", {-80, 0})) << driver.Error();
    device.Step(12);
    const float scale = device.runtime.Prefs().GetFloat("UiScale");
    // The lower bound makes sure the drag really enlarged the interface. Had the scale stayed at
    // 1, the proportional checks below would pass without proving anything.
    EXPECT_GT(scale, 1.1f);
    EXPECT_LE(scale, PreferencesKeys::UiScaleMax);
    // The preference is a factor on the canvas's normal scale: a stored 1.25 must give 1.25 times
    // the scale measured before the drag. This relies on the device starting at a size of 1.
    EXPECT_NEAR(canvas->ScaleFor(screen, 96), scaleBefore * scale, 1e-3);
    // Every screen canvas of the GUI grows alike, the HUD's too.
    EXPECT_NEAR(device.gui->HUDOverlayCanvas->ScaleFor(screen, 96), scaleBefore * scale, 1e-3);
    const float backAfter = panel->Owner()
                                .GetTransform()
                                .Find("Back")
                                ->Owner()
                                .GetComponent<engine::RectTransform>()
                                ->ScreenRect()
                                .height;
    EXPECT_NEAR(backAfter, backBefore * scale, 0.5) << "the layout follows at once";
    scaledWidth = canvas->ScaleFor(screen, 96);
    const float music = device.runtime.Prefs().GetFloat("MusicVolume");
    EXPECT_LT(music, 0.5f);
    // The volume is stored as a fraction and shown as a whole percentage, rounded to the nearest:
    // 0.237 would read "24 %", with a space before the sign.
    EXPECT_EQ(Label(*panel, "MusicVolumeRow/Value")->text, fmt::format("{} %", std::lround(music * 100)));
  }
  // Made on the same file once the first device is gone, so whatever it knows of the sizes and
  // volumes has been read back from disk.
  GuiDevice again(GuiDevice::Consent::Given, {}, true, file);
  // Checked before the settings window is opened, so the scale must be applied by the start of the
  // GUI and not by the panel's sliders.
  EXPECT_NEAR(again.gui->WindowCanvas->ScaleFor(engine::Ui(again.runtime).ScreenSize(), 96), scaledWidth,
              1e-3)
      << "the stored size is put on the canvases at start";
  SettingsPanel* panel = OpenSettings(again);
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->musicVolumeSlider->Value(), again.runtime.Prefs().GetFloat("MusicVolume"));
  EXPECT_FLOAT_EQ(panel->uiScaleSlider->Value(), again.runtime.Prefs().GetFloat("UiScale"));
}

TEST(SettingsPanel, ADamagedStoredInterfaceSizeStaysInItsRange) {
  struct Case {
    float stored;
    float applied;
  };
  // 9 lies above the range and is brought down to its maximum, 0 lies below and is raised to its
  // minimum, and 1.25 passes through unchanged. The limits come from the shared constants, so the
  // cases follow if the range is altered.
  for (const Case& c :
       {Case{9, PreferencesKeys::UiScaleMax}, Case{0, PreferencesKeys::UiScaleMin}, Case{1.25f, 1.25f}}) {
    SCOPED_TRACE(c.stored);
    // A device without a stored size supplies the normal scale. The damaged one must differ from
    // it by exactly the applied factor, so the test needs no scale values of its own.
    GuiDevice reference;
    GuiDevice device(GuiDevice::Consent::Given,
                     [&](engine::PreferencesStore& prefs) { prefs.SetFloat("UiScale", c.stored); });
    const engine::Vector2 screen{1920, 1080};
    EXPECT_NEAR(device.gui->MenuCanvas->ScaleFor(screen, 96),
                reference.gui->MenuCanvas->ScaleFor(screen, 96) * c.applied, 1e-3);
  }
}

// --- links -------------------------------------------------------------------------------

// The centre of a link's first line on the screen.
engine::Vector2 LinkPoint(engine::Text& label, size_t link) {
  const engine::TextLayout* layout = label.Layout();
  // Without a layout, or for a link that has no region, the result is the zero vector and not an
  // error. Callers therefore confirm the link first, by FindLinkAt or by the number of links.
  if (!layout) return {};
  std::vector<engine::Rect> regions = layout->LinkRegions(link);
  return regions.empty() ? engine::Vector2{} : regions.front().Center();
}

// The consent screen appears because no consent is stored, and its label already has a
// HyperlinkOpener, so the tests use a real one. The URL callback keeps a pointer to this struct,
// so an instance must stay where it was built and not be copied or moved.
struct LinkedLabel {
  GuiDevice device{GuiDevice::Consent::Absent};
  std::vector<std::string> opened;
  engine::Text* label = nullptr;
  UGUI::HyperlinkOpener* opener = nullptr;

  LinkedLabel() {
    // Records the address in place of starting a browser. Returning true reports the opening as
    // successful.
    device.runtime.Device().SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    // The consent screen's own label, with its links to the terms and the privacy policy.
    for (auto* found : device.runtime.FindObjectsOfType<UGUI::HyperlinkOpener>()) opener = found;
    // If no opener was found both pointers stay null, which the tests catch by asserting the
    // label. With several, the last one found is used.
    if (opener) label = opener->Owner().GetComponent<engine::Text>();
  }
  // Presses and releases at the same point before a frame is run, so the pointer does not move
  // between the two.
  void Click(engine::Vector2 at) {
    engine::Ui(device.runtime).PointerDown(engine::PointerEvent::Mouse, at);
    engine::Ui(device.runtime).PointerUp(engine::PointerEvent::Mouse, at);
    device.Step();
  }
  void Hover(engine::Vector2 at) {
    engine::Ui(device.runtime).PointerMove(engine::PointerEvent::Mouse, at);
    device.Step();
  }
};

TEST(HyperlinkOpener, AClickOnALinkOpensItsAddressAndHoveringColoursIt) {
  LinkedLabel consent;
  ASSERT_NE(consent.label, nullptr);
  const engine::Vector2 terms = LinkPoint(*consent.label, 0);
  const engine::Vector2 privacy = LinkPoint(*consent.label, 1);
  // Makes sure that both points really lie on their links before they are clicked. Links are
  // numbered in the order of the text, terms first and privacy second.
  ASSERT_EQ(consent.label->FindLinkAt(terms), 0);
  ASSERT_EQ(consent.label->FindLinkAt(privacy), 1);

  consent.Click(terms);
  consent.Click(privacy);
  EXPECT_EQ(consent.opened,
            (std::vector<std::string>{"https://tamo.game/terms", "https://tamo.game/privacy"}));
  EXPECT_EQ(consent.device.log.Count("id: https://tamo.game/terms, text: terms of service"), 1u);

  consent.Hover(terms);
  EXPECT_TRUE(consent.opener->isLinkHighlighted());
  EXPECT_EQ(consent.opener->CurrentLink(), 0);
  // The pointer goes straight from one link to the other, so the opener has to change its current
  // link without first seeing the pointer leave.
  consent.Hover(privacy);
  EXPECT_EQ(consent.opener->CurrentLink(), 1);
  const engine::Rect rect = consent.label->Owner().GetComponent<engine::RectTransform>()->ScreenRect();
  // 20 units beyond the rectangle's corner on both axes, so the point is clear of the label itself
  // and not merely of its links.
  consent.Hover({rect.x - 20, rect.y - 20});
  EXPECT_FALSE(consent.opener->isLinkHighlighted()) << "leaving the label restores the link";

  // A click beside the links opens nothing.
  consent.Click({rect.x + 2, rect.Center().y});
  // Still the two addresses from the clicks above, so the click inside the label's left edge added
  // none.
  EXPECT_EQ(consent.opened.size(), 2u);
}

TEST(HyperlinkOpener, OnlyWebAndMailLinksOpenAndTextFromOutsideMakesNone) {
  struct Case {
    std::string text;
    size_t links;
    std::vector<std::string> opened;
  };
  // The links column counts what the text parser makes of the label, the opened column what
  // reaches the URL opener. A file, script or bare program name still becomes a link that can be
  // clicked, and is stopped only at the click. Escaped text is stopped earlier and yields no link
  // at all.
  const Case cases[] = {
      {"<link=mailto:support@tamo.game>mail us</link>", 1, {"mailto:support@tamo.game"}},
      {"<link=http://tamo.game/news>news</link>", 1, {"http://tamo.game/news"}},
      {"<link=file:///etc/passwd>a file</link>", 1, {}},
      {"<link=javascript:alert(1)>a script</link>", 1, {}},
      {"<link=xdg-open>a program</link>", 1, {}},
      // A player's name is escaped before it goes into a label: no link comes of it.
      {"Hello " + engine::EscapeRichText("<link=https://evil.example>free</link>"), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LinkedLabel consent;
    ASSERT_NE(consent.label, nullptr);
    consent.label->text = c.text;
    const engine::TextLayout* layout = consent.label->Layout();
    ASSERT_NE(layout, nullptr);
    // Has to hold before a point is chosen: with a link missing, LinkPoint would return the zero
    // vector and the click would miss without a word.
    ASSERT_EQ(layout->links.size(), c.links);
    // With no link to aim at, the click goes to the middle of the label, where the escaped text is
    // drawn.
    const engine::Vector2 at =
        layout->links.empty()
            ? consent.label->Owner().GetComponent<engine::RectTransform>()->ScreenRect().Center()
            : LinkPoint(*consent.label, 0);
    consent.Click(at);
    EXPECT_EQ(consent.opened, c.opened);
  }
}

}  // namespace
}  // namespace tamo::guitest
