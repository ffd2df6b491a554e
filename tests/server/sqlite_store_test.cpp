// The SQLite store's own ways of writing: WAL frames gathered into one write before a
// commit is published, checkpoints in a thread of their own. What it writes must be
// what plain SQLite, in another connection, reads at once and finds sound.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <thread>

#include "server/sqlite_wal_writes.h"
#include "server/store.h"

namespace zv::server {
namespace {

class TPlainReader {
 public:
  explicit TPlainReader(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  ~TPlainReader() { sqlite3_close(Db); }
  std::string One(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Db, sql, -1, &st, nullptr) != SQLITE_OK) return std::string("error: ") + sqlite3_errmsg(Db);
    std::string out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else out = std::string("error: ") + sqlite3_errmsg(Db);
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* Db = nullptr;
};

struct TSqliteStoreTest : testing::Test {
  std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                              ("zelvorn-sqlite-store-" + std::to_string(::getpid()) + "-" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string Path = (Dir / "scores.db").string();
  void SetUp() override {
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
};

// Batches of every size from 1 to 40 (1 to some 200 WAL frames, past the checkpoint
// threshold several times, with names long enough to split index pages): after each
// commit another connection, through SQLite's own file access, sees every result, and
// the file passes SQLite's integrity check while the store is open and after it closed.
TEST_F(TSqliteStoreTest, EveryCommitIsWholeForAnotherConnection) {
  int64_t stored = 0;
  {
    auto store = OpenSqliteStore(Path, 4);
    TPlainReader reader(Path);
    for (int round = 0; round < 12; ++round) {
      for (size_t size = 1; size <= 40; ++size) {
        std::vector<TNewResult> batch;
        for (size_t k = 0; k < size; ++k, ++stored)
          batch.push_back({"record-" + std::to_string(stored), std::string(30, 'a' + stored % 26) + std::to_string(stored),
                           static_cast<int32_t>(stored * 7919 % 50000), 1700000000 + stored});
        store->AddBatch(batch);
        ASSERT_EQ(reader.One("SELECT COUNT(*) FROM results"), std::to_string(stored)) << "after a batch of " << size;
        ASSERT_EQ(reader.One("SELECT COUNT(*) FROM best"), std::to_string(stored));
      }
    }
    EXPECT_EQ(reader.One("PRAGMA integrity_check"), "ok");
  }
  TPlainReader reader(Path);
  EXPECT_EQ(reader.One("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(reader.One("SELECT COUNT(*) FROM results"), std::to_string(stored));
  EXPECT_EQ(reader.One("SELECT SUM(names) FROM score_counts"), std::to_string(stored));
}

// A transaction larger than the page cache writes pages to the WAL before its commit
// and, when it changes such a page again, rewrites it in place and then the checksums
// of every frame from there to the commit frame. A copy of the files taken the moment
// the commit returns (as a killed process leaves them) must recover every row.
TEST_F(TSqliteStoreTest, ACommitThatRewroteSpilledFramesSurvivesTheProcess) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, WalWritesVfs()), SQLITE_OK);
  const auto exec = [&](const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  };
  exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=10; PRAGMA wal_autocheckpoint=0");
  exec("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)");
  exec("BEGIN");
  for (int i = 0; i < 2000; ++i) exec("INSERT INTO t VALUES(" + std::to_string(i) + ", printf('%.200c', 'a'))");
  exec("UPDATE t SET v = 'changed' WHERE id < 50");
  exec("COMMIT");
  const std::filesystem::path copy = Dir / "copy.db";
  std::filesystem::copy_file(Path, copy);
  std::filesystem::copy_file(Path + "-wal", copy.string() + "-wal");
  sqlite3_close(db);
  TPlainReader reader(copy.string());
  EXPECT_EQ(reader.One("SELECT COUNT(*) FROM t"), "2000");
  EXPECT_EQ(reader.One("SELECT COUNT(*) FROM t WHERE v = 'changed'"), "50");
  EXPECT_EQ(reader.One("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace zv::server
