#pragma once
// A SQLite VFS for the store tests that passes everything to the default VFS but can be
// told to behave like a full disk or a read-only file system. Made the default while it
// lives, so the stores under test use it without knowing. A tmpfs of a few kilobytes
// would be the honest full disk, but mounting one needs privileges tests do not have.

#include <sqlite3.h>

namespace rf::test {

class FaultyVfs {
 public:
  FaultyVfs();
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // Every write and every growth of a file fails with SQLITE_FULL, as when the disk
  // has no room left; reads, and creating empty files, still work.
  void setDiskFull(bool on) { faults().diskFull = on; }
  // Files open read-only, new files cannot be made and deleting fails, as on a
  // read-only mount or a folder the user may not write.
  void setReadOnly(bool on) { faults().readOnly = on; }
  // How many writes were refused since the last call.
  int takeRefusedWrites();

  struct Faults {
    bool diskFull = false;
    bool readOnly = false;
    int refusedWrites = 0;
  };
  static Faults& faults();

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* previous_ = nullptr;
};

}  // namespace rf::test
