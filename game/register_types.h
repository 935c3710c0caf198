#pragma once
// Registers every game behaviour with the engine's reflection (one list, so static
// libraries cannot drop a registration).
namespace game {
void registerTypes();
}
