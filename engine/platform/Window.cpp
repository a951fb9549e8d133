/*
 * Opens an SDL window with an OpenGL context and passes its events and sizes to WindowEvents. Open
 * goes in a fixed order: SDL's subsystems, the driver check, context attributes, window, context,
 * version check; a step that fails fills error and returns null. After that PollEvents drains
 * SDL's queue and Swap presents what was drawn.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstdlib>

namespace tamo::engine {

namespace {

// SDL's error text, or a plainer one where it has none.
std::string SdlError(const char* fallback) {
  const char* text = SDL_GetError();
  return text && *text ? std::string(text) : std::string(fallback);
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// SDL falls back to drivers that show nothing (offscreen, dummy) where there is no display;
// a player would see no window. Only a driver asked for by name is taken as it is.
bool ShowsNothing(const char* driver) {
  std::string name = driver ? driver : "";
  return !IsSet("SDL_VIDEODRIVER") && (name == "offscreen" || name == "dummy" || name.empty());
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
  // Only chooses the wording of the error below; SDL is tried either way.
  const bool noDisplay = !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = noDisplay
                ? fmt::format("no display to open a window on (DISPLAY is not set): {}", SdlError("no video"))
                : fmt::format("cannot open the display: {}", SdlError("no video"));
    return nullptr;
  }
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    error = "no display to open a window on (DISPLAY is not set)";
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // From here an early return runs the destructor, which skips handles that are still null and
  // quits the subsystems started above.
  std::unique_ptr<Window> window(new Window());
  window->_window =
      SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                       config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window->_window) {
    error = fmt::format("cannot open a window with OpenGL: {}", SdlError("no window"));
    return nullptr;
  }
  window->_context = SDL_GL_CreateContext(window->_window);
  if (!window->_context) {
    error = fmt::format("no OpenGL 3.3 core context on this display: {}", SdlError("no context"));
    return nullptr;
  }
  // epoxy reports major times ten plus minor, so 3.3 is 33 and a 2.1 context gives 21, printed as
  // 2.1. It asks the current context, so this must follow SDL_GL_CreateContext.
  if (epoxy_gl_version() < 33) {
    error = fmt::format("OpenGL 3.3 is needed, the display offers {}.{}", epoxy_gl_version() / 10,
                        epoxy_gl_version() % 10);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
  SDL_StartTextInput();
  window->ReadSizes();
  return window;
}

Window::~Window() {
  // The context goes before its window, and both before the video subsystem they depend on.
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

void Window::ReadSizes() {
  int w = 1, h = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(_window, &w, &h);
  SDL_GL_GetDrawableSize(_window, &dw, &dh);
  _events.SetSizes({static_cast<float>(w), static_cast<float>(h)},
                   {static_cast<float>(dw), static_cast<float>(dh)});
}

void Window::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    _events.Handle(event);
    // Handle only estimates the new pixel size from the old ratio; this replaces it with what SDL
    // reports. The flag stays set for the caller to clear.
    if (_events.Resized()) ReadSizes();
  }
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

}  // namespace tamo::engine
