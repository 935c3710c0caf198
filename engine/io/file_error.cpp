/*
 * Builds the printed form of data file errors, leaving out the position when line is 0 and the
 * field when it is empty, and cuts long lists with a count of the rest.
 */
#include "engine/io/file_error.h"

#include <fmt/format.h>

namespace rf {

std::string FileError::str() const {
  std::string out = file;
  if (line > 0) out += fmt::format(":{}:{}", line, column);
  out += ": ";
  if (!field.empty()) out += field + ": ";
  out += message;
  return out;
}

std::string formatErrors(const std::vector<FileError>& errors, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < errors.size() && i < max; ++i) {
    if (i) out += '\n';
    out += errors[i].str();
  }
  if (errors.size() > max) out += fmt::format("\n... and {} more", errors.size() - max);
  return out;
}

}  // namespace rf
