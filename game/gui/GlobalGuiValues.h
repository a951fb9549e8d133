#pragma once

#include <cstdint>

namespace tamo::UGUI {

// The GUI's shared enumerations; their numbers are stored in content and must not move.
struct GlobalGuiValues {
  enum class GUISTATES : std::int32_t { MAINMENU = 0, GAME = 1 };
  enum class Canvases : std::int32_t {
    MENU = 0,
    UPDATING = 1,
    WINDOW = 2,
    POPUP = 3,
    HUD_UPDATING = 4,
    HUD_CONTROLS = 5,
    ALWAYS_ON_TOP = 6,
  };
  enum class Priorities : std::int32_t {
    NONE = 0,
    SMALL = 10,
    NORMAL = 30,
    IMPORTANT = 50,
    VERY_IMPORTANT = 70,
    CRITICAL = 100,
  };
  enum class Behaviors : std::int32_t { BACKGROUND = 0, NORMAL = 1, ON_TOP = 2 };
};

using GUISTATES = GlobalGuiValues::GUISTATES;
using Canvases = GlobalGuiValues::Canvases;
using Priorities = GlobalGuiValues::Priorities;
using Behaviors = GlobalGuiValues::Behaviors;

}  // namespace tamo::UGUI
