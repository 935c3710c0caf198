#pragma once
// ragfling-tool render SCENE --out PNG [--frames N] [--window WxH]
// ragfling-tool render --all --out DIR   every level in play order and DIR/contact-sheet.png
//   builds a scene (a name under assets/scenes or a file path), runs it for a few
//   frames offscreen and writes the picture: a preview without opening the game.
namespace CLI {
class App;
}

namespace tools {

void addRenderCommand(CLI::App& app);
bool runRenderCommand(int& exitCode);

}  // namespace tools
