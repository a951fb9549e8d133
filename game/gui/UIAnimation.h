#pragma once

#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "game/gui/UiAnimAsset.h"

namespace tamo::UGUI {

// A curve-driven animation of one element. A run applies the asset's curves every frame
// for its duration (or until stopped, when looping) and always puts the element back in
// the state it started from. Runs are timed routines in the per-frame segment, bound to
// the element's object.
class UIAnimationBase : public engine::Behaviour {
 public:
  // Optional authored asset, loaded when the component is created.
  std::string assetAddress;
  std::shared_ptr<const UiAnimAssetBase> asset;

  bool IsPlaying() const { return _handle.IsRunning(); }
  const engine::RoutineHandle& Handle() const { return _handle; }
  float CurrentDuration() const { return _currentDuration; }

  // Restarts a run from time 0 (the element first put back) and gives its handle.
  engine::RoutineHandle play();
  void stop();
  void pause();
  // Copies the asset's settings, the play-on flags included, into the component.
  void loadFromAsset();
  // The authoring tool's preview: with true a run in the editor segment from the current
  // state, with false the end of any run.
  void playInEditor(bool test);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The settings of the run, as loaded from the asset.
  UiAnimAssetBase settings;

 protected:
  virtual void CaptureStart() = 0;
  // The preview starts from what the element shows now.
  virtual void CapturePreviewStart() {}
  virtual void Apply(float time) = 0;
  virtual void Restore() = 0;
  // Where curves that are not authored stand.
  virtual float FlatValue() const = 0;

  float _currentDuration = 0;

 private:
  engine::Routine Run();
  void End();
  engine::RoutineHandle StartRun(engine::Segment segment);

  engine::RoutineHandle _handle;
};

class UITransformAnimation : public UIAnimationBase {
 protected:
  void CaptureStart() override;
  void Apply(float time) override;
  void Restore() override;
  float FlatValue() const override { return 0; }

 private:
  engine::Vector3 _origPos, _origScale{1, 1, 1};
  engine::Quaternion _origRotation = engine::Quaternion::Identity();
};

class UIImageColorAnimation : public UIAnimationBase {
 public:
  void Awake() override;

 protected:
  // The starting colour is the one the image had when the component was created.
  void CaptureStart() override {}
  void CapturePreviewStart() override;
  void Apply(float time) override;
  void Restore() override;
  float FlatValue() const override { return 1; }

 private:
  engine::Ref<engine::Image> _myImage;
  engine::Color _origColor, _newColor;
};

}  // namespace tamo::UGUI
