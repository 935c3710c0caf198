#pragma once
// ragfling-tool figure-prefab [--out FILE] [--threshold N]  (N: the ground impulse that breaks the figure)
//   writes the crash-test dummy as a prefab file (assets/prefabs/figure.yaml) from the
//   humanoid rig table (engine/puppet/humanoid_rig.h), so the levels' figure keeps step
//   with the figure the tests build in code: the same bodies, colliders, masses, joints
//   and looks, plus what a level figure carries on top (its record, a head-break
//   reaction on every limb, the animation switch). Without --out it prints the file.
namespace CLI {
class App;
}

namespace tools {

void addFigurePrefabCommand(CLI::App& app);
bool runFigurePrefabCommand(int& exitCode);

}  // namespace tools
