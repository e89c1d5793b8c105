/*
 * Keeps the last pull's options and experiments in an SQLite file, with one row per option and one
 * row of JSON per experiment. CreateDB must come first; both loads then go through ReadRows and
 * both saves through ReplaceRows, which swaps a table's contents inside one transaction. The
 * result codes travel up unchanged to Succeeded, which turns them into the bool that callers see.
 */
#include "core/abtest/abtest_cache.h"

#include <utility>

#include "extension/file/file_util.h"
#include "extension/json/json_util.h"
#include "extension/log/log.h"

namespace base::core {
namespace {

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS option(key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS abtest(experiment_detail TEXT)",
};

// Both codes mean success: kSQLiteDone is what stepping past the last row gives, kSQLiteOk what
// the other calls give.
bool Succeeded(int result) { return result == db::kSQLiteOk || result == db::kSQLiteDone; }

}  // namespace

void ABTestCache::Delete(const std::string& path) {
  KLOG_APP("[ABTest] Clean mode, delete db cache file: {0}", path);
  if (!kbase::FilePathExists(path, /*is_directory=*/false)) return;
  // SQLite keeps its write-ahead log and shared memory beside the database; a leftover log must
  // not meet a new file of the same name.
  for (const char* suffix : {"", "-wal", "-shm"}) kbase::DeleteFile(path + suffix);
}

bool ABTestCache::CreateDB(const std::string& path) {
  if (!database_.Open(path.c_str(), /*key=*/{})) {
    KLOG_ERR("[ABTest] CreateDB failed, error code: {0}", database_.GetLastErrorCode());
    return false;
  }
  bool created = true;
  for (const char* statement : kSchema) {
    if (const int result = database_.Execute(statement); !Succeeded(result)) {
      KLOG_ERR("[ABTest] CreateDB error excuting {0}, error code: {1}", statement, result);
      // The loop goes on after a failure, so that each failing statement is logged.
      created = false;
    }
  }
  return created;
}

bool ABTestCache::LoadOption(ABTestOptions& options) {
  const int result = ReadRows("SELECT * FROM option;", 2,
                              [&](const Row& row) { options.emplace(row[0], row[1]); });
  KLOG_PRO("[ABTest] Load option from database, result: {0}", result);
  return Succeeded(result);
}

bool ABTestCache::LoadABTest(ABTestExperiments& experiments) {
  const int result = ReadRows("SELECT * FROM abtest;", 1, [&](const Row& row) {
    Json::Value json;
    // A row that is no JSON object, or has a member of the wrong type, is skipped; the load still
    // succeeds.
    if (!kbase::ParseJsonObject(row[0], &json)) return;
    if (const auto experiment = ABTestExperiment::FromStored(json)) {
      experiments.emplace(experiment->TableKey(), *experiment);
    }
  });
  KLOG_PRO("[ABTest] Load A/B test from database, result: {0}", result);
  return Succeeded(result);
}

bool ABTestCache::SaveOption(const ABTestOptions& options) {
  std::vector<Row> rows;
  Json::Value logged(Json::objectValue);
  for (const auto& [key, value] : options) {
    rows.push_back({key, value});
    logged[key] = value;
  }
  const int result =
      ReplaceRows("DELETE FROM option;", "INSERT INTO option(key, value) VALUES(?, ?);", rows);
  if (!Succeeded(result)) {
    KLOG_ERR("[ABTest] SaveOption failed, error code: {0}", result);
    return false;
  }
  KLOG_PRO("[ABTest] SaveOption: {0}", kbase::ToCompactJson(logged));
  return true;
}

bool ABTestCache::SaveABTest(const ABTestExperiments& experiments) {
  std::vector<Row> rows;
  Json::Value logged(Json::arrayValue);
  for (const auto& [key, experiment] : experiments) {
    // append returns the stored element, so the row and the log line share one conversion.
    rows.push_back({kbase::ToCompactJson(logged.append(experiment.ToStored()))});
  }
  const int result =
      ReplaceRows("DELETE FROM abtest;", "INSERT INTO abtest(experiment_detail) VALUES(?);", rows);
  if (!Succeeded(result)) {
    KLOG_ERR("[ABTest] SaveABTest failed, error code: {0}", result);
    return false;
  }
  KLOG_APP("[ABTest] SaveABTest: {0}", kbase::ToCompactJson(logged));
  return true;
}

int ABTestCache::ReadRows(const char* query, int columns,
                          const std::function<void(const Row&)>& use) {
  db::SQLiteStatement statement;
  int result = database_.Query(statement, query);
  if (result != db::kSQLiteOk) return result;
  // Ends with kSQLiteDone after the last row, at once for an empty table, or with the error that
  // stopped it.
  while ((result = statement.NextRow()) == db::kSQLiteRow) {
    Row row;
    for (int column = 0; column < columns; ++column) {
      // An SQL NULL comes as a null pointer, from which a string must not be built.
      const auto* text = reinterpret_cast<const char*>(statement.GetTextField(column));
      row.emplace_back(text ? text : "");
    }
    use(row);
  }
  return result;
}

// Not an SQLiteAutoTransaction, which would commit the deletion even when an insertion fails.
int ABTestCache::ReplaceRows(const char* clear, const char* insert, const std::vector<Row>& rows) {
  int result = database_.Execute("BEGIN");
  if (Succeeded(result)) result = database_.Execute(clear);
  for (const Row& row : rows) {
    // After the first failure the remaining rows are skipped: if the second of three fails, the
    // third is not tried and the rollback brings the old rows back.
    if (Succeeded(result)) result = InsertRow(insert, row);
  }
  if (Succeeded(result)) result = database_.Execute("END");
  // Its own result is dropped, so that the caller gets the error that caused it.
  if (!Succeeded(result)) database_.Execute("ROLLBACK");
  return result;
}

int ABTestCache::InsertRow(const char* insert, const Row& row) {
  db::SQLiteStatement statement;
  int result = database_.Query(statement, insert);
  int parameter = 0;
  for (const std::string& value : row) {
    // SQLite numbers parameters from 1, hence the increment before the use.
    if (Succeeded(result)) result = statement.BindText(++parameter, value.c_str());
  }
  return Succeeded(result) ? statement.NextRow() : result;
}

}  // namespace base::core
