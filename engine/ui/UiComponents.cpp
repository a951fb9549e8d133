#include "engine/ui/UiComponents.h"

#include "engine/content/ComponentTypes.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tamo::engine {

void RegisterUiComponents(ComponentTypes& types) {
  types.Register<Image>("Image")
      .Field("color", &Image::color)
      .Field("fillAmount", &Image::_fillAmount)
      .Field("sprite", &Image::sprite)
      .Field("enabled", &Image::enabled);
  types.Register<Text>("Text")
      .Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Field("richText", &Text::richText)
      .Field("enabled", &Text::enabled);
}

}  // namespace tamo::engine
