#include "db/sqlite_db.h"

// Declares the key calls.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC
#endif
#include <sqlite3.h>

namespace base::db {

static_assert(kSQLiteOk == SQLITE_OK && kSQLiteMisuse == SQLITE_MISUSE &&
              kSQLiteRow == SQLITE_ROW && kSQLiteDone == SQLITE_DONE);
static_assert(kOpenReadOnly == SQLITE_OPEN_READONLY && kOpenReadWrite == SQLITE_OPEN_READWRITE &&
              kOpenCreate == SQLITE_OPEN_CREATE && kOpenSerialized == SQLITE_OPEN_FULLMUTEX);

void SQLiteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

int SQLiteStatement::BindInt(int index, int32_t value) { return BindInt64(index, value); }

int SQLiteStatement::BindInt64(int index, int64_t value) {
  return statement_ ? sqlite3_bind_int64(statement_.get(), index, value) : kSQLiteMisuse;
}

int SQLiteStatement::BindText(int index, const char* text, int length) {
  if (!statement_) return kSQLiteMisuse;
  return sqlite3_bind_text(statement_.get(), index, text, length, SQLITE_TRANSIENT);
}

int SQLiteStatement::NextRow() {
  return statement_ ? sqlite3_step(statement_.get()) : kSQLiteMisuse;
}

int32_t SQLiteStatement::GetIntField(int column) {
  return statement_ ? sqlite3_column_int(statement_.get(), column) : 0;
}

int64_t SQLiteStatement::GetInt64Field(int column) {
  return statement_ ? sqlite3_column_int64(statement_.get(), column) : 0;
}

const unsigned char* SQLiteStatement::GetTextField(int column) {
  return statement_ ? sqlite3_column_text(statement_.get(), column) : nullptr;
}

int SQLiteStatement::Finalize() { return sqlite3_finalize(statement_.release()); }

SQLiteDB::~SQLiteDB() {
  if (!connection_) return;
  sqlite3_interrupt(connection_);
  // Should a statement outlive us, this kind of close frees the connection together with it.
  sqlite3_close_v2(connection_);
}

bool SQLiteDB::Open(const char* path, const std::string& key, int flags) {
  if (connection_) sqlite3_interrupt(connection_);
  if (!Close() || !path) return false;
  if (sqlite3_open_v2(path, &connection_, flags, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  if (key.empty()) return true;
  const int key_size = static_cast<int>(key.size());
  return sqlite3_key(connection_, key.data(), key_size) == SQLITE_OK ||
         sqlite3_rekey(connection_, key.data(), key_size) == SQLITE_OK;
}

bool SQLiteDB::Close() {
  if (sqlite3_close(connection_) != SQLITE_OK) return false;
  connection_ = nullptr;
  return true;
}

int SQLiteDB::Query(SQLiteStatement& statement, const char* sql, int length) {
  statement.Finalize();
  if (!connection_ || !sql) return kSQLiteMisuse;
  sqlite3_stmt* prepared = nullptr;
  const int result = sqlite3_prepare_v2(connection_, sql, length, &prepared, nullptr);
  statement.statement_.reset(prepared);
  return result;
}

int SQLiteDB::Execute(const char* sql, RowCallback callback, void* argument) {
  if (!connection_ || !sql) return kSQLiteMisuse;
  return sqlite3_exec(connection_, sql, callback, argument, nullptr);
}

int SQLiteDB::GetLastErrorCode() const {
  return connection_ ? sqlite3_errcode(connection_) : kSQLiteOk;
}

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* database) : database_(database) {
  if (database_) database_->Execute("BEGIN");
}

SQLiteAutoTransaction::~SQLiteAutoTransaction() {
  if (database_) database_->Execute("END");
}

}  // namespace base::db
