#pragma once

#include <memory>
#include <string>

#include "game/gui/AnimationCurve.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo::UGUI {

// An authored animation setting (content/ui/curves/*.json), shared by every animator that
// lists it. The kind decides which animation component plays it.
struct UiAnimAssetBase {
  enum class Kind { TransformAnimAsset, ImageColorAsset };

  Kind kind = Kind::TransformAnimAsset;
  std::string name;  // the file's own name unless authored
  float durationInSeconds = 1;
  bool looping = false;
  bool playOnAwake = false;
  bool playOnEnable = false;
  bool rotation = false;
  AnimationCurve xRotationCurve, yRotationCurve, zRotationCurve;  // degrees
  bool position = false;
  AnimationCurve xPositionCurve, yPositionCurve;  // offsets from the start
  bool scale = false;
  AnimationCurve xScaleCurve, yScaleCurve;  // factors of the starting scale
  bool RValue = false, GValue = false, BValue = false, AlphaValue = false;
  AnimationCurve rValueCurve, gValueCurve, bValueCurve, alphaValueCurve;  // 0..1
};

// The asset at a content address, read once per device. Curves left out are flat: 0 for a
// transform asset, 1 for a colour asset. Null, with an error in the log naming the file
// and the field, for a missing or malformed asset.
std::shared_ptr<const UiAnimAssetBase> LoadUiAnimAsset(engine::Runtime& runtime, const std::string& address);

}  // namespace tamo::UGUI
