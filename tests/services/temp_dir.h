/*
 * Gives each test its own folder, named by process id and a counter, so parallel runs do not
 * collide.
 */
#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace services {

// A fresh folder per use, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    static std::atomic<int> n{0};
    path = std::filesystem::temp_directory_path() /
           ("services-test-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    // Clears what an earlier process with the same id left behind.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace services
