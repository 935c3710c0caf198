// The baked built-in clips (tools/bake/bake_clips.cpp writes the blob at build time; the
// assembler includes it here as read-only data, so the pages are only read in when a
// clip is played).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/audio/builtin_clips.h"
#include "engine/core/log.h"

#ifndef RAGFLING_CLIP_BLOB
#error "RAGFLING_CLIP_BLOB names the baked clip file (CMakeLists.txt sets it)"
#endif

asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".type rf_builtin_clip_blob, @object\n"
    "rf_builtin_clip_blob:\n"
    ".incbin \"" RAGFLING_CLIP_BLOB "\"\n"
    "rf_builtin_clip_blob_end:\n"
    ".popsection\n");

extern "C" const unsigned char rf_builtin_clip_blob[];
extern "C" const unsigned char rf_builtin_clip_blob_end[];

namespace rf::audio {
namespace {

constexpr size_t kCount = kBuiltinClips.size();

struct Table {
  std::array<std::span<const float>, kCount> clips{};

  Table() {
    const unsigned char* at = rf_builtin_clip_blob;
    const size_t size = static_cast<size_t>(rf_builtin_clip_blob_end - rf_builtin_clip_blob);
    const size_t header = 8 + 4 + 4 * kCount;
    uint32_t count = 0;
    if (size >= header) std::memcpy(&count, at + 8, 4);
    if (size < header || std::memcmp(at, "RFCLIPS1", 8) != 0 || count != kCount) {
      log::error("audio: the baked clips do not match this build's clip list; running without sounds");
      return;
    }
    size_t offset = header;
    for (size_t i = 0; i < kCount; ++i) {
      uint32_t n = 0;
      std::memcpy(&n, at + 12 + 4 * i, 4);
      if (offset + size_t(n) * sizeof(float) > size) {
        log::error("audio: the baked clips are cut short; running without sounds");
        clips = {};
        return;
      }
      // The header is a multiple of 4 bytes and the blob 16-aligned, so the floats are aligned.
      clips[i] = {reinterpret_cast<const float*>(at + offset), n};
      offset += size_t(n) * sizeof(float);
    }
  }
};

}  // namespace

std::span<const float> builtinClipSamples(std::string_view name) {
  static const Table table;
  for (size_t i = 0; i < kCount; ++i)
    if (kBuiltinClips[i].name == name) return table.clips[i];
  return {};
}

}  // namespace rf::audio
