#pragma once

namespace tamo::engine {

class ComponentTypes;

// Names the UI elements for content: "Image" (color, fillAmount, sprite, enabled) and
// "Text" (text, color, fontSize, richText, enabled).
void RegisterUiComponents(ComponentTypes& types);

}  // namespace tamo::engine
