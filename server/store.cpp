#include "server/store.h"

#include "server/migrations.h"

namespace zv::server {

int LatestSchemaVersion() { return static_cast<int>(Migrations(TDialect::Sqlite).size()); }

std::unique_ptr<TScoreStore> OpenStore(const std::string& database, int connections) {
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(database, connections);
  return OpenSqliteStore(database, connections);
}

}  // namespace zv::server
