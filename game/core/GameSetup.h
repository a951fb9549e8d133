#pragma once

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// Prepares a runtime for the game: what the game needs on every device before its first
// frame. The app and the tests call it once per runtime.
void InstallGame(engine::Runtime& runtime);

}  // namespace tamo
