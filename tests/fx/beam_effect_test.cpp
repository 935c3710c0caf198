/*
 * Checks the beam effect by running engine frames and reading back what it hit, how long it is,
 * where its sparks sit and how its core is drawn. Walls from the fixture stand in the beam's way,
 * and removing them or turning one into a trigger changes what the cast finds. Expected lengths
 * and fade steps follow from the positions and from 60 virtual frames per second.
 */
#include "engine/fx/beam_effect.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "fx_fixture.h"

namespace fx_test {
namespace {

rf::ParticleSystem& sparksOf(rf::BeamEffect& b) {
  return *b.hitEffect->getComponent<rf::ParticleSystem>();
}

rf::MeshRenderer& coreOf(rf::BeamEffect& b) {
  // The core is a child found by its name; its scale carries the beam's drawn width and length.
  return *b.transform().find("beam.core")->gameObject()->getComponent<rf::MeshRenderer>();
}

TEST_F(FxTest, TheBeamRunsToItsFirstHitWithSparksThereOrItsFullLengthWithout) {
  auto* b = make("beam", {0, 1, -2})->addComponent<rf::BeamEffect>();
  b->maxLength = 10;
  rf::GameObject* near = wall("near", {0, 1, 1}, {2, 2, 0.2f});
  rf::GameObject* far = wall("far", {0, 1, 4}, {2, 2, 0.2f});
  engine.frame();
  EXPECT_TRUE(b->hasHit());
  // The beam starts at z = -2 and the wall's near face is at 1 - 0.1 = 0.9, hence 2.9. For the far
  // wall it is 3.9 + 2 = 5.9.
  EXPECT_NEAR(b->length(), 2.9f, 1e-3f) << "to the near face of the first wall";
  EXPECT_LT(rf::math::distance(b->endPoint(), {0, 1, 0.9f}), 1e-3f);
  EXPECT_LT(rf::math::distance(b->hitEffect->transform().position(), b->endPoint()), 1e-4f);
  EXPECT_LT(rf::math::distance(b->hitEffect->transform().forward(), {0, 0, -1}), 1e-4f) << "sparks fly back";
  EXPECT_TRUE(sparksOf(*b).isEmitting());
  EXPECT_TRUE(coreOf(*b).enabled());
  // The scale along y is half the drawn length, 1.45 here.
  EXPECT_NEAR(coreOf(*b).transform().lossyScale().y * 2, 2.9f, 1e-3f) << "the drawn beam has the hit's length";

  rf::destroy(near);
  engine.runFrames(2);
  EXPECT_NEAR(b->length(), 5.9f, 1e-3f) << "now the far wall";
  rf::destroy(far);
  engine.runFrames(2);
  EXPECT_FALSE(b->hasHit());
  EXPECT_NEAR(b->length(), 10, 1e-4f);
  EXPECT_FALSE(sparksOf(*b).isEmitting()) << "no hit, no sparks";
}

TEST_F(FxTest, TheBeamsStripesScrollAndItFadesOutWhenSwitchedOff) {
  auto* b = make("beam")->addComponent<rf::BeamEffect>();
  b->scrollSpeed = 0.6f;
  b->fadeTime = 0.5f;
  engine.frame();
  const rf::Material* m = coreOf(*b).material();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->pattern, rf::Pattern::Stripes);
  EXPECT_TRUE(m->unlit);
  const float before = m->textureOffset.y;
  engine.runFrames(30);
  // 30 frames are 0.5 s, so the offset falls by 0.3. Adding 1 before fmod also covers a wrap: from
  // 0.1 to 0.8 gives -0.7 + 1 = 0.3.
  EXPECT_NEAR(std::fmod(before - m->textureOffset.y + 1.0f, 1.0f), 0.3f, 0.02f) << "0.6 per second";

  b->switchOff();
  rf::RaycastHit hit;
  EXPECT_TRUE(b->isFadingOut());
  EXPECT_FALSE(b->cast(hit)) << "a fading beam casts nothing";
  // 0.25 s is half of the fade; the 20 frames further down bring it to about 0.58 s, past the 0.5
  // s fade time.
  engine.runFrames(15);
  EXPECT_TRUE(coreOf(*b).enabled());
  EXPECT_LT(coreOf(*b).transform().lossyScale().x, b->width) << "thinning";
  engine.runFrames(20);
  EXPECT_FALSE(b->isFadingOut());
  EXPECT_FALSE(b->isOn());
  EXPECT_FALSE(coreOf(*b).enabled());
  b->switchOn();
  engine.frame();
  EXPECT_TRUE(coreOf(*b).enabled());
}

TEST_F(FxTest, TriggerVolumesLetTheBeamThroughUnlessAsked) {
  auto* b = make("beam", {0, 1, -2})->addComponent<rf::BeamEffect>();
  rf::GameObject* volume = wall("volume", {0, 1, 0}, {2, 2, 0.2f});
  volume->getComponent<rf::BoxCollider>()->setIsTrigger(true);
  engine.frame();
  EXPECT_FALSE(b->hasHit());
  EXPECT_FALSE(sparksOf(*b).isEmitting()) << "a beam that never hit never sparks";
  // Read again at the next cast, so the switch works on a live beam.
  b->hitTriggers = true;
  engine.frame();
  EXPECT_TRUE(b->hasHit());
}

}  // namespace
}  // namespace fx_test
