#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A thin layer over SQLite. Results are SQLite's own codes; nothing is logged or thrown.
namespace base::db {

inline constexpr int kSQLiteOk = 0;
inline constexpr int kSQLiteMisuse = 21;  // No connection, no statement or no SQL text.
inline constexpr int kSQLiteRow = 100;
inline constexpr int kSQLiteDone = 101;

inline constexpr int kOpenReadOnly = 0x1;
inline constexpr int kOpenReadWrite = 0x2;
inline constexpr int kOpenCreate = 0x4;
inline constexpr int kOpenSerialized = 0x10000;
inline constexpr int kOpenDefault = kOpenReadWrite | kOpenCreate | kOpenSerialized;

// One prepared statement, filled by SQLiteDB::Query. It must go before its connection closes.
class SQLiteStatement {
 public:
  // Parameters count from 1. The text is copied; a negative length means up to its zero byte.
  int BindInt(int index, int32_t value);
  int BindInt64(int index, int64_t value);
  int BindText(int index, const char* text, int length = -1);

  // kSQLiteRow, kSQLiteDone or an error.
  int NextRow();

  // Columns count from 0. The text is null for NULL, and lasts until the next step.
  int32_t GetIntField(int column);
  int64_t GetInt64Field(int column);
  const unsigned char* GetTextField(int column);

  // Releases the statement. Returns the error of its last step, if that failed.
  int Finalize();

 private:
  friend class SQLiteDB;
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };

  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// One connection. It holds no lock: one thread at a time opens and closes it.
class SQLiteDB {
 public:
  using RowCallback = int (*)(void* argument, int column_count, char** values, char** names);

  SQLiteDB() = default;
  ~SQLiteDB();
  SQLiteDB(const SQLiteDB&) = delete;
  SQLiteDB& operator=(const SQLiteDB&) = delete;

  // Closes the present connection and opens `path`, enciphered with `key` unless that is empty.
  // A wrong key shows only at the first query. If the key cannot be applied at all, the
  // connection stays open so that GetLastErrorCode can tell why.
  bool Open(const char* path, const std::string& key, int flags = kOpenDefault);

  // Fails, keeping the connection, while statements are still prepared.
  bool Close();

  // Prepares `sql` into `statement`, in place of what that held.
  int Query(SQLiteStatement& statement, const char* sql, int length = -1);

  // Runs one or more statements.
  int Execute(const char* sql, RowCallback callback = nullptr, void* argument = nullptr);

  int GetLastErrorCode() const;

 private:
  sqlite3* connection_ = nullptr;
};

// Runs its scope in one transaction, which it always commits: a failed statement does not undo
// the others. Does nothing for a null database.
class SQLiteAutoTransaction {
 public:
  explicit SQLiteAutoTransaction(SQLiteDB* database);
  ~SQLiteAutoTransaction();
  SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
  SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

 private:
  SQLiteDB* const database_;
};

}  // namespace base::db
