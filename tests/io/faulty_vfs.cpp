/*
 * Stands between SQLite and the VFS that was the default, passing calls on and failing some of
 * them while the flags in faults() are set. xOpen puts a small header before the real VFS's file
 * object, and the file functions reach that object through the header. SQLite calls plain
 * functions, so the flags and g_real are shared by the whole process and one FaultyVfs at a time
 * can be alive. It must be made before the stores open their files and outlive them.
 */
#include "io/faulty_vfs.h"

#include <cstring>

namespace rf::test {
namespace {

// Set by the constructor before it registers the VFS, so it is not null once SQLite can call the
// functions below.
sqlite3_vfs* g_real = nullptr;

// Our file object: the real VFS's file object follows it in the same allocation.
struct File {
  // Must stay the first member: SQLite hands back a pointer to it, and real() casts that to File.
  sqlite3_file base;
  // Points into the block SQLite allocated, just behind this struct, so it is not freed
  // separately.
  sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Counts a failed write and returns its code, so a caller can do both in one return.
int refuse(int rc) {
  ++FaultyVfs::faults().refusedWrites;
  return rc;
}

// SQLite takes a null pMethods to mean that a file is not open. The real close is skipped for such
// a file, and ours is marked closed afterwards.
int xClose(sqlite3_file* f) {
  int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Checked before the full disk, so this code is the one returned when both flags are set.
  if (FaultyVfs::faults().readOnly) return refuse(SQLITE_READONLY);
  if (FaultyVfs::faults().diskFull) return refuse(SQLITE_FULL);
  return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  sqlite3_int64 now = 0;
  real(f)->pMethods->xFileSize(real(f), &now);
  if (FaultyVfs::faults().readOnly) return refuse(SQLITE_READONLY);
  // Only growth needs room: going from 4096 to 8192 bytes is refused, cutting 4096 down to 0 still
  // works.
  if (FaultyVfs::faults().diskFull && size > now) return refuse(SQLITE_FULL);
  return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  // Growing a file ahead of writes is a write too.
  if (op == SQLITE_FCNTL_SIZE_HINT && FaultyVfs::faults().diskFull) return refuse(SQLITE_FULL);
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// The entries are positional and must keep the order of sqlite3_io_methods. Version 3 tells SQLite
// that the shared-memory and memory-mapping functions are present, so the real VFS has to provide
// them too.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  // SQLite calls xClose after a failed open if this is set, so it stays null until there is
  // something to close.
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Zeroed so that the real pMethods reads as null if the real open fails before setting it.
  std::memset(file->real, 0, static_cast<std::size_t>(g_real->szOsFile));
  // Temporary files have no name and pass through unchanged, as do files opened read-only anyway.
  if (FaultyVfs::faults().readOnly && name && (flags & SQLITE_OPEN_READWRITE)) {
    int exists = 0;
    g_real->xAccess(g_real, name, SQLITE_ACCESS_EXISTS, &exists);
    if (!exists) return SQLITE_CANTOPEN;
    // An existing file still opens, but without the right to write or create.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
  // Tells SQLite what was really granted; otherwise it could take the file for writable.
  if (rc == SQLITE_OK && outFlags && (flags & SQLITE_OPEN_READONLY))
    *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
  // Depends on the real pMethods and not on rc: a failed open may leave something that still has
  // to be closed.
  if (file->real->pMethods) file->base.pMethods = &kMethods;
  return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (FaultyVfs::faults().readOnly) return refuse(SQLITE_IOERR_DELETE);
  return g_real->xDelete(g_real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  int rc = g_real->xAccess(g_real, name, flags, out);
  // Only the question about write access gets a changed answer; whether a file exists is still
  // told truthfully.
  if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && FaultyVfs::faults().readOnly) *out = 0;
  return rc;
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

FaultyVfs::Faults& FaultyVfs::faults() {
  static Faults f;
  return f;
}

FaultyVfs::FaultyVfs() {
  // Asked before registering, as afterwards the default would be this object itself and calls
  // would go round in circles.
  previous_ = sqlite3_vfs_find(nullptr);
  g_real = previous_;
  faults() = {};
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes for a file, enough for the header and the real object behind
  // it.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + previous_->szOsFile;
  vfs_.mxPathname = previous_->mxPathname;
  vfs_.zName = "ragfling-faulty";
  vfs_.xOpen = xOpen;
  vfs_.xDelete = xDelete;
  vfs_.xAccess = xAccess;
  vfs_.xFullPathname = xFullPathname;
  vfs_.xDlOpen = xDlOpen;
  vfs_.xDlError = xDlError;
  vfs_.xDlSym = xDlSym;
  vfs_.xDlClose = xDlClose;
  vfs_.xRandomness = xRandomness;
  vfs_.xSleep = xSleep;
  vfs_.xCurrentTime = xCurrentTime;
  vfs_.xGetLastError = xGetLastError;
  vfs_.xCurrentTimeInt64 = xCurrentTimeInt64;
  sqlite3_vfs_register(&vfs_, 1);
}

FaultyVfs::~FaultyVfs() {
  faults() = {};
  // The old default is put back first, so that removing this VFS does not leave SQLite to choose
  // another one.
  sqlite3_vfs_register(previous_, 1);
  sqlite3_vfs_unregister(&vfs_);
}

int FaultyVfs::takeRefusedWrites() {
  int n = faults().refusedWrites;
  faults().refusedWrites = 0;
  return n;
}

}  // namespace rf::test
