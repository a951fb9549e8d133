// The fixed set of UI commands. Each parses its record first; a failing step throws and
// the dispatcher logs it.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/core/Debug.h"
#include "game/gui/GDPRScreen.h"
#include "game/gui/GuiManager.h"
#include "game/gui/UiCommandTargets.h"
#include "game/gui/UiInputManager.h"
#include "game/gui/windows/JoinAddress.h"
#include "game/match/MatchManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/PlayerController.h"
#include "game/settings/PreferencesKeys.h"
#include "game/settings/SettingsManager.h"

namespace tamo::UGUI {
namespace {

using Record = UiInputManager::parameterstruct;

// "True" or "False" in any letter case.
std::optional<bool> ReadBoolText(const std::string& text) {
  std::string lower = text;
  // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
  // char can hold for any byte outside ASCII.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The whole text must match. Blanks are not trimmed and "1" is no boolean, so " true" and "1"
  // both give no value.
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

// For answers that must not be guessed, such as quitting or consent. The exception leaves the
// command before it has changed anything, because callers read the answer first.
bool StrictBool(const std::string& text) {
  std::optional<bool> value = ReadBoolText(text);
  if (!value) throw std::runtime_error("'" + engine::OutsideText(text) + "' is neither True nor False");
  return *value;
}

// Anything but "true" counts as a no, including an empty text, so a popup's button without a
// parameter declines.
bool LenientBool(const std::string& text) { return ReadBoolText(text).value_or(false); }

engine::Runtime& Rt(UiInputManager& input) { return input.runtime(); }
GuiManager* Gui(UiInputManager& input) { return GuiManager::Instance(Rt(input)); }

// For commands that make no sense without a player. The exception ends the whole command, so steps
// after this call are skipped; callers that can do without a player ask PlayerController::Instance
// themselves and test for null.
PlayerController& LocalPlayer(UiInputManager& input) {
  PlayerController* player = PlayerController::Instance(Rt(input));
  if (!player) throw std::runtime_error("there is no local player");
  return *player;
}

// Throws rather than returning null, so a command that calls this before its other steps fails
// with nothing half done.
TamoNetworkManager& Network(UiInputManager& input) {
  TamoNetworkManager* network = TamoNetworkManager::Instance(Rt(input));
  if (!network) throw std::runtime_error("there is no network manager");
  return *network;
}

// Without a GUI manager the change is dropped silently, so network commands still complete.
void SetState(UiInputManager& input, GUISTATES state) {
  if (GuiManager* gui = Gui(input)) gui->ChangeState(state);
}

// Hands the live screen implementing View to the call. With no GUI manager or no such screen the
// call is not made and nothing is reported, so a toggle pressed while its panel is closed has no
// effect.
template <class View, class F>
void WithView(UiInputManager& input, F&& call) {
  if (GuiManager* gui = Gui(input))
    if (View* view = gui->FindView<View>()) call(*view);
}

void CloseWindow(UiInputManager& input, const std::string& json) {
  // A copy, not a reference: Parse returns the manager's one shared record, and any command parsed
  // later overwrites it.
  const std::string p = input.Parse(json).parameters;
  GuiManager* gui = Gui(input);
  if (!gui) return;
  // An empty parameter names no window, and the manager is then called with null instead of a
  // header.
  if (p.empty()) return gui->CloseWindow(nullptr);
  gui->CloseWindowByHeader(p);
}

// Answers a popup by running the command named in promptTarget with the same JSON text, so the
// target reads the answer from the same parameters. With parameters "True" and promptTarget
// "ExitGame", ExitGame requests the quit and the popup is then closed with true.
void Prompt(UiInputManager& input, const std::string& json) {
  // The record is copied whole because the nested command parses into the same shared record,
  // while the parameters are needed again afterwards.
  const Record record = input.Parse(json);
  // CallInputMethod catches what the target throws, so the popup is closed even when the target
  // command fails.
  input.CallInputMethod(record.promptTarget, json);
  if (GuiManager* gui = Gui(input)) gui->ClosePopUp(LenientBool(record.parameters));
}

// Sends the chosen skill, closes the selection window and then asks for the level-up check, in
// that order. With no local player it throws at the first step and the window stays open.
void SkillSelectionConfirm(UiInputManager& input, const std::string& json) {
  Record record = input.Parse(json);
  LocalPlayer(input).CmdAddSkill(record.parameters);
  // The record is reused to close the window: its parameter, until now the skill, becomes the
  // window's header, and CloseWindow parses it again from JSON.
  record.parameters = "SkillSelectionWindow";
  CloseWindow(input, record.ToJson());
  // Looked up again instead of reusing the earlier reference across the window's close. A missing
  // player merely skips the check here.
  if (PlayerController* player = PlayerController::Instance(Rt(input)))
    player->CmdCheckPlayerLevelUpConditions();
}

void SkillSelected(UiInputManager& input, const std::string& json) {
  const std::string p = input.Parse(json).parameters;
  int index = 0;
  // from_chars takes no leading blank or plus sign and reports a number too large for int as an
  // error instead of wrapping it.
  auto [end, error] = std::from_chars(p.data(), p.data() + p.size(), index);
  // The end must be the end of the text: "2" passes, while "2a" stops at the "a" and is refused.
  if (p.empty() || error != std::errc() || end != p.data() + p.size())
    throw std::runtime_error("'" + engine::OutsideText(p) + "' is not a whole number");
  WithView<SkillSelectionView>(input, [&](SkillSelectionView& view) { view.SetSelection(index); });
}

// Accepting needs a local player and throws without one, which leaves the popup open. Declining
// tolerates a missing player and still closes the popup.
void ReviveFree(UiInputManager& input, const std::string& json) {
  if (LenientBool(input.Parse(json).parameters)) {
    LocalPlayer(input).Respawn(false);
  } else if (PlayerController* player = PlayerController::Instance(Rt(input))) {
    // The server ends the offer and runs its end check; a client cannot run it itself.
    player->DeclineRevive();
  }
  if (GuiManager* gui = Gui(input)) gui->ClosePopUp(true);
}

void QuitToMenu(UiInputManager& input, const std::string& json) {
  input.Parse(json);
  // Fetched before the window closes, so that a missing network manager ends the command with the
  // window and the match untouched.
  TamoNetworkManager& network = Network(input);
  // The window closes first: while the player is still in the match, a pausing window's
  // close reaches the server as a resume. Closed after leaving, it would leave everyone
  // else frozen in a match paused by a player who has gone.
  CloseWindow(input, json);
  // The server is asked first because a host is server and client at once: testing for a running
  // network first would stop just its client half. With neither running, the state change below
  // still takes place.
  if (network.Server().Active()) {
    network.StopHost();
  } else if (network.isNetworkActive()) {
    network.StopClient();
  }
  SetState(input, GUISTATES::MAINMENU);
}

void GDPRConsent(UiInputManager& input, const std::string& json) {
  // Read strictly and before any write: an unreadable answer throws, so no consent is stored and
  // the question does not count as seen.
  const bool allowed = StrictBool(input.Parse(json).parameters);
  engine::Runtime& runtime = Rt(input);
  if (SettingsManager* settings = SettingsManager::Instance(runtime)) settings->AllowAnalytics = allowed;
  // Set for a refusal too, since it records that the question was answered and not what the answer
  // was.
  WriteBool(runtime.Prefs(), PreferencesKeys::GDPRSeen, true);
  WriteBool(runtime.Prefs(), PreferencesKeys::AllowAnalytics, allowed);
  // The answer is the player's: it must survive a crash right after it was given.
  runtime.Prefs().Save();
  if (GuiManager* gui = Gui(input)) gui->InitAnalytics();
  // Set after InitAnalytics, so the player's answer is the last thing applied, and applied even
  // when there is no GUI manager.
  Analytics::SetCollectionEnabled(allowed);
  if (GDPRScreen* screen = GDPRScreen::Instance(runtime)) runtime.Destroy(&screen->Owner());
}

// A join address that cannot be connected to gets a message instead of an attempt.
bool CheckJoinAddress(UiInputManager& input, const std::string& address, std::uint16_t defaultPort) {
  const std::string problem = JoinAddressProblem(address, defaultPort);
  // An empty text means that no problem was found; otherwise the text is the reason, which goes
  // both to the log and to the player.
  if (problem.empty()) return true;
  Debug::LogWarning(Rt(input), "Join refused: " + problem);
  if (GuiManager* gui = Gui(input)) gui->ShowMessage(std::string(JoinMessageTemplate), problem, 4, true);
  return false;
}

void OpenLink(UiInputManager& input, const std::string& json, const std::string& url) {
  // The parameters are not used, but a malformed record still throws here, before the link is
  // opened.
  input.Parse(json);
  Rt(input).Device().OpenURL(url);
}

using Command = UiInputManager::Command;

// Keys are matched exactly, letter case included. UiInputManager caches pointers to the values,
// which stay valid because the map is const and its entries are never moved or erased.
const std::map<std::string, Command> kCommands = {
    {"OpenWindow",
     [](UiInputManager& in, const std::string& json) {
       const std::string p = in.Parse(json).parameters;
       if (GuiManager* gui = Gui(in)) gui->OpenWindow(p, true);
     }},
    {"OpenPopup",
     [](UiInputManager& in, const std::string& json) {
       const std::string p = in.Parse(json).parameters;
       if (GuiManager* gui = Gui(in)) gui->OpenPopUp(p);
     }},
    {"CloseWindow", CloseWindow},
    {"ShowMessage",
     [](UiInputManager& in, const std::string& json) {
       const std::string p = in.Parse(json).parameters;
       if (GuiManager* gui = Gui(in)) gui->ShowMessage(p, true, true);
     }},
    {"SetGUIState",
     [](UiInputManager& in, const std::string& json) {
       const std::string p = in.Parse(json).parameters;
       // Takes the state's name or its number as text. Any other text changes nothing and raises
       // no error.
       if (p == "MAINMENU" || p == "0") SetState(in, GUISTATES::MAINMENU);
       if (p == "GAME" || p == "1") SetState(in, GUISTATES::GAME);
     }},
    {"QuitToMenu", QuitToMenu},
    {"Prompt", Prompt},
    {"ExitGame",
     [](UiInputManager& in, const std::string& json) {
       // "False" is a valid answer that does nothing, whereas an unreadable one throws and is
       // logged.
       if (StrictBool(in.Parse(json).parameters)) Rt(in).Device().RequestQuit(0);
     }},
    {"GenericEventSample",
     [](UiInputManager& in, const std::string& json) {
       // A reference is enough here, as nothing parses another record before the fields are read.
       const Record& record = in.Parse(json);
       Debug::Log(Rt(in), "GenericEventSample called by: " + record.callerName +
                              " with parameters: " + record.parameters);
     }},
    {"SkillSelectionConfirm", SkillSelectionConfirm},
    {"SkillSelected", SkillSelected},
    {"Revive_free", ReviveFree},
    {"StartHost",
     [](UiInputManager& in, const std::string& json) {
       in.Parse(json);
       // If there is no network manager this throws, so the GUI does not switch to the game and no
       // click is sent.
       Network(in).StartHost();
       SetState(in, GUISTATES::GAME);
       Analytics::SendEvent("ButtonClicked", "Button", "Host", "", "");
     }},
    {"JoinGame",
     [](UiInputManager& in, const std::string& json) {
       const std::string p = in.Parse(json).parameters;
       TamoNetworkManager& network = Network(in);
       // Checked before the address is stored: a refused join leaves the previous networkAddress,
       // the GUI state and the analytics as they were.
       if (!CheckJoinAddress(in, p, network.port)) return;
       network.networkAddress = p;
       network.StartClient();
       SetState(in, GUISTATES::GAME);
       Analytics::SendEvent("ButtonClicked", "Button", "Join", "", "");
     }},
    {"StartServerOnly",
     [](UiInputManager& in, const std::string& json) {
       in.Parse(json);
       Network(in).StartServer();
       SetState(in, GUISTATES::GAME);
     }},
    {"ToggleHamburger",
     [](UiInputManager& in, const std::string& json) {
       in.Parse(json);
       WithView<MainMenuView>(in, [](MainMenuView& menu) { menu.ToggleHamburger(); });
     }},
    {"ToggleMusic",
     [](UiInputManager& in, const std::string& json) {
       in.Parse(json);
       WithView<SettingsPanelView>(in, [](SettingsPanelView& panel) { panel.ToggleMusic(); });
     }},
    {"ToggleSound",
     [](UiInputManager& in, const std::string& json) {
       in.Parse(json);
       WithView<SettingsPanelView>(in, [](SettingsPanelView& panel) { panel.ToggleSound(); });
     }},
    {"ToggleCameraShake",
     [](UiInputManager& in, const std::string& json) {
       in.Parse(json);
       WithView<SettingsPanelView>(in, [](SettingsPanelView& panel) { panel.ToggleCameraShake(); });
     }},
    {"ToggleColourBlindPalette",
     [](UiInputManager& in, const std::string& json) {
       in.Parse(json);
       WithView<SettingsPanelView>(in, [](SettingsPanelView& panel) { panel.ToggleColourBlindPalette(); });
     }},
    {"Terms_External", [](UiInputManager& in, const std::string& json) { OpenLink(in, json, in.termsUrl); }},
    {"Privacy_External",
     [](UiInputManager& in, const std::string& json) { OpenLink(in, json, in.privacyUrl); }},
    {"Contact_External",
     [](UiInputManager& in, const std::string& json) { OpenLink(in, json, in.SupportMailLink()); }},
    {"GDPRConsent", GDPRConsent},
};

}  // namespace

// Returns the map itself, not a copy: CallInputMethod compares iterators from separate calls and
// keeps pointers to the entries.
const std::map<std::string, UiInputManager::Command>& UiCommands() { return kCommands; }

}  // namespace tamo::UGUI
