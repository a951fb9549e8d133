/*
 * Turns a frame's quads into triangles in one streamed vertex buffer and draws each batch with its
 * atlas texture. Create builds the shader program and the vertex layout that Draw relies on. Draw
 * and ReadPixels share the frame size and the fault text: once CheckContext sets a fault, both
 * return early for good. The calls need the same context current, the destructor's included.
 */
#include "engine/render/GlBackend.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace tamo::engine {

namespace {

// Pixels in, clip space out: the frame's quads are already on the screen.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec2 fragUv;
out vec4 fragColor;
void main() {
  fragUv = uv;
  fragColor = color;
  gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The quad's colour multiplies the texel, so a white texel shows that colour unchanged and a white
// one with partial alpha only fades it.
const char* const kFragmentShader = R"(#version 330 core
in vec2 fragUv;
in vec4 fragColor;
uniform sampler2D atlas;
out vec4 outColor;
void main() { outColor = texture(atlas, fragUv) * fragColor; }
)";

// Returns 0 on failure, which GL never uses as a shader name, with the driver's log in the error;
// the caller owns a shader that compiled.
unsigned Compile(GLenum kind, const char* source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = fmt::format("the sprite shader does not compile: {}", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Clamps to 0..1 before scaling, so the result fits a byte: 0.5 becomes 127.5 and rounds to 128,
// and 3.0 gives 255.
std::uint8_t Channel(float value) {
  if (!(value > 0)) return 0;  // NaN too
  return static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}

}  // namespace

std::unique_ptr<GlBackend> GlBackend::Create(std::string& error) {
  // epoxy packs the version as major * 10 + minor, so 3.3 is 33.
  int version = epoxy_gl_version();
  if (version < 33) {
    error = fmt::format("OpenGL 3.3 is needed, this context has {}.{}", version / 10, version % 10);
    return nullptr;
  }
  std::unique_ptr<GlBackend> backend(new GlBackend());
  // When Build fails halfway, the destructor frees what was already made and skips the names that
  // are still 0.
  if (!backend->Build(error)) return nullptr;
  return backend;
}

bool GlBackend::Build(std::string& error) {
  GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vertex) return false;
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return false;
  }
  _program = glCreateProgram();
  glAttachShader(_program, vertex);
  glAttachShader(_program, fragment);
  glLinkProgram(_program);
  // The linked program keeps what it needs, and GL holds attached shaders until the program itself
  // is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(_program, GL_LINK_STATUS, &linked);
  if (!linked) {
    error = "the sprite shader does not link";
    return false;
  }
  _screenUniform = glGetUniformLocation(_program, "screen");
  _robust = epoxy_has_gl_extension("GL_ARB_robustness");
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glBindVertexArray(_vao);
  // The buffer must be bound before the attribute pointers are set, since each pointer records the
  // buffer bound at that moment in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
  return true;
}

GlBackend::~GlBackend() {
  if (!_textures.empty()) glDeleteTextures(static_cast<GLsizei>(_textures.size()), _textures.data());
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_program) glDeleteProgram(_program);
}

AtlasId GlBackend::CreateAtlas(const PixelImage& image) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  _textures.push_back(texture);
  // Taken after the push, so the first atlas is 1 and 0 never names one. Textures are not removed
  // before the destructor, so ids stay valid.
  auto id = static_cast<AtlasId>(_textures.size());
  UpdateAtlas(id, image);
  return id;
}

void GlBackend::UpdateAtlas(AtlasId atlas, const PixelImage& image) {
  if (atlas == 0 || atlas > _textures.size()) return;
  glBindTexture(GL_TEXTURE_2D, _textures[atlas - 1]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Allocates the texture's storage anew, so an update may change the atlas's size.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  // Without this the default filter expects mipmaps, and a texture that has none is incomplete and
  // cannot be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GlBackend::CheckContext() {
  constexpr GLenum kContextLost = 0x0507;  // GL_CONTEXT_LOST, from GL 4.5 and KHR_robustness
  const char* why = nullptr;
  // glGetError hands out one flag at a time, so the loop drains the lesser errors and ignores
  // them. It stops at the first fatal one, because a lost context can go on reporting errors.
  for (GLenum error = glGetError(); error != GL_NO_ERROR && !why; error = glGetError()) {
    if (error == kContextLost) why = "the context was lost";
    if (error == GL_OUT_OF_MEMORY) why = "the driver ran out of memory";
  }
  if (!why && _robust && glGetGraphicsResetStatusARB() != GL_NO_ERROR) why = "the driver reset the context";
  if (!why) return;
  _fault = fmt::format("OpenGL stopped drawing: {}; the window shows nothing more", why);
  std::cerr << "render: " << _fault << "\n";
}

void GlBackend::Draw(const Frame& frame) {
  if (!_fault.empty()) return;  // every call into a lost context fails again
  // Kept for ReadPixels as well, which reads an area of the last drawn size.
  _width = std::max(frame.width, 1);
  _height = std::max(frame.height, 1);
  glViewport(0, 0, _width, _height);
  glClearColor(frame.clear.r, frame.clear.g, frame.clear.b, frame.clear.a);
  glClear(GL_COLOR_BUFFER_BIT);
  if (frame.batches.empty()) {
    CheckContext();
    return;
  }

  // Six vertices per quad in frame order, so a batch with first = 10 and count = 3 starts at
  // vertex 60 and draws 18.
  _vertices.resize(frame.quads.size() * 6);
  Vertex* out = _vertices.data();
  for (const DrawQuad& q : frame.quads) {
    std::uint8_t r = Channel(q.color.r), g = Channel(q.color.g), b = Channel(q.color.b),
                 a = Channel(q.color.a);
    auto vertex = [&](const QuadCorner& c) {
      return Vertex{c.position.x, c.position.y, c.uv.x, c.uv.y, r, g, b, a};
    };
    // The triangles 0-1-2 and 0-2-3 share the diagonal from corner 0 to corner 2, so the corners
    // must run round the quad.
    Vertex v0 = vertex(q.corners[0]), v1 = vertex(q.corners[1]), v2 = vertex(q.corners[2]),
           v3 = vertex(q.corners[3]);
    *out++ = v0;
    *out++ = v1;
    *out++ = v2;
    *out++ = v0;
    *out++ = v2;
    *out++ = v3;
  }

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(_program);
  // The shader divides by this: on a screen 800 wide, x = 400 lands at 0 in clip space, the
  // middle.
  glUniform2f(_screenUniform, static_cast<float>(_width), static_cast<float>(_height));
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
               GL_STREAM_DRAW);
  for (const DrawBatch& batch : frame.batches) {
    // An unknown id is skipped, as atlas - 1 would index outside the textures.
    if (batch.atlas == 0 || batch.atlas > _textures.size()) continue;
    glBindTexture(GL_TEXTURE_2D, _textures[batch.atlas - 1]);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first * 6), static_cast<GLsizei>(batch.count * 6));
  }
  glBindVertexArray(0);
  CheckContext();
}

std::optional<PixelImage> GlBackend::ReadPixels() {
  if (!_fault.empty()) return std::nullopt;
  PixelImage image;
  image.width = _width;
  image.height = _height;
  image.rgba.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL's rows start at the bottom; images here start at the top.
  std::size_t row = static_cast<std::size_t>(_width) * 4;
  std::vector<std::uint8_t> swap(row);
  // Swaps rows from both ends; with an odd height the middle row stays put. For 5 rows, 0 trades
  // with 4 and 1 with 3.
  for (int y = 0; y < _height / 2; ++y) {
    std::uint8_t* a = image.rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = image.rgba.data() + static_cast<std::size_t>(_height - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return image;
}

}  // namespace tamo::engine
