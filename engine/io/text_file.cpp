#include "engine/io/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace rf {
namespace {

std::string sizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
  if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KiB", bytes >> 10);
  return fmt::format("{} bytes", bytes);
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool readDataFile(const std::filesystem::path& path, std::string& text, std::string& error,
                  std::size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever. The type is
  // checked on the open descriptor, so a file swapped after a stat() cannot slip by.
  Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (f.fd < 0) {
    error = errno == ENOENT ? "no such file" : fmt::format("cannot open the file ({})", std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    error = fmt::format("cannot read the file ({})", std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "not a regular file";
    return false;
  }
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    error = fmt::format("the file is larger than {} ({} bytes)", sizeText(maxBytes), st.st_size);
    return false;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = fmt::format("cannot read the file ({})", std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    // A file that grows while it is read stops at the limit all the same.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = fmt::format("the file is larger than {}", sizeText(maxBytes));
      return false;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  text = std::move(out);
  return true;
}

}  // namespace rf
