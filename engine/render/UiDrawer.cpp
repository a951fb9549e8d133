/*
 * Turns the UI's draw order into textured quads for one frame. Draw loads sprites and palette
 * once, creates the atlas texture, then walks the items: a change of canvas brings a new Placement
 * and layer, images go through FilledPieces, and labels go glyph by glyph. Placement gives each
 * quad its texture coordinates and screen position, projecting canvases that stand in the world.
 * Sprites and glyphs share the texture behind _atlas, so pixels that changed during the walk are
 * uploaded at the end, and the frame has to reach the back end after that.
 */
#include "engine/render/UiDrawer.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/render/RadialFill.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRaycast.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {

namespace {

Color Faded(Color color, float alpha) { return {color.r, color.g, color.b, color.a * alpha}; }

// Where a canvas's rectangles land on the screen: as they are for the screen's canvases,
// through the canvas's object and the UI's projector for a canvas in the world.
class Placement {
 public:
  // A null _world marks a screen canvas, and an item without a canvas is treated the same way. The
  // projector is kept by reference, so a Placement must not outlive it.
  Placement(const Canvas* canvas, const ScreenProjector& projector)
      : _world(canvas && canvas->renderMode == Canvas::RenderMode::WorldSpace
                   ? &canvas->Owner().GetTransform()
                   : nullptr),
        _projector(projector) {}

  bool InWorld() const { return _world != nullptr; }

  // A piece of `rect` (corners in order round it) drawn with `uv` spread over the rect;
  // false when the piece is behind the camera.
  bool Quad(const std::array<Vector2, 4>& piece, const Rect& rect, const UvRect& uv, Color color,
            DrawQuad& out) const {
    for (std::size_t i = 0; i < 4; ++i) {
      const Vector2 p = piece[i];
      const float fx = rect.width > 0 ? (p.x - rect.x) / rect.width : 0;
      const float fy = rect.height > 0 ? (p.y - rect.y) / rect.height : 0;
      // The texture is spread over the whole rect, not the piece, so a partial fill cuts the
      // sprite instead of squeezing it. v runs down while y runs up: a point a quarter of the way
      // up takes v1 less a quarter of the region's height.
      out.corners[i].uv = {uv.u0 + fx * (uv.u1 - uv.u0), uv.v1 - fy * (uv.v1 - uv.v0)};
      if (!_world) {
        out.corners[i].position = p;
        continue;
      }
      const Vector3 on = _projector.WorldToScreenPoint(_world->TransformPoint({p.x, p.y, 0}));
      // Corners before this one are already written, so out is of use only when the result is
      // true.
      if (on.z <= 0) return false;
      out.corners[i].position = {on.x, on.y};
    }
    out.color = color;
    return true;
  }

  bool Rectangle(const Rect& rect, const UvRect& uv, Color color, DrawQuad& out) const {
    return Quad({Vector2{rect.x, rect.y}, Vector2{rect.x + rect.width, rect.y},
                 Vector2{rect.x + rect.width, rect.y + rect.height}, Vector2{rect.x, rect.y + rect.height}},
                rect, uv, color, out);
  }

 private:
  const Transform* _world;
  const ScreenProjector& _projector;
};

}  // namespace

UiDrawer::UiDrawer(RenderBackend& backend) : _backend(backend) {}

bool UiDrawer::Load(const std::filesystem::path& contentRoot, std::string& error) {
  // Set before anything can fail, so Draw does not read the files again each frame after a failed
  // load.
  _loaded = true;
  std::vector<std::string> problems;
  std::string problem;
  std::filesystem::path sprites = contentRoot / "art" / "ui.json";
  if (std::optional<SpriteAtlas> atlas = LoadSpriteAtlas(sprites, problem)) {
    for (const auto& [name, region] : atlas->regions)
      if (!_fonts.AddSprite(name, atlas->image, region))
        problems.push_back(
            fmt::format("{}: sprite '{}' does not fit the UI's atlas", sprites.string(), name));
  } else {
    problems.push_back(problem + "; images are drawn as plain rectangles");
  }

  std::filesystem::path palette = contentRoot / "art" / "palette.json";
  std::ifstream in(palette);
  // Parsing with exceptions off yields a discarded value for bad JSON, which is not an object and
  // so leaves pairs null, as a file that did not open does.
  nlohmann::json json = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  const nlohmann::json* pairs = json.is_object() && json.contains("ui") ? &json["ui"] : nullptr;
  bool good = pairs && pairs->is_array();
  for (std::size_t i = 0; good && i < pairs->size(); ++i) {
    const nlohmann::json& pair = (*pairs)[i];
    bool fromOk = false, toOk = false;
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      Color from = Color::FromHex(pair[0].get<std::string>(), &fromOk);
      Color to = Color::FromHex(pair[1].get<std::string>(), &toOk);
      if (fromOk && toOk) _colourBlind.Add(from, to);
    }
    good = fromOk && toOk;
  }
  if (!good) {
    problems.push_back(fmt::format(
        "{}: {} (expected {{\"ui\": [[\"#RRGGBB\", \"#RRGGBB\"], ...]}}); the UI keeps its colours "
        "in the second palette",
        palette.string(), in ? "not a palette" : "cannot open the palette"));
  }
  error.clear();
  for (const std::string& p : problems) error += (error.empty() ? "" : "\n") + p;
  return problems.empty();
}

void UiDrawer::Report(Runtime& runtime, const std::string& problem) {
  // The set holds the texts already logged, so a problem met again every frame is written once.
  if (problem.empty() || !_reported.insert(problem).second) return;
  runtime.Log().Write(LogType::Error, problem);
}

void UiDrawer::Draw(Runtime& runtime, FrameBuilder& frame) {
  if (!_loaded) {
    std::string error;
    if (!Load(runtime.Content().Root(), error)) Report(runtime, error);
  }
  // 0 means no texture has been made yet. It is created after Load, so the first upload already
  // holds the sprites.
  if (_atlas == 0) {
    _atlas = _backend.CreateAtlas(_fonts.Image());
    _fonts.MarkUploaded();
  }
  const bool colourBlind = Rendering(runtime).colourBlind;
  auto colourOf = [&](Color authored, float alpha) {
    return Faded(colourBlind ? _colourBlind.Apply(authored) : authored, alpha);
  };
  const ScreenProjector& projector = Ui(runtime).Projector();
  // Each counter starts one below its first layer because it is raised before use: the first
  // screen canvas gets 1000, the first world canvas 100.
  int screenLayer = RenderLayer::Ui - 1, worldLayer = RenderLayer::WorldUi - 1, layer = 0;
  const Canvas* canvas = nullptr;
  std::optional<Placement> placement;
  DrawQuad quad;
  for (const DrawItem& item : CollectDrawOrder(runtime)) {
    // The second test covers a first item without a canvas, which equals the initial null.
    if (item.canvas != canvas || !placement) {
      canvas = item.canvas;
      placement.emplace(canvas, projector);
      layer = placement->InWorld() ? ++worldLayer : ++screenLayer;
    }
    // Checked after the canvas change, so a canvas takes its layer number even when its items are
    // faded out.
    if (item.alpha <= 0) continue;
    auto* transform = item.graphic->Owner().GetComponent<RectTransform>();
    if (!transform) continue;
    if (auto* image = dynamic_cast<Image*>(item.graphic)) {
      const Rect rect = transform->ScreenRect();
      UvRect uv = _fonts.White();
      if (!image->sprite.empty()) {
        if (std::optional<UvRect> sprite = _fonts.Sprite(image->sprite))
          uv = *sprite;
        else
          Report(runtime,
                 fmt::format("the UI has no sprite '{}': drawn as a plain rectangle", image->sprite));
      }
      const Color colour = colourOf(image->color, item.alpha);
      for (const auto& piece : FilledPieces(image->fillMethod, image->fillOrigin, image->fillClockwise,
                                            image->FillAmount(), rect))
        if (placement->Quad(piece, rect, uv, colour, quad)) frame.Add(layer, _atlas, quad);
    } else if (auto* text = dynamic_cast<Text*>(item.graphic)) {
      const TextLayout* laid = text->Layout();
      if (!laid) continue;
      for (const LaidGlyph& glyph : laid->glyphs) {
        if (!glyph.visible || !glyph.font) continue;
        std::optional<UvRect> uv = _fonts.Glyph(*glyph.font, glyph.codepoint);
        if (!uv) {
          Report(runtime, _fonts.LastError());
          continue;
        }
        if (placement->Rectangle(glyph.quad, *uv, colourOf(glyph.color, item.alpha), quad))
          frame.Add(layer, _atlas, quad);
      }
    }
  }
  if (_fonts.Dirty()) {
    _backend.UpdateAtlas(_atlas, _fonts.Image());
    _fonts.MarkUploaded();
  }
}

}  // namespace tamo::engine
