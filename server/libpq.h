#pragma once
// libpq, loaded when the first PostgreSQL connection is opened. Linking it would make
// every start of the program load it and the ~20 libraries it needs (Kerberos, LDAP,
// TLS...), which costs SQLite deployments tens of milliseconds of start-up for nothing.
#include <libpq-fe.h>

namespace zv::server {

#define ZV_LIBPQ_FUNCTIONS(X)                                                                                       \
  X(PQconnectdb) X(PQstatus) X(PQerrorMessage) X(PQfinish) X(PQreset) X(PQexec) X(PQexecParams) X(PQprepare) \
  X(PQexecPrepared) X(PQresultStatus) X(PQclear) X(PQntuples) X(PQgetvalue) X(PQgetlength) X(PQgetisnull)        \
  X(PQcmdTuples) X(PQresultErrorField) X(PQserverVersion)

struct TLibpq {
#define ZV_LIBPQ_MEMBER(f) decltype(&::f) f = nullptr;
  ZV_LIBPQ_FUNCTIONS(ZV_LIBPQ_MEMBER)
#undef ZV_LIBPQ_MEMBER
};

// The library's functions; loaded on the first call. Throws TStoreError when libpq
// cannot be loaded.
const TLibpq& Libpq();

}  // namespace zv::server
