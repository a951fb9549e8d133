/*
 * Loads a list of animation assets and hands each to the element's transform or colour component,
 * chosen by the asset's kind. PlayAll does this in a routine of its own, while the Play overloads
 * start single assets directly. There is one component per kind, so a newly played asset replaces
 * a running one of the same kind. The animator's handle covers only the routine that starts
 * assets; the runs themselves belong to the components.
 */
#include "game/gui/UIAnimator.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace tamo::UGUI {

void UIAnimator::Awake() {
  _ta = Owner().GetComponent<UITransformAnimation>();
  _ica = Owner().GetComponent<UIImageColorAnimation>();
  for (UIAnimationBase* component :
       {static_cast<UIAnimationBase*>(_ta.Get()), static_cast<UIAnimationBase*>(_ica.Get())})
    if (component) component->settings.playOnAwake = component->settings.playOnEnable = false;
  // A failed load keeps its place as null, so an AnimationID is also the index into Animations.
  _assets.clear();
  for (const std::string& address : Animations) _assets.push_back(LoadUiAnimAsset(runtime(), address));
}

void UIAnimator::Start() {
  // Leaves the start to OnEnable when both flags are set, so the list is not started twice.
  if (playOnStart && !playOnEnable) PlayAll(PlayType::DEFAULT);
}

void UIAnimator::OnEnable() {
  if (playOnEnable) PlayAll(PlayType::DEFAULT);
}

// Null for a null asset or when the element lacks the matching component; callers skip such
// entries.
UIAnimationBase* UIAnimator::ComponentFor(const UiAnimAssetBase* asset) const {
  if (!asset) return nullptr;
  switch (asset->kind) {
    case UiAnimAssetBase::Kind::TransformAnimAsset:
      return _ta.Get();
    case UiAnimAssetBase::Kind::ImageColorAsset:
      return _ica.Get();
  }
  return nullptr;
}

void UIAnimator::PlayAsset(const std::shared_ptr<const UiAnimAssetBase>& asset) {
  UIAnimationBase* component = ComponentFor(asset.get());
  if (!component) return;
  component->asset = asset;
  // The settings must be in place before play. A run still in progress can be undone after they
  // change, because its restore uses captured values.
  component->loadFromAsset();
  component->play();
  _ab = component;
}

void UIAnimator::PlayAll(PlayType type) {
  // If playType is itself DEFAULT, the list plays simultaneously, as only Consecutive is tested
  // for.
  if (type == PlayType::DEFAULT) type = playType;
  _handle.Stop();
  _handle = runtime().StartRoutine(type == PlayType::Consecutive ? PlayConsecutive() : PlaySimultaneous(),
                                   engine::Segment::Update, &Owner());
}

engine::Routine UIAnimator::PlaySimultaneous() {
  for (const auto& asset : _assets) PlayAsset(asset);
  // The routine ends here while the animations go on, so isPlaying soon turns false in this mode.
  co_await engine::NextFrame();
}

engine::Routine UIAnimator::PlayConsecutive() {
  for (size_t i = 0; i < _assets.size(); ++i) {
    UIAnimationBase* component = ComponentFor(_assets[i].get());
    if (!component) continue;
    PlayAsset(_assets[i]);
    // The run's own handle: awaiting it resumes once the run has ended (never, when looping).
    const engine::RoutineHandle run = component->IsPlaying() ? component->Handle() : engine::RoutineHandle{};
    if (run.IsRunning()) co_await run;
  }
}

void UIAnimator::StopAll() {
  // Stopped before the components; otherwise the end of an awaited run could let the routine start
  // the next asset.
  _handle.Stop();
  for (const auto& asset : _assets)
    if (UIAnimationBase* component = ComponentFor(asset.get())) component->stop();
}

void UIAnimator::PauseAll() {
  _handle.Pause();
  for (const auto& asset : _assets)
    if (UIAnimationBase* component = ComponentFor(asset.get())) component->pause();
}

// Takes the longest single asset, not the sum: 1 and 0.5 give 1. Null entries are passed over and
// an empty list gives 0.
float UIAnimator::GetDurationInSeconds() const {
  float longest = 0;
  for (const auto& asset : _assets)
    if (asset) longest = std::max(longest, asset->durationInSeconds);
  return longest;
}

void UIAnimator::Play() {
  // Starting from -1, three assets play as 0, 1 and 2 on successive calls; further calls do
  // nothing. Play by ID or name does not move this position.
  if (_currentID + 1 >= static_cast<int>(_assets.size())) return;
  ++_currentID;
  PlayAsset(_assets[_currentID]);
}

void UIAnimator::Play(int AnimationID) {
  if (AnimationID < 0 || AnimationID >= static_cast<int>(_assets.size())) return;
  PlayAsset(_assets[AnimationID]);
}

// Names need not be unique: the call is made for each match, in list order.
template <class F>
void UIAnimator::ForNamed(const std::string& name, F&& call) {
  for (const auto& asset : _assets)
    if (asset && asset->name == name) call(asset);
}

void UIAnimator::Play(const std::string& AnimationName) {
  ForNamed(AnimationName, [this](const auto& asset) { PlayAsset(asset); });
}

void UIAnimator::Stop() {
  if (_currentID < 0) return;
  _handle.Stop();
  Stop(_currentID);
}

// Acts on the component for the asset's kind, so it also ends a run that another asset of that
// kind started.
void UIAnimator::Stop(int AnimationID) {
  if (AnimationID < 0 || AnimationID >= static_cast<int>(_assets.size())) return;
  if (UIAnimationBase* component = ComponentFor(_assets[AnimationID].get())) component->stop();
}

void UIAnimator::Stop(const std::string& AnimationName) {
  ForNamed(AnimationName, [this](const auto& asset) {
    if (UIAnimationBase* component = ComponentFor(asset.get())) component->stop();
  });
}

void UIAnimator::Pause() {
  if (_currentID < 0) return;
  _handle.Pause();
  Pause(_currentID);
}

void UIAnimator::Pause(int AnimationID) {
  if (AnimationID < 0 || AnimationID >= static_cast<int>(_assets.size())) return;
  if (UIAnimationBase* component = ComponentFor(_assets[AnimationID].get())) component->pause();
}

void UIAnimator::Pause(const std::string& AnimationName) {
  ForNamed(AnimationName, [this](const auto& asset) {
    if (UIAnimationBase* component = ComponentFor(asset.get())) component->pause();
  });
}

}  // namespace tamo::UGUI
