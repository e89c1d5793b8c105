#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/abtest/abtest_experiment.h"
#include "db/sqlite_db.h"

namespace base::core {

using ABTestOptions = std::map<std::string, std::string>;

// The database in which the last pull's result outlives the process. The client's lock guards it.
class ABTestCache {
 public:
  // Deletes the database's files.
  static void Delete(const std::string& path);

  // Opens the database and makes its tables.
  bool CreateDB(const std::string& path);
  void Close() { database_.Close(); }

  // These two add the stored entries whose keys are still free.
  bool LoadOption(ABTestOptions& options);
  bool LoadABTest(ABTestExperiments& experiments);

  // These two replace all the rows of their table, or none.
  bool SaveOption(const ABTestOptions& options);
  bool SaveABTest(const ABTestExperiments& experiments);

 private:
  using Row = std::vector<std::string>;

  // These answer SQLite's result codes.
  int ReadRows(const char* query, int columns, const std::function<void(const Row&)>& use);
  int ReplaceRows(const char* clear, const char* insert, const std::vector<Row>& rows);
  int InsertRow(const char* insert, const Row& row);

  db::SQLiteDB database_;
};

}  // namespace base::core
