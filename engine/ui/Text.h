#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

// A UI label. With richText on, a renderer reads the size, colour and link tags inside
// `text`; here the text is only kept.
class Text : public Component {
 public:
  std::string text;
  Color color = Color::White();
  int fontSize = 14;
  bool richText = true;
  bool enabled = true;
};

}  // namespace tamo::engine
