#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Projection.h"

namespace tamo::engine {

class Runtime;
class InputField;

// The UI of one device: the screen it lays out on, its fonts, the camera projection for
// world-space elements, the pointers and the focused text field. The platform layer
// feeds input here (platform-neutral: pixels with the origin at the bottom left); the
// queued input is routed at the start of the next frame, in the order it came.
class UiSystem {
 public:
  // --- screen -----------------------------------------------------------------
  Vector2 ScreenSize() const { return _screenSize; }
  float Dpi() const { return _dpi; }
  void SetScreen(Vector2 size, float dpi = 96);

  FontLibrary& Fonts() { return _fonts; }

  // --- world to screen --------------------------------------------------------
  // The projection that world-space elements follow; by default a camera at the origin.
  void SetProjector(std::shared_ptr<const ScreenProjector> projector) { _projector = std::move(projector); }
  const ScreenProjector& Projector() const;

  // --- input ------------------------------------------------------------------
  void PointerDown(int pointerId, Vector2 position);
  void PointerMove(int pointerId, Vector2 position);
  void PointerUp(int pointerId, Vector2 position);
  // The pointer went away without a release (the app lost focus, the touch was taken).
  void PointerCancel(int pointerId);
  void TypeText(std::string utf8);
  void PressKey(UiKey key);

  // Where a pointer last was, and whether it is down; the mouse is known once it moved.
  bool PointerPosition(int pointerId, Vector2& position) const;
  bool IsPointerDown(int pointerId) const;

  // A press must move this far (pixels) before it drags, and stay down this long
  // (unscaled seconds) before it is held.
  float dragThreshold = 10;
  double holdSeconds = 0.5;

  // --- focus ------------------------------------------------------------------
  InputField* Focused() const;
  // Ends editing in the field that had focus (if another) and gives it to this one.
  void SetFocus(InputField* field);

  // Routes the queued input now (the frame does this itself).
  void ProcessInput();

 private:
  friend UiSystem& Ui(Runtime& runtime);
  struct Pointer {
    bool down = false;
    bool held = false;
    PointerEvent event;
    Ref<SceneObject> upTarget, dragTarget, clickTarget, holdTarget;
  };
  struct PointerInput {
    enum class Kind { Down, Move, Up, Cancel } kind;
    int id;
    Vector2 position;
  };
  using Input = std::variant<PointerInput, std::string, UiKey>;

  void Route(const PointerInput& input);
  void Down(Pointer& pointer, Vector2 position);
  void Move(Pointer& pointer, Vector2 position);
  void Up(Pointer& pointer, Vector2 position, bool cancelled);
  void CheckHolds();
  SceneObject* TopmostAt(Vector2 position) const;

  Runtime* _runtime = nullptr;
  Vector2 _screenSize{1920, 1080};
  float _dpi = 96;
  FontLibrary _fonts;
  std::shared_ptr<const ScreenProjector> _projector;
  std::vector<Input> _queue;
  std::map<int, Pointer> _pointers;
  Ref<InputField> _focused;
  bool _focusTouched = false;
};

// The device's UI, set up on first use (frame hook, fonts folder under the content).
UiSystem& Ui(Runtime& runtime);

}  // namespace tamo::engine
