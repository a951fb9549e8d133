// The match's device-wide game speed and cease fire, the pauses built on them, and the
// sound relays.
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/net/NetworkGuards.h"
#include "game/match/MatchManager.h"
#include "game/match/MatchManagerState.h"

namespace tamo {

using engine::Runtime;

namespace {
// The getters and setters below all go through this one MatchState per runtime, so a change is
// seen by every reader on the device.
MatchState& StateOf(Runtime& runtime) { return runtime.GetServices().Get<MatchState>(); }
}  // namespace

// Without a current runtime the speed reads 1, so isPausing answers false.
float MatchManager::GameSpeed() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? GameSpeed(*runtime) : 1.f;
}

float MatchManager::GameSpeed(Runtime& runtime) { return StateOf(runtime).gameSpeed; }

// Any speed below 1 counts as pausing, so the slowed steps of PauseCor do as well as a full stop.
bool MatchManager::isPausing() { return GameSpeed() < 1; }

bool MatchManager::isPausing(Runtime& runtime) { return GameSpeed(runtime) < 1; }

bool MatchManager::ceaseFire() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? ceaseFire(*runtime) : false;
}

bool MatchManager::ceaseFire(Runtime& runtime) { return StateOf(runtime).ceaseFire; }

// The server writes its own state directly, sets the replicated value that OnStartClient reads on
// a joining client, and broadcasts to those already connected. Leaving out one of the three would
// leave that group on the old speed or make it wait for another path.
void MatchManager::SetServerGameSpeed(float value) {
  if (!ServerOnly("void MatchManager::SetServerGameSpeed(float)")) return;
  StateOf(runtime()).gameSpeed = value;
  _syncedGameSpeed = value;
  RpcSetGameSpeed(value);
}

// Jumps straight to 0 or 1, where PauseCor moves in steps and stops at 0.1.
void MatchManager::PauseGame(bool value) {
  if (!ServerOnly("void MatchManager::PauseGame(bool)")) return;
  SetServerGameSpeed(value ? 0.f : 1.f);
}

void MatchManager::SetCeaseFire(bool cease) {
  if (!ServerOnly("void MatchManager::SetCeaseFire(bool)")) return;
  StateOf(runtime()).ceaseFire = cease;
  _syncedCeaseFire = cease;
  RpcSetCeaseFire(cease);
}

void MatchManager::StartPause(bool value) {
  if (!ServerOnly("void MatchManager::StartPause(bool)")) return;
  PauseGame(value);
  // Cease fire follows the pause only once the match has started; before that it keeps its value.
  if (matchStarted.Get()) SetCeaseFire(value);
}

// Each step closes a fifth of the gap to the target: from 1, a pause goes to 0.82, then 0.676, and
// drops below 0.2 on the tenth step. Steps like these never quite reach the target, so the loops
// end at 0.2 and 0.9 and the exact value is set afterwards. tGs is a member, so a ramp that
// replaces another continues from the speed reached.
engine::Routine MatchManager::PauseCor(bool pause) {
  if (pause) {
    while (tGs >= 0.2f) {
      tGs = engine::Mathf::Lerp(tGs, 0.1f, 0.2f);
      SetServerGameSpeed(tGs);
      co_await engine::Seconds(0.1);
    }
    tGs = 0.1f;
  } else {
    while (tGs <= 0.9f) {
      tGs = engine::Mathf::Lerp(tGs, 1.f, 0.2f);
      SetServerGameSpeed(tGs);
      co_await engine::Seconds(0.1);
    }
    tGs = 1.f;
  }
  SetServerGameSpeed(tGs);
  co_await engine::Seconds(0.1);
}

engine::RoutineHandle MatchManager::StartPauseCor(bool pause) {
  if (!ServerOnly("void MatchManager::PauseCor(bool)")) return {};
  // The running ramp is stopped first; a pause and a resume working on tGs together would pull it
  // both ways.
  _pauseHandle.Stop();
  engine::RoutineOptions options;
  options.segment = engine::Segment::Update;
  // Ties the routine to this manager, whose members it uses between waits.
  options.boundTo = this;
  _pauseHandle = runtime().Routines().Start(PauseCor(pause), options);
  return _pauseHandle;
}

// Each change arrives twice on a client, as the broadcast and as replicated state; both
// carry the server's latest value, so the order they come in does not matter.
void MatchManager::RpcSetGameSpeedClient(float value) { StateOf(runtime()).gameSpeed = value; }

void MatchManager::RpcSetCeaseFireClient(bool cease) { StateOf(runtime()).ceaseFire = cease; }

void MatchManager::OnSyncedGameSpeed(float value) { StateOf(runtime()).gameSpeed = value; }

void MatchManager::OnSyncedCeaseFire(bool value) { StateOf(runtime()).ceaseFire = value; }

void MatchManager::OnStartClient() {
  // The first state of the object (the server's current values) is stored without hooks.
  if (IsServer()) return;
  // Without this copy, a client joining during a pause would keep its own speed and cease fire
  // until the next change.
  MatchState& state = StateOf(runtime());
  state.gameSpeed = _syncedGameSpeed.Get();
  state.ceaseFire = _syncedCeaseFire.Get();
}

// --- sound relays ---------------------------------------------------------------------

void MatchManager::RpcPlayMenuSoundClient(Audio::SoundsetCategory category, std::string setName,
                                          int forceIndex) {
  SoundPort::Of(runtime()).PlayMenuSound(category, setName, forceIndex);
}

void MatchManager::RpcPlaySoundClient(Audio::SoundsetCategory category, std::string setName,
                                      engine::Vector3 position, int forceIndex) {
  SoundPort::Of(runtime()).PlaySfxSound(category, setName, position, forceIndex);
}

void MatchManager::RpcPlaySfxSoundAtListenerClient(Audio::SoundsetCategory category, std::string setName) {
  // The relay carries no index, so the port gets -1 each time, as it does from
  // Barrier::ShowTopBarrier.
  SoundPort::Of(runtime()).PlaySfxSoundAtListener(category, setName, -1);
}

}  // namespace tamo
