// The main menu's best progress and address field, the result window's record of the
// highest room, and the skill window's slots, on one device with the shipped GUI.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/net/NetworkIdentity.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/MemoryTransport.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"
#include "game/gui/UiClickable.h"
#include "game/gui/windows/MenuWindow.h"
#include "game/gui/windows/SkillSelectWindow.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/player/SkillManager.h"
#include "tests/game/gui/GuiTestSupport.h"
#include "tests/game/settings/SettingsTestSupport.h"

namespace tamo::guitest {
namespace {

using UGUI::MenuWindow;

// Opening only asks for the window. One frame is run afterwards, so callers read the menu once it
// has been through an update. The result is looked up by instance and not taken from the open
// call, so callers assert it against nullptr before using it.
MenuWindow* OpenMenu(GuiDevice& device) {
  device.Do([&] { device.gui->OpenWindow("MainMenu", false); });
  device.Step();
  return MenuWindow::Instance(device.runtime);
}

// Builds the label's whole rich text, size and colour markup included, because the tests compare
// complete strings. The total of 30 is written into the text, so it has to change together with
// the menu's own label.
std::string ProgressText(int best) {
  return "<size=150%><color=\"orange\">" + std::to_string(best) + "</color></size>/ 30";
}

TEST(MainMenuWindow, ShowsTheBestProgressAsANumberAndABar) {
  struct Case {
    const char* stored;  // nullptr: no key
    int shown;
    float barWidth;
  };
  // The full bar is 410 wide at 30 rooms, so 15 gives 15 / 30 * 410 = 205. The bar is held between
  // empty and full: 45 still draws 410 and -2 draws 0. The number beside it is not limited and
  // shows 45 and -2 as stored.
  const Case cases[] = {{"15", 15, 205}, {nullptr, 0, 0}, {"30", 30, 410}, {"45", 45, 410}, {"-2", -2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    // The preference goes in through the constructor's callback, so it is stored before the menu
    // opens. The absent case writes nothing, which tests a missing key and not a stored 0. Each
    // case gets a device of its own, so no value carries over.
    GuiDevice device(GuiDevice::Consent::Given, [&](engine::PreferencesStore& prefs) {
      if (c.stored) prefs.SetInt("HighestRoom", std::stoi(c.stored));
    });
    MenuWindow* menu = OpenMenu(device);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->progressText->text, ProgressText(c.shown));
    auto* bar = menu->progressBar->Owner().GetComponent<engine::RectTransform>();
    EXPECT_NEAR(bar->Size().x, c.barWidth, 0.01);
    EXPECT_GT(bar->Size().y, 0) << "the bar keeps its height";
    // The host button is the play button.
    EXPECT_EQ(menu->ButtonHost->Owner().GetComponentInChildren<engine::Text>()->text, "PLAY");
  }
}

TEST(MainMenuWindow, ShowsTheBestAgainWhenTheGuiReturnsToTheMenuAndTogglesItsSideMenu) {
  GuiDevice device;
  MenuWindow* menu = OpenMenu(device);
  ASSERT_NE(menu, nullptr);
  // Written while the menu is already open, so its label still holds the earlier text. Only the
  // way through GAME and back to MAINMENU can bring the 4 onto it.
  device.runtime.Prefs().SetInt("HighestRoom", 4);
  device.Do([&] {
    device.gui->ChangeState(UGUI::GUISTATES::GAME);
    device.gui->ChangeState(UGUI::GUISTATES::MAINMENU);
  });
  EXPECT_EQ(menu->progressText->text, ProgressText(4));

  engine::UiDriver driver(device.runtime);
  // Tap reports false when it cannot press a control, so the failed tap is itself the evidence
  // that the entry is out of reach. The same holds for the hidden skill slot further down.
  EXPECT_FALSE(driver.Tap("MainMenu/SideMenu/Terms")) << "the side menu starts closed";
  ASSERT_TRUE(driver.Tap("MainMenu/Hamburger")) << driver.Error();
  device.Step(2);
  // The Hamburger field follows the side menu: active after the first tap, inactive after the
  // second. The taps go by path, to the control of that name under MainMenu.
  EXPECT_TRUE(menu->Hamburger->ActiveSelf());
  ASSERT_TRUE(driver.Tap("MainMenu/Hamburger")) << driver.Error();
  device.Step(2);
  EXPECT_FALSE(menu->Hamburger->ActiveSelf());
}

// What "Join" does with what was typed into "Address": a connection attempt only for an
// address that can be connected to, else a message naming the problem.
TEST(MainMenuWindow, JoinTakesTheTypedAddressAndRefusesOneThatCannotBeJoined) {
  struct Case {
    const char* typed;
    bool attempted;
    const char* message;  // the start of the message shown instead
  };
  // A port above 65535 and an empty port after the colon are both refused, while an address with
  // no colon at all is accepted. So leaving the port out is fine, but starting one and not
  // finishing it is an error. The bracketed IPv6 form gets the message about the host name,
  // although its port is valid.
  const Case cases[] = {
      {"", false, "Type the address of the match to join"},
      {"10.0.0.5:99999", false, "Cannot join \"10.0.0.5:99999\": the port must be"},
      {"10.0.0.5:", false, "Cannot join \"10.0.0.5:\": the port must be"},
      {"[::1]:7777", false, "Cannot join \"[::1]:7777\": type a host name"},
      {"friend.example:7000", true, nullptr},
      {"10.0.0.5", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    GuiDevice device;
    engine::MemoryNetwork wire(3);
    // Replaced before Join is tapped, so that an attempt builds its transport on the in-memory
    // wire and opens no real socket.
    device.network->transportFactory = [&](const engine::TransportSettings& settings, engine::LogSink& sink) {
      return std::make_unique<engine::MemoryTransport>(wire, settings, &sink);
    };
    MenuWindow* menu = OpenMenu(device);
    ASSERT_NE(menu, nullptr);
    engine::UiDriver driver(device.runtime);
    // TypeText names no field, so the tap has to select the address field first, and a frame is
    // run before the characters are sent.
    ASSERT_TRUE(driver.Tap("MainMenu/Address")) << driver.Error();
    device.Step();
    engine::Ui(device.runtime).TypeText(c.typed);
    device.Step();
    ASSERT_EQ(menu->InputFieldIpAddress->GetText(), c.typed) << "the field takes what a player types";
    ASSERT_TRUE(driver.Tap("MainMenu/Join")) << driver.Error();
    device.Step(2);

    // Nobody listens on the test's wire: an attempt ends at the menu with the lost-host
    // message, a refusal never leaves it.
    EXPECT_EQ(device.log.Count("Join refused"), c.attempted ? 0u : 1u);
    if (c.attempted) {
      // The address is kept exactly as typed, port included: "friend.example:7000" is stored as
      // one string. After a refusal the field still reads "localhost", so the check of the input
      // has to come before the assignment.
      EXPECT_EQ(device.network->networkAddress, c.typed);
    } else {
      EXPECT_EQ(device.network->networkAddress, "localhost") << "no attempt";
      EXPECT_EQ(device.gui->GuiState, UGUI::GUISTATES::MAINMENU);
      const auto& messages = device.gui->MessageStack();
      ASSERT_EQ(messages.size(), 1u);
      const std::string shown = messages[0]->Owner().GetComponent<engine::Text>()->text;
      // Searching backwards from position 0 can only match at the very start, so this is a test
      // for a prefix. The rest of the message may be reworded without breaking the case.
      EXPECT_EQ(shown.rfind(c.message, 0), 0u) << shown;
    }
  }
  // The field never takes "*" (every interface, for listening), but a command may carry it.
  GuiDevice device;
  device.Call("JoinGame", "*:7777");
  device.Step();
  EXPECT_FALSE(device.network->isNetworkActive());
  ASSERT_EQ(device.gui->MessageStack().size(), 1u);
  // Here the complete message is compared, so this case also fixes the wording that the prefixes
  // above leave open.
  EXPECT_EQ(device.gui->MessageStack()[0]->Owner().GetComponent<engine::Text>()->text,
            "Cannot join \"*:7777\": type a host name or IPv4 address, optionally followed by :port");
}

// A room manager of a device that is not in a match, holding a drawn list of `rooms`.
RoomManager* RoomsAt(GuiDevice& device, int rooms, int current) {
  RoomManager* manager = nullptr;
  device.Do([&] {
    // The match's room manager is the one beside its match manager.
    SceneObject* managers = device.runtime.CreateObject("BattleManagers");
    managers->AddComponent<engine::NetworkIdentity>();
    managers->AddComponent<MatchManager>();
    manager = managers->AddComponent<RoomManager>();
    // The entries run from Room1 up to the requested count. The index is then set directly and the
    // match is never played, so a test can place the device in whichever room it needs.
    for (int i = 1; i <= rooms; ++i) manager->_SyncRoomList.Add("Room" + std::to_string(i));
    manager->currentRoomIndex = current;
  });
  return manager;
}

// Returns the window found under its name after one frame, or nullptr when it is not showing,
// which the callers assert.
UGUI::GuiWindowBase* OpenResult(GuiDevice& device) {
  device.Do([&] { device.gui->OpenWindow("ResultWindow", true); });
  device.Step();
  return device.Showing("ResultWindow");
}

TEST(ResultWindow, RecordsTheHighestRoomAndKeepsABetterOne) {
  testing_settings::TempFolder folder;
  const auto file = folder.Path() / "preferences.json";
  {
    // The inner block ends this device's life before the second one is made on the same file.
    // Without the block both would be alive at once, and the last check would not show that the
    // value came from disk.
    GuiDevice device(GuiDevice::Consent::Given, {}, true, file);
    device.runtime.Prefs().SetInt("HighestRoom", 3);
    // The window counts one less than the manager does, for the room as well as for the total:
    // index 6 of a list of 30 is shown as 5 of 29. The stored best follows the shown number, so 3
    // is replaced by 5.
    RoomManager* rooms = RoomsAt(device, 30, 6);
    ASSERT_NE(OpenResult(device), nullptr);
    EXPECT_EQ(device.runtime.Prefs().GetInt("HighestRoom"), 5);
    auto* number = device.Showing("ResultWindow")->Owner().GetTransform().Find("RoomNumber");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Owner().GetComponent<engine::Text>()->text, "5<size=50%>/29</size>");
    const std::string info = device.Showing("ResultWindow")
                                 ->Owner()
                                 .GetTransform()
                                 .Find("InfoArea/Info")
                                 ->Owner()
                                 .GetComponent<engine::Text>()
                                 ->text;
    const std::string lead = "Congratulations! You beat <color=orange>";
    ASSERT_EQ(info.rfind(lead, 0), 0u) << info;
    // The number is read from just behind the lead and parsing stops at the space before the
    // percent sign. The assertion on the lead has to come first: substr and stoi would throw on a
    // text of another shape. The percentage is held to a range and not to one value.
    const int percent = std::stoi(info.substr(lead.size()));
    EXPECT_GE(percent, 15);
    EXPECT_LE(percent, 20);
    EXPECT_NE(info.find(" % </color> of players in the world!"), std::string::npos) << info;

    // Opened again after a match that ended lower: the best stays.
    device.Do([&] { device.gui->CloseWindowByHeader("ResultWindow"); });
    // Index 2 counts as room 1, which is below the stored 5. The label must show this match's 1
    // while the preference keeps 5, so the two are checked separately. The number pointer from the
    // first opening is used again, so the window's object has to outlive its closing.
    rooms->currentRoomIndex = 2;
    ASSERT_NE(OpenResult(device), nullptr);
    EXPECT_EQ(device.runtime.Prefs().GetInt("HighestRoom"), 5);
    EXPECT_EQ(number->Owner().GetComponent<engine::Text>()->text, "1<size=50%>/29</size>");
  }
  // The best was saved: the device made again shows it on its menu.
  GuiDevice again(GuiDevice::Consent::Given, {}, true, file);
  MenuWindow* menu = OpenMenu(again);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->progressText->text, ProgressText(5));
}

TEST(SkillSelectWindow, ShowsTheOfferInItsSlotsAndMarksTheSelection) {
  GuiDevice device;
  SkillManager* skills = nullptr;
  device.Do([&] { skills = device.runtime.CreateObject("Skills")->AddComponent<SkillManager>(); });
  ASSERT_GE(skills->Skills.size(), 3u);
  // The ids are out of order on purpose. A window that filled its slots from the start of the full
  // skill list would show 0, 1, 2 and fail, while one that follows the offer shows 2, 0, 1. The
  // offer is made before the window opens, so the slots are filled on opening.
  skills->ReceiveOffer({2, 0, 1});
  device.Do([&] { device.gui->OpenWindow("SkillSelectionWindow", true); });
  device.Step();
  auto* window = UGUI::SkillSelectWindow::Instance(device.runtime);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->HeaderText->text, "Level 0!");
  for (int i = 0; i < 3; ++i) {
    // Slots are found by name, Offer0 to Offer2, and the digit is also the index into
    // OfferedSkills. Renaming a slot in the GUI therefore breaks the lookup.
    engine::SceneObject* slot = &window->Owner().GetTransform().Find("Offer" + std::to_string(i))->Owner();
    EXPECT_EQ(slot->GetComponentInChildren<engine::Text>()->text, skills->OfferedSkills[i]->Name);
    EXPECT_EQ(slot->GetComponent<engine::Image>()->sprite, skills->OfferedSkills[i]->Icon.address);
  }
  EXPECT_FALSE(window->ConfirmButton->Owner().ActiveSelf()) << "nothing to confirm before a choice";

  engine::UiDriver driver(device.runtime);
  ASSERT_TRUE(driver.Tap("SkillSelectionWindow/Offer1")) << driver.Error();
  device.Step(2);
  auto colour = [&](int i) {
    return window->Owner()
        .GetTransform()
        .Find("Offer" + std::to_string(i))
        ->Owner()
        .GetComponent<engine::Image>()
        ->color;
  };
  EXPECT_EQ(colour(0), engine::Color::White());
  EXPECT_EQ(colour(1), engine::Color::Green());
  EXPECT_EQ(colour(2), engine::Color::White());
  EXPECT_TRUE(window->ConfirmButton->Owner().ActiveSelf());
  // The button carries the skill's name as the parameter of its release command, not the slot
  // number, so it has to be rewritten with each new selection.
  EXPECT_EQ(window->ConfirmButton->PointerUpParameters, skills->OfferedSkills[1]->Name);
  EXPECT_EQ(window->DescriptionText->text, skills->OfferedSkills[1]->Description);

  // An offer of one skill: the empty slots are hidden, and a selection past the offer is
  // refused instead of reading past the list.
  device.Do([&] { device.gui->CloseWindowByHeader("SkillSelectionWindow"); });
  // An id of -1 stands for an empty slot, so this offer holds one skill and only selection 0 is
  // valid.
  skills->ReceiveOffer({4, -1, -1});
  device.Do([&] { device.gui->OpenWindow("SkillSelectionWindow", true); });
  device.Step();
  EXPECT_EQ(window->Skills.size(), 1u);
  EXPECT_FALSE(driver.Tap("SkillSelectionWindow/Offer2"));
  // The hidden slot cannot be tapped, so SetSelection is called directly to reach its own range
  // check. Index 2 against a list of one is refused with a single log line, and the confirm button
  // stays hidden.
  device.Do([&] { window->SetSelection(2); });
  EXPECT_FALSE(window->ConfirmButton->Owner().ActiveSelf());
  EXPECT_EQ(device.log.Count("SetSelection: there is no offer 2 of 1"), 1u);
}

}  // namespace
}  // namespace tamo::guitest
