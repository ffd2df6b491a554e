#include "server/sqlite_wal_writes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace zv::server {
namespace {

constexpr int kFrameHeader = 24;
// The most written by one call: SQLite's unix VFS takes at most 128 KiB a write (it
// keeps the low 17 bits of the length), and a run past this is written at once.
constexpr size_t kMostWritten = 64 * 1024;

sqlite3_vfs* Base = nullptr;
sqlite3_vfs Vfs;
sqlite3_io_methods Methods;

// Our file: the base VFS's file follows it in the same allocation.
struct TFile {
  sqlite3_file Io;
  sqlite3_file* Real;
  bool Wal;
  std::string* Held;    // bytes not written yet, contiguous from HeldAt
  sqlite3_int64 HeldAt;
  bool WantPage;        // the last held write was a frame header: its page comes next
  bool CommitFrame;     // ... and that frame ends a transaction
};

TFile* F(sqlite3_file* f) { return reinterpret_cast<TFile*>(f); }

int Flush(TFile* f) {
  f->WantPage = false;
  if (!f->Held || f->Held->empty()) return SQLITE_OK;
  int rc = SQLITE_OK;
  for (size_t done = 0; done < f->Held->size() && rc == SQLITE_OK; done += kMostWritten) {
    const size_t n = std::min(kMostWritten, f->Held->size() - done);
    rc = f->Real->pMethods->xWrite(f->Real, f->Held->data() + done, static_cast<int>(n),
                                   f->HeldAt + static_cast<sqlite3_int64>(done));
  }
  f->Held->clear();
  return rc;
}

int Write(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
  TFile* f = F(file);
  if (!f->Wal) return f->Real->pMethods->xWrite(f->Real, buf, amt, off);
  const bool follows = !f->Held->empty() && off == f->HeldAt + static_cast<sqlite3_int64>(f->Held->size());
  // Bytes 4-7 of a frame header: the database size after a commit, 0 otherwise.
  const auto* h = static_cast<const unsigned char*>(buf);
  const bool commitHeader = amt == kFrameHeader && (h[4] | h[5] | h[6] | h[7]) != 0;
  // A commit frame's header that starts a run of its own is never held: it is SQLite
  // rewriting the checksums of frames already written (a transaction that spilled
  // pages and changed them again), and no page follows it before the commit is
  // published, so held it would reach the file only after the commit was announced.
  const bool header = amt == kFrameHeader && !f->WantPage && (follows || (f->Held->empty() && !commitHeader));
  const bool page = f->WantPage && follows;
  if (!header && !page) {
    if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
    return f->Real->pMethods->xWrite(f->Real, buf, amt, off);
  }
  try {
    f->Held->append(static_cast<const char*>(buf), static_cast<size_t>(amt));
  } catch (const std::bad_alloc&) {
    // Nothing of this call is held; what was held before still goes out in order.
    if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
    return f->Real->pMethods->xWrite(f->Real, buf, amt, off);
  }
  if (f->Held->size() == static_cast<size_t>(amt)) f->HeldAt = off;
  if (header) {
    f->CommitFrame = commitHeader;
    f->WantPage = true;
    return SQLITE_OK;
  }
  f->WantPage = false;
  if (f->CommitFrame || f->Held->size() >= kMostWritten) return Flush(f);
  return SQLITE_OK;
}

// Every other operation sees the file as SQLite wrote it.
#define ZV_FLUSHED(call)                                 \
  TFile* f = F(file);                                    \
  if (f->Wal) {                                          \
    if (const int rc = Flush(f); rc != SQLITE_OK) return rc; \
  }                                                      \
  return f->Real->pMethods->call;

int Close(sqlite3_file* file) {
  TFile* f = F(file);
  int rc = f->Wal ? Flush(f) : SQLITE_OK;
  const int closed = f->Real->pMethods ? f->Real->pMethods->xClose(f->Real) : SQLITE_OK;
  delete f->Held;
  f->Held = nullptr;
  return rc != SQLITE_OK ? rc : closed;
}
int Read(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) { ZV_FLUSHED(xRead(f->Real, buf, amt, off)) }
int Truncate(sqlite3_file* file, sqlite3_int64 size) { ZV_FLUSHED(xTruncate(f->Real, size)) }
int Sync(sqlite3_file* file, int flags) { ZV_FLUSHED(xSync(f->Real, flags)) }
int FileSize(sqlite3_file* file, sqlite3_int64* size) { ZV_FLUSHED(xFileSize(f->Real, size)) }
int Lock(sqlite3_file* file, int level) { ZV_FLUSHED(xLock(f->Real, level)) }
int Unlock(sqlite3_file* file, int level) { ZV_FLUSHED(xUnlock(f->Real, level)) }
int CheckReservedLock(sqlite3_file* file, int* out) { ZV_FLUSHED(xCheckReservedLock(f->Real, out)) }
int FileControl(sqlite3_file* file, int op, void* arg) { ZV_FLUSHED(xFileControl(f->Real, op, arg)) }
int SectorSize(sqlite3_file* file) { return F(file)->Real->pMethods->xSectorSize(F(file)->Real); }
int DeviceCharacteristics(sqlite3_file* file) {
  return F(file)->Real->pMethods->xDeviceCharacteristics(F(file)->Real);
}
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  ZV_FLUSHED(xShmMap(f->Real, page, size, extend, out))
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) { ZV_FLUSHED(xShmLock(f->Real, offset, n, flags)) }
void ShmBarrier(sqlite3_file* file) { F(file)->Real->pMethods->xShmBarrier(F(file)->Real); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { ZV_FLUSHED(xShmUnmap(f->Real, deleteFlag)) }
int Fetch(sqlite3_file* file, sqlite3_int64 off, int amt, void** out) { ZV_FLUSHED(xFetch(f->Real, off, amt, out)) }
int Unfetch(sqlite3_file* file, sqlite3_int64 off, void* p) { ZV_FLUSHED(xUnfetch(f->Real, off, p)) }
#undef ZV_FLUSHED

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  TFile* f = F(file);
  f->Io.pMethods = nullptr;
  f->Real = reinterpret_cast<sqlite3_file*>(f + 1);
  const int rc = Base->xOpen(Base, name, f->Real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (f->Real->pMethods) f->Real->pMethods->xClose(f->Real);
    return rc;
  }
  if (!f->Real->pMethods) return SQLITE_CANTOPEN;
  // Our methods need the same version as the file's, so SQLite calls no method the
  // base file lacks (a base of version 1 or 2 has no WAL shared memory or fetch).
  if (f->Real->pMethods->iVersion < 3) {
    f->Real->pMethods->xClose(f->Real);
    return SQLITE_CANTOPEN;
  }
  f->Wal = (flags & SQLITE_OPEN_WAL) != 0;
  f->Held = f->Wal ? new (std::nothrow) std::string() : nullptr;
  if (f->Wal && !f->Held) {
    f->Real->pMethods->xClose(f->Real);
    return SQLITE_NOMEM;
  }
  f->HeldAt = 0;
  f->WantPage = f->CommitFrame = false;
  f->Io.pMethods = &Methods;
  return SQLITE_OK;
}

const char* Register() {
  Base = sqlite3_vfs_find(nullptr);
  if (!Base) throw std::runtime_error("SQLite has no default VFS");
  Vfs = *Base;
  Vfs.zName = "zelvorn-wal-writes";
  Vfs.szOsFile = static_cast<int>(sizeof(TFile)) + Base->szOsFile;
  Vfs.pNext = nullptr;
  Vfs.pAppData = nullptr;
  Vfs.xOpen = Open;
  // The rest is the base's, called with the base VFS.
  Vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync) { return Base->xDelete(Base, name, sync); };
  Vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) { return Base->xAccess(Base, name, flags, out); };
  Vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
    return Base->xFullPathname(Base, name, n, out);
  };
  Vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return Base->xDlOpen(Base, name); };
  Vfs.xDlError = [](sqlite3_vfs*, int n, char* out) { Base->xDlError(Base, n, out); };
  Vfs.xDlSym = [](sqlite3_vfs*, void* lib, const char* name) { return Base->xDlSym(Base, lib, name); };
  Vfs.xDlClose = [](sqlite3_vfs*, void* lib) { Base->xDlClose(Base, lib); };
  Vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) { return Base->xRandomness(Base, n, out); };
  Vfs.xSleep = [](sqlite3_vfs*, int us) { return Base->xSleep(Base, us); };
  Vfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return Base->xCurrentTime(Base, out); };
  Vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return Base->xGetLastError(Base, n, out); };
  Vfs.iVersion = 2;  // no system call overrides
  Vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) { return Base->xCurrentTimeInt64(Base, out); };
  Methods = sqlite3_io_methods{3,     Close,        Read,     Write,   Truncate,  Sync,    FileSize, Lock,
                               Unlock, CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics,
                               ShmMap, ShmLock,      ShmBarrier, ShmUnmap, Fetch, Unfetch};
  if (sqlite3_vfs_register(&Vfs, 0) != SQLITE_OK) throw std::runtime_error("cannot register the SQLite VFS");
  return Vfs.zName;
}

}  // namespace

const char* WalWritesVfs() {
  static const char* const name = Register();
  return name;
}

}  // namespace zv::server
