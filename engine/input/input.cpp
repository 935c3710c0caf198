/*
 * Holds the one global pointer behind Input's accessors, falling back to a constant empty state.
 */
#include "engine/input/input.h"

namespace rf {
namespace {
const InputState kEmptyState{};
const InputState* gState = nullptr;
}  // namespace

const InputState& Input::state() { return gState ? *gState : kEmptyState; }

void Input::setState(const InputState* state) { gState = state; }

}  // namespace rf
