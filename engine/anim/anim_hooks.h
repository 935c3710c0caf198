#pragma once
// Hooks through which animation reaches modules it does not own.
//
// Material colour: colour tracks hand their value to this handler each frame they are
// sampled. registerAnimTypes() installs one (when none is set) that tints the own
// material copy of every MeshRenderer on the object. With no handler the tracks do
// nothing.
#include <functional>

#include "engine/core/math.h"

namespace rf {

class GameObject;

using MaterialColorHandler = std::function<void(GameObject& target, const Color& color)>;
void setMaterialColorHandler(MaterialColorHandler handler);  // empty = none
bool hasMaterialColorHandler();
void applyMaterialColor(GameObject& target, const Color& color);

}  // namespace rf
