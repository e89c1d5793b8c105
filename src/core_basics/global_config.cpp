#include "core_basics/global_config.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "base/files/file_enumerator.h"
#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/strings/string_number_conversions.h"
#include "net/http/http_tls.h"

namespace base::core {
namespace {

constinit std::atomic<bool> g_v2_initialized = false;

// A log file, its write buffer, and the copy that is made while it is being shortened.
constexpr std::string_view kLogEndings[] = {").log", ").log.kiv_mmap", ").log.tmp"};

// The number that `digits` spell; none unless all of them are digits.
std::optional<int> ReadDigits(std::string_view digits) {
  int number = 0;
  if (digits.find_first_not_of("0123456789") != std::string_view::npos ||
      !StringToInt(digits, &number)) {
    return std::nullopt;
  }
  return number;
}

// The day of a file named "<prefix>_YYYYMMDD(<process id>)" with one of the log endings; none for
// any other name. A date that the calendar does not have counts as long past.
std::optional<std::chrono::sys_days> DayOfLogFile(std::string_view name) {
  constexpr size_t kDateSize = 8;
  const auto ending = std::ranges::find_if(
      kLogEndings, [name](std::string_view candidate) { return name.ends_with(candidate); });
  if (ending == std::end(kLogEndings)) return std::nullopt;
  name.remove_suffix(ending->size());

  const size_t bracket = name.rfind('(');
  if (bracket == std::string_view::npos || bracket <= kDateSize ||
      name[bracket - kDateSize - 1] != '_' || !ReadDigits(name.substr(bracket + 1))) {
    return std::nullopt;
  }
  const std::optional<int> digits = ReadDigits(name.substr(bracket - kDateSize, kDateSize));
  if (!digits) return std::nullopt;

  const auto date = std::chrono::year(*digits / 10000) / (*digits / 100 % 100) / (*digits % 100);
  return date.ok() ? date : std::chrono::year(1601) / 1 / 1;
}

}  // namespace

void GlobalConfig::SetProtocolTimeout(uint64_t milliseconds) {
  if (milliseconds != 0) protocol_timeout_ = milliseconds;
}

void GlobalConfig::SetClientCAFilePath(const std::string& path) {
  client_ca_file_path_ = path;
  net::SetHttpCAFilePath(path);
}

void GlobalConfig::CleanExpiredLogFiles(const std::string& folder) const {
  const std::chrono::days limit(logReserveDays.load());
  if (limit.count() == kKeepLogsForever) return;
  // In seconds, where no number of days can overflow.
  const auto now = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now());

  FileEnumerator files(FilePath(folder), /*recursive=*/false, FileEnumerator::FILES);
  for (FilePath file = files.Next(); !file.empty(); file = files.Next()) {
    const auto day = DayOfLogFile(file.BaseName().value());
    if (day && now - *day > limit) DeleteFile(file, /*recursive=*/false);
  }
}

void MarkV2Initialized() { g_v2_initialized = true; }
bool IsV2Initialized() { return g_v2_initialized; }
void ClearV2InitializedForTesting() { g_v2_initialized = false; }

}  // namespace base::core
