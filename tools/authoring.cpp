/*
 * Runs two editing operations on a scene or prefab file from the command line: filling a puppet's
 * targets from a ragdoll's nodes, and copying one skeleton's pose onto another. Parsing stores the
 * choice in g_opts, then run() reads the text, builds its objects with their lifecycle held and
 * lets the operation alter them in memory. The operation records its differences as Change
 * entries, which are printed and, with --write, patched into the original text. Commands must be
 * added before parsing and runAuthoringCommand called after it.
 */
#include "tools/authoring.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/io/paths.h"
#include "engine/io/scene_file.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_types.h"
#include "ragdoll/copy_pose_odin.h"
#include "ragdoll/populate_rig_manager.h"
#include "tools/scene_patch.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// None means that no authoring subcommand was parsed, which is how runAuthoringCommand knows to
// leave the work to its caller.
enum class Op { None, PopulateRig, CopyPose };

struct Options {
  Op op = Op::None;
  std::string file;
  std::string object;
  std::string assets;
  bool write = false;
};
// The command-line options are bound to these fields by reference, so the object has to live from
// addCommand until parsing is done. Both subcommands share it.
Options g_opts;

// One value an operation changed, with how to write it back.
struct Change {
  std::string object;     // path of the object written to
  std::string component;  // empty: an object key
  // An empty key marks an entry that is only printed; writeBack passes over it.
  std::string key;
  // The new value as YAML flow text, ready to be put after the key.
  std::string flow;
  std::string shown;      // the line printed for the designer
};

// Climbs the parents and puts each name in front, giving paths such as Dummy/Rig. The --object
// filter and the patcher are given objects in this form.
std::string pathOf(const rf::GameObject* g) {
  std::string p = g->name();
  for (const rf::Transform* t = g->transform().parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
  return p;
}

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b"; other characters are
// copied as they are.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Reads in binary so that line endings survive and the text can be written back unchanged around
// an edit. When the file can't be opened, out is left alone.
bool readText(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// The --assets flag wins, then a non-empty environment variable, then the nearest folder above the
// file that is named assets. For assets/prefabs/dummy.yaml that is assets; if none matches, the
// path is empty.
fs::path assetRootFor(const fs::path& file, const std::string& flag) {
  if (!flag.empty()) return flag;
  if (const char* env = std::getenv("RAGFLING_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path abs = fs::absolute(file, ec);
  // The path was made absolute first, so the climb also works for a file given relative to a
  // folder inside assets. It stops at the filesystem root.
  for (fs::path p = abs.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
    if (p.filename() == "assets") return p;
  return {};
}

// The root object's name of a prefab asset, as the scene names an unnamed instance.
std::string prefabRootName(const std::string& prefab) {
  // The result is empty when the asset is not found, can't be parsed, or doesn't hold exactly one
  // named object. ScenePatch receives this function as a callback.
  const rf::AssetPathResult r = rf::resolveAssetPath("prefabs/" + prefab + ".yaml");
  if (!r) return {};
  try {
    const YAML::Node doc = YAML::LoadFile(r.path.string());
    const YAML::Node objects = doc["objects"];
    if (objects && objects.IsSequence() && objects.size() == 1 && objects[0]["name"]) return objects[0]["name"].Scalar();
  } catch (const YAML::Exception&) {
  }
  return {};
}

// A prefab file builds like a scene once its first key says so; the replacement keeps
// every offset, so messages still point at the right lines.
std::string asSceneText(std::string text) {
  size_t at = 0;
  // The position is 0 or just after a newline, so only keys in the first column match, and
  // indented or commented lines are passed over. The first prefab: or scene: ends the search.
  while (at < text.size()) {
    if (text.compare(at, 7, "prefab:") == 0) {
      // Both strings are 7 characters long; the space after scene: makes up the difference.
      text.replace(at, 7, "scene: ");
      break;
    }
    if (text.compare(at, 6, "scene:") == 0) break;
    at = text.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return text;
}

// Collects the components of one type, from every object or only from those whose path equals the
// filter. The pointers belong to the scene's objects and are valid only while those exist.
template <class T>
std::vector<T*> authoringComponents(rf::Scene& scene, const std::string& only) {
  std::vector<T*> out;
  for (const auto& g : scene.objects()) {
    if (!only.empty() && pathOf(g.get()) != only) continue;
    for (T* c : g->getComponents<T>()) out.push_back(c);
  }
  return out;
}

std::string describePose(const rf::vec3& p, const rf::vec3& e) {
  return fmt::format("position {} rotation {}", flowVec3(p.x, p.y, p.z), flowVec3(e.x, e.y, e.z));
}

// Rounds away the float noise of a quaternion round trip (359.99998 -> 0).
float tidyDegrees(float d) {
  float r = std::round(d * 10000.0f) / 10000.0f;
  // 359.99998 has just been rounded to 360, which is the same angle as 0.
  if (r >= 360.0f) r -= 360.0f;
  // Comparing with 0 also catches negative zero, so a tiny negative angle isn't written as -0.
  return r == 0 ? 0.0f : r;
}

// Records the local poses below the target, runs the component's own CopyPose_ and reports what
// differs afterwards. A component with a missing reference makes the result false, but the others
// are still handled so that their changes can be shown.
bool copyPose(rf::Scene& scene, std::vector<Change>& changes) {
  auto all = authoringComponents<CopyPoseOdin>(scene, g_opts.object);
  if (all.empty()) {
    std::cerr << g_opts.file << ": no CopyPoseOdin" << (g_opts.object.empty() ? "" : " on '" + g_opts.object + "'")
              << "\n";
    return false;
  }
  bool ok = true;
  for (CopyPoseOdin* c : all) {
    const std::string at = pathOf(c->gameObject());
    if (!c->referenceTransform_Mixamo || !c->toBeAppliedTransform_Mixamo) {
      std::cerr << g_opts.file << ": " << at << "/CopyPoseOdin: referenceTransform_Mixamo and "
                << "toBeAppliedTransform_Mixamo must both be set\n";
      ok = false;
      continue;
    }
    struct Before {
      rf::GameObject* g;
      rf::vec3 p;
      rf::quat q;
    };
    std::vector<Before> before;
    // The walk starts at the target object but records only its descendants; the target's own pose
    // is not compared.
    std::vector<rf::Transform*> stack{&c->toBeAppliedTransform_Mixamo->transform()};
    while (!stack.empty()) {
      rf::Transform* t = stack.back();
      stack.pop_back();
      for (rf::Transform* ch : t->children()) {
        before.push_back({ch->gameObject(), ch->localPosition(), ch->localRotation()});
        stack.push_back(ch);
      }
    }
    // Must run after the snapshot, since it overwrites the poses that the loop below compares
    // against.
    c->CopyPose_();
    for (const Before& b : before) {
      const rf::Transform& t = b.g->transform();
      // The tolerances keep float noise from showing up as an edit on joints whose pose was
      // already the same.
      const bool moved = glm::length(t.localPosition() - b.p) > 1e-5f;
      const bool turned = rf::math::angle(t.localRotation(), b.q) > 0.01f;
      if (!moved && !turned) continue;
      const std::string path = pathOf(b.g);
      const rf::vec3 p = t.localPosition();
      const rf::vec3 e0 = rf::math::eulerAngles(b.q), e1 = t.localEulerAngles();
      const rf::vec3 e(tidyDegrees(e1.x), tidyDegrees(e1.y), tidyDegrees(e1.z));
      const std::string shown =
          fmt::format("{}: {} -> {}", path, describePose(b.p, e0), describePose(p, e));
      // Position and rotation are both written even if only one changed. The text goes on the
      // first entry alone, so a joint is printed and counted once.
      changes.push_back({path, "", "position", flowVec3(p.x, p.y, p.z), shown});
      changes.push_back({path, "", "rotation", flowVec3(e.x, e.y, e.z), ""});
    }
  }
  return ok;
}

// Checks the references and the node list first, then lets PopulateRig fill the puppet's targets
// and compares them with the earlier ones. Each changed muscle gets a printed line, while the file
// gets the whole list as a single edit.
bool populateRig(rf::Scene& scene, std::vector<Change>& changes) {
  auto all = authoringComponents<PopulateRigManager>(scene, g_opts.object);
  if (all.empty()) {
    std::cerr << g_opts.file << ": no PopulateRigManager"
              << (g_opts.object.empty() ? "" : " on '" + g_opts.object + "'") << "\n";
    return false;
  }
  bool ok = true;
  for (PopulateRigManager* m : all) {
    const std::string at = pathOf(m->gameObject()) + "/PopulateRigManager";
    if (!m->puppet || !m->ragdoll) {
      std::cerr << g_opts.file << ": " << at << ": puppet and ragdoll must both be set\n";
      ok = false;
      continue;
    }
    rf::Puppet& p = *m->puppet;
    const auto& nodes = m->ragdoll->rdTransforms;
    // Every body needs a node at its own index. Extra nodes are accepted, too few are not.
    if (nodes.size() < p.bodies.size()) {
      std::cerr << g_opts.file << ": " << at << ": the RagdollComponents list holds " << nodes.size()
                << " nodes for " << p.bodies.size() << " muscles\n";
      ok = false;
      continue;
    }
    // Goes through the whole list, so all empty slots are reported in one run.
    for (size_t i = 0; i < p.bodies.size(); ++i)
      if (!nodes[i]) {
        std::cerr << g_opts.file << ": " << at << ": rdTransforms[" << i << "] is empty\n";
        ok = false;
      }
    if (!ok) continue;
    std::vector<rf::GameObject*> before;
    for (auto& t : p.targets) before.push_back(t.get());
    m->PopulateRig();
    // A different length is already a change, even if every slot that remains is the same.
    bool changed = before.size() != p.targets.size();
    std::string list = "[";
    const std::string puppetPath = pathOf(p.gameObject());
    for (size_t i = 0; i < p.targets.size(); ++i) {
      rf::GameObject* now = p.targets[i].get();
      // Slots beyond the old list count as having been empty.
      rf::GameObject* was = i < before.size() ? before[i] : nullptr;
      // Builds a flow list such as [{ ref: "Rig/Hips" }, { ref: "Rig/Spine" }]. Unchanged slots go
      // in too, because the field is replaced as a whole; the doubled braces are fmt's escape for
      // single ones.
      list += (i ? ", " : "") + fmt::format("{{ ref: {} }}", quoted(now ? pathOf(now) : ""));
      if (now == was) continue;
      changed = true;
      const std::string body = i < p.bodies.size() && p.bodies[i] ? p.bodies[i]->gameObject()->name() : "?";
      // The empty key makes this a printed line; the list itself is added once, after the loop.
      changes.push_back({puppetPath, "", "", "",
                         fmt::format("{} muscle {} ({}): {} -> {}", puppetPath, i, body,
                                     was ? pathOf(was) : "(none)", now ? pathOf(now) : "(none)")});
    }
    list += "]";
    if (changed) {
      const rf::TypeInfo* type = rf::typeOf(p);
      changes.push_back({puppetPath, type ? type->name : "Puppet", "targets", list, ""});
    }
  }
  return ok;
}

// Applies the edits to the text as it was read, so a prefab file keeps its prefab: key. The file
// is replaced only if every edit succeeds and the result validates; otherwise it stays as it was.
bool writeBack(const std::string& original, const std::vector<Change>& changes) {
  ScenePatch patch(original, prefabRootName);
  if (!patch.ok()) {
    std::cerr << g_opts.file << ": cannot edit: " << patch.error() << "\n";
    return false;
  }
  bool ok = true;
  // Carries on after a failed edit so that all the reasons are printed together.
  for (const Change& c : changes) {
    if (c.key.empty()) continue;  // a printed line only
    std::string why;
    const bool done = c.component.empty() ? patch.setObjectKey(c.object, c.key, c.flow, why)
                                          : patch.setComponentField(c.object, c.component, c.key, c.flow, why);
    if (!done) {
      std::cerr << g_opts.file << ": cannot write " << c.object << (c.component.empty() ? "" : "/" + c.component)
                << "." << c.key << ": " << why << "\n";
      ok = false;
    }
  }
  if (!ok) {
    std::cerr << "nothing written\n";
    return false;
  }
  const std::string text = patch.text();

  // The new text must load as the old one did before it replaces it.
  const fs::path target(g_opts.file);
  std::error_code ec;
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path scratchDir = fs::temp_directory_path(ec) / fmt::format("ragfling-tool-{}", ::getpid());
  fs::create_directories(scratchDir, ec);
  const fs::path scratch = scratchDir / target.filename();
  {
    // The inner scope closes the stream, which flushes the text to disk before validateFile reads
    // it.
    std::ofstream out(scratch, std::ios::binary);
    out << text;
  }
  const auto errors = rf::validateFile(scratch);
  fs::remove_all(scratchDir, ec);
  if (!errors.empty()) {
    for (const auto& e : errors) std::cerr << e.str() << "\n";
    std::cerr << g_opts.file << ": the edited file would not load; nothing written\n";
    return false;
  }
  // The temporary file sits beside the target, so the rename stays on one filesystem and swaps the
  // file in one step.
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
    if (!out) {
      std::cerr << g_opts.file << ": cannot write " << temp.string() << "\n";
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::cerr << g_opts.file << ": cannot replace the file: " << ec.message() << "\n";
    // Reuses ec, so the message had to be printed before this line.
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// Returns 0 on success, 2 for an --assets folder that doesn't exist and 1 for other failures.
// Without --write, finding changes still counts as success.
int run() {
  std::string text;
  if (!readText(g_opts.file, text)) {
    std::cerr << g_opts.file << ": cannot read the file\n";
    return 1;
  }
  if (!g_opts.assets.empty() && !fs::is_directory(g_opts.assets)) {
    std::cerr << "--assets: no such folder: " << g_opts.assets << "\n";
    return 2;
  }
  // Has to come before the build and before prefabRootName, which looks up prefab files by asset
  // path.
  rf::setAssetRoot(assetRootFor(g_opts.file, g_opts.assets));
  rf::registerPuppetTypes();

  rf::Engine engine;
  rf::Scene scene("authoring", -3);
  std::vector<rf::FileError> errors;
  // Nothing wakes: the objects stay as the file describes them, as an editor holds them.
  engine.holdLifecycle();
  const bool built = rf::buildSceneText(asSceneText(text), g_opts.file, scene, errors);
  if (!built) {
    for (const auto& e : errors) std::cerr << e.str() << "\n";
    engine.releaseLifecycle({});
    return 1;
  }

  std::vector<Change> changes;
  // The operations change only the objects in memory. Changes found before a failure are still
  // printed, but they are not written.
  const bool ran = g_opts.op == Op::CopyPose ? copyPose(scene, changes) : populateRig(scene, changes);
  const char* name = g_opts.op == Op::CopyPose ? "copy-pose" : "populate-rig";
  int shown = 0;
  for (const Change& c : changes)
    if (!c.shown.empty()) std::cout << c.shown << "\n", ++shown;

  int rc = ran ? 0 : 1;
  if (shown == 0) {
    std::cout << name << ": nothing to change in " << g_opts.file << "\n";
  } else if (!g_opts.write) {
    std::cout << name << ": " << shown << " change" << (shown == 1 ? "" : "s") << " (not written; --write saves them)\n";
  } else if (ran && writeBack(text, changes)) {
    std::cout << name << ": " << shown << " change" << (shown == 1 ? "" : "s") << " written to " << g_opts.file << "\n";
  } else {
    // Reached with --write when the operation failed or writeBack refused; the reason has already
    // been printed.
    rc = 1;
  }
  // The objects are destroyed while the hold is still on, so releasing it finds nothing left to
  // wake.
  for (rf::GameObject* r : scene.rootObjects()) engine.destroyImmediate(r);
  engine.releaseLifecycle({});
  return rc;
}

void addCommand(CLI::App& app, const char* name, const char* alias, Op op, const char* what) {
  auto* cmd = app.add_subcommand(name, what);
  cmd->alias(alias);
  cmd->add_option("file", g_opts.file, "scene or prefab file")->required();
  cmd->add_option("--object", g_opts.object, "only the component on this object (a path such as Dummy/Rig)");
  cmd->add_flag("--write", g_opts.write, "write the changes into the file");
  cmd->add_option("--assets", g_opts.assets, "asset root (default: the 'assets' folder holding the file)");
  // Runs during parsing, and only for the subcommand that was used. The op is captured by value
  // because the parameter is gone by then.
  cmd->callback([op] { g_opts.op = op; });
}

}  // namespace

void addAuthoringCommands(CLI::App& app) {
  addCommand(app, "populate-rig", "PopulateRig", Op::PopulateRig,
             "Point each puppet's muscles at its RagdollComponents skeleton nodes (PopulateRigManager)");
  addCommand(app, "copy-pose", "CopyPose_", Op::CopyPose,
             "Copy the local pose of one skeleton onto another (CopyPoseOdin)");
}

// Returns false and leaves exitCode alone when no authoring subcommand was given; otherwise the
// caller should end with the exit code set here.
bool runAuthoringCommand(int& exitCode) {
  if (g_opts.op == Op::None) return false;
  exitCode = run();
  return true;
}

}  // namespace tools
