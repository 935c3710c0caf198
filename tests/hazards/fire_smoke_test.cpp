// Fire and smoke props: the molotov, the camp fire, the fire-level switch, the periodic
// lightning and the smoke puff.
#include <string>

#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/register_types.h"
#include "hazards/bombs.h"
#include "hazards/fire_camp_zo.h"
#include "hazards/fire_level_script.h"
#include "hazards/fire_molotov_zo.h"
#include "hazards/fire_smoker_hammer.h"
#include "hazards/fire_thunder_particles.h"
#include "ragdoll/break_fixture.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"

namespace ragdoll_test {
namespace {

// Counts how often its object became active.
struct enableProbe : rf::Behaviour {
  // Stays at 0 while the object is still hidden, so the first activation reads 1 and each
  // off-and-on after it adds one.
  int enables = 0;
  void onEnable() override { ++enables; }
};

// Builds the argument for a trigger callback that the test calls by hand. The collider stands at
// 80, 80, 80, far from the props near the origin, so the physics steps of the test's own frames do
// not bring it into contact with them.
rf::Collider& taggedCollider(const char* tag) {
  auto* g = rf::GameObject::create(std::string("collider ") + tag);
  g->setTag(tag);
  g->transform().setPosition({80, 80, 80});
  return *g->addComponent<rf::SphereCollider>();
}

class FireTest : public BreakTest {
 protected:
  // The probe is local to this file, so it is registered here by hand, next to the game's own
  // types.
  FireTest() {
    game::registerTypes();
    rf::registerType<enableProbe>("enableProbe");
  }
  // Switches the object off before it gets a component, so a component added later sees its first
  // onEnable at the test's setActive(true) and not while the test is still setting its fields.
  static rf::GameObject* hidden(const char* name) {
    auto* g = rf::GameObject::create(name);
    g->setActive(false);
    return g;
  }
};

// Follows one bottle through three entries. The first runs the whole sequence against the clock,
// the second shows that a spent bomb wins nothing more, and the third shows that isentered blocks
// an entry.
TEST_F(FireTest, AnyObjectShattersTheMolotovAndSetsOffItsBomb) {
  Figure fig = makeFigure();
  auto* bottle = rf::GameObject::create("Molotov");
  bottle->transform().setPosition({3, 0, 0});
  auto* look = bottle->addComponent<rf::MeshRenderer>();
  auto* b = bottle->addComponent<bomb>();
  auto* m = bottle->addComponent<MolotovFireZo>();
  rf::GameObject* flames = hidden("Flames");
  rf::GameObject* glass = rf::GameObject::create("Glass");
  m->turnOnObject = {flames};
  m->turnOffObject = {glass};
  // The renderer and the bomb are not assigned above. They are filled in by the end of this first
  // frame, so it has to run before the first trigger call.
  engine.frame();
  EXPECT_EQ(m->ownRenderer.get(), look) << "taken from its own object";
  EXPECT_EQ(m->bomb.get(), b);

  m->onTriggerEnter(taggedCollider("Untagged"));  // a prop, not a figure
  EXPECT_TRUE(flames->activeSelf());
  EXPECT_FALSE(look->enabled());
  EXPECT_TRUE(glass->activeSelf());
  // Frames last 1/60 s, so the checks bracket each delay: 11 frames are 0.18 s, 13 are 0.22 s and
  // 19 are 0.32 s, around the glass at 0.2 s and the bomb at 0.3 s.
  engine.runFrames(11);  // 0.18 s
  EXPECT_TRUE(glass->activeSelf());
  engine.runFrames(2);
  EXPECT_FALSE(glass->activeSelf()) << "the glass goes at 0.2 s";
  EXPECT_FALSE(b->isexploded);
  EXPECT_FALSE(fig.ref->isbreakerOnly);
  engine.runFrames(6);
  EXPECT_TRUE(b->isexploded) << "the bomb at 0.3 s";
  EXPECT_TRUE(fig.ref->isbreakerOnly) << "a remote detonation reaches the whole figure";
  // Reading the wins also clears them, which is why the same call can expect 0 after the next
  // entry.
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "molotov");

  m->onTriggerEnter(taggedCollider("ragdoll"));  // a later entry repeats it all
  // 20 frames are 0.33 s, past both delays, so a second win would have shown by now.
  engine.runFrames(20);
  EXPECT_EQ(takeWins(), 0) << "the spent bomb breaks nothing new";

  m->isentered = true;
  // The flames are still on from the earlier entries. They are hidden first so that an accepted
  // entry would show by lighting them again.
  flames->setActive(false);
  m->onTriggerEnter(taggedCollider("ragdoll"));
  engine.runFrames(20);
  EXPECT_FALSE(flames->activeSelf()) << "ignored while isentered";
}

TEST_F(FireTest, TheCampFireReleasesItsLogsOnceForAFigure) {
  auto* camp = rf::GameObject::create("Camp fire");
  auto* f = camp->addComponent<FireCampZo>();
  std::vector<rf::Rigidbody*> logs;
  for (int i = 0; i < 3; ++i) {
    auto* log = makeBox("log", "Untagged", {float(i), 0.2f, 5}, {0.8f, 0.2f, 0.2f}, true);
    logs.push_back(log->getComponent<rf::Rigidbody>());
    // A kinematic body is not moved by gravity or contacts, so the logs hold their stack until the
    // fire lets them go.
    logs.back()->setIsKinematic(true);
    f->rigidbodies.emplace_back(logs.back());
  }
  f->rigidbodies.emplace_back(nullptr);  // a missing entry is passed over
  engine.frame();

  // The tag decides: a breaker neither sets the flag nor frees a log.
  f->onTriggerEnter(taggedCollider("breaker"));
  EXPECT_FALSE(f->istriggered);
  EXPECT_TRUE(logs[0]->isKinematic());

  f->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_TRUE(f->istriggered);
  for (auto* rb : logs) EXPECT_FALSE(rb->isKinematic());
  EXPECT_FALSE(camp->activeSelf()) << "the fire goes out";

  // One log is frozen again so that a second release would be visible. The camp object is inactive
  // by now, but a direct call still reaches the method, so it is istriggered that has to stop it.
  logs[1]->setIsKinematic(true);
  f->onTriggerEnter(taggedCollider("ragdoll"));  // a second figure entry
  EXPECT_TRUE(logs[1]->isKinematic()) << "nothing released twice";
}

TEST_F(FireTest, AFireObjectLightsTheSwitchAndTheTintIsNotRestarted) {
  Figure fig = makeFigure();
  auto* cube = rf::GameObject::create("Heat");
  auto* tint = cube->addComponent<BreakRagdollmakereddZo>();
  tint->puppet = fig.h.puppet;
  tint->destroy = false;  // the switch lights it all the same
  rf::GameObject* fire = hidden("Fire");
  auto* s = rf::GameObject::create("Switch")->addComponent<firelevelscript>();
  s->cube = cube;
  s->fire = fire;
  engine.frame();

  // The figure's own tag must leave both the tint and the fire alone; the switch answers to the
  // tag "aag" below.
  s->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_FALSE(tint->isChanging) << "only the fire object lights it";
  EXPECT_FALSE(fire->activeSelf());

  s->onTriggerEnter(taggedCollider("aag"));
  EXPECT_TRUE(tint->isChanging);
  EXPECT_TRUE(fire->activeSelf());
  // 60 frames put the second entry one second into the tint. With the 63 that follow, 2.05 s have
  // passed since the first entry: enough for a two-second tint that kept running, but only 1.05 s
  // for one that had been restarted.
  engine.runFrames(60);
  s->onTriggerEnter(taggedCollider("aag"));  // half way through the tint
  engine.runFrames(63);
  EXPECT_TRUE(fig.ref->isbreakerOnly) << "broken two seconds after the first entry";
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "fire");
}

TEST_F(FireTest, ThunderWithoutRestartRemovesItsObjectOneFrameAfterActivation) {
  rf::GameObject* g = hidden("Thunder");
  g->addComponent<rf::ParticleSystem>();
  auto* t = g->addComponent<EnableDisableThunderParticles>();
  // With no delay the removal is due in the first frame after activation.
  t->delay = 0;
  // The plain pointer dangles once the object is destroyed. The Ref turns false instead, so it can
  // still be tested afterwards.
  rf::Ref<rf::GameObject> ref(g);
  // A frame passes while the object is hidden, and it must survive it: the delay runs from
  // activation, not from creation.
  engine.frame();
  g->setActive(true);
  EXPECT_TRUE(ref);
  engine.frame();
  EXPECT_FALSE(ref) << "gone after one frame";
}

TEST_F(FireTest, ThunderReplaysEveryDelayWhileActive) {
  rf::GameObject* g = hidden("Thunder");
  g->addComponent<rf::ParticleSystem>();
  auto* probe = g->addComponent<enableProbe>();
  auto* t = g->addComponent<EnableDisableThunderParticles>();
  // Picks the replay branch, in which the object is switched off and on again, over the removal
  // tested above.
  t->OnlyDeactivate = true;
  t->delay = 1;
  g->setActive(true);
  EXPECT_EQ(probe->enables, 1);
  // 59 frames are 0.98 s, just short of the delay, and 61 are 1.02 s, just past it. The 60 after
  // that reach 2.02 s and hold exactly one more replay.
  engine.runFrames(59);
  EXPECT_EQ(probe->enables, 1);
  engine.runFrames(2);
  EXPECT_EQ(probe->enables, 2) << "off and on again after one second";
  engine.runFrames(60);
  EXPECT_EQ(probe->enables, 3);
  EXPECT_TRUE(g->activeSelf());

  // Without a particle effect nothing happens at all.
  rf::GameObject* bare = hidden("Bare");
  auto* bareProbe = bare->addComponent<enableProbe>();
  // Neither replay nor removal may happen here. A delay of 0 would make either one due at once, so
  // ten frames are ample to notice it.
  bare->addComponent<EnableDisableThunderParticles>()->delay = 0;
  rf::Ref<rf::GameObject> bareRef(bare);
  bare->setActive(true);
  engine.runFrames(10);
  EXPECT_TRUE(bareRef);
  EXPECT_EQ(bareProbe->enables, 1);
}

TEST_F(FireTest, ABreakerPuffsSmoke) {
  rf::GameObject* puff = hidden("Smoke");
  auto* smoke = puff->addComponent<rf::ParticleSystem>();
  // Set while the object is still hidden, because activation would otherwise start the effect and
  // the first isPlaying check would fail.
  smoke->playOnAwake = false;
  smoke->looping = false;
  smoke->burstCount = 5;
  puff->setActive(true);
  auto* e = rf::GameObject::create("Hammer volume")->addComponent<SmokerHammerEmitterZo>();
  e->particleEffect = smoke;
  engine.frame();
  // Neither the wrong tag on entry nor the right tag on exit may start the puff; it takes a
  // breaker entering.
  e->onTriggerEnter(taggedCollider("ragdoll"));
  e->onTriggerExit(taggedCollider("breaker"));
  EXPECT_FALSE(smoke->isPlaying());
  e->onTriggerEnter(taggedCollider("breaker"));
  EXPECT_TRUE(smoke->isPlaying());

  e->particleEffect.reset();
  e->onTriggerEnter(taggedCollider("breaker"));  // no effect: nothing to play
}

}  // namespace
}  // namespace ragdoll_test
