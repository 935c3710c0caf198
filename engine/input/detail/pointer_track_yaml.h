#pragma once
// yaml-cpp entry point for pointer tracks, for engine code that already holds a parsed
// node (the scene loader reading `solution:`). Engine .cpp files only.

#include <optional>
#include <string_view>

#include <yaml-cpp/yaml.h>

#include "engine/input/pointer_track.h"

namespace rf::detail {

// list: the sequence node. fieldPrefix names it in messages ("solution", "track").
std::optional<PointerTrack> parsePointerTrack(const YAML::Node& list, std::string_view fileName,
                                              std::string_view fieldPrefix, FileError* error);

}  // namespace rf::detail
