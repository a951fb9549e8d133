// Laying out a HUD-sized UI tree on one device: a canvas scaled from 1920x1080 to a phone
// screen, 20 rows of three rich-text labels in a column, a grid of 30 icons, and 50 health
// bars following characters through the camera.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WorldFollower.h"

namespace tamo {
namespace {

using namespace engine;

constexpr double Step = 1.0 / 60.0;

struct Hud {
  Runtime runtime;
  std::vector<Text*> labels;
  std::vector<SceneObject*> characters;

  Hud() {
    runtime.Log().SetWriter({});
    UiSystem& ui = Ui(runtime);
    ui.SetScreen({2400, 1080});
    CameraView camera;
    camera.position = {0, 20, -10};
    camera.rotation = Quaternion::Euler(60, 0, 0);
    ui.SetProjector(std::make_shared<CameraProjector>(camera, Vector2{2400, 1080}));

    SceneObject* root = runtime.CreateObject("HudCanvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    SceneObject* column = Panel(*root, "Column", {0, 0}, {0.4f, 1});
    auto* vertical = column->AddComponent<VerticalLayoutGroup>();
    vertical->spacing = 4;
    vertical->childControlWidth = vertical->childForceExpandWidth = true;
    for (int r = 0; r < 20; ++r) {
      SceneObject* row = Panel(*column, "Row", {0, 0}, {0, 0});
      row->GetComponent<RectTransform>()->sizeDelta = {0, 40};
      auto* horizontal = row->AddComponent<HorizontalLayoutGroup>();
      horizontal->childControlWidth = horizontal->childControlHeight = true;
      horizontal->childForceExpandWidth = horizontal->childForceExpandHeight = true;
      for (int c = 0; c < 3; ++c) {
        SceneObject* cell = Panel(*row, "Label", {0, 0}, {0, 0});
        auto* label = cell->AddComponent<Text>();
        label->fontSize = 24;
        label->text = "<b>SWARM</b> <color=#FFCC00>" + std::to_string(r * 3 + c) + "</color>/30";
        labels.push_back(label);
      }
    }
    SceneObject* icons = Panel(*root, "Icons", {0.6f, 0}, {1, 1});
    auto* grid = icons->AddComponent<GridLayoutGroup>();
    grid->cellSize = {96, 96};
    grid->spacing = {8, 8};
    for (int i = 0; i < 30; ++i) Panel(*icons, "Icon", {0, 0}, {0, 0})->AddComponent<Image>();
    for (int i = 0; i < 50; ++i) {
      SceneObject* character = runtime.CreateObject("Character");
      character->GetTransform().SetPosition(
          {static_cast<float>(i % 10) * 2 - 9, 0, static_cast<float>(i / 10) * 2});
      characters.push_back(character);
      SceneObject* bar = Panel(*root, "HealthBar", {0, 0}, {0, 0});
      bar->GetComponent<RectTransform>()->sizeDelta = {80, 10};
      bar->AddComponent<Image>();
      bar->AddComponent<WorldFollower>()->target = Ref<SceneObject>(character);
    }
    runtime.Step(Step);
    for (Text* label : labels) label->Layout();
  }

  SceneObject* Panel(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax) {
    SceneObject* object = runtime.CreateObject(name, &parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->sizeDelta = {0, 0};
    object->AddComponent<Image>()->raycastTarget = false;
    return object;
  }
};

// One frame: the characters move, the bars follow, every layout group arranges, and the
// labels (text unchanged) are asked for their layout as a renderer would. Out of line, so
// callgrind can count it alone (see README.md).
[[gnu::noinline]] void HudFrame(Hud& hud, float t) {
  for (SceneObject* character : hud.characters)
    character->GetTransform().Translate({0.01f * std::sin(t), 0, 0});
  hud.runtime.Step(Step);
  for (Text* label : hud.labels) benchmark::DoNotOptimize(label->Layout());
}

// Every label's text changes (a counter ticking on each): parse and lay out all 60 again.
[[gnu::noinline]] void RelayLabels(Hud& hud, int n) {
  for (Text* label : hud.labels) {
    label->text = "<b>KILLS</b> <color=red>" + std::to_string(n) + "</color> <size=150%>x</size>";
    benchmark::DoNotOptimize(label->Layout());
  }
}

// What one pointer press costs to route: the raycast through the whole tree.
[[gnu::noinline]] void HudRaycast(Hud& hud) {
  benchmark::DoNotOptimize(RaycastAll(hud.runtime, {2000, 500}));
}

void BM_HudFrame(benchmark::State& state) {
  Hud hud;
  float t = 0;
  for (auto _ : state) HudFrame(hud, t += 0.1f);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_HudLabelsRelaid(benchmark::State& state) {
  Hud hud;
  int n = 0;
  for (auto _ : state) RelayLabels(hud, ++n);
}
BENCHMARK(BM_HudLabelsRelaid)->Unit(benchmark::kMicrosecond);

void BM_HudRaycast(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) HudRaycast(hud);
}
BENCHMARK(BM_HudRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo
