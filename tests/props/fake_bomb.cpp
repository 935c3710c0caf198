// A stand-in for the explosives' bomb: the size power-up finds its bomb by the type
// name "bomb" and blasts it by method name, so a fake with that name and a counter
// shows the call. Registered before the game's types, it holds the name in this binary.
#include "fake_bomb.h"

#include "engine/core/reflect.h"

namespace props_test {

void registerFakeBomb() { rf::registerType<FakeBomb>("bomb"); }

}  // namespace props_test
