#pragma once
// One place that knows every engine module: registers their component types and
// installs their systems into an engine, in frame order.
namespace rf {

class Engine;

void registerEngineTypes();  // idempotent
void installSystems(Engine& engine);

}  // namespace rf
