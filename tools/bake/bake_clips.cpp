// ragfling-bake-clips OUT: synthesizes every built-in clip and writes them as one blob,
// which the build links into the engine (engine/audio/builtin_clip_data.cpp). Layout, in
// the machine's own byte order: "RFCLIPS1", the clip count (uint32), each clip's sample
// count (uint32), then the float samples of each clip in kBuiltinClips order.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/clip_synth.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ragfling-bake-clips OUT\n");
    return 2;
  }
  std::vector<std::vector<float>> clips;
  for (const rf::audio::ClipRecipe& r : rf::audio::builtinClips()) {
    clips.push_back(rf::audio::synthesizeClip(r.name));
    if (clips.back().empty()) {
      std::fprintf(stderr, "ragfling-bake-clips: no synthesizer for clip '%.*s'\n", int(r.name.size()),
                   r.name.data());
      return 1;
    }
  }
  // Written next to OUT and renamed over it, so a failed run never leaves half a blob.
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::perror(tmp.c_str());
    return 1;
  }
  bool ok = std::fwrite("RFCLIPS1", 1, 8, f) == 8;
  const uint32_t count = static_cast<uint32_t>(clips.size());
  ok = ok && std::fwrite(&count, sizeof count, 1, f) == 1;
  for (const auto& c : clips) {
    const uint32_t n = static_cast<uint32_t>(c.size());
    ok = ok && std::fwrite(&n, sizeof n, 1, f) == 1;
  }
  for (const auto& c : clips) ok = ok && std::fwrite(c.data(), sizeof(float), c.size(), f) == c.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
