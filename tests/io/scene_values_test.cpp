// Scene values the engine cannot use are refused where they are written, the same way
// at load and in validate: file:line:column, the field, and why.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/anim_assets.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/io/paths.h"
#include "engine/io/scene_file.h"
#include "engine/io/scene_list.h"
#include "io/temp_dir.h"

namespace fs = std::filesystem;
using rf::FileError;

namespace {

// One refused value: the YAML that holds it and the place its error must point at. Line and column
// count from 1 over the whole file. In MinusInf the item starts after six spaces, so Rigidbody
// begins in column 9 and the value -inf in column 28.
struct BadValue {
  const char* name;
  const char* body;  // under "scene: bad\n"
  int line;
  int column;
  // Written as the error writes it: A.position for an object's own field, A/Rigidbody.mass for a
  // component's, solution[1].move for the second solution step, since steps count from 0.
  const char* field;    // part of the error's field
  const char* message;  // part of the error's message
};

// Two bodies to tie joints between, then the case's own lines from line 8 on.
constexpr const char* kBodies =
    "objects:\n"
    "  - name: B\n"
    "    components: [Rigidbody: {}]\n"
    "  - name: Plain\n"
    "  - name: A\n"
    "    components:\n";

// 1e300 fits a double but not a float, whose limit is about 3.4e38, while 1e999 fits neither and
// is reported as not finite. The column is the value's, or its opening bracket's for a list:
// VectorOverflow points at the bracket and names the part as [1]. JointToItself and JointToNoBody
// point at the connectedBody key, JointWithoutBody at the component's name, and SolutionOffScreen
// at the 1.2 itself. SolutionTooFast moves 0.35 in 0.02 s, which is 17.5 per second against a
// limit of 8.
const BadValue kBadValues[] = {
    {"MinusInf", "      - Rigidbody: { mass: -inf }\n", 8, 28, "A/Rigidbody.mass", "-inf is not a finite number"},
    {"MinusNan", "      - Rigidbody: { drag: -nan }\n", 8, 28, "A/Rigidbody.drag", "not a finite number"},
    {"YamlInf", "      - Rigidbody: { drag: .inf }\n", 8, 28, "A/Rigidbody.drag", "not a finite number"},
    {"FloatOverflow", "      - Rigidbody: { mass: 1e300 }\n", 8, 28, "A/Rigidbody.mass", "does not fit a float"},
    {"DoubleOverflow", "      - Rigidbody: { mass: 1e999 }\n", 8, 28, "A/Rigidbody.mass", "not a finite number"},
    {"VectorOverflow", "      - BoxCollider: { center: [0, 1e300, 0] }\n", 8, 32, "A/BoxCollider.center",
     "[1]: 1e300 does not fit a float"},
    {"PositionOverflow", "      - Rigidbody: {}\n    position: [0, 0, -1e39]\n", 9, 15, "A.position",
     "does not fit a float"},
    {"ZeroMass", "      - Rigidbody: { mass: 0 }\n", 8, 28, "A/Rigidbody.mass", "must be above 0, not 0"},
    {"NegativeMass", "      - Rigidbody: { mass: -2 }\n", 8, 28, "A/Rigidbody.mass", "must be above 0"},
    {"ZeroBoxSize", "      - BoxCollider: { size: [1, 0, 1] }\n", 8, 30, "A/BoxCollider.size",
     "every part must be above 0, found 0"},
    {"NegativeRadius", "      - SphereCollider: { radius: -0.5 }\n", 8, 35, "A/SphereCollider.radius",
     "must be above 0"},
    {"ZeroCapsuleRadius", "      - CapsuleCollider: { radius: 0 }\n", 8, 36, "A/CapsuleCollider.radius",
     "must be above 0"},
    {"ZeroScale", "      - Rigidbody: {}\n    scale: 0\n", 9, 12, "A.scale", "above 0"},
    {"NegativeScale", "      - Rigidbody: {}\n    scale: [1, -1, 1]\n", 9, 12, "A.scale", "above 0"},
    {"ZeroPuppetScale", "      - PuppetScale: { masterScale: 0 }\n", 8, 37, "A/PuppetScale.masterScale",
     "must be above 0"},
    {"CapsuleAxis", "      - CapsuleCollider: { direction: 3 }\n", 8, 39, "A/CapsuleCollider.direction",
     "3 is out of range 0..2"},
    {"JointMotion", "      - Rigidbody: {}\n      - ConfigurableJoint: { xMotion: -1 }\n", 9, 39,
     "A/ConfigurableJoint.xMotion", "out of range 0..2"},
    {"JointZeroAxis", "      - Rigidbody: {}\n      - ConfigurableJoint: { axis: [0, 0, 0] }\n", 9, 36,
     "A/ConfigurableJoint.axis", "zero vector"},
    {"JointToItself",
     "      - Rigidbody: {}\n      - ConfigurableJoint: { connectedBody: { ref: A } }\n", 9, 30,
     "A/ConfigurableJoint.connectedBody", "to itself"},
    {"JointToNoBody",
     "      - Rigidbody: {}\n      - ConfigurableJoint: { connectedBody: { ref: Plain } }\n", 9, 30,
     "A/ConfigurableJoint.connectedBody", "'Plain' has no Rigidbody"},
    {"JointWithoutBody", "      - ConfigurableJoint: { connectedBody: { ref: B } }\n", 8, 9,
     "A/ConfigurableJoint", "needs a Rigidbody on its own object"},
    {"BurstCount", "      - ParticleSystem: { burstCount: 100000000 }\n", 8, 39, "A/ParticleSystem.burstCount",
     "out of range 0..10000"},
    {"MaxParticles", "      - ParticleSystem: { maxParticles: 2000000000 }\n", 8, 41,
     "A/ParticleSystem.maxParticles", "out of range 1..10000"},
    {"UnknownMesh", "      - MeshRenderer: { mesh: sphear }\n", 8, 31, "A/MeshRenderer.mesh",
     "no mesh named 'sphear'"},
    {"UnknownColliderMesh", "      - MeshCollider: { mesh: cub }\n", 8, 31, "A/MeshCollider.mesh",
     "no mesh named 'cub'"},
    {"UnknownClip", "      - Animation: { clip: wave }\n", 8, 28, "A/Animation.clip", "no animation clip 'wave'"},
    {"UnknownController", "      - Animator: { controller: door }\n", 8, 33, "A/Animator.controller",
     "no animator controller 'door'"},
    {"UnknownSound", "      - AudioSource: { clip: boing }\n", 8, 30, "A/AudioSource.clip", "no sound clip 'boing'"},
    {"SolutionOffScreen",
     "      - Rigidbody: {}\nsolution:\n  - { t: 0.5, down: [0.5, 0.4] }\n  - { t: 0.9, move: [0.5, 1.2] }\n", 11,
     27, "solution[1].move", "outside the screen"},
    {"SolutionPressedTwice",
     "      - Rigidbody: {}\nsolution:\n  - { t: 0.5, down: [0.5, 0.4] }\n  - { t: 0.9, down: [0.5, 0.5] }\n", 11,
     21, "solution[1].down", "already down"},
    {"SolutionTooFast",
     "      - Rigidbody: {}\nsolution:\n  - { t: 0.5, down: [0.5, 0.4] }\n  - { t: 0.52, move: [0.5, 0.05] }\n",
     11, 22, "solution[1].move", "at most 8 per second"},
};

// Gives each test its own asset root with empty scenes and animators folders. The asset root and
// the animation cache are shared by the whole process, so both are reset before and after a test.
class SceneValues : public ::testing::TestWithParam<BadValue> {
 protected:
  // The order of these members matters: assets is built from tmp, and at the end the engine is
  // destroyed before the folder is removed.
  rf::test::TempDir tmp;
  fs::path assets = tmp / "assets";
  rf::Engine engine;

  SceneValues() {
    // The fixture is built anew for each test, so this runs many times in one process and has to
    // bear being repeated.
    rf::registerEngineTypes();
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "animators");
    rf::setAssetRoot(assets);
    // A clip cached from an earlier test's folder could answer for the same name here. UnknownClip
    // needs wave to be missing, while SensibleValuesPass writes a clip of that name.
    rf::clearAnimAssetCache();
  }
  ~SceneValues() override {
    // The root is dropped while its folder still exists; tmp removes the folder only after this
    // body has run.
    rf::setAssetRoot({});
    rf::clearAnimAssetCache();
  }

  // True if at least one error fits the case. File, line and column must be equal, while field and
  // message need only contain the expected text, so further errors about the same value do no
  // harm.
  static bool matches(const std::vector<FileError>& errors, const BadValue& c, const std::string& file) {
    for (const FileError& e : errors)
      if (e.file == file && e.line == c.line && e.column == c.column &&
          e.field.find(c.field) != std::string::npos && e.message.find(c.message) != std::string::npos)
        return true;
    return false;
  }
};

TEST_P(SceneValues, AreRefusedAtLoadAndInValidateWithLineColumnAndField) {
  const BadValue& c = GetParam();
  const std::string yaml = std::string("scene: bad\n") + kBodies + c.body;
  const fs::path file = assets / "scenes/bad.yaml";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the loader opens the file.
  std::ofstream(file) << yaml;

  std::vector<FileError> errors;
  rf::Scene scene("scratch", -3);
  // The build runs between the hold and the release. The check in between is an EXPECT, which does
  // not leave the test on failure, so the release is reached either way.
  engine.holdLifecycle();
  EXPECT_FALSE(rf::buildSceneFile(file, scene, errors));
  engine.releaseLifecycle({});
  // The bodies B and Plain are sound, yet they must not be left in the scene because A was
  // refused.
  EXPECT_TRUE(scene.objects().empty()) << "a refused file builds nothing";
  EXPECT_TRUE(matches(errors, c, file.string()))
      << "load: want line " << c.line << ":" << c.column << " field '" << c.field << "' message '" << c.message
      << "', got:\n"
      << rf::formatErrors(errors) << "\nin:\n"
      << yaml;

  // The same file goes through validation, which is given no scene, and has to report the same
  // place, field and reason as the load did.
  const auto validated = rf::validateFile(file);
  EXPECT_TRUE(matches(validated, c, file.string())) << "validate:\n" << rf::formatErrors(validated);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SceneValues, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

// The same fields with sensible values pass, so the rules refuse only nonsense.
TEST_F(SceneValues, SensibleValuesPass) {
  // The scene below names this clip, so it has to exist under the asset root first; without it the
  // scene would be refused as in UnknownClip.
  std::ofstream(assets / "animators/wave.yaml")
      << "clip: wave\ntracks:\n  - { path: \"\", position: [[0, 0, 0, 0], [1, 0, 1, 0]] }\n";
  const fs::path file = assets / "scenes/good.yaml";
  // Several values sit on the edge of what is allowed: xMotion 0 and direction 2 are the ends of
  // the range 0..2, and drag may be 0 where mass may not. The move covers 0.35 in 0.1 s, 3.5 per
  // second, well under the limit of 8 that SolutionTooFast breaks with the same distance.
  std::ofstream(file) << std::string("scene: good\n") + kBodies +
                             "      - Rigidbody: { mass: 2.5, drag: 0 }\n"
                             "      - ConfigurableJoint: { connectedBody: { ref: B }, xMotion: 0, axis: [0, 0, 1] }\n"
                             "      - CapsuleCollider: { radius: 0.1, height: 0.5, direction: 2 }\n"
                             "      - MeshRenderer: { mesh: sphere }\n"
                             "      - ParticleSystem: { burstCount: 60, maxParticles: 500 }\n"
                             "      - Animation: { clip: wave }\n"
                             "    scale: [1, 2, 0.5]\n"
                             "    position: [0, -3.5e3, 1e-3]\n"
                             "solution:\n"
                             "  - { t: 0.5, down: [0.5, 0.4] }\n"
                             "  - { t: 0.6, move: [0.5, 0.75] }\n"
                             "  - { t: 1.0, up: true }\n";
  const auto errors = rf::validateFile(file);
  EXPECT_TRUE(errors.empty()) << rf::formatErrors(errors);
}

// Uses the parameterised fixture through TEST_F, so there is no current case and GetParam must not
// be called here.
TEST_F(SceneValues, AnEmptySceneListIsRefused) {
  std::ofstream(assets / "scenes/scenes.yaml") << "# nothing yet\nscenes: []\n";
  // Filled beforehand to show that a refused list leaves the caller's names as they were instead
  // of clearing them.
  std::vector<std::string> names{"kept"};
  std::vector<FileError> errors;
  EXPECT_FALSE(rf::readSceneList(assets / "scenes/scenes.yaml", names, errors));
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  // Stops the test here if the count is wrong, because front() on an empty vector is undefined.
  ASSERT_EQ(errors.size(), 1u) << rf::formatErrors(errors);
  EXPECT_EQ(errors.front().line, 2);
  EXPECT_EQ(errors.front().field, "scenes");
  EXPECT_NE(errors.front().message.find("empty"), std::string::npos);
  // validateFile also accepts the path of a scene list and finds the same single error.
  EXPECT_EQ(rf::validateFile(assets / "scenes/scenes.yaml").size(), 1u);
}

}  // namespace
