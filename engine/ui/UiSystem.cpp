/*
 * Queues device input as it arrives and turns it into handler calls once per frame. Ui() creates
 * the service and hooks ProcessInput into the frame; that drains the queue, sends pointer input
 * through Route to Down, Move and Up, gives text and keys to the focused field, and finally checks
 * for holds. Down picks the target objects of a press and stores them in the Pointer, and the
 * later steps deliver to those targets wherever the pointer has gone since.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRaycast.h"

namespace tamo::engine {

namespace {

// A component that isn't a Behaviour has no enabled state to check, so it can always receive.
bool Receives(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  return !behaviour || behaviour->IsActiveAndEnabled();
}

// The hit object or the nearest parent with a handler of this kind.
template <class Handler>
SceneObject* FindHandler(SceneObject* from) {
  for (SceneObject* at = from; at; at = at->Parent())
    for (const auto& component : at->Components())
      if (dynamic_cast<Handler*>(component.get()) && Receives(*component) && !component->IsDestroying())
        return at;
  return nullptr;
}

// Calls every live handler of this kind on the object; a handler may destroy or add
// components, so the list is taken first and each is checked again before its call.
template <class Handler, class Call>
void Deliver(Runtime& runtime, const Ref<SceneObject>& target, Call call) {
  SceneObject* object = target.Get();
  // An empty target is normal: Down passes on whatever FindHandler returned, including null.
  if (!object) return;
  std::vector<Ref<Component>> handlers;
  for (const auto& component : object->Components())
    if (dynamic_cast<Handler*>(component.get())) handlers.emplace_back(component.get());
  for (const Ref<Component>& ref : handlers) {
    Component* component = ref.Get();
    if (!component || !Receives(*component)) continue;
    runtime.Guard([&] { call(*dynamic_cast<Handler*>(component)); });
  }
}

}  // namespace

UiSystem& Ui(Runtime& runtime) {
  UiSystem& ui = runtime.GetServices().Get<UiSystem>();
  // An unset _runtime marks the first use, so the fonts are configured and the frame hooks added
  // just once.
  if (!ui._runtime) {
    ui._runtime = &runtime;
    ui._fonts.SetLog(&runtime.Log());
    std::vector<std::filesystem::path> folders;
    if (!runtime.Config().contentRoot.empty()) folders.push_back(runtime.Config().contentRoot / "fonts");
    folders.emplace_back(FontLibrary::SystemFolder);
    ui._fonts.SetFolders(std::move(folders));
    runtime.AddFrameHook(FramePhase::PlatformEvents, [&ui] { ui.ProcessInput(); });
    // Layout settles before drawing, so a frame's changes show in the rectangles it ends with.
    runtime.AddFrameHook(FramePhase::Render, [&runtime] { RebuildLayouts(runtime); });
  }
  return ui;
}

// Sizes are held to at least one pixel and a dpi of zero or less becomes 96: (0, 1080) at dpi 0 is
// stored as 1 by 1080 at 96.
void UiSystem::SetScreen(Vector2 size, float dpi) {
  _screenSize = {std::max(size.x, 1.0f), std::max(size.y, 1.0f)};
  _dpi = dpi > 0 ? dpi : 96;
}

const ScreenProjector& UiSystem::Projector() const {
  static const CameraProjector fallback(CameraView{}, {1920, 1080});
  return _projector ? *_projector : fallback;
}

// Pointer events, text and keys share one queue, which preserves their order relative to each
// other.
void UiSystem::PointerDown(int id, Vector2 p) {
  _queue.emplace_back(PointerInput{PointerInput::Kind::Down, id, p});
}
void UiSystem::PointerMove(int id, Vector2 p) {
  _queue.emplace_back(PointerInput{PointerInput::Kind::Move, id, p});
}
void UiSystem::PointerUp(int id, Vector2 p) {
  _queue.emplace_back(PointerInput{PointerInput::Kind::Up, id, p});
}
void UiSystem::PointerCancel(int id) {
  _queue.emplace_back(PointerInput{PointerInput::Kind::Cancel, id, {}});
}
void UiSystem::TypeText(std::string utf8) { _queue.emplace_back(std::move(utf8)); }
void UiSystem::PressKey(UiKey key) { _queue.emplace_back(key); }

// Reports the position as of the last processed input; events still in the queue don't show yet.
bool UiSystem::PointerPosition(int id, Vector2& position) const {
  auto found = _pointers.find(id);
  if (found == _pointers.end()) return false;
  position = found->second.event.position;
  return true;
}

bool UiSystem::IsPointerDown(int id) const {
  auto found = _pointers.find(id);
  return found != _pointers.end() && found->second.down;
}

InputField* UiSystem::Focused() const { return _focused.Get(); }

void UiSystem::SetFocus(InputField* field) {
  // Set even if the focus stays the same, so that Down sees that a press on the focused field
  // claimed it and doesn't clear it.
  _focusTouched = true;
  InputField* previous = _focused.Get();
  if (previous == field) return;
  // The new field is stored before the old one is told, so OnFocusLost already sees the new focus.
  _focused = Ref<InputField>(field);
  if (previous) previous->OnFocusLost();
}

void UiSystem::ProcessInput() {
  if (!_runtime) return;
  std::vector<Input> queue;
  // Input queued by a handler goes into the emptied member and waits for the next call, leaving
  // the vector being looped over untouched.
  queue.swap(_queue);
  for (const Input& input : queue) {
    if (const auto* pointer = std::get_if<PointerInput>(&input)) {
      // Focus is looked up again for each input, so text queued after a press reaches the field
      // that press focused. With no focus, text and keys are dropped.
      Route(*pointer);
    } else if (InputField* field = _focused.Get()) {
      if (const auto* text = std::get_if<std::string>(&input))
        _runtime->Guard([&] { field->Insert(*text); });
      else
        _runtime->Guard([&] { field->HandleKey(std::get<UiKey>(input)); });
    }
  }
  CheckHolds();
}

void UiSystem::Route(const PointerInput& input) {
  Pointer& pointer = _pointers[input.id];
  pointer.event.pointerId = input.id;
  switch (input.kind) {
    case PointerInput::Kind::Down:
      if (pointer.down) Up(pointer, pointer.event.position, true);  // its release never came
      Down(pointer, input.position);
      break;
    case PointerInput::Kind::Move:
      Move(pointer, input.position);
      break;
    case PointerInput::Kind::Up:
      if (pointer.down) Up(pointer, input.position, false);
      break;
    case PointerInput::Kind::Cancel:
      if (pointer.down) Up(pointer, pointer.event.position, true);
      break;
  }
  // A finger that lifted is gone; the mouse stays where it is.
  if (!pointer.down && input.id != PointerEvent::Mouse && input.kind != PointerInput::Kind::Move)
    _pointers.erase(input.id);
}

SceneObject* UiSystem::TopmostAt(Vector2 position) const {
  const std::vector<DrawItem> hits = RaycastAll(*_runtime, position);
  return hits.empty() ? nullptr : &hits.front().graphic->Owner();
}

void UiSystem::Down(Pointer& pointer, Vector2 position) {
  PointerEvent& e = pointer.event;
  e.position = e.pressPosition = position;
  e.delta = {};
  e.pressTime = _runtime->Clock().UnscaledTime();
  e.dragging = false;
  SceneObject* hit = TopmostAt(position);
  e.hit = Ref<SceneObject>(hit);
  // Each kind of handler is searched for separately, so one press can have several targets: for a
  // button inside a draggable list, the click goes to the button and the drag to the list.
  SceneObject* downTarget = FindHandler<PointerDownHandler>(hit);
  SceneObject* clickTarget = FindHandler<PointerClickHandler>(hit);
  e.pressed = Ref<SceneObject>(downTarget ? downTarget : clickTarget);
  pointer.upTarget = Ref<SceneObject>(FindHandler<PointerUpHandler>(hit));
  pointer.clickTarget = Ref<SceneObject>(clickTarget);
  pointer.dragTarget = Ref<SceneObject>(FindHandler<DragHandler>(hit));
  pointer.holdTarget = Ref<SceneObject>(FindHandler<PointerHoldHandler>(hit));
  pointer.down = true;
  pointer.held = false;
  // A press anywhere but on the focused field takes the focus away from it.
  _focusTouched = false;
  Deliver<PointerDownHandler>(*_runtime, Ref<SceneObject>(downTarget),
                              [&](PointerDownHandler& h) { h.OnPointerDown(e); });
  if (!_focusTouched) SetFocus(nullptr);
}

void UiSystem::Move(Pointer& pointer, Vector2 position) {
  PointerEvent& e = pointer.event;
  // The delta must be taken before the position is overwritten.
  e.delta = position - e.position;
  e.position = position;
  if (!pointer.down) return;
  e.hit = Ref<SceneObject>(TopmostAt(position));
  if (!pointer.dragTarget) return;
  // Distance is measured from the press point, not from the last move. With a threshold of 10, a
  // move to 6 away does nothing and one to 12 calls OnBeginDrag and then OnDrag; after that the
  // drag goes on even if the pointer returns.
  if (!e.dragging && Vector2::Distance(position, e.pressPosition) >= dragThreshold) {
    e.dragging = true;
    Deliver<DragHandler>(*_runtime, pointer.dragTarget, [&](DragHandler& h) { h.OnBeginDrag(e); });
  }
  if (e.dragging) Deliver<DragHandler>(*_runtime, pointer.dragTarget, [&](DragHandler& h) { h.OnDrag(e); });
}

void UiSystem::Up(Pointer& pointer, Vector2 position, bool cancelled) {
  PointerEvent& e = pointer.event;
  e.delta = position - e.position;
  e.position = position;
  SceneObject* hit = TopmostAt(position);
  e.hit = Ref<SceneObject>(hit);
  // Cleared before any handler runs, so IsPointerDown already answers false inside OnPointerUp.
  pointer.down = false;
  Deliver<PointerUpHandler>(*_runtime, pointer.upTarget, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
  // The release must lead to the same click object as the press, though it may be over another of
  // its children. A cancelled press skips this but still gets OnPointerUp and, if dragging,
  // OnEndDrag.
  if (!cancelled && pointer.clickTarget && FindHandler<PointerClickHandler>(hit) == pointer.clickTarget.Get())
    Deliver<PointerClickHandler>(*_runtime, pointer.clickTarget,
                                 [&](PointerClickHandler& h) { h.OnPointerClick(e); });
  if (e.dragging)
    Deliver<DragHandler>(*_runtime, pointer.dragTarget, [&](DragHandler& h) { h.OnEndDrag(e); });
  // Reset last, so that a click handler can still tell from the event that the pointer was
  // dragged.
  e.dragging = false;
}

// Runs after the queue on every ProcessInput, because a finger at rest sends no events that could
// trigger the hold.
void UiSystem::CheckHolds() {
  const double now = _runtime->Clock().UnscaledTime();
  for (auto& [id, pointer] : _pointers) {
    if (!pointer.down || pointer.held || !pointer.holdTarget) continue;
    if (now - pointer.event.pressTime < holdSeconds) continue;
    // Marked before delivery, so a hold fires once per press; Down resets it.
    pointer.held = true;
    Deliver<PointerHoldHandler>(*_runtime, pointer.holdTarget,
                                [&](PointerHoldHandler& h) { h.OnPointerHold(pointer.event); });
  }
}

}  // namespace tamo::engine
