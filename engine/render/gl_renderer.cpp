// GL 3.3 core / GLES 3.0 renderer. Draws the 3D views of every frame into a single-sample
// scene target; one post-process pass smooths its edges and darkens the corners into the
// output texture, the 2D overlay draws on top (crisp, not smoothed); that texture is read
// back for screenshots and blitted to the window on present(). Meshes are batched by
// (layer, mesh, texture, winding) and drawn instanced with per-instance material data, so
// materials never split a batch.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <spdlog/spdlog.h>

#include "engine/render/internal/shaders.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace rf {
namespace {

// Position, normal, uv and colour take 3 + 3 + 2 + 4 floats, 48 bytes without padding.
// setMeshVertexAttribs() uses this size as the stride, so a new field in MeshVertex needs a
// matching change there.
static_assert(sizeof(MeshVertex) == 48, "MeshVertex is uploaded as is");

// Approximates the display-to-linear conversion with a 2.2 power. Negative channels are raised to
// 0 first because a fractional power of a negative number has no real result.
glm::vec3 toLinear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0)), glm::vec3(2.2f)); }

// One drawn object as the GPU reads it: nine vec4s, four for the matrix and five for the material,
// 144 bytes. They map in order to attributes 4 to 12, so a change here must also reach the
// attribute loops, setConstantInstance() and the shaders.
struct Instance {
  glm::mat4 model;
  glm::vec4 color;         // linear rgb, alpha
  glm::vec4 patternColor;  // linear rgb, alpha
  glm::vec4 emission;      // linear rgb, pattern id
  glm::vec4 uvTransform;   // scale, offset
  glm::vec4 params;        // smoothness, metallic, unlit, receive shadows
};

struct LineInstance {
  glm::vec4 a, b, colorA, colorB;
};

// The w of posSize is the size. params holds rotation, shape number and the additive share clamped
// to 0..1; its last slot is set to 0.
struct ParticleInstance {
  glm::vec4 posSize, color, params, velocity;
};

struct OverlayInstance {
  glm::vec4 rect, color, uv, params;
};

// Packs a material for the shaders: colours become linear while alpha passes through unchanged.
// The third params slot is a bit set stored in a float, 1 for unlit plus 2 for box-mapped uvs, so
// an unlit box-mapped material gives 3. Shadows are received only if both the material and the
// caller allow it.
Instance makeInstance(const glm::mat4& model, const Material& m, bool receiveShadows = true) {
  Instance in;
  in.model = model;
  in.color = glm::vec4(toLinear(glm::vec3(m.color)), m.color.w);
  in.patternColor = glm::vec4(toLinear(glm::vec3(m.patternColor)), m.patternColor.w);
  in.emission = glm::vec4(toLinear(m.emission), float(int(m.pattern)));
  in.uvTransform = glm::vec4(m.textureScale, m.textureOffset);
  in.params = glm::vec4(std::clamp(m.smoothness, 0.0f, 1.0f), std::clamp(m.metallic, 0.0f, 1.0f),
                        float((m.unlit ? 1 : 0) | (m.uvMode == UvMode::Box ? 2 : 0)),
                        m.receiveShadows && receiveShadows ? 1.0f : 0.0f);
  return in;
}

// Holds a linked GL program. It has no destructor: shutdown() calls destroy() after making the
// context current, which deleting GL objects needs.
class Program {
 public:
  bool build(const shaders::Source& src, bool gles) {
    GLuint vs = compile(GL_VERTEX_SHADER, src, src.vertex, gles);
    GLuint fs = compile(GL_FRAGMENT_SHADER, src, src.fragment, gles);
    if (!vs || !fs) return false;
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Detached as well as deleted: an attached shader keeps its source and compiled form
    // alive for the program's lifetime (megabytes on a software driver).
    glDetachShader(id_, vs);
    glDetachShader(id_, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[4096];
      glGetProgramInfoLog(id_, sizeof log, nullptr, log);
      spdlog::error("render: shader '{}' does not link: {}", src.name, log);
      return false;
    }
    return true;
  }
  void destroy() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
  }
  void use() const { glUseProgram(id_); }
  // Uniform locations are looked up once per name (string literals) and cached.
  GLint u(const char* name) {
    // This compares addresses, not text. The same name from another literal just adds a second
    // entry with the same location, but a reused character buffer would return the location of an
    // earlier name.
    for (auto& [n, loc] : cache_)
      if (n == name) return loc;
    GLint loc = glGetUniformLocation(id_, name);
    cache_.emplace_back(name, loc);
    return loc;
  }

 private:
  static GLuint compile(GLenum type, const shaders::Source& src, const char* body, bool gles) {
    GLuint s = glCreateShader(type);
    const char* parts[2] = {shaders::prelude(gles), body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[4096];
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      spdlog::error("render: {} shader '{}' does not compile ({}): {}",
                    type == GL_VERTEX_SHADER ? "vertex" : "fragment", src.name,
                    gles ? "GLSL ES 3.0" : "GLSL 3.30", log);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }
  GLuint id_ = 0;
  std::vector<std::pair<const char*, GLint>> cache_;
};

// A growable GL buffer for per-frame data; orphaned and refilled each frame.
struct StreamBuffer {
  GLuint id = 0;
  size_t capacity = 0;
  void upload(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, id);
    if (bytes > capacity) {
      // Growing at least doubles the capacity: from 1000 bytes, an upload of 1200 allocates 2000
      // and one of 3000 allocates 3000. Slowly growing data therefore changes the size rarely.
      capacity = std::max(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    } else {
      // Respecifying the storage at the same size lets the driver hand out fresh memory instead of
      // waiting for draws that still read the old one. That matters when several views refill the
      // line or particle buffer within one frame.
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
  }
};

// GPU copy of one mesh. version is the Mesh version last uploaded, and gpuMesh() uploads again
// when the two differ.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint32_t version = 0;
};

struct SortEntry {
  uint32_t mesh;
  uint32_t texture;
  float depth;  // transparent only: distance to the first view's camera
  uint32_t index;
  uint8_t layer;
  uint8_t flip;
  uint8_t transparent;
};

// A run of neighbouring entries in instances_, starting at first, that one instanced call can
// draw. castShadows is part of what defines a run because shadowPass() takes or skips whole
// batches.
struct Batch {
  uint32_t first, count;
  uint32_t mesh, texture;
  uint8_t layer, flip, transparent, castShadows;
};

void setVec4Attrib(GLuint loc, size_t stride, size_t offset, GLuint divisor) {
  glEnableVertexAttribArray(loc);
  glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(loc, divisor);
}

// Attributes 0..3 of the bound array buffer: position, normal, uv, colour.
void setMeshVertexAttribs() {
  auto attrib = [](GLuint loc, GLint n, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offset));
  };
  attrib(0, 3, offsetof(MeshVertex, position));
  attrib(1, 3, offsetof(MeshVertex, normal));
  attrib(2, 2, offsetof(MeshVertex, uv));
  attrib(3, 4, offsetof(MeshVertex, color));
}

// Implements Renderer on one GL context. render() runs mesh upload, batching, shadow map, views,
// finishing pass and overlay in that order and leaves the picture in outColor_; present() and
// readPixels() read that picture later. The Window is held by reference and must outlive the
// renderer, whose destructor still uses its context.
class GlRenderer final : public Renderer {
 public:
  GlRenderer(Window& window, const GlRendererSettings& settings) : window_(window), settings_(settings) {}
  ~GlRenderer() override { shutdown(); }

  bool init();

  bool isNull() const override { return false; }
  glm::ivec2 framebufferSize() const override { return window_.drawableSize(); }
  float dpi() const override { return window_.dpi(); }
  void render(const RenderFrame& frame) override;
  void present() override;
  bool readPixels(Image& out) override;
  void releaseMesh(uint32_t uid) override;

 protected:
  void onTextureCreated(TextureId id, int w, int h, const uint8_t* rgba) override;
  void onTextureUpdated(TextureId id, int w, int h, const uint8_t* rgba) override;
  void onTextureDestroyed(TextureId id) override;

 private:
  void shutdown();
  bool ensureTargets(glm::ivec2 size);
  GpuMesh* gpuMesh(const Mesh& mesh);
  void buildBatches(const RenderFrame& frame);
  void setInstanceAttribs(uint32_t first);
  void setConstantInstance(const Material& m);
  glm::mat4 shadowMatrix(const RenderFrame& frame) const;
  void shadowPass(const RenderFrame& frame, const glm::mat4& lightViewProj);
  void drawView(const RenderFrame& frame, const ViewDesc& view, const glm::mat4& shadowTexMatrix,
                bool shadows);
  void drawBatches(const ViewDesc& view, bool transparent);
  void drawWorldTriangles(const RenderFrame& frame, const ViewDesc& view);
  void drawLines(const RenderFrame& frame, const ViewDesc& view);
  void drawParticles(const RenderFrame& frame, const ViewDesc& view);
  void finishScene(float vignette);
  void drawVignette(float strength);
  void drawOverlay();
  GLuint glTexture(TextureId id) const;

  Window& window_;
  GlRendererSettings settings_;
  bool gles_ = false;
  Program lit_, depth_, sky_, line_, particle_, overlay_, vignette_, antialias_;

  glm::ivec2 targetSize_{0};
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  GLuint outFbo_ = 0, outColor_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  // True while outColor_ holds a finished frame. ensureTargets() clears it when the textures are
  // reallocated, and present() and readPixels() do nothing until render() sets it again.
  bool hasPicture_ = false;

  GLuint emptyVao_ = 0, cornerVbo_ = 0, lineVao_ = 0, particleVao_ = 0, overlayVao_ = 0, worldVao_ = 0;
  StreamBuffer instanceBuf_, lineBuf_, particleBuf_, overlayBuf_, worldBuf_;
  GLuint whiteTex_ = 0;

  std::unordered_map<uint32_t, GpuMesh> meshes_;
  std::unordered_map<TextureId, GLuint> textures_;

  // Per-frame scratch, kept between frames so steady frames do not allocate.
  std::vector<SortEntry> sorted_;
  std::vector<Instance> instances_;
  std::vector<Batch> batches_;
  std::vector<LineInstance> lineData_;
  std::vector<ParticleInstance> particleData_;
  std::vector<std::pair<float, uint32_t>> particleOrder_;
  // Indexed by particle number, not by sorted position. Layers are capped at 31 so that the mask
  // shift stays within 32 bits.
  std::vector<uint8_t> particleLayers_;
  std::vector<OverlayInstance> overlayData_;
  std::vector<uint8_t> readback_;
};

// Creates the programs, shared buffers, vertex arrays, shadow map and first frame targets. On
// failure it returns false without cleaning up; the destructor's shutdown() can run on such a
// partial state because GL ignores names that are still 0.
bool GlRenderer::init() {
  window_.makeCurrent();
  gles_ = !epoxy_is_desktop_gl();
  int version = epoxy_gl_version();
  if ((gles_ && version < 30) || (!gles_ && version < 33)) {
    spdlog::error("render: need GL 3.3 or GLES 3.0, the context offers {}.{}", version / 10, version % 10);
    return false;
  }
  // Just one of the two finishing programs is built, matching the branch finishScene() takes. The
  // other keeps id 0 and must not be used.
  if (!lit_.build(shaders::lit, gles_) || !depth_.build(shaders::depth, gles_) ||
      !sky_.build(shaders::sky, gles_) || !line_.build(shaders::line, gles_) ||
      !particle_.build(shaders::particle, gles_) || !overlay_.build(shaders::overlay, gles_) ||
      !(settings_.antialias ? antialias_.build(shaders::antialias, gles_)
                             : vignette_.build(shaders::vignette, gles_)))
    return false;

  // Core profile GL does not draw without a bound vertex array, so the full-screen passes, which
  // have no attributes, bind this empty one.
  glGenVertexArrays(1, &emptyVao_);

  // Corner strips: lines (along, across), particles (centred), overlay (0..1).
  const float corners[] = {0,     -1,   1,    -1,   0, 1, 1, 1, -0.5f, -0.5f, 0.5f, -0.5f,
                           -0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 1, 0, 0,     1,     1,    1};
  // Three strips of four 2D corners share this buffer, 8 floats each, which is why quadVao gets
  // offsets of 0, 8 and 16 floats.
  glGenBuffers(1, &cornerVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  for (auto* b : {&instanceBuf_, &lineBuf_, &particleBuf_, &overlayBuf_, &worldBuf_}) glGenBuffers(1, &b->id);

  // Attribute 0 steps through a corner strip per vertex, and attributes 1 to 4 step through buf
  // per instance. A pointer call captures the array buffer bound at that moment, so the corner
  // pointer must be set before buf is bound. Later uploads keep the buffer's name, so the vertex
  // array stays valid.
  auto quadVao = [&](GLuint& vao, size_t cornerOffset, StreamBuffer& buf, int vec4s) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(cornerOffset));
    buf.upload(nullptr, 0);
    glBindBuffer(GL_ARRAY_BUFFER, buf.id);
    for (int k = 0; k < vec4s; ++k) setVec4Attrib(1 + k, vec4s * 16, k * 16, 1);
  };
  quadVao(lineVao_, 0, lineBuf_, 4);
  quadVao(particleVao_, 8 * sizeof(float), particleBuf_, 4);
  quadVao(overlayVao_, 16 * sizeof(float), overlayBuf_, 4);

  glGenVertexArrays(1, &worldVao_);
  glBindVertexArray(worldVao_);
  glBindBuffer(GL_ARRAY_BUFFER, worldBuf_.id);
  // Attributes 4 to 12 stay disabled in this vertex array, so draws with it take them from the
  // constants set with glVertexAttrib4fv.
  setMeshVertexAttribs();
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps; with it this single-level texture would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Shadow map with hardware comparison (filtered 2x2 per tap). 16-bit depth: over the
  // ~100 m the light's box spans that is 1.5 mm a step, finer than the polygon offset, and
  // half the memory of 24-bit depth, which a software rasterizer stores in 32 bits.
  shadowSize_ = std::clamp(settings_.shadowMapSize, 256, 4096);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, so the draw and read buffers are switched off; desktop GL 3.3
  // can otherwise report the framebuffer incomplete.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    spdlog::error("render: shadow map framebuffer incomplete");
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  lit_.use();
  // Sampler units are stored in the program, so setting them once is enough. Unit 1 matches the
  // GL_TEXTURE1 binding in drawView().
  glUniform1i(lit_.u("uShadowMap"), 1);
  glUniform1i(lit_.u("uTexture"), 0);
  overlay_.use();
  glUniform1i(overlay_.u("uTexture"), 0);
  if (settings_.antialias) {
    antialias_.use();
    glUniform1i(antialias_.u("uScene"), 0);
  }

  if (!ensureTargets(window_.drawableSize())) return false;
  spdlog::info("render: {} {} ({}), edge smoothing {}", gles_ ? "GLES" : "GL",
               reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)), settings_.antialias ? "on" : "off");
  return true;
}

// Deletes the GL objects, making the context current first because another one may be active by
// then. Most names are not reset to 0, so this must run once, from the destructor.
void GlRenderer::shutdown() {
  window_.makeCurrent();
  for (auto& [uid, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  meshes_.clear();
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t);
  textures_.clear();
  for (Program* p : {&lit_, &depth_, &sky_, &line_, &particle_, &overlay_, &vignette_, &antialias_}) p->destroy();
  GLuint vaos[] = {emptyVao_, lineVao_, particleVao_, overlayVao_, worldVao_};
  glDeleteVertexArrays(5, vaos);
  GLuint bufs[] = {cornerVbo_, instanceBuf_.id, lineBuf_.id, particleBuf_.id, overlayBuf_.id, worldBuf_.id};
  glDeleteBuffers(6, bufs);
  GLuint fbos[] = {sceneFbo_, outFbo_, shadowFbo_};
  glDeleteFramebuffers(3, fbos);
  glDeleteRenderbuffers(1, &sceneDepth_);
  GLuint texs[] = {sceneColor_, outColor_, shadowTex_, whiteTex_};
  glDeleteTextures(4, texs);
}

// Gives the scene and output targets new storage when the size changes, keeping their GL names. A
// width or height of 0 is raised to 1, since an attachment without area makes a framebuffer
// incomplete.
bool GlRenderer::ensureTargets(glm::ivec2 size) {
  size = glm::max(size, glm::ivec2(1));
  if (size == targetSize_ && outFbo_) return true;
  targetSize_ = size;
  hasPicture_ = false;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glGenFramebuffers(1, &outFbo_);
    glGenTextures(1, &outColor_);
  }
  // Linear filtering: the smoothing pass samples between texels.
  auto colorTexture = [&](GLuint tex, GLint filter) {
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  };
  colorTexture(sceneColor_, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  colorTexture(outColor_, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outColor_, 0);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) spdlog::error("render: cannot make the {}x{} frame targets", size.x, size.y);
  return ok;
}

// Returns the GPU copy of a mesh, uploading it on first use or when its version changed. Testing
// vao as well as version matters because a fresh entry has version 0, which a mesh might have too.
// The pointer stays valid until the entry is erased, since unordered_map does not move its
// elements.
GpuMesh* GlRenderer::gpuMesh(const Mesh& mesh) {
  auto& g = meshes_[mesh.uid()];
  if (g.vao && g.version == mesh.version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    setMeshVertexAttribs();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuf_.id);
    for (int k = 0; k < 9; ++k) setVec4Attrib(4 + k, sizeof(Instance), k * 16, 1);
    // The index buffer binding belongs to the vertex array, unlike the GL_ARRAY_BUFFER binding.
    // That is why the else branch must bind the vertex array before the index data is uploaded
    // below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  } else {
    glBindVertexArray(g.vao);
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices().size() * sizeof(MeshVertex)),
               mesh.vertices().data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices().size() * sizeof(uint32_t)),
               mesh.indices().data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  g.indexCount = GLsizei(mesh.indices().size());
  g.version = mesh.version();
  return &g;
}

void GlRenderer::releaseMesh(uint32_t uid) {
  auto it = meshes_.find(uid);
  if (it == meshes_.end()) return;
  window_.makeCurrent();
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ibo);
  meshes_.erase(it);
}

void GlRenderer::onTextureCreated(TextureId id, int w, int h, const uint8_t* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  // The name must be registered before the call below, which looks it up and returns early for an
  // unknown id.
  textures_[id] = t;
  onTextureUpdated(id, w, h, rgba);
}

void GlRenderer::onTextureUpdated(TextureId id, int w, int h, const uint8_t* rgba) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  glBindTexture(GL_TEXTURE_2D, it->second);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The minifying filter reads the smaller levels, so they are rebuilt after each upload;
  // otherwise a shrunken texture would still show the old picture.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GlRenderer::onTextureDestroyed(TextureId id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  glDeleteTextures(1, &it->second);
  textures_.erase(it);
}

// Untextured materials (id 0) and ids without a texture fall back to white, so callers can bind
// the result without a check.
GLuint GlRenderer::glTexture(TextureId id) const {
  if (id == 0) return whiteTex_;
  auto it = textures_.find(id);
  return it == textures_.end() ? whiteTex_ : it->second;
}

// Turns the frame's draws into sorted instances and batches, then uploads the instances. A batch
// refers to a range of instances_, so sorting must come before packing. Draws without a mesh,
// material or indices are dropped by the same test render() uses before uploading meshes.
void GlRenderer::buildBatches(const RenderFrame& frame) {
  sorted_.clear();
  instances_.clear();
  batches_.clear();
  glm::vec3 eye = frame.views.empty() ? glm::vec3(0) : frame.views[0].camera.position;
  for (uint32_t i = 0; i < frame.draws.size(); ++i) {
    const DrawItem& d = frame.draws[i];
    if (!d.mesh || !d.material || d.mesh->indices().empty()) continue;
    SortEntry e;
    e.mesh = d.mesh->uid();
    e.texture = d.material->texture;
    e.transparent = d.material->transparent() ? 1 : 0;
    e.layer = uint8_t(std::min<uint32_t>(d.layer, 31));
    // A negative determinant, as from a scale of (-1, 1, 1), means the model mirrors and reverses
    // its triangle winding. Such draws get their own batches because the front face is set per
    // batch.
    e.flip = glm::determinant(glm::mat3(d.model)) < 0 ? 1 : 0;
    e.depth = e.transparent ? glm::length(glm::vec3(d.model[3]) - eye) : 0.0f;
    e.index = i;
    sorted_.push_back(e);
  }
  auto key = [](const SortEntry& e) {
    // Opaque entries come first and group by layer, mesh, texture and winding to make long runs.
    // Transparent ones sort by negated depth, so distance 9 (-9) comes before distance 4 (-4) and
    // is drawn first; they merge only where neighbours in that order happen to match.
    return std::tuple(e.transparent, e.transparent ? -e.depth : 0.0f, e.layer, e.mesh, e.texture, e.flip);
  };
  std::sort(sorted_.begin(), sorted_.end(),
            [&](const SortEntry& a, const SortEntry& b) { return key(a) < key(b); });
  for (const SortEntry& e : sorted_) {
    const DrawItem& d = frame.draws[e.index];
    Batch* last = batches_.empty() ? nullptr : &batches_.back();
    // Transparent draws never cast. The flag is not in the sort key, so entries that are otherwise
    // alike can still end up in separate batches.
    bool cast = d.castShadows && !e.transparent;
    if (last && last->mesh == e.mesh && last->texture == e.texture && last->layer == e.layer &&
        last->flip == e.flip && last->transparent == e.transparent && last->castShadows == cast) {
      ++last->count;
    } else {
      batches_.push_back(
          {uint32_t(instances_.size()), 1, e.mesh, e.texture, e.layer, e.flip, e.transparent, cast});
    }
    instances_.push_back(makeInstance(d.model, *d.material, d.receiveShadows));
  }
  instanceBuf_.upload(instances_.data(), instances_.size() * sizeof(Instance));
}

// GL 3.3 and GLES 3.0 have no base-instance draw, so a batch's start is applied by moving the
// pointers. For first = 10 and k = 2 the offset is 10 * 144 + 32 = 1472 bytes. The mesh's vertex
// array must be bound, as it stores the pointers.
void GlRenderer::setInstanceAttribs(uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuf_.id);
  for (int k = 0; k < 9; ++k)
    glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(first * sizeof(Instance) + k * 16));
}

// Feeds one material to draws without instance data: attributes whose arrays are disabled take
// these constant values. The model is the identity because world triangles are already in world
// space. The constants belong to the context, not the vertex array, so they are set again for each
// range.
void GlRenderer::setConstantInstance(const Material& m) {
  Instance in = makeInstance(glm::mat4(1), m);
  for (int k = 0; k < 4; ++k) glVertexAttrib4fv(4 + k, glm::value_ptr(in.model[k]));
  glVertexAttrib4fv(8, glm::value_ptr(in.color));
  glVertexAttrib4fv(9, glm::value_ptr(in.patternColor));
  glVertexAttrib4fv(10, glm::value_ptr(in.emission));
  glVertexAttrib4fv(11, glm::value_ptr(in.uvTransform));
  glVertexAttrib4fv(12, glm::value_ptr(in.params));
}

// Builds the light's view-projection from a sphere around the near part of the first view, up to
// the shadow distance; further views share that map. The caller must have checked that there is at
// least one view.
glm::mat4 GlRenderer::shadowMatrix(const RenderFrame& frame) const {
  const CameraView& cam = frame.views[0].camera;
  float farD = std::min(frame.light.shadowDistance, cam.farClip);
  float nearD = std::max(cam.nearClip, 0.01f);
  glm::vec3 corners[8];
  int k = 0;
  for (float d : {nearD, farD})
    for (float y : {0.0f, 1.0f})
      for (float x : {0.0f, 1.0f}) corners[k++] = cam.viewportToWorldPoint({x, y, d});
  glm::vec3 centre(0);
  for (auto& c : corners) centre += c;
  centre /= 8.0f;
  float radius = 0;
  for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
  // For example 12.1 becomes 12.25. A wavering radius would also change the texel size that the
  // snapping below relies on.
  radius = std::ceil(radius * 4.0f) / 4.0f;  // steady size as the camera turns

  glm::vec3 dir = glm::normalize(frame.light.direction);
  // lookAt needs an up vector that is not parallel to dir, so a nearly vertical light uses z
  // instead of y.
  glm::vec3 up = std::fabs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 lightView = glm::lookAt(glm::vec3(0), dir, up);
  glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1));
  // Snap to whole texels so shadow edges do not shimmer while the camera moves.
  float texel = 2 * radius / float(shadowSize_);
  // With radius 20 and a 2048 map a texel is 40 / 2048 = 0.0195 units, and the box moves sideways
  // in steps of that size.
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  const float behind = 60;  // casters between the light and the covered sphere
  // Light space looks down -z, so the centre lies at depth -c.z. With radius 20 the box reaches
  // from 80 units in front of the centre to 20 behind it.
  glm::mat4 proj = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - radius - behind,
                              -c.z + radius);
  return proj * lightView;
}

// Draws the casters' depth as seen from the light. It reuses the batches and uploaded instances,
// so buildBatches() and the world vertex upload must have run. It leaves its own framebuffer and
// viewport set, and render() replaces both before drawing the scene.
void GlRenderer::shadowPass(const RenderFrame& frame, const glm::mat4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDisable(GL_SCISSOR_TEST);
  // glClear obeys the depth mask, so writing must be on before the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The offset pushes stored depths away from the light, so that rounding does not make lit
  // surfaces shadow themselves.
  glPolygonOffset(1.5f, 3.0f);
  depth_.use();
  glUniformMatrix4fv(depth_.u("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
  // Light space is right-handed: meshes keep their counter-clockwise front faces there.
  glEnable(GL_CULL_FACE);
  for (const Batch& b : batches_) {
    if (!b.castShadows) continue;
    auto it = meshes_.find(b.mesh);
    if (it == meshes_.end()) continue;
    glFrontFace(b.flip ? GL_CW : GL_CCW);
    glBindVertexArray(it->second.vao);
    setInstanceAttribs(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
  }
  glDisable(GL_CULL_FACE);
  if (!frame.worldRanges.empty()) {
    glBindVertexArray(worldVao_);
    const glm::mat4 identity(1);
    // Attributes 4 to 7 carry the model matrix for instanced meshes; the identity leaves
    // world-space vertices where they are.
    for (int k = 0; k < 4; ++k) glVertexAttrib4fv(4 + k, glm::value_ptr(identity[k]));
    for (const auto& r : frame.worldRanges)
      if (r.castShadows && r.count) glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

// Draws either the opaque or the transparent batches, for the layers this view shows. It relies on
// drawView() for the program, blending, depth mask and active texture unit.
void GlRenderer::drawBatches(const ViewDesc& view, bool transparent) {
  for (const Batch& b : batches_) {
    if (bool(b.transparent) != transparent) continue;
    if (!(view.cullingMask & (1u << b.layer))) continue;
    auto it = meshes_.find(b.mesh);
    if (it == meshes_.end()) continue;
    // The view mirrors z, so unmirrored meshes show their fronts clockwise.
    glFrontFace(b.flip ? GL_CCW : GL_CW);
    glBindTexture(GL_TEXTURE_2D, glTexture(b.texture));
    glBindVertexArray(it->second.vao);
    setInstanceAttribs(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
  }
}

// Uses one call per range because each has its own material. Culling is turned off and left off,
// so drawView() turns it on again for the transparent meshes.
void GlRenderer::drawWorldTriangles(const RenderFrame& frame, const ViewDesc& view) {
  if (frame.worldRanges.empty()) return;
  glBindVertexArray(worldVao_);
  glDisable(GL_CULL_FACE);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  for (const auto& r : frame.worldRanges) {
    if (!r.material || !r.count || !(view.cullingMask & (1u << std::min<uint32_t>(r.layer, 31)))) continue;
    setConstantInstance(*r.material);
    glBindTexture(GL_TEXTURE_2D, glTexture(r.material->texture));
    glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
  }
}

// The data is rebuilt for each view because each has its own layer mask. This switches the
// program, so it must come after the draws that use lit_.
void GlRenderer::drawLines(const RenderFrame& frame, const ViewDesc& view) {
  lineData_.clear();
  for (const LineItem& l : frame.lines) {
    if (!(view.cullingMask & (1u << std::min<uint32_t>(l.layer, 31)))) continue;
    lineData_.push_back({glm::vec4(l.a, l.widthA), glm::vec4(l.b, l.widthB), l.colorA, l.colorB});
  }
  if (lineData_.empty()) return;
  lineBuf_.upload(lineData_.data(), lineData_.size() * sizeof(LineInstance));
  line_.use();
  glUniformMatrix4fv(line_.u("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.camera.viewProjection()));
  glUniform3fv(line_.u("uCameraPos"), 1, glm::value_ptr(view.camera.position));
  glm::vec3 fwd = view.camera.forward();
  glUniform3fv(line_.u("uCameraForward"), 1, glm::value_ptr(fwd));
  glBindVertexArray(lineVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(lineData_.size()));
}

// Filters the order built by render() by this view's layers and draws the rest in one call.
// Instances blend in buffer order, so copying them in sequence keeps the far-to-near sort.
void GlRenderer::drawParticles(const RenderFrame& frame, const ViewDesc& view) {
  if (particleOrder_.empty()) return;
  particleData_.clear();
  for (const auto& entry : particleOrder_) {
    if (!(view.cullingMask & (1u << particleLayers_[entry.second]))) continue;
    const ParticleItem& p = frame.particles[entry.second];
    particleData_.push_back(
        {glm::vec4(p.position, p.size), p.color,
         glm::vec4(p.rotation, float(int(p.shape)), std::clamp(p.additive, 0.0f, 1.0f), 0),
         glm::vec4(p.velocity, 0)});
  }
  if (particleData_.empty()) return;
  particleBuf_.upload(particleData_.data(), particleData_.size() * sizeof(ParticleInstance));
  particle_.use();
  glm::mat4 viewProj = view.camera.viewProjection();
  glUniformMatrix4fv(particle_.u("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glm::vec3 right = view.camera.right(), up = view.camera.up();
  glUniform3fv(particle_.u("uCameraRight"), 1, glm::value_ptr(right));
  glUniform3fv(particle_.u("uCameraUp"), 1, glm::value_ptr(up));
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(particleData_.size()));
}

// Scene target to output target with the vignette: smoothed in one pass, or copied as it
// is and darkened by a pass of its own when smoothing is off.
void GlRenderer::finishScene(float vignette) {
  if (!settings_.antialias) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outFbo_);
    // The scissor test cuts blits too, and this branch does not turn it off itself; it relies on
    // render() and drawView() having left it off.
    glBlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, 0, 0, targetSize_.x, targetSize_.y,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
    drawVignette(vignette);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
  glViewport(0, 0, targetSize_.x, targetSize_.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  antialias_.use();
  glUniform2f(antialias_.u("uTexel"), 1.0f / float(targetSize_.x), 1.0f / float(targetSize_.y));
  glUniform1f(antialias_.u("uStrength"), std::clamp(vignette, 0.0f, 1.0f));
  glUniform1f(antialias_.u("uAspect"), float(targetSize_.x) / float(targetSize_.y));
  glActiveTexture(GL_TEXTURE0);
  // The pass reads sceneColor_ while writing outColor_. One texture could not serve both, since
  // sampling a texture that is being drawn to is undefined.
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::drawVignette(float strength) {
  if (strength <= 0) return;
  glViewport(0, 0, targetSize_.x, targetSize_.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The result is the target's colour times the shader's output, so 1 leaves a pixel alone and 0.5
  // halves it.
  glBlendFunc(GL_ZERO, GL_SRC_COLOR);
  vignette_.use();
  glUniform1f(vignette_.u("uStrength"), std::clamp(strength, 0.0f, 1.0f));
  glUniform1f(vignette_.u("uAspect"), float(targetSize_.x) / float(targetSize_.y));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Draws the queued 2D quads in queue order, so later quads cover earlier ones. All instances are
// uploaded once, and each run points the attributes at its own part of the buffer. The queue
// itself is emptied by render(), not here.
void GlRenderer::drawOverlay() {
  const auto& queue = overlayQueue();
  if (queue.empty()) return;
  overlayData_.clear();
  overlayData_.reserve(queue.size());
  for (const auto& c : queue)
    overlayData_.push_back(
        {glm::vec4(c.quad.min, c.quad.max), c.quad.color, c.quad.uv,
         glm::vec4(std::max(c.quad.cornerRadius, 0.0f), std::max(c.quad.outline, 0.0f), 0, 0)});
  overlayBuf_.upload(overlayData_.data(), overlayData_.size() * sizeof(OverlayInstance));
  glViewport(0, 0, targetSize_.x, targetSize_.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  overlay_.use();
  glUniform2f(overlay_.u("uScreen"), float(targetSize_.x), float(targetSize_.y));
  glBindVertexArray(overlayVao_);
  // Runs of quads with the same texture and clip draw as one instanced call.
  size_t start = 0;
  while (start < queue.size()) {
    GLuint tex = glTexture(queue[start].quad.texture);
    glm::vec4 clip = queue[start].clip;
    // A run has at least one quad, so the outer loop advances each time. Comparing GL names rather
    // than ids lets different ids that fall back to white share a run. A quad with another texture
    // or clip ends it, which preserves the order.
    size_t end = start + 1;
    while (end < queue.size() && glTexture(queue[end].quad.texture) == tex && queue[end].clip == clip) ++end;
    if (clip.z > clip.x && clip.w > clip.y) {
      glEnable(GL_SCISSOR_TEST);
      // Rounding outward keeps partly covered pixels: x from 10.4 to 20.6 gives x0 = 10 and a
      // width of 21 - 10 = 11.
      int x0 = int(std::floor(clip.x)), y0 = int(std::floor(clip.y));
      glScissor(x0, y0, std::max(0, int(std::ceil(clip.z)) - x0), std::max(0, int(std::ceil(clip.w)) - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindBuffer(GL_ARRAY_BUFFER, overlayBuf_.id);
    for (int k = 0; k < 4; ++k)
      glVertexAttribPointer(1 + k, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayInstance),
                            reinterpret_cast<const void*>(start * sizeof(OverlayInstance) + k * 16));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(end - start));
    start = end;
  }
  // present() blits without touching the scissor test, so a clip left on would cut the window's
  // picture.
  glDisable(GL_SCISSOR_TEST);
}

// Draws one camera into its pixel rectangle of the scene target, which render() has bound. Opaque
// meshes come first, then world triangles, transparent meshes, lines and particles, because
// blending needs what lies behind to be there already.
void GlRenderer::drawView(const RenderFrame& frame, const ViewDesc& view, const glm::mat4& shadowTexMatrix,
                          bool shadows) {
  const CameraView& cam = view.camera;
  glm::ivec4 r = cam.pixelRect();
  glViewport(r.x, r.y, r.z, r.w);
  glEnable(GL_SCISSOR_TEST);
  // The viewport does not limit glClear but the scissor does, so a view clears its own rectangle
  // and leaves the rest alone.
  glScissor(r.x, r.y, r.z, r.w);
  glDepthMask(GL_TRUE);
  // Fog takes the background's values unconverted, as glClearColor and the sky pass do, whereas
  // the sky colours sent to lit_ further down go through toLinear().
  glm::vec3 fog =
      view.background.skyGradient ? view.background.skyHorizon : glm::vec3(view.background.clearColor);
  if (view.clearColor) {
    glm::vec4 cc = view.background.clearColor;
    glClearColor(cc.x, cc.y, cc.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (view.clearDepth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glm::mat4 viewProj = cam.viewProjection();
  if (view.clearColor && view.background.skyGradient) {
    // With the depth test off nothing is written to the depth buffer either, so the sky stays
    // behind all that follows.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.use();
    glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(sky_.u("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.u("uTop"), 1, glm::value_ptr(view.background.skyTop));
    glUniform3fv(sky_.u("uHorizon"), 1, glm::value_ptr(view.background.skyHorizon));
    glUniform3fv(sky_.u("uBottom"), 1, glm::value_ptr(view.background.skyBottom));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  lit_.use();
  glUniformMatrix4fv(lit_.u("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(lit_.u("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowTexMatrix));
  glUniform3fv(lit_.u("uCameraPos"), 1, glm::value_ptr(cam.position));
  const LightDesc& L = frame.light;
  glm::vec3 toLight = -glm::normalize(L.direction);
  glm::vec3 lightColor = L.enabled ? toLinear(L.color) * std::max(L.intensity, 0.0f) : glm::vec3(0);
  glUniform3fv(lit_.u("uLightDir"), 1, glm::value_ptr(toLight));
  glUniform3fv(lit_.u("uLightColor"), 1, glm::value_ptr(lightColor));
  glm::vec3 ambSky = toLinear(frame.ambient.sky) * frame.ambient.intensity;
  glm::vec3 ambGround = toLinear(frame.ambient.ground) * frame.ambient.intensity;
  glUniform3fv(lit_.u("uAmbientSky"), 1, glm::value_ptr(ambSky));
  glUniform3fv(lit_.u("uAmbientGround"), 1, glm::value_ptr(ambGround));
  glUniform4f(lit_.u("uShadowParams"), shadows ? 1.0f : 0.0f, std::clamp(L.shadowStrength, 0.0f, 1.0f),
              std::max(L.shadowSoftness, 0.0f), 1.0f / float(shadowSize_));
  glUniform4f(lit_.u("uFog"), fog.x, fog.y, fog.z, std::max(frame.ambient.fogDensity, 0.0f));
  const Background& bg = view.background;
  glm::vec3 skyTop = toLinear(bg.skyGradient ? bg.skyTop : glm::vec3(bg.clearColor));
  glm::vec3 skyHorizon = toLinear(bg.skyGradient ? bg.skyHorizon : glm::vec3(bg.clearColor));
  glm::vec3 skyBottom = toLinear(bg.skyGradient ? bg.skyBottom : glm::vec3(bg.clearColor));
  glUniform3fv(lit_.u("uSkyTop"), 1, glm::value_ptr(skyTop));
  glUniform3fv(lit_.u("uSkyHorizon"), 1, glm::value_ptr(skyHorizon));
  glUniform3fv(lit_.u("uSkyBottom"), 1, glm::value_ptr(skyBottom));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // Unit 0 must be active again because the draw methods below bind their textures without
  // choosing a unit.
  glActiveTexture(GL_TEXTURE0);

  drawBatches(view, false);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawWorldTriangles(frame, view);
  glEnable(GL_CULL_FACE);
  // Transparent surfaces test depth but do not write it, so one does not block another drawn after
  // it.
  glDepthMask(GL_FALSE);
  drawBatches(view, true);

  glDisable(GL_CULL_FACE);
  // From here on colours count as already multiplied by alpha. That lets normal and additive
  // particles share one draw: an output alpha of 0 purely adds, while an alpha of 1 replaces what
  // is behind.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  drawLines(frame, view);

  // Particles were sorted once per frame for the first view.
  drawParticles(frame, view);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::render(const RenderFrame& frame) {
  window_.makeCurrent();
  if (!ensureTargets(window_.drawableSize())) {
    // The queue is emptied even when nothing can be drawn, so quads do not pile up for a later
    // frame.
    clearOverlayQueue();
    return;
  }
  // Make sure every mesh drawn this frame is on the GPU before batching.
  for (const DrawItem& d : frame.draws)
    if (d.mesh && d.material && !d.mesh->indices().empty()) gpuMesh(*d.mesh);
  buildBatches(frame);
  if (!frame.worldVertices.empty())
    worldBuf_.upload(frame.worldVertices.data(), frame.worldVertices.size() * sizeof(MeshVertex));

  particleOrder_.clear();
  particleLayers_.resize(frame.particles.size());
  if (!frame.views.empty()) {
    glm::vec3 eye = frame.views[0].camera.position;
    for (uint32_t i = 0; i < frame.particles.size(); ++i) {
      const ParticleItem& p = frame.particles[i];
      particleLayers_[i] = uint8_t(std::min<uint32_t>(p.layer, 31));
      if (p.size <= 0 || p.color.w <= 0) continue;
      glm::vec3 d = p.position - eye;
      // Squared distance sorts like distance and saves the root. Distances 5 and 2 give -25 and
      // -4, so the farther particle comes first; equal keys fall back to the index, which keeps
      // the order steady.
      particleOrder_.emplace_back(-glm::dot(d, d), i);
    }
    std::sort(particleOrder_.begin(), particleOrder_.end());
  }

  // The test for a view comes first because shadowMatrix() reads views[0]. Without shadows the map
  // keeps its old contents, and drawView() passes 0 in uShadowParams instead.
  bool shadows =
      !frame.views.empty() && frame.light.enabled && frame.light.shadows && frame.light.shadowStrength > 0;
  glm::mat4 texMatrix(1);
  if (shadows) {
    glm::mat4 lightViewProj = shadowMatrix(frame);
    shadowPass(frame, lightViewProj);
    // Clip coordinates run from -1 to 1, texture coordinates and stored depth from 0 to 1. The
    // bias computes 0.5 * v + 0.5, so -1 becomes 0 and 1 stays 1.
    glm::mat4 bias =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    texMatrix = bias * lightViewProj;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glViewport(0, 0, targetSize_.x, targetSize_.y);
  glDisable(GL_SCISSOR_TEST);
  // With no view, or a first view that keeps the colour, the last frame's picture would show
  // through, so the whole target is cleared here.
  if (frame.views.empty() || !frame.views[0].clearColor) {
    glm::vec4 cc = frame.views.empty() ? Background{}.clearColor : frame.views[0].background.clearColor;
    glClearColor(cc.x, cc.y, cc.z, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const ViewDesc& v : frame.views) drawView(frame, v, texMatrix, shadows);
  finishScene(frame.views.empty() ? 0.0f : frame.vignette);
  drawOverlay();
  clearOverlayQueue();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  hasPicture_ = true;
  // The error may come from GL calls made since the previous check, including texture updates
  // between frames.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) spdlog::warn("render: GL error 0x{:x} during the frame", err);
}

void GlRenderer::present() {
  if (!hasPicture_ || window_.isOffscreen()) return;
  window_.makeCurrent();
  glm::ivec2 out = window_.drawableSize();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, outFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The window may have been resized since the frame was drawn. The two sizes can then differ, and
  // the blit scales the picture to fit.
  glBlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, 0, 0, out.x, out.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  window_.swap();
}

// Copies the finished picture, overlay included, into out with the top row first. GL delivers the
// bottom row first: with h = 3, row 0 lands in row 2. Returns false and leaves out untouched if
// there is no finished frame.
bool GlRenderer::readPixels(Image& out) {
  if (!hasPicture_) return false;
  window_.makeCurrent();
  const int w = targetSize_.x, h = targetSize_.y;
  readback_.resize(size_t(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, outFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  out.width = w;
  out.height = h;
  out.rgba.resize(readback_.size());
  const size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&out.rgba[size_t(h - 1 - y) * row], &readback_[size_t(y) * row], row);
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the picture is opaque
  return true;
}

}  // namespace

// Returns null when init() fails; the unique_ptr then destroys the half-made renderer through
// shutdown(). The window must outlive the result.
std::unique_ptr<Renderer> makeGlRenderer(Window& window, const GlRendererSettings& settings) {
  auto r = std::make_unique<GlRenderer>(window, settings);
  if (!r->init()) return nullptr;
  return r;
}

}  // namespace rf
