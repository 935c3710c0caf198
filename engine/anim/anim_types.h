#pragma once
// Registers the animation component types ("Animator", "Animation") with reflection.
// Called from the engine's one list of types; safe to call more than once.
namespace rf {
void registerAnimTypes();
}
