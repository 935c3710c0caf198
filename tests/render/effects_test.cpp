/*
 * Steps particle emitters and mesh fragments directly, with no engine or scene, so time and
 * transform are exactly what the test passes in. An emitter is configured, started with play,
 * advanced with step and read through collect; a fragment set goes through explode, step and
 * collect. The expected counts and values follow from the settings and the summed step times.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/fragments.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/particles.h"

namespace {

const glm::mat4 kIdentity(1);

TEST(Particles, BurstThenContinuousEmissionAndNonLoopingEnd) {
  rf::ParticleEmitter e;
  e.settings.burstCount = 20;
  e.settings.emissionRate = 40;
  e.settings.duration = 0.5f;
  e.settings.looping = false;
  e.settings.startLifetime = {0.3f, 0.3f};
  EXPECT_FALSE(e.isPlaying());
  e.play();
  // The burst of 20 plus 40 * 0.125 = 5 gives 25. The step is a power of two, so the sums are
  // exact in floating point.
  e.step(0.125f, kIdentity);
  EXPECT_EQ(e.particleCount(), 25u) << "burst plus 0.125 s of emission";
  // These bring the clock to exactly 0.5 s, the duration, so the cycle ends on the last step.
  for (int i = 0; i < 3; ++i) e.step(0.125f, kIdentity);
  EXPECT_FALSE(e.isEmitting()) << "the cycle is over";
  EXPECT_TRUE(e.isPlaying()) << "live particles keep it playing";
  // Another 0.375 s outlasts the 0.3 s lifetime of even the last particle emitted.
  for (int i = 0; i < 3; ++i) e.step(0.125f, kIdentity);
  EXPECT_EQ(e.particleCount(), 0u);
  EXPECT_FALSE(e.isPlaying());
}

TEST(Particles, LoopingReburstsAndStopLetsParticlesFinish) {
  rf::ParticleEmitter e;
  e.settings.burstCount = 10;
  e.settings.emissionRate = 0;
  e.settings.duration = 0.25f;
  // Two seconds is longer than the whole test, about 1.1 s, so the count changes through bursts
  // and stop alone and not through ageing.
  e.settings.startLifetime = {2, 2};
  e.play();
  for (int i = 0; i < 5; ++i) e.step(0.125f, kIdentity);  // bursts at 0, 0.25, 0.5
  EXPECT_EQ(e.particleCount(), 30u);
  e.stop();
  for (int i = 0; i < 5; ++i) e.step(0.1f, kIdentity);
  EXPECT_EQ(e.particleCount(), 30u) << "stop emits no more but keeps live ones";
  e.stop(true);
  EXPECT_EQ(e.particleCount(), 0u);
}

TEST(Particles, CapGravityAndColourAndSizeOverLife) {
  rf::ParticleEmitter e;
  e.settings.maxParticles = 8;
  e.settings.burstCount = 100;
  e.settings.emissionRate = 0;
  e.settings.startSpeed = {0, 0};
  e.settings.startSize = {1, 1};
  e.settings.endSize = 0;
  e.settings.gravityModifier = 1;
  e.settings.startLifetime = {1, 1};
  e.settings.startColor = {1, 0, 0, 1};
  e.settings.endColor = {0, 0, 1, 0};
  e.play();
  // One step covers half of the 1 s life, so size and colour should sit midway: 1 to 0 gives 0.5,
  // and red to blue gives 0.5 of each.
  e.step(0.5f, kIdentity);
  ASSERT_EQ(e.particleCount(), 8u);
  std::vector<rf::ParticleItem> items;
  e.collect(items, kIdentity, 3);
  ASSERT_EQ(items.size(), 8u);
  // Half g t squared is 1.23 here, so the item must be below about -1.03. The bound is one-sided,
  // which also admits the larger drop of a single coarse step.
  EXPECT_LT(items[0].position.y, -0.5f * 9.81f * 0.5f * 0.5f + 0.2f) << "falls under gravity";
  EXPECT_NEAR(items[0].size, 0.5f, 1e-4f) << "half-way to the end size";
  EXPECT_NEAR(items[0].color.x, 0.5f, 1e-4f);
  EXPECT_NEAR(items[0].color.z, 0.5f, 1e-4f);
  EXPECT_EQ(items[0].layer, 3u);
}

TEST(Particles, LocalSpaceMovesWithTheEmitterWorldSpaceStays) {
  for (bool world : {true, false}) {
    rf::ParticleEmitter e;
    e.settings.worldSpace = world;
    e.settings.burstCount = 1;
    e.settings.emissionRate = 0;
    e.settings.startSpeed = {0, 0};
    // No radius and no speed put the particle exactly on the emitter's origin, so its x shows
    // nothing but the choice of space.
    e.settings.shapeRadius = 0;
    e.settings.startLifetime = {5, 5};
    e.play();
    e.step(0.01f, kIdentity);
    glm::mat4 moved = glm::translate(kIdentity, glm::vec3(10, 0, 0));
    e.step(0.01f, moved);
    std::vector<rf::ParticleItem> items;
    // Local particles are placed by the matrix given here, so it must be the emitter's current
    // one. World particles ignore it and stay at x = 0.
    e.collect(items, moved, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].position.x, world ? 0.0f : 10.0f, 1e-4f) << (world ? "world" : "local");
  }
}

TEST(Fragments, PiecesCoverTheMeshFlyApartBounceAndFade) {
  auto box = rf::meshgen::roundedBox({2, 1, 1}, 0.1f, 2);
  rf::Material m;
  m.color = {1, 0.8f, 0.1f, 1};
  rf::FragmentSettings s;
  s.pieces = 12;
  s.lifetime = 2;
  s.fadeTime = 0.5f;
  rf::FragmentSet f;
  // Lifts the box, which is 1 high, by half its height so that it starts resting on the ground at
  // y = 0.
  glm::mat4 world = glm::translate(kIdentity, glm::vec3(0, 0.5f, 0));
  f.explode(*box, world, m, glm::vec3(0, 0.5f, 0), s);
  // The piece count is a target and not a promise, so anything from half to double the 12 asked
  // for is accepted.
  ASSERT_GE(f.pieceCount(), 6u);
  ASSERT_LE(f.pieceCount(), 24u);
  size_t verts = 0;
  // Pieces do not share corners between triangles, so their vertices add up to the mesh's index
  // count and not its vertex count.
  for (const auto& p : f.pieces()) verts += p.count;
  EXPECT_EQ(verts, box->indices().size()) << "every triangle goes to exactly one piece";

  std::vector<glm::vec3> start;
  for (const auto& p : f.pieces()) start.push_back(p.position);
  f.step(0.05f);
  int outward = 0;
  for (size_t i = 0; i < f.pieceCount(); ++i) {
    // Distance is measured in the ground plane from the blast centre at x = z = 0. Height is left
    // out because gravity changes it too.
    glm::vec2 d0(start[i].x, start[i].z), d1(f.pieces()[i].position.x, f.pieces()[i].position.z);
    outward += glm::length(d1) > glm::length(d0);
  }
  EXPECT_GT(outward, int(f.pieceCount()) * 2 / 3);

  // Resting on the ground, never through it.
  for (int i = 0; i < 60; ++i) {
    f.step(1.0f / 60);
    // A fresh frame for each step, so that just the current positions are tested.
    rf::RenderFrame frame;
    f.collect(frame, 0);
    for (const auto& v : frame.worldVertices) ASSERT_GE(v.position.y, -0.02f);
  }
  rf::RenderFrame late;
  for (int i = 0; i < 50; ++i) f.step(1.0f / 60);  // t = 1.83 s: fading
  f.collect(late, 0);
  ASSERT_EQ(late.worldRanges.size(), 1u);
  // Fading starts at 2 - 0.5 = 1.5 s and is more than half done by now. It is carried in the
  // vertex alpha, and the material keeps its colour.
  EXPECT_LT(late.worldVertices[0].color.w, 0.5f);
  EXPECT_EQ(late.worldRanges[0].material->color, m.color);
  for (int i = 0; i < 20; ++i) f.step(1.0f / 60);
  EXPECT_FALSE(f.alive());
}

}  // namespace
