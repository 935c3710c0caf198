#pragma once
// Registers the animation component types ("Animator", "Animation", "LimbPlacement") with reflection.
// Called from the engine's one list of types; safe to call more than once.
namespace rf {
void registerAnimTypes();
}
