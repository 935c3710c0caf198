#pragma once
// Registers the puppet component types ("Puppet", "MuscleRelay", "PuppetScale",
// "FigureLook") and the figure's meshes. Called from the engine's one list of types;
// safe to call more than once.
namespace rf {
void registerPuppetTypes();
}
