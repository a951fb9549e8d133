#pragma once

namespace tamo::engine {

class ComponentTypes;

// Names the UI elements for content, so windows and popups are authored as templates:
// Canvas, CanvasGroup, RectTransform, Image, Text, Button, Toggle, Slider, InputField,
// HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup, LayoutElement and
// WorldFollower, each with its authored fields under the names of its members.
void RegisterUiComponents(ComponentTypes& types);

}  // namespace tamo::engine
