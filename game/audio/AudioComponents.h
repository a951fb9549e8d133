#pragma once

namespace tamo::engine {
class ComponentTypes;
}

namespace tamo {

// Lets content name the engine's "AudioSource" and "AudioListener" and the game's audio
// controllers and sound players with their authored fields.
void RegisterAudioComponents(engine::ComponentTypes& types);

}  // namespace tamo
