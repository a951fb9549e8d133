#pragma once

#include <memory>
#include <string>

#include "engine/platform/WindowEvents.h"

struct SDL_Window;

namespace tamo::engine {

struct WindowConfig {
  std::string title = "Tamo";
  int width = 1280;
  int height = 720;
  bool vsync = true;
};

// The game's window: SDL2 with an OpenGL 3.3 core context current on the opening thread.
// Only one is open at a time (SDL's video is process-wide).
class Window {
 public:
  // The window, or null with `error` saying why in words a player understands: no display
  // to open it on, or no OpenGL 3.3.
  static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads every waiting event into Events().
  void PollEvents();
  WindowEvents& Events() { return _events; }
  // The size to draw at, in pixels; never below 1x1.
  Vector2 DrawableSize() const { return _events.DrawableSize(); }
  // Shows what was drawn.
  void Swap();

 private:
  Window() = default;
  void ReadSizes();

  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  WindowEvents _events;
};

}  // namespace tamo::engine
