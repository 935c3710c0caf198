/*
 * Runs the render components inside an engine scene and checks what they hand to the RenderSystem.
 * Tests build objects, call gather or engine.frame, and then read the collected RenderFrame:
 * draws, views, lines, particles and exploded pieces. Without a real backend a frame does not
 * gather, so those tests call gather themselves after stepping. The current renderer and the debug
 * lines are reached through static or free functions, so the tests that set them also reset them
 * at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_exploder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/overlay.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_system.h"
#include "render_fixture.h"

namespace {

using rf::vec3;

struct RenderComponents : rftest::EngineScene {
  // Types must be registered before a test body looks one up by name or calls a method through
  // reflection.
  RenderComponents() { rf::registerRenderTypes(); }
  // Mesh and material are given by library name. A name the library does not know leaves the
  // pointer null and raises no error, which UnknownNamesDrawNothing relies on.
  rf::MeshRenderer* renderer(const char* name, const char* mesh, const char* material, vec3 pos = vec3(0)) {
    auto* r = make(name, pos)->addComponent<rf::MeshRenderer>();
    r->setMesh(mesh);
    r->setMaterial(material);
    return r;
  }
};

TEST_F(RenderComponents, SharedMaterialVersusOwnCopy) {
  auto* a = renderer("A", "box", "steel");
  auto* b = renderer("B", "sphere", "steel");
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_EQ(a->drawnMaterial(), a->sharedMaterial());
  // The first call to material makes the private copy and switches drawnMaterial over to it. Code
  // that just wants to read should use sharedMaterial, or the renderer stops sharing.
  rf::Material* own = a->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, a->sharedMaterial());
  EXPECT_EQ(a->material(), own) << "the copy is made once";
  EXPECT_EQ(a->drawnMaterial(), own);
  // Taken by value before the copy is changed, so the later checks compare with the library's
  // original colour.
  rf::Color steel = a->sharedMaterial()->color;
  own->color = {1, 0, 0, 1};
  own->textureOffset.x += 0.5f;
  EXPECT_EQ(b->drawnMaterial()->color, steel) << "a copy leaves the others alone";
  EXPECT_EQ(rf::MaterialLibrary::find("steel")->color, steel);

  // An inline colour (as a scene's `color:` field sets it) makes a copy too.
  auto* c = renderer("C", "box", "hazard");
  // No call to material is made here: setting the field is enough, and drawnMaterial supplies the
  // separate material when asked.
  c->color = {0, 1, 0, 1};
  const rf::Material* drawn = c->drawnMaterial();
  EXPECT_NE(drawn, c->sharedMaterial());
  EXPECT_EQ(drawn->color, rf::Color(0, 1, 0, 1));
  EXPECT_EQ(drawn->pattern, rf::Pattern::Hazard) << "the rest of the material is kept";
}

TEST_F(RenderComponents, SceneFieldsAreReflected) {
  const rf::TypeInfo* t = rf::findType("MeshRenderer");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"mesh", "material", "color", "emission", "castShadows", "enabled"})
    EXPECT_NE(t->field(f), nullptr) << f;
  auto* g = make("Saw");
  // Adding by TypeInfo gives back a base pointer. The cast is valid because t was looked up as
  // MeshRenderer.
  auto* c = static_cast<rf::MeshRenderer*>(g->addComponent(*t));
  // Setting the reflected field must resolve the name just as setMesh does, so the mesh pointer is
  // compared with the library's below.
  ASSERT_TRUE(t->field("mesh")->set(*c, rf::Value(std::string("sawDisc"))));
  ASSERT_TRUE(t->field("material")->set(*c, rf::Value(std::string("steel"))));
  // A value of the wrong type is refused through the return value, so a loader has to check it to
  // notice bad scene data.
  EXPECT_FALSE(t->field("color")->set(*c, rf::Value(std::string("red")))) << "wrong value type";
  EXPECT_EQ(c->mesh(), rf::MeshLibrary::find("sawDisc"));
  EXPECT_EQ(c->sharedMaterial(), rf::MaterialLibrary::find("steel").get());
  for (const char* type :
       {"Camera", "Light", "Environment", "LineRenderer", "ParticleSystem", "MeshExploder"})
    EXPECT_NE(rf::findType(type), nullptr) << type;
  EXPECT_NE(rf::findType("MeshExploder")->method("explode"), nullptr);
  EXPECT_NE(rf::findType("ParticleSystem")->method("play"), nullptr);
}

TEST_F(RenderComponents, UnknownNamesDrawNothing) {
  auto* r = renderer("Bad", "noSuchMesh", "noSuchMaterial");
  EXPECT_EQ(r->mesh(), nullptr);
  EXPECT_EQ(r->sharedMaterial(), nullptr);
  // With no shared material there is nothing to copy, so callers of material must allow for null.
  EXPECT_EQ(r->material(), nullptr);
  auto& sys = engine.system<rf::RenderSystem>();
  sys.gather();
  EXPECT_TRUE(sys.frame().draws.empty());
}

TEST_F(RenderComponents, GatherTakesLiveObjectsAndOrdersCamerasByDepth) {
  rf::Screen::setSize(540, 960);
  auto* front = make("Front")->addComponent<rf::Camera>();
  // The camera with the higher depth is created first, so creation order is the reverse of the
  // expected draw order.
  front->depth = 5;
  front->clearFlags = rf::Camera::DepthOnly;
  auto* back = make("Back")->addComponent<rf::Camera>();
  back->depth = -1;
  auto* sun = make("Sun");
  // A pitch of 90 degrees turns the forward axis from +z to straight down, which gives the
  // direction.y of -1 checked below.
  sun->transform().setEulerAngles({90, 0, 0});
  sun->addComponent<rf::Light>();
  auto* shown = renderer("Shown", "box", "dummyYellow", {1, 2, 3});
  shown->gameObject()->setLayer(4);
  auto* hidden = renderer("Hidden", "box", "dummyYellow");
  hidden->gameObject()->setActive(false);
  auto* off = renderer("Off", "box", "dummyYellow");
  off->setEnabled(false);
  auto* line = make("Line")->addComponent<rf::LineRenderer>();
  // With local points, the object's position is added when lines are gathered. The default end
  // point (0, 0, 1) on an object at (0, 1, 0) comes out as (0, 1, 1).
  line->useWorldSpace = false;
  line->gameObject()->transform().setPosition({0, 1, 0});

  auto& sys = engine.system<rf::RenderSystem>();
  sys.gather();
  const rf::RenderFrame& f = sys.frame();
  ASSERT_EQ(f.views.size(), 2u);
  EXPECT_EQ(f.views[0].camera.position, back->transform().position());
  // The clear flags tell the two views apart: the back camera keeps its default and clears colour,
  // while the front one was set to DepthOnly.
  EXPECT_TRUE(f.views[0].clearColor);
  EXPECT_FALSE(f.views[1].clearColor) << "depth-only camera draws over the first";
  ASSERT_EQ(f.draws.size(), 1u);
  // glm matrices are stored by column, so column 3 holds the translation.
  EXPECT_EQ(glm::vec3(f.draws[0].model[3]), vec3(1, 2, 3));
  EXPECT_EQ(f.draws[0].layer, 4u);
  EXPECT_TRUE(f.light.enabled);
  EXPECT_NEAR(f.light.direction.y, -1, 1e-5f) << "light shines along its forward axis";
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0].b, vec3(0, 1, 1)) << "local-space points follow the object";
}

// Counts what reaches the backend.
struct CountingRenderer final : rf::Renderer {
  int renders = 0, presents = 0;
  // Must be false, since the engine skips gathering and drawing for a null renderer and the
  // counters would stay at zero.
  bool isNull() const override { return false; }
  glm::ivec2 framebufferSize() const override { return {540, 960}; }
  // Emptying the overlay queue is part of a backend's render call. The frames with drawing off
  // never get here, so the render system has to drop the quads itself.
  void render(const rf::RenderFrame&) override {
    ++renders;
    clearOverlayQueue();
  }
  void present() override { ++presents; }
};

// A hidden window, or a headless screenshot run between its pictures.
TEST_F(RenderComponents, DrawingOffSkipsTheBackendAndKeepsNoOverlay) {
  CountingRenderer backend;
  rf::Renderer::setCurrent(&backend);
  make("Cam")->addComponent<rf::Camera>();
  renderer("Box", "box", "dummyYellow");
  auto& sys = engine.system<rf::RenderSystem>();
  rf::OverlayQuad q;
  q.max = {10, 10};
  engine.frame();
  ASSERT_EQ(backend.renders, 1);
  EXPECT_EQ(sys.frame().draws.size(), 1u);

  sys.setDrawing(false);
  for (int i = 0; i < 3; ++i) {
    // One quad is queued before each undrawn frame, so a queue that was not emptied would hold
    // three by the end.
    rf::drawOverlayQuad(q);
    engine.frame();
  }
  EXPECT_EQ(backend.renders, 1);
  EXPECT_EQ(backend.presents, 1);
  // The list from the last drawn frame must be gone too, not just left unused.
  EXPECT_TRUE(sys.frame().draws.empty());
  EXPECT_TRUE(backend.overlayQueue().empty()) << "the overlay does not pile up while nothing is drawn";

  sys.setDrawing(true);
  engine.frame();
  EXPECT_EQ(backend.renders, 2);
  EXPECT_EQ(sys.frame().draws.size(), 1u) << "the next drawn frame is whole";
  // The backend is a local variable, so the global pointer has to be released before it goes out
  // of scope.
  rf::Renderer::setCurrent(nullptr);
}

TEST_F(RenderComponents, ParticleSystemPlaysOnActivationAndStops) {
  auto* g = make("Sparks");
  // Deactivated before the component is added, so that the settings below are in place when
  // activation starts playback. Otherwise the burst would run with the defaults.
  g->setActive(false);
  auto* ps = g->addComponent<rf::ParticleSystem>();
  ps->burstCount = 12;
  ps->emissionRate = 0;
  ps->looping = false;
  ps->duration = 0.1f;
  ps->startLifetime = {0.2f, 0.2f};
  EXPECT_FALSE(ps->isPlaying());
  g->setActive(true);
  EXPECT_TRUE(ps->isPlaying()) << "playOnAwake starts it when the object becomes active";
  engine.frame();
  engine.frame();
  EXPECT_EQ(ps->particleCount(), 12);
  auto& sys = engine.system<rf::RenderSystem>();
  sys.gather();
  EXPECT_EQ(sys.frame().particles.size(), 12u);
  // The burst comes at time 0 and lives 0.2 s, past the 0.1 s cycle, so playback ends when the
  // last particle dies and not when the cycle does.
  engine.runFrames(20);
  EXPECT_FALSE(ps->isPlaying()) << "a finished one-shot stops";
  ps->looping = true;
  ps->emissionRate = 100;
  ps->play();
  engine.runFrames(5);
  EXPECT_GT(ps->particleCount(), 0);
  // Stopping ends emission but leaves live particles to run out their 0.2 s, so the count reaches
  // zero after some more frames.
  ps->stop();
  engine.runFrames(20);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderComponents, ExploderSplitsChildMeshesAndHidesThem) {
  auto* figure = make("Figure", {0, 1, 0});
  auto* body = figure->addComponent<rf::MeshRenderer>();
  body->setMesh("capsule");
  body->setMaterial("dummyYellow");
  auto* head = rf::GameObject::create("Head", &figure->transform());
  head->transform().setLocalPosition({0, 1.3f, 0});
  auto* headR = head->addComponent<rf::MeshRenderer>();
  headR->setMesh("sphere");
  headR->setMaterial("dummyBlack");
  auto* ex = figure->addComponent<rf::MeshExploder>();
  ex->destroyWhenDone = true;
  ex->lifetime = 0.5f;
  // The object destroys itself later, which would leave the raw pointer dangling. The Ref turns
  // false instead.
  rf::Ref<rf::GameObject> ref(figure);

  ASSERT_TRUE(rf::callMethod(*ex, "explode"));
  EXPECT_FALSE(body->enabled());
  EXPECT_FALSE(headR->enabled());
  EXPECT_TRUE(ex->exploding());
  EXPECT_GT(ex->pieceCount(), 8);
  auto& sys = engine.system<rf::RenderSystem>();
  sys.gather();
  // Exploding disables the renderers, so the whole meshes leave draws and their pieces appear in
  // worldRanges, the parent's range before the child's.
  EXPECT_TRUE(sys.frame().draws.empty());
  ASSERT_EQ(sys.frame().worldRanges.size(), 2u) << "one range per exploded renderer";
  EXPECT_EQ(sys.frame().worldRanges[1].material->color, rf::MaterialLibrary::find("dummyBlack")->color);
  engine.runFrames(40);
  EXPECT_FALSE(ref) << "destroyed once the pieces are gone";
  sys.gather();
  EXPECT_TRUE(sys.frame().worldRanges.empty());
}

TEST_F(RenderComponents, FragmentsOutliveTheObjectThatBurst) {
  // A level's breakables are exploded and destroyed in the same breath.
  auto* chandelier = make("Chandelier", {0, 3, 0});
  auto* r = chandelier->addComponent<rf::MeshRenderer>();
  r->setMesh("torus");
  r->setMaterial("chrome");
  auto* ex = chandelier->addComponent<rf::MeshExploder>();
  ex->lifetime = 1;
  ex->explode();
  // From here on chandelier, r and ex must not be used. The pieces have to be kept alive by
  // something other than the component.
  rf::destroy(chandelier);
  auto& sys = engine.system<rf::RenderSystem>();
  engine.runFrames(10);
  sys.gather();
  ASSERT_EQ(sys.frame().worldRanges.size(), 1u);
  // Copied out because the next gather rebuilds the vertices.
  float y = sys.frame().worldVertices[0].position.y;
  engine.runFrames(10);
  sys.gather();
  ASSERT_EQ(sys.frame().worldRanges.size(), 1u);
  EXPECT_NE(sys.frame().worldVertices[0].position.y, y) << "still moving";
  engine.runFrames(50);
  sys.gather();
  EXPECT_TRUE(sys.frame().worldRanges.empty());
}

TEST_F(RenderComponents, DebugLinesLastOneFrameOrTheirSeconds) {
  auto& sys = engine.system<rf::RenderSystem>();
  rf::debug::drawRay({0, 0, 0}, {0, 1, 0});
  rf::debug::drawLine({0, 0, 0}, {1, 0, 0}, {0, 1, 0, 1}, 0.1f);
  sys.gather();
  EXPECT_EQ(sys.frame().lines.size(), 2u);
  // Ends the frame without running the engine. The ray was given no duration and is dropped here,
  // while the line with 0.1 s carries on.
  sys.endFrame();
  for (int i = 0; i < 3; ++i) {
    sys.gather();
    EXPECT_EQ(sys.frame().lines.size(), 1u) << "the timed line stays, frame " << i;
    engine.frame();  // runs gather (null renderer: none) and endFrame
  }
  engine.runFrames(10);
  sys.gather();
  EXPECT_TRUE(sys.frame().lines.empty());
  rf::debug::drawWireSphere({0, 0, 0}, 1);
  sys.gather();
  EXPECT_EQ(sys.frame().lines.size(), 72u);
  // The sphere's lines have not been through endFrame, so they are cleared by hand to keep them
  // out of later tests.
  rf::debug::clear();
}

}  // namespace
