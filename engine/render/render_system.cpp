/*
 * Turns the live scene into a RenderFrame and hands it to the current renderer. render() fills
 * frame_ through gather(), present() draws it, and endFrame() then retires the debug lines that
 * the gather counted, so the three must run in that order. Fragments live here from addFragments()
 * until their set dies or a scene unloads, and move in afterUpdate() whether or not drawing is on.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/insertion_sort.h"
#include "engine/core/profile.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/internal/debug_lines.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace rf {

void RenderSystem::syncScreen() {
  Renderer& r = Renderer::current();
  // With the null renderer Screen keeps the size it already has.
  if (r.isNull()) return;
  glm::ivec2 fb = r.framebufferSize();
  if (fb.x != Screen::width() || fb.y != Screen::height()) Screen::setSize(fb.x, fb.y, r.dpi());
}

void RenderSystem::beginFrame() { syncScreen(); }

void RenderSystem::afterUpdate(float dt) {
  for (auto& f : fragments_) f.set.step(dt);
}

void RenderSystem::endFrame() {
  // One-frame lines that were gathered this frame are done; lines queued after the
  // gather (from onGUI) wait for the next frame.
  auto& lines = detail::debugLines();
  float dt = Time::deltaTime();
  size_t w = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Survivors are packed to the front in their old order. Say three lines were gathered and dt
    // is 0.016: a one-frame line goes, a timed one with 0.01 s left goes, one with 1 s left stays
    // with 0.984, and a fourth line queued later is kept untouched, so w ends at 2.
    detail::DebugLine l = lines[i];
    bool drawn = i < debugLinesGathered_;
    if (l.oneFrame && drawn) continue;
    if (!l.oneFrame && drawn) {
      // Time runs only once a line has been gathered, so even a very short one gets into a frame.
      l.secondsLeft -= dt;
      if (l.secondsLeft <= 0) continue;
    }
    lines[w++] = l;
  }
  lines.resize(w);
  debugLinesGathered_ = 0;
}

void RenderSystem::sceneUnloading() {
  // The sets are emptied but the entries stay in the vector for addFragments() to reuse.
  for (auto& f : fragments_) f.set.clear();
  detail::debugLines().clear();
}

FragmentSet& RenderSystem::addFragments(uint32_t layer, uint64_t& id) {
  Fragments* slot = nullptr;
  // The first dead entry is taken over before the vector grows. Growing may move the entries, so
  // fill the returned set before calling this again.
  for (auto& f : fragments_)
    if (!f.set.alive()) {
      slot = &f;
      break;
    }
  if (!slot) slot = &fragments_.emplace_back();
  slot->layer = layer;
  // A reused entry gets a new id, so the id of the set that died there is no longer found and
  // counts as 0 pieces.
  slot->id = id = nextFragmentId_++;
  return slot->set;
}

bool RenderSystem::fragmentsAlive(uint64_t id) const { return fragmentPieces(id) > 0; }

size_t RenderSystem::fragmentPieces(uint64_t id) const {
  for (auto& f : fragments_)
    if (f.id == id) return f.set.pieceCount();
  return 0;
}

void RenderSystem::gather() {
  frame_.clear();
  frame_.time = Time::time();

  // Cameras in ascending depth; equal depths keep the order they became live.
  cameras_.clear();
  for (Camera* c : Camera::allCameras())
    if (c->isActiveAndEnabled()) cameras_.push_back(c);
  insertionSort(cameras_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* c : cameras_) {
    ViewDesc v;
    v.camera = c->view();
    v.background = c->background();
    // Sky and SolidColor clear both colour and depth, Nothing clears neither, and any other flag
    // clears depth alone.
    v.clearColor = c->clearFlags == Camera::Sky || c->clearFlags == Camera::SolidColor;
    v.clearDepth = c->clearFlags != Camera::Nothing;
    v.cullingMask = uint32_t(c->cullingMask);
    frame_.views.push_back(v);
  }

  // RenderFrame::clear() empties only the lists. Without this reset, and the one for ambient and
  // vignette below, a light or environment that is gone would still affect the picture.
  frame_.light = LightDesc{};
  if (Light* l = Light::main()) {
    LightDesc& d = frame_.light;
    d.enabled = true;
    d.direction = l->transform().forward();
    d.color = vec3(l->color);
    d.intensity = l->intensity;
    d.shadows = l->shadows != Light::None;
    d.shadowStrength = l->shadowStrength;
    d.shadowSoftness = l->shadows == Light::Soft ? 1.5f : 0.5f;
    d.shadowDistance = l->shadowDistance;
  }
  frame_.ambient = AmbientDesc{};
  frame_.vignette = RenderFrame::kDefaultVignette;
  if (Environment* e = Environment::main()) {
    frame_.ambient.sky = e->ambientSky;
    frame_.ambient.ground = e->ambientGround;
    frame_.ambient.intensity = e->ambientIntensity;
    frame_.ambient.fogDensity = e->fogDensity;
    frame_.vignette = e->vignette;
  }

  for (MeshRenderer* r : MeshRenderer::all()) {
    const Mesh* mesh = r->mesh();
    const Material* mat = r->drawnMaterial();
    // A renderer without a mesh or a material is left out, so both pointers of a gathered DrawItem
    // are set.
    if (!mesh || !mat) continue;
    DrawItem d;
    d.mesh = mesh;
    d.material = mat;
    d.model = r->transform().localToWorldMatrix();
    d.layer = uint32_t(r->gameObject()->layer());
    d.castShadows = r->castShadows;
    d.receiveShadows = r->receiveShadows;
    frame_.draws.push_back(d);
  }
  for (LineRenderer* l : LineRenderer::all()) {
    LineItem li;
    li.a = l->worldStart();
    li.b = l->worldEnd();
    li.widthA = l->startWidth;
    li.widthB = l->endWidth;
    li.colorA = l->startColor;
    li.colorB = l->endColor;
    li.layer = uint32_t(l->gameObject()->layer());
    frame_.lines.push_back(li);
  }
  for (ParticleSystem* p : ParticleSystem::all()) p->collect(frame_.particles);
  for (const auto& f : fragments_) f.set.collect(frame_, f.layer);
  // Tells endFrame() which lines at the front of the queue were drawn; those added later lie
  // beyond this count.
  debugLinesGathered_ = detail::debugLines().size();
  for (const auto& l : detail::debugLines()) {
    LineItem li;
    li.a = l.a;
    li.b = l.b;
    li.widthA = li.widthB = 0.02f;
    li.colorA = li.colorB = l.color;
    frame_.lines.push_back(li);
  }
}

void RenderSystem::render() {
  PROFILE_SCOPE("render.gather");
  syncScreen();
  if (!drawing_ || Renderer::current().isNull()) {
    frame_.clear();
    // Counting the lines as gathered lets endFrame() retire them; otherwise they would pile up
    // while nothing is drawn.
    debugLinesGathered_ = detail::debugLines().size();  // nothing to draw them on
    return;
  }
  gather();
}

void RenderSystem::present() {
  PROFILE_SCOPE("render.draw");
  Renderer& r = Renderer::current();
  if (!drawing_) {
    // render() of the backend would normally empty the queue, so it has to be done here when that
    // call is skipped.
    r.clearOverlayQueue();
    return;
  }
  r.render(frame_);
  r.present();
}

}  // namespace rf
