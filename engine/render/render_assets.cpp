/*
 * Keeps one table of meshes and one of materials, both keyed by name. The library calls reach them
 * through meshes() and materials(), which fill in the built-in entries before handing the table
 * over, so code that adds an entry under a built-in name replaces it and is not overwritten later.
 * The table is the sole owner of a mesh and callers get raw pointers, with a generation counter to
 * notice replacements. Materials are shared, so a holder keeps its material even after the name is
 * given to another.
 */
#include "engine/render/render_assets.h"

#include <algorithm>
#include <map>

#include "engine/render/mesh_gen.h"
#include "engine/render/palette.h"

namespace rf {
namespace {

struct Meshes {
  // std::less<> lets find() compare a string_view with the keys directly, without building a
  // std::string. Each mesh sits behind its own unique_ptr, so adding other names does not move it.
  std::map<std::string, std::unique_ptr<Mesh>, std::less<>> byName;
  bool builtins = false;
  // Raised by add() only; the built-ins are stored directly and leave it at 1.
  uint32_t generation = 1;
};
struct Materials {
  std::map<std::string, std::shared_ptr<Material>, std::less<>> byName;
  bool builtins = false;
};

// Leaked on purpose: pointers into them must outlive every scene, even at exit.
Meshes& meshes() {
  static auto* m = new Meshes;
  if (!m->builtins) {
    m->builtins = true;
    auto put = [&](std::unique_ptr<Mesh> mesh) { m->byName[mesh->name()] = std::move(mesh); };
    put(meshgen::box());
    put(meshgen::box({1, 1, 1}, "cube"));
    put(meshgen::sphere());
    put(meshgen::capsule());
    put(meshgen::cylinder());
    put(meshgen::plane(10, 10, 4));
    put(meshgen::quad());
    put(meshgen::cone());
    put(meshgen::toothedDisc());
    put(meshgen::torus());
    put(meshgen::roundedBox());
    put(meshgen::roundedBox({1, 1, 1}, 0.2f, 1, "chunk"));
  }
  return *m;
}

Material mat(const char* name, glm::vec4 color, float smoothness = 0.35f, float metallic = 0) {
  Material m;
  m.name = name;
  m.color = color;
  m.smoothness = smoothness;
  m.metallic = metallic;
  return m;
}

Materials& materials() {
  static auto* m = new Materials;
  if (!m->builtins) {
    m->builtins = true;
    // Stores a copy, so a local Material can be changed and put again under another name without
    // touching the stored one.
    auto put = [&](const Material& x) { m->byName[x.name] = std::make_shared<Material>(x); };
    namespace p = palette;
    put(mat("default", {0.82f, 0.83f, 0.85f, 1}));
    put(mat("steel", p::steel, 0.75f, 0.85f));
    put(mat("darkSteel", p::darkSteel, 0.6f, 0.7f));
    put(mat("chrome", {0.86f, 0.88f, 0.92f, 1}, 0.92f, 1.0f));
    put(mat("dummyYellow", p::dummyYellow, 0.55f));
    put(mat("dummyBlack", p::dummyBlack, 0.45f));
    // Quadrant marks: one per face on boxes, one on each side of a sphere.
    Material mark = mat("dummyMark", p::dummyYellow, 0.55f);
    mark.pattern = Pattern::Target;
    mark.patternColor = p::dummyBlack;
    put(mark);
    Material head = mark;
    // The new name must be set before put(), otherwise this copy would replace dummyMark.
    head.name = "dummyHead";
    head.textureScale = {2, 1};
    put(head);
    Material ground = mat("ground", p::ground, 0.15f);
    ground.pattern = Pattern::Grid;
    ground.patternColor = p::groundLine;
    ground.uvMode = UvMode::Box;
    ground.textureScale = {0.5f, 0.5f};  // 2 m tiles
    put(ground);
    Material checks = mat("groundChecks", p::ground, 0.15f);
    checks.pattern = Pattern::Checks;
    checks.patternColor = p::groundLine;
    checks.uvMode = UvMode::Box;
    checks.textureScale = {0.5f, 0.5f};
    put(checks);
    Material wall = mat("wall", p::wall, 0.2f);
    wall.pattern = Pattern::Grid;
    wall.patternColor = {0.65f, 0.71f, 0.80f, 1};
    wall.uvMode = UvMode::Box;
    wall.textureScale = {0.5f, 0.5f};
    put(wall);
    Material hazard = mat("hazard", p::hazardYellow, 0.4f);
    hazard.pattern = Pattern::Hazard;
    hazard.patternColor = p::hazardBlack;
    hazard.uvMode = UvMode::Box;
    hazard.textureScale = {2.5f, 2.5f};  // 20 cm bands
    put(hazard);
    Material chevrons = hazard;
    chevrons.name = "hazardChevrons";
    chevrons.pattern = Pattern::Chevrons;
    put(chevrons);
    Material danger = mat("danger", p::danger, 0.5f);
    danger.emission = glm::vec3(p::danger) * 0.15f;
    put(danger);
    put(mat("jelly", {0.35f, 0.85f, 0.45f, 0.8f}, 0.9f));  // soft, glossy, a little see-through
    Material belt = mat("belt", p::rubber, 0.25f);
    belt.pattern = Pattern::Stripes;
    belt.patternColor = {0.30f, 0.31f, 0.34f, 1};
    belt.uvMode = UvMode::Box;
    belt.textureScale = {2.5f, 2.5f};  // ribs every 40 cm; lay belts along z and scroll v
    put(belt);
    Material wood = mat("wood", p::wood, 0.2f);
    wood.pattern = Pattern::Stripes;
    wood.patternColor = {0.70f, 0.49f, 0.29f, 1};
    wood.uvMode = UvMode::Box;
    // Scale is repeats per metre, as for the 2 m ground tiles: 1 / 8 gives a repeat every 12.5 cm.
    wood.textureScale = {8, 8};
    put(wood);
    put(mat("rubber", p::rubber, 0.2f));
    put(mat("glass", {0.72f, 0.86f, 0.96f, 0.35f}, 0.95f));
    put(mat("ice", {0.80f, 0.92f, 1.00f, 0.7f}, 0.9f));
    auto glow = [&](const char* name, glm::vec3 c) {
      Material g = mat(name, glm::vec4(c, 1), 0.5f);
      // Emission is 90% of the base colour, so glowRed gets about {0.9, 0.2, 0.14}.
      g.emission = c * 0.9f;
      put(g);
    };
    glow("glowRed", {1.0f, 0.22f, 0.16f});
    glow("glowBlue", {0.25f, 0.65f, 1.0f});
    glow("glowGreen", {0.3f, 1.0f, 0.45f});
    glow("glowOrange", {1.0f, 0.55f, 0.12f});
    put(mat("red", p::danger, 0.45f));
    put(mat("blue", p::accentBlue, 0.45f));
    put(mat("green", p::accentGreen, 0.45f));
    put(mat("orange", p::accentOrange, 0.45f));
    put(mat("white", p::white, 0.4f));
    put(mat("black", p::dummyBlack, 0.4f));
  }
  return *m;
}

}  // namespace

const Mesh* MeshLibrary::find(std::string_view name) {
  auto& m = meshes();
  auto it = m.byName.find(name);
  return it == m.byName.end() ? nullptr : it->second.get();
}

const Mesh* MeshLibrary::add(std::string name, std::unique_ptr<Mesh> mesh) {
  auto& lib = meshes();
  // Finds the slot of a known name or makes an empty one; the assignment then destroys a mesh
  // already there, so pointers to it dangle from here on. A null mesh is stored too: find()
  // returns null for it while names() still lists it.
  auto& slot = lib.byName[std::move(name)];
  slot = std::move(mesh);
  ++lib.generation;
  return slot.get();
}

std::vector<std::string> MeshLibrary::names() {
  // The names come out sorted, since the map orders its keys.
  std::vector<std::string> out;
  for (auto& [n, m] : meshes().byName) out.push_back(n);
  return out;
}

uint32_t MeshLibrary::generation() { return meshes().generation; }

std::shared_ptr<Material> MaterialLibrary::find(std::string_view name) {
  auto& m = materials();
  auto it = m.byName.find(name);
  return it == m.byName.end() ? nullptr : it->second;
}

std::shared_ptr<Material> MaterialLibrary::add(std::string name, const Material& material) {
  auto mat = std::make_shared<Material>(material);
  // The key wins over the name inside the passed material. This copy must come before the move
  // below, which may leave the string empty.
  mat->name = name;
  // Replacing only drops the table's reference: code that holds the old material goes on using it
  // until it calls find() again.
  materials().byName[std::move(name)] = mat;
  return mat;
}

std::vector<std::string> MaterialLibrary::names() {
  std::vector<std::string> out;
  for (auto& [n, m] : materials().byName) out.push_back(n);
  return out;
}

}  // namespace rf
