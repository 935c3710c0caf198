#pragma once
// Procedural meshes. Sizes follow the usual primitive conventions so scene files can
// scale them: unit cube, sphere of diameter 1, capsule and cylinder 2 tall with radius
// 0.5 along y, plane 10 x 10 on xz facing +y. All are centred on the origin unless noted.

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/mesh.h"

namespace rf::meshgen {

std::unique_ptr<Mesh> box(glm::vec3 size = {1, 1, 1}, const std::string& name = "box");
std::unique_ptr<Mesh> sphere(float radius = 0.5f, int segments = 32, int rings = 18,
                             const std::string& name = "sphere");
// height is the total length, caps included (at least 2 x radius).
std::unique_ptr<Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 24,
                              const std::string& name = "capsule");
std::unique_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2, int segments = 32,
                               const std::string& name = "cylinder");
std::unique_ptr<Mesh> plane(float width = 10, float depth = 10, int subdivisions = 1,
                            const std::string& name = "plane");
// 1 x 1 quad in the xy plane facing -z (toward a camera with no rotation).
std::unique_ptr<Mesh> quad(const std::string& name = "quad");
// Base on y = -height/2, tip on y = +height/2.
std::unique_ptr<Mesh> cone(float radius = 0.5f, float height = 1, int segments = 32,
                           const std::string& name = "cone");
// Saw blade in the xy plane, axis along z: radius to the tooth tips, a darker hub.
std::unique_ptr<Mesh> toothedDisc(float radius = 0.5f, float thickness = 0.05f, int teeth = 24,
                                  float toothDepth = 0.08f, const std::string& name = "sawDisc");
// Ring in the xz plane around y.
std::unique_ptr<Mesh> torus(float majorRadius = 0.4f, float minorRadius = 0.1f, int majorSegments = 40,
                            int minorSegments = 16, const std::string& name = "torus");
std::unique_ptr<Mesh> roundedBox(glm::vec3 size = {1, 1, 1}, float radius = 0.1f, int segments = 4,
                                 const std::string& name = "roundedBox");

}  // namespace rf::meshgen
