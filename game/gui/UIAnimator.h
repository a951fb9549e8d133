#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "game/gui/UIAnimation.h"
#include "game/gui/UiAnimAsset.h"

namespace tamo::UGUI {

enum class PlayType { Simultaneous = 0, Consecutive = 1, DEFAULT = 2 };

// Plays a list of animation assets on its element, all at once or one after another,
// through the element's one transform and one image colour animation.
class UIAnimator : public engine::Behaviour {
 public:
  std::vector<std::string> Animations;  // content addresses of the assets
  PlayType playType = PlayType::Simultaneous;
  bool playOnStart = false;
  bool playOnEnable = false;

  bool isPlaying() const { return _handle.IsRunning(); }
  const std::vector<std::shared_ptr<const UiAnimAssetBase>>& Assets() const { return _assets; }

  void PlayAll(PlayType type);
  void StopAll();
  void PauseAll();
  float GetDurationInSeconds() const;
  void Play();
  void Play(const std::string& AnimationName);
  void Play(int AnimationID);
  void Stop();
  void Stop(const std::string& AnimationName);
  void Stop(int AnimationID);
  void Pause();
  void Pause(const std::string& AnimationName);
  void Pause(int AnimationID);

  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  UIAnimationBase* ComponentFor(const UiAnimAssetBase* asset) const;
  void PlayAsset(const std::shared_ptr<const UiAnimAssetBase>& asset);
  engine::Routine PlaySimultaneous();
  engine::Routine PlayConsecutive();
  template <class F>
  void ForNamed(const std::string& name, F&& call);

  std::vector<std::shared_ptr<const UiAnimAssetBase>> _assets;  // null where an address failed
  int _currentID = -1;
  engine::RoutineHandle _handle;
  engine::Ref<UIAnimationBase> _ab;
  engine::Ref<UITransformAnimation> _ta;
  engine::Ref<UIImageColorAnimation> _ica;
};

}  // namespace tamo::UGUI
