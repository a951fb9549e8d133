#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine::testing {

// A device with a screen of canvas-unit pixels (a 1:1 canvas unless a test changes it).
class UiTest : public ::testing::Test {
 protected:
  UiTest() { Ui(runtime).SetScreen({800, 600}); }

  Canvas* MakeCanvas(std::string name, int sortingOrder = 0) {
    SceneObject* object = runtime.CreateObject(std::move(name));
    object->AddComponent<RectTransform>();
    auto* canvas = object->AddComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->sortingOrder = sortingOrder;
    return canvas;
  }

  // A child rectangle with a point anchor at the parent's bottom left, its pivot at its
  // own bottom left: `at` and `size` are then the rectangle itself in canvas units.
  RectTransform* MakeRect(SceneObject& parent, std::string name, Vector2 at, Vector2 size) {
    SceneObject* object = runtime.CreateObject(std::move(name), &parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return rect;
  }

  // A rectangle that pointers hit.
  RectTransform* MakeTarget(SceneObject& parent, std::string name, Vector2 at, Vector2 size) {
    RectTransform* rect = MakeRect(parent, std::move(name), at, size);
    rect->Owner().AddComponent<Image>();
    return rect;
  }

  void Frame() { runtime.Step(0.02); }

  Runtime runtime;
};

}  // namespace tamo::engine::testing
