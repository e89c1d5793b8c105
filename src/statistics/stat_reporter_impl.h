#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "extension/thread/framework_thread.h"
#include "extension/timer/timer.h"
#include "statistics/event_queues.h"
#include "statistics/stat_policy.h"
#include "statistics/stat_report.h"
#include "statistics/stat_reporter.h"
#include "statistics/timestamp_provider.h"

namespace net {
class CurlHttpRequest;
}

namespace kiv_statistics {

// The reporter's state, and its dealings with the service. Timer tasks and HTTP completions hold it
// weakly and take `mutex`; every other function here expects it to be held.
struct StatReporter::Impl : std::enable_shared_from_this<Impl> {
  // `result` is the HTTP status, or the transfer's error code.
  using Completion = std::function<void(Impl&, const std::string& body, int result)>;

  uint64_t Now() const { return clock->GetServerTime(/*server_only=*/false); }
  uint64_t MaxAgeMs() const { return uint64_t{policy.max_delay} * 1000; }
  uint64_t IntervalMs(uint32_t seconds) const { return uint64_t{seconds} * 1000 / speed_up; }

  // Posting
  void StartTimer(uint32_t seconds);
  void EnsureTimerPeriod(uint32_t seconds);
  void MoveTimer(std::shared_ptr<base::SingleThreadTaskRunner> runner);
  void PostEvents();
  void PostReport(EventList events);
  void OnPostReport(const EventList& events, const std::string& body, int result);

  // The policy
  void GetPolicy();
  void OnGetPolicyCallback(const std::string& body, int result);
  // False when the attempt has failed.
  bool ReadPolicy(const std::string& body, int result);
  void ApplyPolicy();

  std::shared_ptr<net::CurlHttpRequest> MakeRequest(const std::string& url, Completion completion);

  // Written under the lock; IsAccepting reads them without.
  std::atomic<bool> enabled = true;
  std::atomic<bool> started = false;

  std::recursive_mutex mutex;
  const std::unique_ptr<base::core::IDataSyncTimestampProvider> clock =
      std::make_unique<StatReporterTimestampProvider>();
  std::weak_ptr<net::URLSessionManager> session_manager;
  std::shared_ptr<ILoggingUploader> logging_uploader;
  StatReportCommon common;

  std::map<std::string, std::shared_ptr<StatEvent>> pending;
  EventQueues queues;
  uint64_t last_post_time = 0;

  std::shared_ptr<kbase::FrameworkThread> timer_thread;  // Kept alive while started.
  std::shared_ptr<base::SingleThreadTaskRunner> task_runner;
  std::unique_ptr<kbase::RepeatingTimer> timer;
  uint32_t timer_seconds = 0;  // 0 while the timer is stopped.
  uint32_t speed_up = 1;

  StatPolicy policy;
  RequestDomains domains;
  int32_t request_index = 0;  // Failed attempts of the running cycle.
  uint64_t policy_cycle = 0;  // Tells the running cycle's replies from those of an abandoned one.
};

}  // namespace kiv_statistics
