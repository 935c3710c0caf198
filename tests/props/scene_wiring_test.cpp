// The props as a level file holds them: every field below is read from scene text, and
// a limb dropped through the scene sets the button and the treadmill going.
#include <fstream>

#include "effects/fps_display.h"
#include "hazards/magnet_controller.h"
#include "hazards/power_up_size.h"
#include "hazards/press_button.h"
#include "hazards/scooter_trigger.h"
#include "hazards/treadmill.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/render/render_assets.h"
#include "props_fixture.h"

namespace props_test {
namespace {

using rf::GameObject;

// Belt and Button stand apart at x = -2 and 2 so that one limb can fall on each. The belt's box is
// a trigger that limbs pass into, the button's a solid one they strike. Field starts inactive, so
// finding it on later means that an entry switched it on. The refs and the test both look objects
// up by these names, so a rename has to be made in both.
constexpr const char* kLevel = R"(
scene: propsdemo
objects:
  - name: Field
    active: false
    position: [0, 3, 0]
    components:
      - MagneticControllerZo: { magnetF: 4, magnetRadius: 2.5 }
  - name: Belt
    position: [-2, 0, 0]
    components:
      - BoxCollider: { size: [1.5, 0.4, 1], isTrigger: true }
      - Treadmill: { scrollSpeed: 0.8, treadmillMaterial: belt, magnetForce: { ref: Field } }
  - name: Button
    position: [2, 0, 0]
    components:
      - BoxCollider: { size: [0.8, 0.2, 0.8] }
      - PressButtonZo: { moveSpeed: 4, desiredYvalue: 0.15 }
  - name: Trapdoor
    active: false
  - name: Events
    components:
      - EventsButtonZo: { events: [{ ref: Trapdoor }] }
  - name: Figure
    components:
      - PuppetScale: {}
  - name: Size
    components:
      - powerUpSize: { figureScaling: { ref: Figure }, scalingAmount: 0.5, durationOfIncease: 1,
                       turnOnObject: [{ ref: Trapdoor }], turnOffObject: [] }
  - name: Mount
    components:
      - Trigger: { player: { ref: Figure }, scooty: { ref: Button }, PM: { ref: Trapdoor },
                   ik: [{ ref: Events, component: EventsButtonZo }] }
      - fpsDisplay: { YPosition: 120 }
)";

TEST_F(PropsTest, ALevelFileWiresThePropsAndFallingLimbsSetThemOff) {
  // The builder runs when the scene is loaded, so kLevel is parsed inside loadNow. On failure it
  // hands the formatted errors out through error and returns false, and the assertion prints them.
  engine.scenes().addScene("propsdemo", [](rf::Scene& s, std::string& error) {
    std::vector<rf::FileError> errors;
    const bool ok = rf::buildSceneText(kLevel, "propsdemo.yaml", s, errors);
    if (!ok) error = rf::formatErrors(errors);
    return ok;
  });
  ASSERT_TRUE(engine.scenes().loadNow("propsdemo")) << engine.scenes().lastError();
  engine.frame();

  auto* belt = GameObject::find("Belt")->getComponent<Treadmill>();
  EXPECT_FLOAT_EQ(belt->scrollSpeed, 0.8f);
  EXPECT_EQ(belt->treadmillMaterial.name, "belt");
  // Field is inactive, so the test reaches it through the belt's own reference, which also shows
  // that the reference was resolved.
  GameObject* field = belt->magnetForce.get();
  ASSERT_NE(field, nullptr);
  auto* magnet = field->getComponent<MagneticControllerZo>();
  EXPECT_FLOAT_EQ(magnet->magnetRadius, 2.5f);
  auto* press = GameObject::find("Button")->getComponent<PressButtonZo>();
  EXPECT_FLOAT_EQ(press->desiredYvalue, 0.15f);
  auto* size = GameObject::find("Size")->getComponent<powerUpSize>();
  ASSERT_TRUE(size->figureScaling);
  EXPECT_EQ(size->turnOnObject.size(), 1u);
  auto* mount = GameObject::find("Mount")->getComponent<Trigger>();
  ASSERT_EQ(mount->ik.size(), 1u);
  EXPECT_EQ(mount->ik[0].get(), GameObject::find("Events")->getComponent<EventsButtonZo>());
  EXPECT_FLOAT_EQ(GameObject::find("Mount")->getComponent<fpsDisplay>()->YPosition, 120);

  const float beltOffset = rf::MaterialLibrary::find("belt")->textureOffset.y;
  // Both feet start at y = 1.2 with a radius of 0.1. The belt's box reaches up to 0.2 and the
  // button's to 0.1, so the feet fall 0.9 and 1.0 before touching, within the 0.6 s below.
  limb("foot.l", {-2, 1.2f, 0})->getComponent<rf::Rigidbody>()->setUseGravity(true);
  limb("foot.r", {2, 1.2f, 0})->getComponent<rf::Rigidbody>()->setUseGravity(true);
  seconds(0.6);
  EXPECT_TRUE(field->activeSelf()) << "a limb entered the belt's volume";
  EXPECT_TRUE(press->isButtonAlreadyPressed) << "a limb struck the button";
  EXPECT_TRUE(GameObject::find("Trapdoor") != nullptr) << "the button's events switched it on";
  EXPECT_NE(rf::MaterialLibrary::find("belt")->textureOffset.y, beltOffset);
  // That makes 2.2 s since the drop. The foot entered before 0.6 s, so its 1.5 s were over by 2.1
  // s.
  seconds(1.6);
  EXPECT_FALSE(field->activeSelf());
}

TEST_F(PropsTest, AnUnknownBeltMaterialIsAnErrorAtItsLineAndField) {
  const auto file = dir / "badbelt.yaml";
  {
    // The inner block closes the stream, and so flushes the text to the file, before validateFile
    // reads it.
    std::ofstream out(file);
    out << "scene: badbelt\n"
           "objects:\n"
           "  - name: Belt\n"
           "    components:\n"
           "      - Treadmill: { treadmillMaterial: beltt }\n";
  }
  const auto errors = rf::validateFile(file);
  ASSERT_EQ(errors.size(), 1u) << rf::formatErrors(errors);
  EXPECT_EQ(errors[0].line, 5);
  EXPECT_NE(errors[0].field.find("treadmillMaterial"), std::string::npos) << errors[0].str();
  EXPECT_NE(errors[0].message.find("beltt"), std::string::npos) << errors[0].str();
}

}  // namespace
}  // namespace props_test
