// Render components as scene files create them.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/io/scene_file.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_exploder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_system.h"
#include "render_fixture.h"

namespace {

// Runs a scene builder through the engine's own loading path and keeps its errors, so a test can
// inspect them after load() has returned false.
struct RenderSceneFile : ::testing::Test {
  // The component names in a scene file can only be resolved once their types are registered, so
  // this comes before any load.
  RenderSceneFile() { rf::registerRenderTypes(); }
  rf::Engine engine;
  bool load(const std::string& name, std::function<bool(rf::Scene&, std::vector<rf::FileError>&)> build) {
    errors.clear();
    // build is copied because the registered callback can outlive this function's parameter;
    // errors is reached through the fixture.
    engine.scenes().addScene(name, [&, build](rf::Scene& s, std::string& err) {
      bool ok = build(s, errors);
      for (auto& e : errors) err += e.str() + "\n";
      return ok;
    });
    return engine.scenes().loadNow(name);
  }
  std::vector<rf::FileError> errors;
};

TEST_F(RenderSceneFile, SandboxBuildsEveryRenderComponent) {
  const auto file = std::filesystem::path(RAGFLING_SOURCE_DIR) / "tests/render/fixtures/render_sandbox.yaml";
  ASSERT_TRUE(load("render_sandbox", [&](rf::Scene& s, std::vector<rf::FileError>& errs) {
    return rf::buildSceneFile(file, s, errs);
  })) << (errors.empty() ? "" : errors[0].str());
  rf::Camera* cam = rf::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
  auto* saw = rf::GameObject::find("Saw")->getComponent<rf::MeshRenderer>();
  EXPECT_EQ(saw->mesh(), rf::MeshLibrary::find("sawDisc"));
  EXPECT_EQ(saw->sharedMaterial(), rf::MaterialLibrary::find("steel").get());
  auto* sparks = rf::GameObject::find("Sparks")->getComponent<rf::ParticleSystem>();
  EXPECT_EQ(sparks->sprite, 3);
  EXPECT_EQ(sparks->startSpeed, rf::vec2(3, 6));
  EXPECT_TRUE(sparks->isPlaying()) << "playOnAwake once the scene is live";
  auto* zap = rf::GameObject::find("Zap")->getComponent<rf::LineRenderer>();
  EXPECT_EQ(zap->startColor, rf::Color(0.5f, 0.85f, 1, 1));
  auto* crate = rf::GameObject::find("Crate To Break")->getComponent<rf::MeshExploder>();
  EXPECT_EQ(crate->pieces, 20);

  auto& sys = engine.system<rf::RenderSystem>();
  // A few frames let the playing particle system emit before the frame is gathered.
  engine.runFrames(3);
  sys.gather();
  // Compared with the live renderer count so that the fixture can grow; the lower bound below
  // keeps two nearly empty lists from passing.
  EXPECT_EQ(sys.frame().draws.size(), rf::MeshRenderer::all().size());
  EXPECT_GT(sys.frame().draws.size(), 30u);
  EXPECT_GT(sys.frame().particles.size(), 0u);
  EXPECT_EQ(sys.frame().lines.size(), 1u);
  crate->explode();
  // gather() has to run again, because the frame read above was filled before the explosion. The
  // exploded crate arrives as a single world range although pieces is 20.
  sys.gather();
  EXPECT_EQ(sys.frame().worldRanges.size(), 1u);
}

TEST_F(RenderSceneFile, BadValuesNameTheField) {
  const char* yaml = R"(scene: bad
objects:
  - name: Thing
    components:
      - MeshRenderer: { mesh: box, color: red }
)";
  EXPECT_FALSE(load("bad", [&](rf::Scene& s, std::vector<rf::FileError>& errs) {
    return rf::buildSceneText(yaml, "bad.yaml", s, errs);
  }));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].line, 5);
  EXPECT_NE(errors[0].str().find("color"), std::string::npos) << errors[0].str();
}

}  // namespace
