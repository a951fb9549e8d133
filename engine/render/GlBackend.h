#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace tamo::engine {

// Draws frames with OpenGL 3.3 core (through libepoxy) into the context current on this
// thread: one vertex buffer refilled each frame, one shader, one draw call per batch.
class GlBackend final : public RenderBackend {
 public:
  // The back end, or null with `error` saying why (a context older than 3.3, a shader that
  // does not build). A context must be current.
  static std::unique_ptr<GlBackend> Create(std::string& error);
  ~GlBackend() override;
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  const char* Name() const override { return "opengl"; }
  AtlasId CreateAtlas(const PixelImage& image) override;
  void UpdateAtlas(AtlasId atlas, const PixelImage& image) override;
  void Draw(const Frame& frame) override;
  std::optional<PixelImage> ReadPixels() override;
  const std::string& Fault() const override { return _fault; }

 private:
  struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
  };
  GlBackend() = default;
  bool Build(std::string& error);
  // After a frame: a context the driver reset or lost stops the drawing for good, said once.
  void CheckContext();

  unsigned _program = 0, _vao = 0, _vbo = 0;
  int _screenUniform = -1;
  std::vector<unsigned> _textures;  // AtlasId - 1
  std::vector<Vertex> _vertices;
  int _width = 1, _height = 1;
  bool _robust = false;  // the driver reports resets (ARB_robustness)
  std::string _fault;
};

}  // namespace tamo::engine
