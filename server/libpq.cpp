#include "server/libpq.h"

#include <dlfcn.h>

#include <string>

#include "server/store.h"

namespace zv::server {
namespace {

TLibpq Load() {
  // The library's stable name (Debian's libpq5); never unloaded.
  void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    throw TStoreError(std::string("PostgreSQL needs libpq (Debian package libpq5): ") + (why ? why : "cannot load libpq.so.5"));
  }
  TLibpq pq;
#define ZV_LIBPQ_LOAD(f)                                                                                   \
  pq.f = reinterpret_cast<decltype(pq.f)>(dlsym(lib, #f));                                                 \
  if (!pq.f) throw TStoreError("PostgreSQL: libpq.so.5 has no " #f " (a libpq older than version 10?)");
  ZV_LIBPQ_FUNCTIONS(ZV_LIBPQ_LOAD)
#undef ZV_LIBPQ_LOAD
  return pq;
}

}  // namespace

const TLibpq& Libpq() {
  // A failed load throws out of the initializer, so the next call tries again.
  static const TLibpq pq = Load();
  return pq;
}

}  // namespace zv::server
