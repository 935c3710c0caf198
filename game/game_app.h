#pragma once
// How the game plugs into the engine's runner: types, systems, scenes, autoplay hooks.
#include "engine/app/app.h"

namespace game {
rf::AppHooks appHooks();
}
