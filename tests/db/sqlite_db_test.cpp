/*
 * Checks the SQLite wrapper: binding and reading values, keys, failed opens, statements that
 * outlive a close, and transactions. Each test gets a folder and a connection of its own.
 * CountRows opens the same file a second time, so it sees only what has reached the file and can
 * be read with the given key.
 */
#include "db/sqlite_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/files.h"

namespace base::db {
namespace {

using testing::HasSubstr;
using testing::Not;

class SQLiteTest : public testing::Test {
 protected:
  // -1 when the table cannot be read with this key.
  int CountRows(const std::string& key) {
    // The statement is declared after its connection and so is destroyed first; a connection with
    // a live statement refuses to close, as a test below shows.
    SQLiteDB reader;
    SQLiteStatement count;
    if (!reader.Open(path_.c_str(), key) ||
        reader.Query(count, "SELECT count(*) FROM t") != kSQLiteOk) {
      return -1;
    }
    return count.NextRow() == kSQLiteRow ? count.GetIntField(0) : -1;
  }

  kiv_test::TempDir folder_;
  // Built from folder_, so it has to be declared after it.
  const std::string path_ = folder_ / "store.db";
  SQLiteDB db_;
};

TEST_F(SQLiteTest, BoundValuesComeBack) {
  ASSERT_TRUE(db_.Open(path_.c_str(), ""));
  ASSERT_EQ(db_.Execute("CREATE TABLE t(a, b, c, d)"), kSQLiteOk);
  SQLiteStatement statement;
  ASSERT_EQ(db_.Query(statement, "INSERT INTO t VALUES(?, ?, ?, NULL)"), kSQLiteOk);
  std::string text = "it's'); --cut";
  statement.BindInt(1, -7);
  statement.BindInt64(2, int64_t{1} << 40);
  // The length of 10 cuts the text after the two dashes. The buffer is overwritten before the
  // statement runs, so the old text can come back only if the binding took a copy.
  statement.BindText(3, text.c_str(), 10);
  text.assign(text.size(), 'x');
  EXPECT_EQ(statement.NextRow(), kSQLiteDone);

  ASSERT_EQ(db_.Query(statement, "SELECT * FROM t"), kSQLiteOk);
  ASSERT_EQ(statement.NextRow(), kSQLiteRow);
  EXPECT_EQ(statement.GetIntField(0), -7);
  EXPECT_EQ(statement.GetInt64Field(1), int64_t{1} << 40);
  EXPECT_STREQ(reinterpret_cast<const char*>(statement.GetTextField(2)), "it's'); --");
  EXPECT_EQ(statement.GetTextField(3), nullptr);
  EXPECT_EQ(statement.NextRow(), kSQLiteDone);
  EXPECT_TRUE(kiv_test::ReadFile(path_).starts_with("SQLite format 3"));
}

TEST_F(SQLiteTest, KeyedDatabaseIsUnreadableWithoutItsKey) {
  ASSERT_TRUE(db_.Open(path_.c_str(), "right"));
  ASSERT_EQ(db_.Execute("CREATE TABLE t(a); INSERT INTO t VALUES('top secret')"), kSQLiteOk);
  ASSERT_TRUE(db_.Close());

  EXPECT_THAT(kiv_test::ReadFile(path_), Not(HasSubstr("top secret")));
  EXPECT_EQ(CountRows(""), -1);
  EXPECT_EQ(CountRows("wrong"), -1);
  EXPECT_EQ(CountRows("right"), 1);
}

TEST_F(SQLiteTest, FailedOpenLeavesNothingToUse) {
  ASSERT_TRUE(db_.Open(path_.c_str(), ""));
  // A failed Open also gives up the connection that was open before: the calls below find none and
  // report misuse, while the last error code reads as OK.
  EXPECT_FALSE(db_.Open(nullptr, ""));
  EXPECT_FALSE(db_.Open((folder_ / "no/such/folder.db").c_str(), "key"));

  SQLiteStatement statement;
  EXPECT_EQ(db_.Query(statement, "SELECT 1"), kSQLiteMisuse);
  EXPECT_EQ(db_.Execute("SELECT 1"), kSQLiteMisuse);
  EXPECT_EQ(db_.GetLastErrorCode(), kSQLiteOk);
  EXPECT_EQ(statement.BindInt(1, 1), kSQLiteMisuse);
  EXPECT_EQ(statement.NextRow(), kSQLiteMisuse);
  EXPECT_EQ(statement.GetTextField(0), nullptr);
  EXPECT_EQ(statement.Finalize(), kSQLiteOk);
}

TEST_F(SQLiteTest, PreparedStatementKeepsTheConnectionOpen) {
  ASSERT_TRUE(db_.Open(path_.c_str(), ""));
  SQLiteStatement statement;
  ASSERT_EQ(db_.Query(statement, "SELECT 1"), kSQLiteOk);
  EXPECT_FALSE(db_.Close());
  // Open has to close the old connection first, which the live statement prevents, so it fails and
  // the old connection stays usable.
  EXPECT_FALSE(db_.Open((folder_ / "other.db").c_str(), "key"));

  // The key of the refused Open has not reached the first file.
  statement.Finalize();
  EXPECT_EQ(db_.Execute("CREATE TABLE t(a)"), kSQLiteOk);
  EXPECT_TRUE(db_.Close());
  EXPECT_EQ(CountRows(""), 0);
}

TEST_F(SQLiteTest, TransactionCommitsAtItsEndDespiteAFailedStatement) {
  constexpr int kConstraintFailed = 19;
  ASSERT_TRUE(db_.Open(path_.c_str(), ""));
  db_.Execute("CREATE TABLE t(a UNIQUE)");
  {
    // A null database is accepted, and nothing is begun or committed for it.
    const SQLiteAutoTransaction nothing(nullptr);
    const SQLiteAutoTransaction transaction(&db_);
    db_.Execute("INSERT INTO t VALUES(1)");
    EXPECT_EQ(db_.Execute("INSERT INTO t VALUES(1)"), kConstraintFailed);
    EXPECT_EQ(db_.GetLastErrorCode(), kConstraintFailed);
    // The second connection sees no row until the scope ends. The commit then keeps the first
    // insert, although the second one failed.
    EXPECT_EQ(CountRows(""), 0);
  }
  EXPECT_EQ(CountRows(""), 1);
}

}  // namespace
}  // namespace base::db
