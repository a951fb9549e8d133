/*
 * Turns a command name and a JSON record into a call of the matching entry in UiCommands(), then
 * reports the call to analytics. Commands call back into Parse, which fills one record shared by
 * all of them, so a nested command replaces what the outer one parsed. Awake claims the runtime's
 * single instance and listens for focus and pause notices, which open the settings window during a
 * game through the same CallInputMethod. The back key takes another path: it sets a flag that the
 * next Update consumes.
 */
#include "game/gui/UiInputManager.h"

#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/core/Debug.h"
#include "game/core/LoadingScreen.h"
#include "game/gui/GuiManager.h"
#include "game/match/MatchManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/settings/ProfileManager.h"

namespace tamo::UGUI {
namespace {

// Held in the runtime's services rather than in a global, so each runtime has its own instance.
struct UiInputManagerState {
  engine::Ref<UiInputManager> instance;
};

const char* OperatingSystemFamily() {
#if defined(__linux__)
  return "Linux";
#elif defined(__APPLE__)
  return "MacOSX";
#elif defined(_WIN32)
  return "Windows";
#else
  return "Other";
#endif
}

}  // namespace

std::string UiInputManager::parameterstruct::ToJson() const {
  nlohmann::ordered_json json;
  json["callerName"] = callerName;
  json["parameters"] = parameters;
  json["promptTarget"] = promptTarget;
  return json.dump();
}

bool UiInputManager::parameterstruct::FromJson(const std::string& text, parameterstruct& out,
                                               std::string& error) {
  // With exceptions switched off, malformed text yields a discarded value. That is no object
  // either, so the check below covers both cases.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    error = "the command record is not a JSON object: '" + engine::OutsideText(text) + "'";
    return false;
  }
  // Filled apart from the output, so a failure halfway leaves the caller's record unchanged.
  // Absent names end up empty instead of keeping values from an earlier record.
  parameterstruct read;
  for (auto [name, member] :
       {std::pair{"callerName", &read.callerName}, std::pair{"parameters", &read.parameters},
        std::pair{"promptTarget", &read.promptTarget}}) {
    auto found = json.find(name);
    if (found == json.end()) continue;
    if (!found->is_string()) {
      error = std::string("the command record's \"") + name + "\" is not a text";
      return false;
    }
    *member = found->get<std::string>();
  }
  out = std::move(read);
  return true;
}

UiInputManager* UiInputManager::Instance() {
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  return runtime ? Instance(*runtime) : nullptr;
}

UiInputManager* UiInputManager::Instance(engine::Runtime& runtime) {
  UiInputManagerState* state = runtime.GetServices().Find<UiInputManagerState>();
  UiInputManager* manager = state ? state->instance.Get() : nullptr;
  // A manager already being destroyed counts as none, so a new one can take its place in Awake.
  return manager && !manager->IsDestroying() ? manager : nullptr;
}

void UiInputManager::Awake() {
  _methodCache.clear();
  UiInputManagerState& state = runtime().GetServices().Get<UiInputManagerState>();
  if (UiInputManager* live = Instance(runtime()); live && live != this) {
    // The surplus manager leaves before registering listeners. Its handles stay 0, so its
    // OnDestroy removes none.
    runtime().Destroy(&Owner());
    return;
  }
  state.instance = this;
  engine::Platform& platform = runtime().Device();
  // The notice's value is ignored, so gaining and losing focus are handled alike.
  _focusListener = platform.AddFocusListener([this](bool) { OnFocusOrPause(true); });
  _pauseListener = platform.AddPauseListener([this](bool) { OnFocusOrPause(false); });
}

void UiInputManager::OnDestroy() {
  if (_focusListener) runtime().Device().RemoveFocusListener(_focusListener);
  if (_pauseListener) runtime().Device().RemovePauseListener(_pauseListener);
}

// The returned reference is valid until the next Parse changes its contents. On failure the
// previous record stays in place.
const UiInputManager::parameterstruct& UiInputManager::Parse(const std::string& json) {
  std::string error;
  if (!parameterstruct::FromJson(json, _paramstruct, error)) throw std::runtime_error(error);
  return _paramstruct;
}

void UiInputManager::CallInputMethod(const std::string& methodName, const std::string& param) {
  // Without a network manager nothing runs and no event is sent.
  if (!TamoNetworkManager::Instance(runtime())) return;
  auto cached = _methodCache.find(methodName);
  if (cached == _methodCache.end()) {
    auto found = UiCommands().find(methodName);
    // Misses are cached too, as null, so an unknown name is looked up in the table just once.
    cached = _methodCache.emplace(methodName, found == UiCommands().end() ? nullptr : &found->second).first;
  }
  if (const Command* command = cached->second) {
    try {
      (*command)(*this, param);
    } catch (const std::exception& error) {
      Debug::LogError(runtime(), "UI command '" + methodName + "' failed: " + error.what());
    }
  } else {
    Debug::Log(runtime(),
               "METHOD \"" + methodName + "\" NOT FOUND, PLEASE CHECK YOUR SPELLING OR IMPLEMENT ONE!");
    Debug::LogError(runtime(), "No UI command is named '" + engine::OutsideText(methodName) +
                                   "' (called with " + engine::OutsideText(param, 256) + ")");
  }
  // Parsed anew from the text because a nested command may have replaced the shared record. If the
  // text is malformed the fields stay empty and the event is still sent. For a prompt, the
  // target's event goes out before the prompt's own.
  parameterstruct record;
  std::string ignored;
  parameterstruct::FromJson(param, record, ignored);
  Analytics::SendUiCommand(methodName, record.callerName, record.parameters, record.promptTarget);
}

void UiInputManager::Update() {
  if (!_cancelPressed) return;
  // Cleared before the checks, so a press made during loading is dropped and does not act once
  // loading ends.
  _cancelPressed = false;
  GuiManager* gui = GuiManager::Instance(runtime());
  if (!gui) return;
  // Windows opened under a loading screen would come up in the middle of the load.
  if (LoadingScreen::instance(runtime())) return Debug::Log(runtime(), "Back key ignored while loading");
  gui->BackButtonPressed();
}

void UiInputManager::OnFocusOrPause(bool checkPausing) {
  GuiManager* gui = GuiManager::Instance(runtime());
  if (!gui || gui->GuiState != GUISTATES::GAME) return;
  // Focus notices are ignored while the match is pausing; pause notices skip this test.
  if (checkPausing && MatchManager::isPausing(runtime())) return;
  CallInputMethod("OpenWindow", parameterstruct{"", "Settings", ""}.ToJson());
}

std::string UiInputManager::EscapeForMail(const std::string& text) {
  std::string out;
  // Bytes are read unsigned so that isalnum is defined and the hex form keeps two digits: "é", in
  // UTF-8 C3 A9, becomes "%C3%A9".
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += c == ' ' ? "%20" : hex;
    }
  }
  return out;
}

std::string UiInputManager::SupportMailLink() const {
  engine::Platform& platform = runtime().Device();
  const std::string subject = "Contact: " + ProfileManager::SupportId(runtime());
  const std::string body = "Write your message here.\n\n\n" + platform.DeviceModel() + " : " + "Desktop" +
                           " : " + OperatingSystemFamily() + " : " + platform.OperatingSystem();
  // Just the subject and body are escaped; a line break in the body becomes "%0A".
  return "mailto:" + supportEmail + "?subject=" + EscapeForMail(subject) + "&body=" + EscapeForMail(body);
}

}  // namespace tamo::UGUI
