// ragfling-tool's authoring commands on small scene and prefab files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/run_binary.h"

namespace {

namespace fs = std::filesystem;

// Returns the whole file as one string, line breaks included, so that layout can be compared
// exactly. A file that can't be opened gives an empty string instead of an error, and the
// comparison that uses it then fails.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces the whole file. The parent directories are made first because an ofstream does not
// create them, and the temporary stream closes at the end of its statement, so the text is on disk
// before the tool is started as a separate process.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A posed reference skeleton and a target to copy it onto; a two-muscle puppet with
// a three-node skeleton list. Comments and layout must survive a write.
const char* kScene = R"(scene: rig
objects:
  # the posed reference
  - name: Reference
    children:
      - name: hip
        position: [0, 1, 0]
        rotation: [10, 20, 30]
        children:
          - name: knee
            position: [0, -0.5, 0.1]
  - name: Target
    position: [5, 0, 0]  # the root keeps its own pose
    children:
      - name: hip
        children:
          - { name: knee, position: [9, 9, 9] }
  - name: Copier
    components:
      - CopyPoseOdin: { referenceTransform_Mixamo: { ref: Reference }, toBeAppliedTransform_Mixamo: { ref: Target } }
  - name: Rig
    components:
      - Puppet:
          pinWeight: 1
          bodies: [{ ref: Rig/b0 }, { ref: Rig/b0/b1 }]
      - PopulateRigManager: { puppet: { ref: Rig }, ragdoll: { ref: List } }
    children:
      - name: b0
        components: [Rigidbody]
        children:
          - { name: b1, components: [Rigidbody] }
  - name: Bones
    children: [{ name: n0 }, { name: n1 }, { name: n2 }]
  - name: List
    components:
      - RagdollComponents: { rdTransforms: [{ ref: Bones/n0 }, { ref: Bones/n1 }, { ref: Bones/n2 }] }
)";

// The member order matters: assets is built from dir and scene from assets, and members are
// initialised in the order they are declared. Every test gets its own fixture, so each starts from
// an unedited kScene.
struct AuthoringToolTest : ::testing::Test {
  e2e::TempDir dir;
  fs::path assets = dir.path / "assets";
  fs::path scene = assets / "scenes" / "rig.yaml";
  AuthoringToolTest() { write(scene, kScene); }
  // The command name comes first in args. The assets folder is appended after it, so a caller can
  // add flags such as --write or --object Rig to the same string.
  e2e::Run tool(const std::string& args) {
    return e2e::run("ragfling-tool", args + " --assets '" + assets.string() + "'");
  }
  std::string file(const fs::path& p) const { return "'" + p.string() + "'"; }
};

// Goes through a dry run, a write and a second dry run on the same file, so each stage depends on
// the state the previous one left behind.
TEST_F(AuthoringToolTest, CopyPosePrintsThenWritesOnlyWhatChangedAndTheFileStillLoads) {
  e2e::Run dry = tool("copy-pose " + file(scene));
  ASSERT_EQ(dry.exitCode, 0) << dry.out;
  // Target/hip has neither position nor rotation in the scene, so both are printed as zeros before
  // they take the values of Reference/hip.
  EXPECT_NE(
      dry.out.find(
          "Target/hip: position [0, 0, 0] rotation [0, 0, 0] -> position [0, 1, 0] rotation [10, 20, 30]"),
      std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("Target/hip/knee: position [9, 9, 9]"), std::string::npos) << dry.out;
  // The two changes are hip and knee. Target itself is not counted although its position differs
  // from that of Reference, because the root of the skeleton is left out of the copy.
  EXPECT_NE(dry.out.find("2 changes (not written"), std::string::npos) << dry.out;
  EXPECT_EQ(read(scene), kScene) << "a dry run writes nothing";

  // The command is also accepted under this second spelling.
  e2e::Run wet = tool("CopyPose_ " + file(scene) + " --write");
  ASSERT_EQ(wet.exitCode, 0) << wet.out;
  const std::string after = read(scene);
  EXPECT_NE(after.find("  # the posed reference\n"), std::string::npos) << "comments kept";
  EXPECT_NE(after.find("position: [5, 0, 0]  # the root keeps its own pose"), std::string::npos);
  // New keys follow the style of the node they join: hip is in block style and gains two lines,
  // while knee is in braces and stays on one line. The knee's rotation is written out even though
  // it is zero.
  EXPECT_NE(after.find("      - name: hip\n        position: [0, 1, 0]\n        rotation: [10, 20, 30]\n     "
                       "   children:\n"
                       "          - { name: knee, position: [0, -0.5, 0.1], rotation: [0, 0, 0] }\n"),
            std::string::npos)
      << after;

  // The written values must read back equal to the reference, otherwise a repeated run would keep
  // finding changes.
  e2e::Run again = tool("copy-pose " + file(scene));
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_NE(again.out.find("nothing to change"), std::string::npos) << again.out;
  EXPECT_EQ(tool("validate " + file(scene)).exitCode, 0);
}

// Pairs muscle i with node i of the skeleton list. The list has three nodes for two muscles, so n2
// is left over and that is no error.
TEST_F(AuthoringToolTest, PopulateRigWritesThePuppetTargetsInMuscleOrder) {
  e2e::Run r = tool("PopulateRig " + file(scene) + " --write");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The old value is (none) because the puppet in kScene has no targets key at all.
  EXPECT_NE(r.out.find("Rig muscle 0 (b0): (none) -> Bones/n0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Rig muscle 1 (b1): (none) -> Bones/n1"), std::string::npos) << r.out;
  const std::string after = read(scene);
  // The missing key becomes a line of its own directly below bodies, at the same indent, and
  // leaves the bodies line untouched.
  EXPECT_NE(after.find("          bodies: [{ ref: Rig/b0 }, { ref: Rig/b0/b1 }]\n"
                       "          targets: [{ ref: \"Bones/n0\" }, { ref: \"Bones/n1\" }]\n"),
            std::string::npos)
      << after;
  EXPECT_NE(tool("populate-rig " + file(scene)).out.find("nothing to change"), std::string::npos);
}

// Each row spoils one thing in a copy of kScene, or in the command, and expects exit code 1, a
// telling message and an unchanged file.
TEST_F(AuthoringToolTest, BadSetUpsAreReportedAndNothingIsWritten) {
  struct Row {
    const char* what;
    // An empty from leaves the scene as it is, for a row whose mistake lies in the command.
    std::string from, to;  // text replaced in the scene
    const char* command;
    const char* message;
  };
  const Row rows[] = {
      {"a short skeleton list", "{ ref: Bones/n1 }, { ref: Bones/n2 }", "", "populate-rig",
       "holds 1 nodes for 2 muscles"},
      {"an unset puppet", "puppet: { ref: Rig }, ", "", "populate-rig",
       "puppet and ragdoll must both be set"},
      {"an unset target skeleton", ", toBeAppliedTransform_Mixamo: { ref: Target }", "", "copy-pose",
       "must both be set"},
      {"no such component",
       "CopyPoseOdin: { referenceTransform_Mixamo: { ref: Reference }, toBeAppliedTransform_Mixamo: { ref: "
       "Target } }",
       "RagdollComponents: {}", "copy-pose", "no CopyPoseOdin"},
      {"none on the object asked for", "", "", "copy-pose --object Rig", "no CopyPoseOdin on 'Rig'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string text = kScene;
    // The text in from must occur in kScene letter for letter. If it does not, find returns npos
    // and replace throws, so an edit to kScene has to be carried over to the rows.
    if (!r.from.empty()) text.replace(text.find(r.from), r.from.size(), r.to);
    write(scene, text);
    e2e::Run run = tool(std::string(r.command) + " " + file(scene) + " --write");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out;
    // Compared with text and not with kScene, since the row's own edit is already in the file.
    EXPECT_EQ(read(scene), text);
  }
  e2e::Run typo = tool("copy-pose " + file(assets / "scenes" / "missing.yaml"));
  EXPECT_EQ(typo.exitCode, 1);
  EXPECT_NE(typo.out.find("cannot read"), std::string::npos) << typo.out;
}

// The scene holds just an instance of the prefab, so the bone to be changed has no line of its own
// there. The scene run must refuse and name the prefab as the place to work on.
TEST_F(AuthoringToolTest, ObjectsBuiltByAPrefabAreWrittenInThePrefabFile) {
  const fs::path prefab = assets / "prefabs" / "posed.yaml";
  write(prefab, R"(prefab: posed
objects:
  - name: Posed
    components:
      - CopyPoseOdin: { referenceTransform_Mixamo: { ref: Posed/From }, toBeAppliedTransform_Mixamo: { ref: Posed/To } }
    children:
      - name: From
        children: [{ name: bone, position: [1, 2, 3] }]
      - name: To
        children: [{ name: bone }]
)");
  write(scene, "scene: rig\nobjects:\n  - prefab: posed\n    position: [0, 1, 0]\n");
  e2e::Run inScene = tool("copy-pose " + file(scene) + " --write");
  EXPECT_EQ(inScene.exitCode, 1) << inScene.out;
  EXPECT_NE(inScene.out.find("Posed/To/bone"), std::string::npos) << inScene.out;
  EXPECT_NE(inScene.out.find("run the command on the prefab"), std::string::npos) << inScene.out;
  EXPECT_NE(inScene.out.find("nothing written"), std::string::npos) << inScene.out;

  e2e::Run inPrefab = tool("copy-pose " + file(prefab) + " --write");
  ASSERT_EQ(inPrefab.exitCode, 0) << inPrefab.out;
  // From's bone has no rotation in the file, so this text can match nothing but To's bone after
  // the write.
  EXPECT_NE(read(prefab).find("children: [{ name: bone, position: [1, 2, 3], rotation: [0, 0, 0] }]"),
            std::string::npos)
      << read(prefab);
  EXPECT_NE(tool("copy-pose " + file(scene)).out.find("nothing to change"), std::string::npos)
      << "the scene now builds the copied pose from its prefab";
}

}  // namespace
