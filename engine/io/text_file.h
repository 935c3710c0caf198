#pragma once
// Reading a data file (scene, prefab, animator, scene list, pointer track) whole into
// memory, with the checks that keep a wrong path from costing the process: only regular
// files (not a device, FIFO or folder, which may never end), and at most a size limit.

#include <cstddef>
#include <filesystem>
#include <string>

namespace rf {

// Larger than any file the game ships by a wide margin, small enough to read at once.
inline constexpr std::size_t kMaxDataFileBytes = 4u << 20;

// True with the file's bytes in `text`; false with a plain reason in `error` ("not a
// regular file", "larger than 4 MiB", "cannot read the file").
bool readDataFile(const std::filesystem::path& path, std::string& text, std::string& error,
                  std::size_t maxBytes = kMaxDataFileBytes);

}  // namespace rf
