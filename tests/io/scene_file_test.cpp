// Scene and prefab files: building, references, prefab overrides, refused files, the
// scene list with the scene manager, and validation.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/io/detail/scene_desc.h"
#include "engine/io/paths.h"
#include "engine/io/scene_file.h"
#include "engine/io/scene_list.h"
#include "engine/ui/ui_system.h"
#include "io/io_test_types.h"
#include "io/temp_dir.h"

namespace fs = std::filesystem;
using iotest::Limb;
using iotest::Linker;
using iotest::Spinner;
using rf::FileError;
using rf::GameObject;

namespace {

// Every copy of this prefab is built from this text, so its values are the baselines for the
// tests: a copy without an override shows speed 2. The reference path starts at the prefab's own
// root name, Figure, although the scenes rename the copies. The edit test searches for the exact
// text "speed: 2" and replaces eight characters, so rewording that field breaks it.
constexpr const char* kFigure = R"(prefab: figure
objects:
  - name: Figure
    components:
      - Linker: { target: { ref: "Figure/Puppet/Head" } }
    children:
      - name: Puppet
        components:
          - Spinner: { speed: 2 }
          - Hand: {}
        children:
          - name: Head
            tag: Head
)";

// One copy of the prefab carries an override and the other carries none, so a leak between them
// would show as 7 where 2 is expected. Controller holds one reference of each shape: a plain
// object, a component picked by field type, a component picked by name, and a list with an empty
// entry.
constexpr const char* kGood = R"(scene: good
objects:
  - name: Main Camera
    tag: MainCamera
    layer: 5
    position: [0, 3, -10]
    rotation: [0, 180, 0]
    scale: 2
    components:
      - Spinner:
          speed: 2.5
          turns: 3
          clockwise: true
          label: "hello"
          axis: [1, 0, 0]
          tilt: [90, 0, 0]
          tint: "#ff000080"
          mesh: sawDisc
          steps: [1, 2.5]
    children:
      - name: A
      - name: B
        active: false
  - prefab: figure
    name: Dummy
    position: [0, 1, 0]
    set: { "Dummy/Puppet/Spinner.speed": 7 }
  - prefab: figure            # a second copy keeps its own internal references
    name: Other
  - name: Controller
    components:
      - Linker:
          target: { ref: "Main Camera" }
          spinner: { ref: "Dummy/Puppet" }
          limb: { ref: "Dummy/Puppet", component: Hand }
          group: [ { ref: "Main Camera/A" }, ~, { ref: "Other" } ]
solution:
  - { t: 0.5, down: [0.5, 0.45] }
  - { t: 1.1, up: true }
)";

// Compares by distance with an absolute tolerance, because rotated vectors rarely come out exact.
// It suits the small values used here; large coordinates would need a wider margin.
bool near(const rf::vec3& a, const rf::vec3& b) { return glm::length(a - b) < 1e-4f; }

// Gives each test its own asset folder and engine. Member order matters: assets is computed from
// tmp, so tmp must be declared first, and the engine, declared last, is destroyed before the
// folder object.
class SceneFiles : public ::testing::Test {
 protected:
  rf::test::TempDir tmp;
  fs::path assets = tmp / "assets";
  rf::Engine engine;

  // Runs once per test, so type registration is repeated when several tests share a process. The
  // folders must exist before the first write, since an output stream does not create directories.
  // With the file source installed, loadNow("good") finds scenes/good.yaml under the asset root.
  SceneFiles() {
    iotest::registerTypes();
    rf::registerUiTypes();
    fs::create_directories(assets / "prefabs");
    fs::create_directories(assets / "scenes");
    rf::setAssetRoot(assets);
    write("prefabs/figure.yaml", kFigure);
    write("scenes/good.yaml", kGood);
    engine.scenes().setSource(std::make_unique<rf::SceneFileSource>());
  }
  // The root is set through a free function and not on the engine, so it would outlive this
  // fixture. Clearing it keeps a later test from resolving paths in this test's folder.
  ~SceneFiles() override { rf::setAssetRoot({}); }

  // Replaces any earlier content of the file. The stream is a temporary, so it is flushed and
  // closed when the statement ends and the next line can already read the file. The folder in rel
  // must exist.
  void write(const std::string& rel, const std::string& text) { std::ofstream(assets / rel) << text; }

  // Builds `yaml` into a scratch scene; returns the errors (none = it built).
  std::vector<FileError> tryBuild(const std::string& yaml, size_t* objects = nullptr) {
    std::vector<FileError> errors;
    // The scene is local to this call and is never made the active one, so the caller gets only
    // the errors and the object count, no pointers into it.
    rf::Scene scene("scratch", -3);
    // Hold and release must stay paired around the build. A refused file is reported through the
    // return value and the list, so the release is reached in that case too.
    engine.holdLifecycle();
    bool ok = rf::buildSceneText(yaml, "bad.yaml", scene, errors);
    engine.releaseLifecycle({});
    // The two ways of reporting must agree: true comes with an empty list, false with at least one
    // error. Every table case checks this rule as well.
    EXPECT_EQ(ok, errors.empty());
    // Read after the build, while the scene still exists, so a caller can tell a file refused
    // whole from one that left some objects behind.
    if (objects) *objects = scene.objects().size();
    return errors;
  }
};

TEST_F(SceneFiles, BuildsObjectsTransformsAndFields) {
  // Fatal on failure, because the lines below dereference objects that exist only if the load
  // worked.
  ASSERT_TRUE(engine.scenes().loadNow("good")) << engine.scenes().lastError();
  rf::Scene* s = engine.scenes().activeScene();
  ASSERT_EQ(s->name(), "good");

  GameObject* cam = GameObject::find("Main Camera");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->tag(), "MainCamera");
  EXPECT_EQ(cam->layer(), 5);
  EXPECT_TRUE(near(cam->transform().position(), {0, 3, -10}));
  EXPECT_TRUE(near(cam->transform().forward(), {0, 0, -1}));  // (0, 180, 0) faces back
  // The file gives a single number, scale: 2, which spreads to all three axes.
  EXPECT_TRUE(near(cam->transform().localScale(), {2, 2, 2}));
  ASSERT_EQ(cam->transform().childCount(), 2);
  EXPECT_EQ(cam->transform().child(0)->gameObject()->name(), "A");
  // B is inactive, so it is reached through its parent's child list. The check then does not
  // depend on how a lookup by name treats inactive objects.
  GameObject* b = cam->transform().child(1)->gameObject();
  EXPECT_EQ(b->name(), "B");
  EXPECT_FALSE(b->activeSelf());

  auto* sp = cam->getComponent<Spinner>();
  ASSERT_NE(sp, nullptr);
  EXPECT_FLOAT_EQ(sp->speed, 2.5f);
  EXPECT_EQ(sp->turns, 3);
  EXPECT_TRUE(sp->clockwise);
  EXPECT_EQ(sp->label, "hello");
  EXPECT_TRUE(near(sp->axis, {1, 0, 0}));
  EXPECT_TRUE(near(sp->tilt * rf::vec3(0, 0, 1), {0, -1, 0}));  // (90, 0, 0) turns forward into down
  EXPECT_NEAR(sp->tint.x, 1.0f, 1e-6);
  // The last hex pair of "#ff000080" is the alpha: 80 in hex is 128, and 128 / 255 is about 0.502.
  // The first pair, ff, is 255 and gives red 1.0.
  EXPECT_NEAR(sp->tint.w, 128 / 255.0f, 1e-6);
  EXPECT_EQ(sp->mesh.name, "sawDisc");
  // Exact comparison is fine here, since 1 and 2.5 are both represented exactly as floats.
  EXPECT_EQ(sp->steps, (std::vector<float>{1, 2.5f}));

  // The solution section builds no objects. It is kept as text in the scene's metadata under its
  // key, so the test looks only for a word that the section contains.
  ASSERT_EQ(s->metadata().count("solution"), 1u);
  EXPECT_NE(s->metadata().at("solution").find("down"), std::string::npos);
}

TEST_F(SceneFiles, ReferencesResolveInsideTheSceneAndEachPrefabCopy) {
  ASSERT_TRUE(engine.scenes().loadNow("good")) << engine.scenes().lastError();
  auto* ctl = GameObject::find("Controller")->getComponent<Linker>();
  EXPECT_EQ(ctl->target.get(), GameObject::find("Main Camera"));
  // The flag is recorded by the component during awake, so it catches a wiring step that runs too
  // late, which the pointer check above would miss.
  EXPECT_TRUE(ctl->sawTargetInAwake) << "references are wired before awake";
  // The file names only the object Dummy/Puppet. The field's type selects the Spinner on it,
  // whereas the limb field below names Hand explicitly.
  EXPECT_EQ(ctl->spinner.get(), GameObject::find("Dummy/Puppet")->getComponent<Spinner>());
  EXPECT_EQ(ctl->limb.get(), GameObject::find("Dummy/Puppet")->getComponent<iotest::Hand>())
      << "a Hand fits a Limb reference";
  ASSERT_EQ(ctl->group.size(), 3u);
  EXPECT_EQ(ctl->group[0].get(), GameObject::find("Main Camera/A"));
  // The ~ in the file is a YAML null. It becomes an empty reference that keeps its place, so the
  // list has three entries and Other stays at index 2.
  EXPECT_FALSE(ctl->group[1]);
  EXPECT_EQ(ctl->group[2].get(), GameObject::find("Other"));

  // The prefab's own reference points into its own copy, named as in the prefab file.
  EXPECT_EQ(GameObject::find("Dummy")->getComponent<Linker>()->target.get(),
            GameObject::find("Dummy/Puppet/Head"));
  // Both copies come from the same text, "Figure/Puppet/Head". If the path were looked up in the
  // whole scene, no object named Figure would be found, as the copies are called Dummy and Other.
  EXPECT_EQ(GameObject::find("Other")->getComponent<Linker>()->target.get(),
            GameObject::find("Other/Puppet/Head"));
}

TEST_F(SceneFiles, PrefabInstanceOverridesApplyToThatInstanceOnly) {
  ASSERT_TRUE(engine.scenes().loadNow("good")) << engine.scenes().lastError();
  // The key "Dummy/Puppet/Spinner.speed" reads as object path Dummy/Puppet, component Spinner,
  // field speed. The path starts with the instance's name, not the prefab's root name.
  EXPECT_FLOAT_EQ(GameObject::find("Dummy/Puppet")->getComponent<Spinner>()->speed, 7);
  EXPECT_FLOAT_EQ(GameObject::find("Other/Puppet")->getComponent<Spinner>()->speed, 2);
  EXPECT_TRUE(near(GameObject::find("Dummy")->transform().position(), {0, 1, 0}));
  // The tag comes from the prefab and no override mentions it, so it must survive the renaming and
  // the changes made to this instance.
  EXPECT_EQ(GameObject::find("Dummy/Puppet/Head")->tag(), "Head");
}

TEST_F(SceneFiles, NestedPrefabsOverridesAndAddedParts) {
  // The inner prefab sets a speed on Left only. That gives a value written one level down, next to
  // a Right that still has the figure's own 2.
  write("prefabs/pair.yaml", R"(prefab: pair
objects:
  - name: Pair
    children:
      - prefab: figure
        name: Left
        set: { "Left/Puppet/Spinner.speed": 3 }
      - prefab: figure
        name: Right
)");
  // The scene reaches through two prefab levels by full path from the instance name Duo. It also
  // adds a component and a child that the prefab does not have, and refers to Marker, which is
  // declared later in the file.
  write("scenes/nested.yaml", R"(scene: nested
objects:
  - prefab: pair
    name: Duo
    set:
      "Duo/Right/Puppet/Spinner.speed": 9
      "Duo/Left/Linker.target": { ref: "Marker" }
    components:
      - Spinner: { turns: 4 }
    children:
      - name: Extra
  - name: Marker
)");
  ASSERT_TRUE(engine.scenes().loadNow("nested")) << engine.scenes().lastError();
  // The scene does not touch this speed, so the 3 set in pair.yaml must win over the figure's 2.
  // Right has no such entry there and takes 9 from the scene.
  EXPECT_FLOAT_EQ(GameObject::find("Duo/Left/Puppet")->getComponent<Spinner>()->speed, 3);
  EXPECT_FLOAT_EQ(GameObject::find("Duo/Right/Puppet")->getComponent<Spinner>()->speed, 9);
  EXPECT_EQ(GameObject::find("Duo")->getComponent<Spinner>()->turns, 4);
  EXPECT_NE(GameObject::find("Duo/Extra"), nullptr);
  // an override's reference is read in the file that wrote it (the scene)
  EXPECT_EQ(GameObject::find("Duo/Left")->getComponent<Linker>()->target.get(), GameObject::find("Marker"));
  // Only Left's target was overridden. Right must still point at the head inside its own nested
  // copy.
  EXPECT_EQ(GameObject::find("Duo/Right")->getComponent<Linker>()->target.get(),
            GameObject::find("Duo/Right/Puppet/Head"));
}

// One refused file and the error it must produce. An empty field or message matches any text,
// since the comparison is a substring search. The yaml text goes straight to the builder under the
// label bad.yaml, which is why that is the default file name.
struct BadCase {
  const char* name;
  const char* yaml;  // written as bad.yaml, or as a prefab when it starts with "prefab:"
  int line;
  const char* field;              // part of the error's field
  const char* message;            // part of the error's message
  const char* file = "bad.yaml";  // the file the error names
};

const BadCase kBadScenes[] = {
    {"Syntax", "scene: bad\nobjects:\n  - name: [A\n", 4, "", "YAML syntax"},
    {"UnknownKey", "scene: bad\nobjects:\n  - name: A\n    postion: [0, 1, 0]\n", 4, "A.postion",
     "unknown key 'postion'"},
    {"DuplicateKey", "scene: bad\nobjects:\n  - name: A\n    tag: x\n    tag: y\n", 5, "A.tag", "duplicate"},
    {"UnknownType", "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spiner: {}\n", 5, "A/Spiner",
     "unknown component type 'Spiner' (did you mean 'Spinner'?)"},
    {"UnknownField", "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spinner: { sped: 1 }\n", 5,
     "A/Spinner.sped", "unknown field 'sped'"},
    {"StringForNumber",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spinner:\n          speed: fast\n", 6,
     "A/Spinner.speed", "expected a number"},
    {"QuotedNumber",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spinner: { turns: \"3\" }\n", 5,
     "A/Spinner.turns", "expected a number"},
    {"FractionForInt",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spinner: { turns: 1.5 }\n", 5,
     "A/Spinner.turns", "whole number"},
    {"ShortVector", "scene: bad\nobjects:\n  - name: A\n    position: [1, 2]\n", 4, "A.position",
     "[x, y, z]"},
    {"LayerRange", "scene: bad\nobjects:\n  - name: A\n    layer: 40\n", 4, "A.layer", "out of range"},
    {"BadListElement",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spinner:\n          steps: [1, x]\n", 6,
     "A/Spinner.steps[1]", "expected a number"},
    {"DanglingRef",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Linker: { target: { ref: \"Nobody\" } }\n",
     5, "A/Linker.target", "no object 'Nobody'"},
    {"DanglingChildRef",
     "scene: bad\nobjects:\n  - name: A\n    children: [ { name: Kid } ]\n    components:\n"
     "      - Linker: { target: { ref: \"A/Kd\" } }\n",
     6, "A/Linker.target", "no object 'Kd' in 'A' (path 'A/Kd') (did you mean 'Kid'?)"},
    {"AmbiguousRef",
     "scene: bad\nobjects:\n  - name: A\n  - name: A\n  - name: C\n    components:\n"
     "      - Linker: { target: { ref: \"A\" } }\n",
     7, "C/Linker.target", "ambiguous"},
    {"PlainStringRef", "scene: bad\nobjects:\n  - name: A\n    components:\n      - Linker: { target: A }\n",
     5, "A/Linker.target", "expected a reference"},
    {"RefMissingNamedComponent",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Linker: { limb: { ref: \"A\", component: "
     "Hand } }\n",
     5, "A/Linker.limb", "has no Hand component"},
    {"RefTargetLacksComponentType",
     "scene: bad\nobjects:\n  - name: A\n  - name: B\n    components:\n      - Linker: { spinner: { ref: "
     "\"A\" } }\n",
     6, "B/Linker.spinner", "no component that fits"},
    {"AssetLeavesRoot",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spinner: { mesh: ../../etc/passwd }\n", 5,
     "A/Spinner.mesh", "would leave assets/"},
    {"AssetAbsolute",
     "scene: bad\nobjects:\n  - name: A\n    components:\n      - Spinner: { mesh: /etc/passwd }\n", 5,
     "A/Spinner.mesh", "absolute"},
    {"MissingPrefab", "scene: bad\nobjects:\n  - prefab: nothere\n", 3, "prefab", "not found"},
    {"PrefabLeavesRoot", "scene: bad\nobjects:\n  - prefab: ../../x\n", 3, "prefab", "would leave assets/"},
    {"SelfContainingPrefab", "scene: bad\nobjects:\n  - prefab: loop\n", 5, "prefab", "contains itself",
     "loop.yaml"},
    {"OverrideUnknownObject",
     "scene: bad\nobjects:\n  - prefab: figure\n    name: Dummy\n    set: { \"Dummy/Puppy/Spinner.speed\": 1 "
     "}\n",
     5, "set.Dummy/Puppy/Spinner.speed", "no object 'Puppy'"},
    {"OverrideUnknownComponent",
     "scene: bad\nobjects:\n  - prefab: figure\n    name: Dummy\n    set: { \"Dummy/Puppet/Saw.speed\": 1 "
     "}\n",
     5, "set.Dummy/Puppet/Saw.speed", "has no component 'Saw'"},
    {"OverrideUnknownField",
     "scene: bad\nobjects:\n  - prefab: figure\n    name: Dummy\n    set: { \"Dummy/Puppet/Spinner.sped\": 1 "
     "}\n",
     5, "Dummy/Puppet/Spinner.sped", "unknown field 'sped'"},
    {"OverrideWrongType",
     "scene: bad\nobjects:\n  - prefab: figure\n    name: Dummy\n    set: { \"Dummy/Puppet/Spinner.speed\": "
     "[1] }\n",
     5, "Dummy/Puppet/Spinner.speed", "expected a number"},
    {"SetWithoutPrefab", "scene: bad\nobjects:\n  - name: A\n    set: { \"A/Spinner.speed\": 1 }\n", 4,
     "A.set", "no 'prefab'"},
    {"ErrorInsidePrefab", "scene: bad\nobjects:\n  - prefab: typo\n", 5, "Typo/Spinner.speeed",
     "unknown field", "typo.yaml"},
    {"SolutionGoesBack", "scene: bad\nsolution:\n  - { t: 1, down: [0, 0] }\n  - { t: 0.5, up: true }\n", 4,
     "solution[1].t", "before the previous entry"},
    {"SolutionStepWithoutTime", "scene: bad\nsolution:\n  - { down: [0, 0] }\n", 3, "solution[0].t",
     "missing time"},
    {"PrefabWithoutRoot", "scene: bad\nobjects:\n  - prefab: empty\n", 1, "objects",
     "exactly one root object", "empty.yaml"},
    {"NotAScene", "prefab: bad\nobjects:\n  - name: A\n", 1, "", "expected a scene file"},
};

class SceneFileErrors : public SceneFiles, public ::testing::WithParamInterface<BadCase> {
 protected:
  // The base constructor has already made the folders and set the asset root, so these files can
  // be written here. They serve the cases that name loop, empty and typo; the prefab called
  // nothere must stay without a file.
  SceneFileErrors() {
    write("prefabs/loop.yaml", "prefab: loop\nobjects:\n  - name: L\n    children:\n      - prefab: loop\n");
    write("prefabs/empty.yaml", "prefab: empty\n");
    write("prefabs/typo.yaml",
          "prefab: typo\nobjects:\n  - name: Typo\n    components:\n      - Spinner: { speeed: 1 }\n");
  }
};

std::string dump(const std::vector<FileError>& errors) { return rf::formatErrors(errors); }

// A bad file is refused whole: nothing is built and an error points at the line and field.
TEST_P(SceneFileErrors, AreRefusedWithFileLineAndField) {
  const BadCase& c = GetParam();
  // Starts at a value no case expects, so the zero checked below must really have been written by
  // tryBuild.
  size_t objects = 99;
  auto errors = tryBuild(c.yaml, &objects);
  ASSERT_FALSE(errors.empty()) << c.name;
  EXPECT_EQ(objects, 0u) << "a refused file builds nothing";
  bool found = false;
  // One single error has to satisfy all the conditions, so a right line in one and a right message
  // in another do not count. Further errors are tolerated. Only the last part of the path is
  // compared, because prefab errors may carry a folder.
  for (const FileError& e : errors)
    found |= e.line == c.line && e.field.find(c.field) != std::string::npos &&
             e.message.find(c.message) != std::string::npos && e.column > 0 &&
             fs::path(e.file).filename() == c.file;
  EXPECT_TRUE(found) << "want " << c.file << " line " << c.line << " field '" << c.field << "' message '"
                     << c.message << "', got:\n"
                     << dump(errors);
}

// The case name becomes the end of the test name, as in
// Table/SceneFileErrors.AreRefusedWithFileLineAndField/UnknownKey. Names must therefore be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SceneFileErrors, ::testing::ValuesIn(kBadScenes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFiles, ARefusedLoadKeepsTheRunningScene) {
  write("scenes/broken.yaml",
        "scene: broken\nobjects:\n  - name: X\n    components:\n      - Spinner: { speed: fast }\n");
  ASSERT_TRUE(engine.scenes().loadNow("good"));
  // Kept as raw pointers so that the checks below compare identity. A scene torn down and rebuilt
  // with the same names would not pass for the untouched one.
  rf::Scene* before = engine.scenes().activeScene();
  auto* cam = GameObject::find("Main Camera");

  // This only asks for the load; the following frame carries it out. Without that frame the checks
  // would pass trivially, before the broken file had been read.
  engine.scenes().loadScene("broken");
  engine.frame();
  EXPECT_EQ(engine.scenes().activeScene(), before);
  EXPECT_EQ(GameObject::find("Main Camera"), cam);
  EXPECT_EQ(GameObject::find("X"), nullptr);
  const std::string& err = engine.scenes().lastError();
  EXPECT_NE(err.find("broken.yaml:5:"), std::string::npos) << err;
  EXPECT_NE(err.find("X/Spinner.speed"), std::string::npos) << err;

  // The name inside a scene file must match its file name. This text is otherwise valid, so the
  // mismatch alone causes the refusal.
  write("scenes/misnamed.yaml", "scene: other\n");
  EXPECT_FALSE(engine.scenes().loadNow("misnamed"));
  EXPECT_NE(engine.scenes().lastError().find("declares scene 'other'"), std::string::npos);
}

TEST_F(SceneFiles, SceneListGivesNamesAndIndicesAndAsyncLoadsFinishLater) {
  write("scenes/second.yaml", "scene: second\nobjects:\n  - name: S\n");
  write("scenes/scenes.yaml", "scenes:\n  - good\n  - second\n");
  std::vector<FileError> errors;
  // Reads scenes.yaml and installs its list in the scene manager. Position in the file gives the
  // build index, so good is 0 and second is 1.
  ASSERT_TRUE(rf::useSceneFiles(engine.scenes(), errors)) << dump(errors);
  EXPECT_EQ(engine.scenes().sceneList(), (std::vector<std::string>{"good", "second"}));
  EXPECT_EQ(engine.scenes().buildIndexOf("second"), 1);

  engine.scenes().loadScene(1);
  engine.frame();
  ASSERT_EQ(engine.scenes().activeScene()->name(), "second");
  EXPECT_EQ(engine.scenes().activeScene()->buildIndex(), 1);

  auto op = engine.scenes().loadSceneAsync("good");
  // One frame must not be enough for an asynchronous load: the operation is still open and the old
  // scene stays active meanwhile.
  engine.frame();
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "second");
  // Allows up to three more frames and stops early once the load is done. The bound turns a load
  // that never finishes into a failed check instead of an endless loop.
  for (int i = 0; i < 3 && !op->isDone; ++i) engine.frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(engine.scenes().activeScene()->name(), "good");
  // The scene was asked for by name, yet it still gets the index from its place in the list.
  EXPECT_EQ(engine.scenes().activeScene()->buildIndex(), 0);
}

TEST_F(SceneFiles, BadSceneListsAreRefused) {
  struct Case {
    const char* yaml;
    int line;
    const char* message;
  } cases[] = {
      {"scenes:\n  - good\n  - missing\n", 3, "has no file"},
      {"scenes:\n  - good\n  - good\n", 3, "listed twice"},
      {"scenes:\n  - good\n  - [x]\n", 3, "expected a scene name"},
      {"scenes: good\n", 1, "expected a list"},
  };
  for (const auto& c : cases) {
    write("scenes/scenes.yaml", c.yaml);
    std::vector<FileError> errors;
    // Set afresh for each case, so finding it unchanged afterwards proves that a refused file
    // replaces nothing, not even with its valid entries.
    engine.scenes().setSceneList({"kept"});
    EXPECT_FALSE(rf::useSceneFiles(engine.scenes(), errors)) << c.yaml;
    EXPECT_EQ(engine.scenes().sceneList(), std::vector<std::string>{"kept"});
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().line, c.line) << dump(errors);
    EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << dump(errors);
  }
}

TEST_F(SceneFiles, PrefabsInstantiateAtRunTime) {
  ASSERT_TRUE(engine.scenes().loadNow("good"));
  std::vector<FileError> errors;
  GameObject* parent = GameObject::find("Controller");
  // No name is given, so the new object keeps the prefab's root name, and its parts are found
  // under Controller/Figure.
  GameObject* g = rf::instantiatePrefab("figure", &parent->transform(), errors);
  ASSERT_NE(g, nullptr) << dump(errors);
  EXPECT_EQ(g->transform().parent(), &parent->transform());
  auto* link = g->getComponent<Linker>();
  EXPECT_EQ(link->target.get(), GameObject::find("Controller/Figure/Puppet/Head"));
  // No frame has run since the call, so awake has already happened by the time instantiatePrefab
  // returns, and the references were wired before it.
  EXPECT_TRUE(link->sawTargetInAwake);

  // A failed instantiation returns null, both for a prefab that does not exist and for a name that
  // climbs out of the prefab folder.
  EXPECT_EQ(rf::instantiatePrefab("nothere", nullptr, errors), nullptr);
  EXPECT_EQ(rf::instantiatePrefab("../escape", nullptr, errors), nullptr);
}

// A prefab's parse is kept across loads while its file is unchanged. The kept parse must
// build what a fresh one does, untouched by the overrides of earlier instances, and any
// edit of the file must show at the next load, even one that keeps its size and time.
TEST_F(SceneFiles, AKeptPrefabParseBuildsAsFreshAndGivesWayToAnEdit) {
  // Reloads the scene and returns the speeds of Dummy and Other. A missing object or component
  // gives -1, so it shows up as a mismatch instead of a null dereference.
  auto speeds = [&] {
    EXPECT_TRUE(engine.scenes().loadNow("good")) << engine.scenes().lastError();
    auto at = [](const char* path) {
      GameObject* g = GameObject::find(path);
      return g && g->getComponent<Spinner>() ? g->getComponent<Spinner>()->speed : -1.0f;
    };
    return std::pair(at("Dummy/Puppet"), at("Other/Puppet"));
  };
  const std::string file = (assets / "prefabs/figure.yaml").string();
  std::vector<FileError> errors;
  const auto parsed = rf::detail::parsePrefabFile(file, errors);
  EXPECT_EQ(speeds(), std::pair(7.0f, 2.0f));
  EXPECT_EQ(speeds(), std::pair(7.0f, 2.0f));  // Dummy's override stayed with Dummy
  // Two full loads have used the prefab since the first call. Getting an equal result back shows
  // that they neither replaced the parse nor caused a new one.
  EXPECT_EQ(rf::detail::parsePrefabFile(file, errors), parsed) << "the parse was not kept";

  std::string edited = kFigure;
  // Old and new text are both eight characters long, so the file keeps its size. Together with the
  // restored time below, only the content can reveal the edit.
  edited.replace(edited.find("speed: 2"), 8, "speed: 5");
  const auto stamp = fs::last_write_time(file);
  write("prefabs/figure.yaml", edited);
  // Must follow the write, which sets a new modification time of its own.
  fs::last_write_time(file, stamp);
  // Other shows the edited 5, while Dummy still shows 7 because its override is applied on top of
  // whatever the prefab says.
  EXPECT_EQ(speeds(), std::pair(7.0f, 5.0f));

  // A broken edit is refused with its own errors, never answered from the kept parse.
  write("prefabs/figure.yaml", "prefab: figure\nobjects: [\n");
  EXPECT_FALSE(engine.scenes().loadNow("good"));
  EXPECT_NE(engine.scenes().lastError().find("figure.yaml"), std::string::npos) << engine.scenes().lastError();
  errors.clear();
  EXPECT_EQ(rf::instantiatePrefab("figure", nullptr, errors), nullptr);
  write("prefabs/figure.yaml", kFigure);
  // Putting the original text back must work at once, so neither the failed parse nor the edited
  // one may linger.
  EXPECT_EQ(speeds(), std::pair(7.0f, 2.0f));
}

// Prefabs warm up on a worker once a load is asked for; the scene then builds as it would
// have, and a broken prefab is still reported by the scene that uses it.
TEST_F(SceneFiles, WarmedPrefabsBuildAsParsedOnesAndBrokenOnesAreStillReported) {
  // The good pass comes first, so the broken pass also starts with a valid figure known from
  // before and must still fail.
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "broken prefab" : "good prefab");
    write("prefabs/figure.yaml", broken ? "prefab: figure\nobjects: [\n" : kFigure);
    auto source = std::make_unique<rf::SceneFileSource>();
    // Warming has to be requested before the next line, since the move hands the source to the
    // scene manager and leaves this pointer null.
    source->warmPrefabsLater({assets / "prefabs/figure.yaml"});
    engine.scenes().setSource(std::move(source));
    // The handle is kept because it reports the outcome: isDone becomes true after the frame in
    // both passes, and failed tells them apart.
    const auto load = engine.scenes().loadScene("good");
    engine.frame();
    ASSERT_TRUE(load->isDone);
    EXPECT_EQ(load->failed, broken);
    if (broken) {
      EXPECT_NE(engine.scenes().lastError().find("figure.yaml"), std::string::npos) << engine.scenes().lastError();
    } else {
      ASSERT_EQ(engine.scenes().activeScene()->name(), "good") << engine.scenes().lastError();
      EXPECT_EQ(GameObject::find("Other/Puppet")->getComponent<Spinner>()->speed, 2.0f);
      EXPECT_EQ(GameObject::find("Dummy/Puppet")->getComponent<Spinner>()->speed, 7.0f);
    }
  }
}

TEST_F(SceneFiles, ValidateChecksEveryKindOfFile) {
  write("scenes/scenes.yaml", "scenes:\n  - good\n  - nope\n");
  write("scenes/typo.yaml",
        "scene: typo\nobjects:\n  - name: A\n    components:\n      - Spinner: { speed: fast }\n");
  write("scenes/buttons.yaml",
        "scene: buttons\nobjects:\n  - name: Wheel\n    components: [Spinner: {}]\n"
        "  - name: Good\n    components:\n      - Button: { onClickTargets: [{ ref: Wheel }], "
        "onClickMethods: [spin] }\n"
        "  - name: Typo\n    components:\n      - Button: { onClickTargets: [{ ref: Wheel }], "
        "onClickMethods: [spinn] }\n");
  write("prefabs/badref.yaml",
        "prefab: badref\nobjects:\n  - name: R\n    components:\n      - Linker: { target: { ref: \"R/None\" "
        "} }\n");

  EXPECT_TRUE(rf::validateFile(assets / "scenes/good.yaml").empty());
  EXPECT_TRUE(rf::validateFile(assets / "prefabs/figure.yaml").empty());

  struct Case {
    const char* rel;
    int line;
  } bad[] = {{"scenes/typo.yaml", 5},
             {"prefabs/badref.yaml", 5},
             {"scenes/scenes.yaml", 3},
             {"scenes/buttons.yaml", 10},
             {"scenes/none.yaml", 0}};
  for (const auto& c : bad) {
    auto errors = rf::validateFile(assets / c.rel);
    ASSERT_FALSE(errors.empty()) << c.rel;
    EXPECT_EQ(errors.size(), 1u) << dump(errors);
    EXPECT_EQ(errors.front().line, c.line) << dump(errors);
    EXPECT_NE(errors.front().file.find(fs::path(c.rel).filename().string()), std::string::npos);
  }
  // validation leaves the running scene alone
  ASSERT_TRUE(engine.scenes().loadNow("good"));
  // Validates the very file the active scene came from. If validation built into that scene, the
  // object count would grow.
  const size_t count = engine.scenes().activeScene()->objects().size();
  rf::validateFile(assets / "scenes/good.yaml");
  EXPECT_EQ(engine.scenes().activeScene()->objects().size(), count);
}

// The designer's command: exit status and file:line messages. Only types the tool
// registers itself can appear here, so the fixtures use none.
TEST_F(SceneFiles, ToolValidateExitsNonZeroOnABadFile) {
  // Linux exposes the running binary through this link, so the tool is looked for beside the test
  // program, whatever the working directory is.
  const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "ragfling-tool";
  if (!fs::exists(tool)) GTEST_SKIP() << "ragfling-tool not built next to the tests";
  write("scenes/plain.yaml", "scene: plain\nobjects:\n  - name: A\n    position: [0, 1, 0]\n");
  write("scenes/typo.yaml", "scene: typo\nobjects:\n  - name: A\n    postion: [0, 1, 0]\n");
  // Runs the tool through the shell and returns its exit code, or -1 if the shell did not exit
  // normally. Error output is merged into out, which is emptied on each call. A run over 20
  // seconds is cut off by timeout, which then returns a non-zero code.
  auto run = [&](const std::string& args, std::string& out) {
    const std::string cmd =
        "timeout 20 " + tool.string() + " validate --assets " + assets.string() + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    out.clear();
    while (fgets(buf, sizeof buf, p)) out += buf;
    // pclose returns a wait status, not the exit code itself, so it has to be unpacked with the
    // two macros.
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  EXPECT_EQ(run((assets / "scenes/plain.yaml").string(), out), 0) << out;
  // One bad file among the arguments is enough for a non-zero status, even when a good one comes
  // first.
  EXPECT_NE(run((assets / "scenes/plain.yaml").string() + " " + (assets / "scenes/typo.yaml").string(), out),
            0);
  EXPECT_NE(out.find("typo.yaml:4:5: A.postion: unknown key"), std::string::npos) << out;
  EXPECT_NE(run((assets / "scenes/missing.yaml").string(), out), 0);
  // A device is refused, not read until memory runs out.
  EXPECT_NE(run("/dev/zero", out), 0);
  // The status alone would not settle it, because a run stopped by timeout is non-zero too. The
  // message shows that the tool itself refused the path.
  EXPECT_NE(out.find("/dev/zero: not a regular file"), std::string::npos) << out;
}

}  // namespace
