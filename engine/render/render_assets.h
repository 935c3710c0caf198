#pragma once
// Meshes and materials by name, as scene files reference them (`mesh: sawDisc`,
// `material: steel`). Built-in entries are made on first lookup; code may add more.
// Entries live until the end of the program. Replacing a mesh frees the old one: keep
// the name, or watch MeshLibrary::generation().
//
// Built-in meshes: box (also cube), sphere, capsule, cylinder, plane, quad, cone,
// sawDisc, torus, roundedBox, chunk (a small rounded box for debris).
// Built-in materials: default, steel, darkSteel, chrome, dummyYellow, dummyBlack,
// dummyMark, dummyHead, ground, groundChecks, wall, hazard, hazardChevrons, danger, belt, wood,
// rubber, glass, ice, glowRed, glowBlue, glowGreen, glowOrange, red, blue, green, orange,
// white, black.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace rf {

class MeshLibrary {
 public:
  // Null for an unknown name.
  static const Mesh* find(std::string_view name);
  static bool has(std::string_view name) { return find(name) != nullptr; }
  // Adds or replaces; the library owns the mesh.
  static const Mesh* add(std::string name, std::unique_ptr<Mesh> mesh);
  static std::vector<std::string> names();
  // Bumped by add(); holders of Mesh pointers look them up again when it changes.
  static uint32_t generation();
};

class MaterialLibrary {
 public:
  // The shared material of that name, null for an unknown name. Changing it changes
  // every renderer that shares it.
  static std::shared_ptr<Material> find(std::string_view name);
  static bool has(std::string_view name) { return find(name) != nullptr; }
  static std::shared_ptr<Material> add(std::string name, const Material& material);
  static std::vector<std::string> names();
};

}  // namespace rf
