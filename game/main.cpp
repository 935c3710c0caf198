// ragfling: the game executable.
#include "engine/app/app.h"
#include "game/game_app.h"

int main(int argc, char** argv) { return rf::runApp(argc, argv, game::appHooks()); }
