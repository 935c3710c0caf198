#include "tools/figure_prefab.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/io/scene_file.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/humanoid_rig.h"

namespace tools {
namespace {

struct Options {
  CLI::App* cmd = nullptr;
  std::string out;
  // Ground impulse (N*s) that breaks the figure instead of the measured one; 0: measured.
  float threshold = 0;
} g;

// Contact impulse (N*s) a limb must exceed on "ground" to break the figure. A contact
// begins with the impulse of the whole impact: the figure's mass times the speed it
// comes down at (the physics world counts the bodies joined to the limb), so one value
// serves every limb. Measured with ragfling-bench feel on the ~4.7 kg dummy: drops
// from the top of the play area land at 38-50, drops from a quarter of the screen
// height at 20-34; 36 is a landing at about 7.7 units/s.
constexpr float kGroundThreshold = 36;

float groundThreshold(const rf::RigBone&) { return g.threshold > 0 ? g.threshold : kGroundThreshold; }

constexpr const char* kRoot = "figure";

// Numbers as a designer would type them: at most four decimals, no trailing zeros.
std::string num(float v) {
  if (std::fabs(v) < 5e-5f) return "0";
  std::string s = fmt::format("{:.4f}", v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}
std::string vec(rf::vec3 v) { return fmt::format("[{}, {}, {}]", num(v.x), num(v.y), num(v.z)); }

struct Writer {
  std::string text;
  void line(int indent, const std::string& s) { text += std::string(static_cast<size_t>(indent), ' ') + s + "\n"; }
};

// Object path of bone i under `top` ("figure/Puppet" or "figure/Skeleton").
std::string bonePath(int i, const std::string& top) {
  const auto bones = rf::humanoid::bones();
  std::string p = bones[static_cast<size_t>(i)].name;
  for (int j = bones[static_cast<size_t>(i)].parent; j >= 0; j = bones[static_cast<size_t>(j)].parent)
    p = std::string(bones[static_cast<size_t>(j)].name) + "/" + p;
  return top + "/" + p;
}

rf::vec3 localPivot(const rf::RigBone& b) {
  const auto bones = rf::humanoid::bones();
  return b.pivot - (b.parent >= 0 ? bones[static_cast<size_t>(b.parent)].pivot : rf::vec3(0));
}

std::string collider(const rf::RigBone& b) {
  switch (b.shape) {
    case rf::RigShape::Capsule:
      return fmt::format("CapsuleCollider: {{ center: {}, radius: {}, height: {}, direction: {} }}", vec(b.center),
                         num(b.radius), num(b.height), b.direction);
    case rf::RigShape::Sphere:
      return fmt::format("SphereCollider: {{ center: {}, radius: {} }}", vec(b.center), num(b.radius));
    case rf::RigShape::Box:
      return fmt::format("BoxCollider: {{ center: {}, size: {} }}", vec(b.center), vec(b.boxSize));
  }
  return {};
}

// The physical skeleton: one body per muscle, nested like the rig.
void body(Writer& w, int i, int indent) {
  const auto bones = rf::humanoid::bones();
  const rf::RigBone& b = bones[static_cast<size_t>(i)];
  w.line(indent, fmt::format("- name: {}", b.name));
  w.line(indent, "  tag: ragdoll");
  w.line(indent, fmt::format("  position: {}", vec(localPivot(b))));
  w.line(indent, "  components:");
  w.line(indent, fmt::format("    - Rigidbody: {{ mass: {}, maxAngularVelocity: 20, collisionDetectionMode: 1 }}",
                             num(b.mass * rf::kFigureMassScale)));
  if (!b.colliderChild) w.line(indent, "    - " + collider(b));
  if (b.parent >= 0) {
    const rf::RigJoint& j = b.joint;
    // The joint's x range holds the connected body's turn relative to this one: the
    // rig's axis (this body relative to its parent) goes in reversed.
    w.line(indent, fmt::format("    - ConfigurableJoint: {{ connectedBody: {{ ref: \"{}\" }},",
                               bonePath(b.parent, std::string(kRoot) + "/Puppet")));
    const std::string in(27, ' ');
    w.line(indent, in + fmt::format("axis: {}, secondaryAxis: {},", vec(-j.axis), vec(j.secondaryAxis)));
    w.line(indent, in + fmt::format("xMotion: 0, yMotion: 0, zMotion: 0, angularXMotion: 1, angularYMotion: {}, "
                                    "angularZMotion: {},",
                                    static_cast<int>(j.motionY), static_cast<int>(j.motionZ)));
    w.line(indent, in + fmt::format("lowAngularXLimit: {}, highAngularXLimit: {}, angularYLimit: {}, "
                                    "angularZLimit: {} }}",
                                    num(j.lowX), num(j.highX), num(j.limitY), num(j.limitZ)));
  }
  w.line(indent, fmt::format("    - MuscleRelay: {{ muscleIndex: {}, puppet: {{ ref: \"{}/Puppet\" }} }}", i, kRoot));
  w.line(indent, fmt::format("    - headCollisionBreak: {{ impactThresholdOnground: {} }}", num(groundThreshold(b))));
  w.line(indent, "    - LaserTarget: {}");  // what a laser beam burns through
  std::vector<int> kids;
  for (int k = 0; k < rf::humanoid::kMuscleCount; ++k)
    if (bones[static_cast<size_t>(k)].parent == i) kids.push_back(k);
  if (!kids.empty() || b.colliderChild) {
    w.line(indent, "  children:");
    if (b.colliderChild) {
      w.line(indent + 4, fmt::format("- name: {}", b.colliderChild));
      w.line(indent + 4, "  tag: ragdoll");
      w.line(indent + 4, "  components:");
      w.line(indent + 4, "    - " + collider(b));
    }
    for (int k : kids) body(w, k, indent + 4);
  }
}

// The animated target skeleton with the figure's look.
void target(Writer& w, int i, int indent) {
  const auto bones = rf::humanoid::bones();
  const rf::RigBone& b = bones[static_cast<size_t>(i)];
  w.line(indent, fmt::format("- name: {}", b.name));
  w.line(indent, fmt::format("  position: {}", vec(localPivot(b))));
  w.line(indent, "  children:");
  const int in = indent + 4;
  w.line(in, "- name: look");
  w.line(in, fmt::format("  position: {}", vec(b.center)));
  switch (b.shape) {
    case rf::RigShape::Capsule:
      if (b.direction == 0) w.line(in, "  rotation: [0, 0, 90]");
      if (b.direction == 2) w.line(in, "  rotation: [90, 0, 0]");
      w.line(in, fmt::format("  components: [MeshRenderer: {{ mesh: figure.{}, material: {} }}]", b.name, b.material));
      break;
    case rf::RigShape::Sphere:
      w.line(in, fmt::format("  scale: {}", num(2 * b.radius)));
      w.line(in, fmt::format("  components: [MeshRenderer: {{ mesh: sphere, material: {} }}]", b.material));
      break;
    case rf::RigShape::Box:
      w.line(in, fmt::format("  scale: {}", vec(b.boxSize)));
      w.line(in, fmt::format("  components: [MeshRenderer: {{ mesh: roundedBox, material: {} }}]", b.material));
      break;
  }
  // Black rings at the knees and elbows, as on a test dummy.
  const std::string n = b.name;
  if (n.rfind("calf", 0) == 0 || n.rfind("forearm", 0) == 0) {
    w.line(in, "- name: joint");
    w.line(in, fmt::format("  scale: {}", num(b.radius * 2.3f)));
    w.line(in, "  components: [MeshRenderer: { mesh: sphere, material: dummyBlack }]");
  }
  for (int k = 0; k < rf::humanoid::kMuscleCount; ++k)
    if (bones[static_cast<size_t>(k)].parent == i) target(w, k, in);
}

std::string refList(const std::string& top) {
  std::string s;
  for (int i = 0; i < rf::humanoid::kMuscleCount; ++i)
    s += fmt::format("                - {{ ref: \"{}\" }}\n", bonePath(i, top));
  return s;
}

std::string prefabText() {
  Writer w;
  w.line(0, "# The crash-test dummy of every level. Written by `ragfling-tool figure-prefab --out");
  w.line(0, "# assets/prefabs/figure.yaml` from the humanoid rig (engine/puppet/humanoid_rig.cpp):");
  w.line(0, "# change the rig or the command, not this file.");
  w.line(0, "#");
  w.line(0, "#   figure        RagdollRef (figure 1 of 1), PuppetScale, FigureLook");
  w.line(0, "#     Puppet      the muscles; under it the limb bodies, tagged \"ragdoll\", each with");
  w.line(0, "#                 its joint, MuscleRelay, headCollisionBreak and LaserTarget");
  w.line(0, "#     Skeleton    the animated targets with the figure's look (Animator \"figure\")");
  w.line(0, "#");
  w.line(0, "# Joint motions: 0 locked, 1 limited, 2 free; angles in degrees.");
  w.line(0, "# Stands on y = 0 of its position, facing +z. A two-figure level overrides");
  w.line(0, "# RagdollRef.ragdollNumber (1, 2) and numberofRagdoll (2) with `set:`.");
  w.line(0, "prefab: figure");
  w.line(0, "objects:");
  w.line(2, fmt::format("- name: {}", kRoot));
  w.line(2, "  components:");
  w.line(2, "    - RagdollRef: { ragdollNumber: 1, numberofRagdoll: 1 }");
  w.line(2, fmt::format("    - PuppetScale: {{ puppet: {{ ref: \"{}/Puppet\" }} }}", kRoot));
  w.line(2, "    - FigureLook: {}");
  w.line(2, "  children:");
  w.line(6, "- name: Puppet");
  w.line(6, "  components:");
  w.line(6, "    - Puppet:");
  w.line(6, "        bodies:");
  w.text += refList(std::string(kRoot) + "/Puppet");
  w.line(6, "        targets:");
  w.text += refList(std::string(kRoot) + "/Skeleton");
  w.line(6, "  children:");
  body(w, rf::humanoid::Pelvis, 10);
  w.line(6, "- name: Skeleton");
  w.line(6, "  components:");
  w.line(6, "    - Animator: { controller: figure }");
  w.line(6, "    - ragdollAnimManager: {}");
  w.line(6, "  children:");
  target(w, rf::humanoid::Pelvis, 10);
  return w.text;
}

int run() {
  const std::string text = prefabText();
  if (g.out.empty()) {
    std::cout << text;
    return 0;
  }
  const std::filesystem::path out = g.out;
  std::error_code ec;
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
  std::ofstream f(out);
  f << text;
  f.close();
  if (!f) {
    std::cerr << "could not write " << g.out << "\n";
    return 1;
  }
  // What we wrote must load.
  const auto errors = rf::validateFile(out);
  for (const auto& e : errors) std::cerr << e.str() << "\n";
  if (!errors.empty()) return 1;
  std::cout << "wrote " << g.out << "\n";
  return 0;
}

}  // namespace

void addFigurePrefabCommand(CLI::App& app) {
  g.cmd = app.add_subcommand("figure-prefab", "Write the figure prefab from the humanoid rig");
  g.cmd->add_option("--out", g.out, "prefab file to write (default: print it)");
  g.cmd->add_option("--threshold", g.threshold, "ground impulse (N*s) that breaks the figure (default: 36)")
      ->check(CLI::PositiveNumber);
}

bool runFigurePrefabCommand(int& exitCode) {
  if (!g.cmd || !*g.cmd) return false;
  exitCode = run();
  return true;
}

}  // namespace tools
