#pragma once
// An error found in a data file (scene, prefab, scene list, ...), located for the
// designer: printed as "file:line:column: field: message".

#include <cstddef>
#include <string>
#include <vector>

namespace rf {

struct FileError {
  std::string file;
  int line = 0;       // 1-based; 0 when the error is about the whole file
  int column = 0;     // 1-based
  std::string field;  // where in the file's structure, e.g. "Saw/saw.forceMagnitude"
  std::string message;

  std::string str() const;
};

// One error per line, at most `max` of them, then "... and N more".
std::string formatErrors(const std::vector<FileError>& errors, std::size_t max = 20);

}  // namespace rf
