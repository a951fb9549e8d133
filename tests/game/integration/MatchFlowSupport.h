#pragma once

// A host and clients playing the match's sequence of rooms: what each device showed as the
// end messages, and the steps every player takes through it (first skills, clearing a
// room, joining late).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "IntegrationTestSupport.h"

namespace tamo::integrationtest {

// The end messages a device showed and hid.
struct Messages {
  std::vector<std::string> shown;  // "template:text:seconds:autoHide"
  int hidden = 0;
  void Bind(GameDevice& device) {
    GuiPort& port = GuiPort::Of(device.runtime);
    port.gui.showTextMessage = [this, &device](const std::string& name, const std::string& text,
                                               float seconds, bool autoHide) {
      std::ostringstream line;
      line << name << ":" << text << ":" << seconds << ":" << (autoHide ? "auto" : "kept");
      shown.push_back(line.str());
      return engine::ObjectRef(device.uiOwner);
    };
    port.gui.hideMessage = [this](const engine::ObjectRef&) { ++hidden; };
  }
};

// Stands in for an enemy of the room: the match needs only its handle.
class StandInEnemy : public engine::NetworkBehaviour {};

class MatchFlowTest : public ::testing::Test {
 protected:
  explicit MatchFlowTest(int clients = 2) : session(clients) {
    for (GameDevice* device : session.Devices()) messages[device].Bind(*device);
  }
  MatchManager& Match() { return *session.host->Match(); }
  RoomManager& Rooms() { return *session.host->Rooms(); }

  GameDevice& AddLateClient() {
    GameDevice& late = session.AddClient();
    messages[&late].Bind(late);
    return late;
  }
  // Every player picks a skill of its open choice, as its skill window would (the window
  // closes on the pick).
  void PickFirstSkills() {
    for (GameDevice* device : session.Devices()) {
      SkillManager* skills = device->Skills();
      if (!skills || skills->OfferedSkills.empty() || !device->LocalPlayer()) continue;
      // Not Second Wind: a test's deaths are to be real ones.
      std::string name = skills->OfferedSkills.front()->Name;
      for (const auto& offered : skills->OfferedSkills)
        if (offered->Name != Skill::SecondWindName) {
          name = offered->Name;
          break;
        }
      device->Do([&] {
        device->LocalPlayer()->CmdAddSkill(name);
        device->LocalPlayer()->CmdCheckPlayerLevelUpConditions();
      });
      skills->OfferedSkills.clear();
    }
  }
  bool FightOn() { return Match().matchStarted.Get() && session.FightOnEverywhere(); }
  // The room's start sequence runs to its end, every player answering its skill choice.
  bool PlayUntilFightOn() {
    return session.StepUntil([&] {
      PickFirstSkills();
      return FightOn();
    });
  }
  void ClearRoom() {
    session.host->Do([&] { Match().CheckMatchEndConditions(); });
  }
  bool EveryDeviceIn(const std::string& room) {
    for (GameDevice* device : session.Devices())
      if (!device->HasScene(room)) return false;
    return true;
  }
  // What a device knows of the match: "started result room", from its own copies of the
  // match and room managers.
  static std::string MatchStateOn(GameDevice& device) {
    MatchManager* match = device.Match();
    RoomManager* rooms = device.Rooms();
    if (!match || !rooms) return "no match";
    static const char* const kResults[] = {"NONE", "ROOMVICTORY", "VICTORY", "DEFEAT"};
    return std::string(match->matchStarted.Get() ? "fighting " : "waiting ") +
           kResults[static_cast<int>(match->matchResult.Get())] + " room " +
           std::to_string(rooms->currentRoomIndex.Get());
  }
  void ExpectEveryDevice(const std::string& state) {
    for (GameDevice* device : session.Devices())
      EXPECT_EQ(MatchStateOn(*device), state) << device->runtime.Prefs().GetString("playerID");
  }
  void ExpectMessagesEverywhere(const std::vector<std::string>& shown, int hidden) {
    for (GameDevice* device : session.Devices()) {
      SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
      EXPECT_EQ(messages[device].shown, shown);
      EXPECT_EQ(messages[device].hidden, hidden);
    }
  }

  GameSession session;
  std::map<GameDevice*, Messages> messages;
};

}  // namespace tamo::integrationtest
