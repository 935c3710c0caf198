#pragma once
// Scene and prefab files (YAML). Shape:
//
//   scene: level001
//   objects:
//     - name: Saw                      # name, tag, layer (0..31 or a layer name), active,
//       position: [2, 1, 0]            # position, rotation (Euler degrees), scale
//       components:
//         - saw: { forceMagnitude: 100, target: { ref: "Dummy/Puppet" } }
//       children: [ ... ]
//     - prefab: figure                 # assets/prefabs/figure.yaml
//       name: Dummy
//       set: { "Dummy/RagdollRef.numberofRagdoll": 1 }
//   solution: [ { t: 0.5, down: [0.5, 0.45] }, ... ]   # kept raw in metadata "solution"
//
// A prefab file has `prefab: NAME` and exactly one root object. References are object
// paths from a root of the same file (`Parent/Child`), optionally naming a component
// type; `set` paths start with the instance's name. Values are checked against the
// registered field kinds: unknown types, unknown fields and wrong value types are
// errors, as are references to missing objects and asset names that leave assets/.
//
// Every function here is all or nothing: a file with any error builds nothing and the
// errors say file:line:column: field: message.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/file_error.h"

namespace rf {

class GameObject;
class Scene;
class Transform;

// Builds the objects of a scene file into `scene`. Called with the lifecycle held (the
// scene manager does this); `expectedName`, when given, must match the file's `scene:`.
bool buildSceneFile(const std::filesystem::path& file, Scene& scene, std::vector<FileError>& errors,
                    std::string_view expectedName = {});
// Same from text; `displayName` stands for the file in messages.
bool buildSceneText(std::string_view yaml, const std::string& displayName, Scene& scene,
                    std::vector<FileError>& errors);

// Instantiates a prefab (an asset name: "figure" is assets/prefabs/figure.yaml) into the
// scene being built or the active scene, under `parent` when given. Its lifecycle runs
// once it is fully wired. Null (with errors) on a bad prefab.
GameObject* instantiatePrefab(std::string_view prefab, Transform* parent, std::vector<FileError>& errors);

// Checks a scene, prefab or scene-list file without touching any loaded scene: the file
// is built into a scratch scene (a scratch engine too, when none is current) and
// dropped. Returns every error found; empty means the file is good.
std::vector<FileError> validateFile(const std::filesystem::path& file);

}  // namespace rf
