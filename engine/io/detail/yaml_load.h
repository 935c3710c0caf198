#pragma once
// Internal: the one way engine code turns a data file's text into YAML nodes.
//
// yaml-cpp shares an anchored node between all its aliases, so loading stays as small as
// the text; walking it does not: a few kilobytes of aliases of aliases ("billion
// laughs") stand for billions of nodes, and a node may even hold an alias of itself.
// Every node is therefore counted at each place it appears before anyone reads the tree,
// and a file that expands past the limits is refused with its file and line. The same
// walk refuses text that is not valid UTF-8 or holds a NUL byte. Engine .cpp files only.

#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/io/file_error.h"

namespace rf::detail {

struct YamlLimits {
  std::size_t maxNodes = 200000;         // nodes, each alias counted as a copy of its anchor
  std::size_t maxTextBytes = 8u << 20;   // scalar text, counted the same way
  int maxDepth = 256;                    // nesting, lists and maps together
};

// Parses `text` (a syntax error gives file:line:column) and checks the result against
// the limits. False with errors and `out` untouched when anything is wrong.
bool loadYaml(const std::string& text, const std::string& displayName, YAML::Node& out,
              std::vector<FileError>& errors, const YamlLimits& limits = {});

// Reads a data file (regular files only, size-limited: engine/io/text_file.h) and loads it.
bool loadYamlFile(const std::string& path, YAML::Node& out, std::vector<FileError>& errors,
                  const YamlLimits& limits = {});

// Only the walk, for a tree that came from somewhere else.
bool checkYaml(const YAML::Node& root, const std::string& displayName, std::vector<FileError>& errors,
               const YamlLimits& limits = {});

// True when `s` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& s);

}  // namespace rf::detail
