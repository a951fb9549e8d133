#pragma once

namespace tamo::engine {

class ComponentTypes;

// Lets content name "AudioSource" and "AudioListener" with their authored fields.
void RegisterAudioComponents(ComponentTypes& types);

}  // namespace tamo::engine
