#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo::UGUI {

// Runs the GUI's commands by name. Controls never hold references to game code: they
// name a command and hand it a small JSON record (parameterstruct). One analytics event
// goes with every call. It also turns the back key and the application's focus and pause
// notices into GUI actions. One per device: a second one destroys its own object.
class UiInputManager : public engine::Behaviour {
 public:
  struct parameterstruct {
    std::string callerName;
    std::string parameters;
    std::string promptTarget;

    std::string ToJson() const;
    // False, with the reason, for text that is not one JSON object of three texts.
    static bool FromJson(const std::string& json, parameterstruct& out, std::string& error);
  };
  using Command = std::function<void(UiInputManager&, const std::string& json)>;

  // Authored links (settings of the game, not of the player).
  std::string supportEmail = "support@tamo.game";
  std::string termsUrl = "https://tamo.game/terms";
  std::string privacyUrl = "https://tamo.game/privacy";

  static UiInputManager* Instance();
  static UiInputManager* Instance(engine::Runtime& runtime);

  // The one entry point of controls: runs the command with the record's JSON text.
  void CallInputMethod(const std::string& methodName, const std::string& param);
  // The platform's back key went down ("Cancel"); acted on in this frame's update.
  void PressCancel() { _cancelPressed = true; }
  const parameterstruct& LastParameters() const { return _paramstruct; }

  // The support mail as a mailto link (subject and body escaped).
  std::string SupportMailLink() const;
  // Form escaping in UTF-8 (letters and digits stay, blanks become "+", the rest %XX),
  // then every "+" as "%20".
  static std::string EscapeForMail(const std::string& text);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Parses a record into _paramstruct; throws with the reason when it does not parse.
  const parameterstruct& Parse(const std::string& json);
  void OnFocusOrPause(bool checkPausing);

 private:
  parameterstruct _paramstruct;
  std::map<std::string, const Command*> _methodCache;
  bool _cancelPressed = false;
  int _focusListener = 0;
  int _pauseListener = 0;
};

// The fixed set of commands, by exact name.
const std::map<std::string, UiInputManager::Command>& UiCommands();

}  // namespace tamo::UGUI
