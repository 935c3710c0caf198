/*
 * Turns scene and prefab descriptions into live objects, or into a list of errors. Each entry
 * point notes the error count, parses to a FileDesc, has planFor check and resolve it into a Plan,
 * and hands that to instantiatePlan. Objects are made only from a plan that added no errors. Scene
 * builds rely on the caller to hold the lifecycle, while prefab instantiation and validation hold
 * and release it themselves.
 */
#include "engine/io/scene_file.h"

#include <fmt/format.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/detail/pointer_track_yaml.h"
#include "engine/io/detail/scene_desc.h"
#include "engine/io/detail/scene_plan.h"
#include "engine/io/paths.h"
#include "engine/io/scene_list.h"

namespace rf {
namespace {

using detail::FileDesc;
using detail::FileKind;
using detail::Plan;

// The runner plays the stored solution from the scene's metadata; reading it here as
// well puts its errors at the scene file's own lines, in validate and at load, instead
// of at the end of an autoplay run.
void checkSolution(const FileDesc& f, std::vector<FileError>& errors) {
  const YAML::Node& s = f.solution;
  if (!s || s.IsNull()) return;
  FileError e;
  // The parsed track is dropped, as only its error is wanted here.
  if (!detail::parsePointerTrack(s, f.file, "solution", &e)) errors.push_back(std::move(e));
}

void checkDeclaredName(const FileDesc& f, std::string_view expected, std::vector<FileError>& errors) {
  // An empty expected name skips the comparison, as for text scenes and prefab instantiation. With
  // one, level001.yaml declaring 'level002' is refused at the position of the declared name.
  if (expected.empty() || f.declaredName.empty() || f.declaredName == expected) return;
  const char* key = f.kind == FileKind::Prefab ? "prefab" : "scene";
  errors.push_back(
      {f.file, f.namePos.line, f.namePos.column, key,
       fmt::format("the file is named '{}' but declares {} '{}'", expected, key, f.declaredName)});
}

// Parses and resolves; null when anything was wrong (all errors reported).
std::unique_ptr<Plan> planFor(std::shared_ptr<const FileDesc> desc, FileKind want, std::string_view expectedName,
                              size_t before, std::vector<FileError>& errors) {
  if (!desc) return nullptr;
  if (desc->kind != want) {
    errors.push_back({desc->file, 1, 1, "",
                      want == FileKind::Scene ? "expected a scene file ('scene: NAME' at the top)"
                                              : "expected a prefab file ('prefab: NAME' at the top)"});
    return nullptr;
  }
  checkDeclaredName(*desc, expectedName, errors);
  checkSolution(*desc, errors);
  auto plan = std::make_unique<Plan>();
  detail::resolvePlan(*desc, *plan, errors);
  // Compares counts because the caller's list may already hold errors. With 2 on entry, `before`
  // is 2, and one bad name makes it 3, so no plan is returned. `before` must be taken ahead of
  // parsing, or parse errors would go uncounted.
  if (errors.size() != before) return nullptr;
  return plan;
}

bool buildFrom(std::shared_ptr<FileDesc> desc, Scene& scene, std::vector<FileError>& errors,
               std::string_view expectedName, size_t before) {
  auto plan = planFor(std::move(desc), FileKind::Scene, expectedName, before, errors);
  if (!plan) return false;
  std::vector<GameObject*> roots;
  if (!detail::instantiatePlan(*plan, scene, nullptr, roots, errors)) return false;
  // Stored only after the objects were built, so a refused scene gets no solution.
  if (plan->solution && !plan->solution.IsNull()) scene.metadata()["solution"] = YAML::Dump(plan->solution);
  return true;
}

}  // namespace

bool buildSceneFile(const std::filesystem::path& file, Scene& scene, std::vector<FileError>& errors,
                    std::string_view expectedName) {
  const size_t before = errors.size();
  return buildFrom(detail::parseFile(file.string(), errors), scene, errors, expectedName, before);
}

bool buildSceneText(std::string_view yaml, const std::string& displayName, Scene& scene,
                    std::vector<FileError>& errors) {
  const size_t before = errors.size();
  return buildFrom(detail::parseText(std::string(yaml), displayName, errors), scene, errors, {}, before);
}

GameObject* instantiatePrefab(std::string_view prefab, Transform* parent, std::vector<FileError>& errors) {
  const size_t before = errors.size();
  auto path = resolveAssetPath(detail::prefabAssetName(std::string(prefab)));
  if (!path) {
    errors.push_back({std::string(prefab), 0, 0, "prefab", path.error});
    return nullptr;
  }
  auto plan = planFor(detail::parsePrefabFile(path.path.string(), errors), FileKind::Prefab, {}, before, errors);
  if (!plan) return nullptr;
  Engine& e = Engine::current();
  // A parent decides the scene, so that the new objects never end up in a different one from it.
  Scene* scene = parent ? parent->gameObject()->scene() : e.targetScene();
  std::vector<GameObject*> roots;
  e.holdLifecycle();
  const bool ok = detail::instantiatePlan(*plan, *scene, parent, roots, errors);
  // Runs on failure too: the hold taken above has to be matched on both paths.
  e.releaseLifecycle(roots);
  return ok && !roots.empty() ? roots.front() : nullptr;
}

std::vector<FileError> validateFile(const std::filesystem::path& file) {
  std::vector<FileError> errors;
  auto desc = detail::parseFile(file.string(), errors);
  if (!desc) return errors;
  if (desc->kind == FileKind::SceneList) {
    std::vector<std::string> names;
    // Without this, errors from the first parse would be listed twice.
    errors.clear();  // read again with the list's own checks
    readSceneList(file, names, errors);
    return errors;
  }
  const std::string stem = file.stem().string();
  // Passing the file's own kind accepts scenes and prefabs alike. `before` is 0 because the list
  // started empty in this function.
  auto plan = planFor(desc, desc->kind, stem, 0, errors);
  if (!plan) return errors;

  // Building is the only way to run the checks that need real objects (a reference
  // to a component base type). A scratch scene keeps every loaded scene as it is.
  std::unique_ptr<Engine> scratchEngine;
  // Declared outside the block below so that a scratch engine outlives the scratch scene.
  if (!Engine::currentOrNull()) scratchEngine = std::make_unique<Engine>();
  Engine& e = Engine::current();
  {
    Scene scratch("validate:" + stem, -3);
    std::vector<GameObject*> roots;
    e.holdLifecycle();
    if (detail::instantiatePlan(*plan, scratch, nullptr, roots, errors, /*checkBuilt=*/true))
      for (GameObject* r : roots) e.destroyImmediate(r);
    // The roots were destroyed while the hold was still on, so there is nothing to hand over for
    // starting.
    e.releaseLifecycle({});
  }
  return errors;
}

}  // namespace rf
