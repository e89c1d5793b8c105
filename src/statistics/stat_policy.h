// What the statistics service tells the reporter, and where the reporter asks for it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "statistics/stat_report.h"

namespace kiv_statistics {

// Times are in seconds.
struct StatPolicy {
  // Takes the members of a reply's "data". One that is missing, or a number that is not positive,
  // keeps its value. False, with nothing changed, when a member has the wrong type.
  bool Update(const Json::Value& data);

  std::string endpoint;
  uint32_t max_interval = 30;  // Between passes.
  uint32_t min_interval = 2;   // Between passes while a queue is long.
  uint32_t max_size = 100;     // Events in one pass.
  uint32_t max_delay = 86400;  // The age at which an event is dropped.
  bool log_fetch = false;      // The service wants the log files.
};

// The domains that serve the policy, used in turn.
class RequestDomains {
 public:
  // The domain in use stays, and rejoins the list at the next turn.
  void Assign(const std::vector<std::string>& domains);
  // How many were assigned.
  int32_t count() const { return count_; }

  // Moves on to the next domain, when there is another. Answers it with a scheme and a final slash.
  const std::string& Advance();

 private:
  void SetCurrentEndpoint();

  std::string current_;
  std::deque<std::string> waiting_;
  int32_t count_ = 0;
};

std::string MakePolicyUrl(const std::string& domain, const StatReportCommon& common);

// `text` as it may be logged: without `app_key`, nor the key of any policy URL in it.
std::string MaskAppKeys(std::string text, const std::string& app_key);

}  // namespace kiv_statistics
