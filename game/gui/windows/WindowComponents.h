#pragma once

namespace tamo::engine {
class ComponentTypes;
}

namespace tamo::UGUI {

// Names the menu, skill-choice, result and settings windows' own fields for content (their
// window fields come with the other panels), the link opener and the interface scale.
void RegisterWindowComponents(engine::ComponentTypes& types);

}  // namespace tamo::UGUI
