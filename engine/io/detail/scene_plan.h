#pragma once
// Internal: a scene or prefab file resolved against the type registry. Prefab instances
// are expanded, overrides applied, every field value converted to its registered kind
// and every reference pointed at a node of the plan. Building objects from a complete
// plan can then only fail where the type system needs the real objects (a reference
// to a component base type), and those errors still carry file and line.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/io/detail/scene_desc.h"

namespace rf {
class GameObject;
class Scene;
class Transform;
}  // namespace rf

namespace rf::detail {

struct Origin {
  std::shared_ptr<const std::string> file;
  Pos pos;
};

struct RefSlot {
  int node = -1;                        // -1: a null reference
  const TypeInfo* component = nullptr;  // the component named by `component:`, if any
  std::string path;                     // as written, for messages
  Origin at;
};

struct PlanField {
  const FieldInfo* info = nullptr;
  Value plain;             // the value, for fields without references
  bool isRef = false;      // single reference in `ref`
  bool isRefList = false;  // list of references in `refs`
  RefSlot ref;
  std::vector<RefSlot> refs;
  Origin at;
  std::string label;  // "Saw/saw.forceMagnitude"
};

struct PlanComponent {
  const TypeInfo* type = nullptr;
  std::vector<PlanField> fields;
  Origin at;
};

struct PlanNode {
  std::string name;
  std::string scopeName;  // name inside its own prefab file (prefab roots)
  int parent = -1;
  std::vector<int> children;
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<vec3> position, rotation, scale;
  std::vector<PlanComponent> components;
  Origin at;
  bool broken = false;  // a prefab that failed to load: no further errors about it
};

struct Plan {
  std::vector<PlanNode> nodes;  // parents before children
  std::vector<int> roots;
  YAML::Node solution;
  std::string declaredName;
  FileKind kind = FileKind::Scene;
};

// Resolves a parsed file. Returns false when any error was found (all are reported).
bool resolvePlan(const FileDesc& file, Plan& plan, std::vector<FileError>& errors);

// Creates the plan's objects in `scene` (under `parent` when given) with the lifecycle
// held by the caller. On failure the objects made so far are destroyed again.
// checkBuilt also runs each component's Component::checkBuilt (validation).
bool instantiatePlan(const Plan& plan, Scene& scene, Transform* parent, std::vector<GameObject*>& roots,
                     std::vector<FileError>& errors, bool checkBuilt = false);

// Asset name of a prefab -> its file under assets/ ("figure" -> prefabs/figure.yaml).
std::string prefabAssetName(const std::string& prefab);
// Asset name of a scene -> its file under assets/ ("level001" -> scenes/level001.yaml).
std::string sceneAssetName(const std::string& scene);

}  // namespace rf::detail
