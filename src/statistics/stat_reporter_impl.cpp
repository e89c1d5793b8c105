/*
 * Fetches the reporting policy, then posts queued events to the endpoint it names. GetPolicy asks
 * one domain per attempt until ReadPolicy takes a reply; ApplyPolicy then starts the timer, whose
 * ticks run PostEvents. That drains the queues into reports for PostReport, and OnPostReport puts
 * timed-out events back. Ticks and completions first lock a weak pointer and then the mutex, so
 * they never prolong the reporter's life between calls and do nothing once it has gone.
 */
#include "statistics/stat_reporter_impl.h"

#include <utility>

#include "extension/json/json_util.h"
#include "extension/log/log.h"
#include "extension/zip/gzip.h"
#include "net/http/curl_http_request.h"
#include "net/http/url_session_manager.h"

namespace kiv_statistics {
namespace {

constexpr int kSuccess = 200;
constexpr int32_t kRequestTimeoutMs = 5000;
constexpr char kReportPath[] = "/statics/report/common/form";

}  // namespace

// `completion` runs under the mutex, and not at all if the reporter has gone by then. Of the two
// numbers the request reports, only `result` is passed on.
std::shared_ptr<net::CurlHttpRequest> StatReporter::Impl::MakeRequest(const std::string& url,
                                                                      Completion completion) {
  auto request = std::make_shared<net::CurlHttpRequest>(
      url, [weak = weak_from_this(), completion = std::move(completion)](
               const auto& /*headers*/, const std::shared_ptr<std::string>& body, int /*code*/,
               int result, const auto& /*statistics*/) {
        const auto self = weak.lock();
        if (!self) return;
        // Declared after `self`, so the mutex is unlocked before what may be the last reference to
        // its owner is dropped.
        std::lock_guard lock(self->mutex);
        completion(*self, *body, result);
      });
  request->UseProcessProxy();
  request->SetTimeout(kRequestTimeoutMs);
  return request;
}

// The period counts anew from this call, which may come from the old timer's own tick by way of
// PostEvents. With a speed-up of 10, 30 seconds become 30 * 1000 / 10 = 3000 ms.
void StatReporter::Impl::StartTimer(uint32_t seconds) {
  timer_seconds = seconds;
  // A fresh timer, so that no tick is left behind on a former thread.
  timer = std::make_unique<kbase::RepeatingTimer>();
  timer->SetTaskRunner(task_runner);
  timer->Start(base::TimeDelta::FromMilliseconds(static_cast<int64_t>(IntervalMs(seconds))),
               [weak = weak_from_this()] {
                 const auto self = weak.lock();
                 if (!self) return;
                 std::lock_guard lock(self->mutex);
                 self->PostEvents();
               });
}

void StatReporter::Impl::EnsureTimerPeriod(uint32_t seconds) {
  // A timer that has the right period is left alone, as a restart would put off its next tick.
  if (started && timer_seconds != seconds) StartTimer(seconds);
}

void StatReporter::Impl::MoveTimer(std::shared_ptr<base::SingleThreadTaskRunner> runner) {
  task_runner = std::move(runner);
  // Without a timer the runner is just stored, for the next StartTimer to use.
  if (timer) StartTimer(timer_seconds);
}

void StatReporter::Impl::PostEvents() {
  const uint64_t now = Now();
  // Both early returns come before anything is collected, so the events stay queued for a later
  // tick.
  if (queues.empty() || policy.endpoint.empty()) return;
  // With a minimum of 5 seconds and no speed-up, a tick 4999 ms after the last pass is dropped and
  // one at 5000 ms goes on. Should the clock have gone back, the unsigned difference wraps to a
  // huge number and the pass goes ahead.
  if (now - last_post_time < IntervalMs(policy.min_interval)) return;
  // The pass's start, from which the timer measures too; its end would cost every other fast tick.
  last_post_time = now;

  auto reports = queues.CollectEvents(policy.max_size, common.app_key, now, MaxAgeMs());
  // Nothing is left to send, so the slow period will do. If events remain, the present period
  // stays.
  if (queues.empty()) EnsureTimerPeriod(policy.max_interval);
  for (auto& [report_key, events] : reports) PostReport(std::move(events));
}

void StatReporter::Impl::PostReport(EventList events) {
  const std::string url = policy.endpoint + kReportPath;
  const std::string report = WriteStatReport(BuildStatReport(common, events));
  KLOG_PRO("[statistics] report json to {0}, data: {1}", url, MaskAppKeys(report, common.app_key));
  const auto manager = session_manager.lock();
  if (!manager) {
    KLOG_ERR("[statistics] failed to post report request.");
    return;
  }

  // The events have left the queues, so they travel with the request in case OnPostReport has to
  // requeue them.
  const auto request = MakeRequest(
      url, [events = std::move(events)](Impl& self, const std::string& body, int result) {
        self.OnPostReport(events, body, result);
      });
  request->AddHeader("Content-Type", "application/json");
  // Belongs to the GzipCompress call below: change one and the other must follow.
  request->AddHeader("Content-Encoding", "gzip");
  request->AddHeader("sdktype", common.sdk_type);
  request->SetPostFields(kbase::GzipCompress(report));
  // Or every failed report would bring about another.
  request->SetNotifyWatcher(false);
  manager->PostRequest(request);
}

void StatReporter::Impl::OnPostReport(const EventList& events, const std::string& body,
                                      int result) {
  KLOG_APP("[statistics] post report info result: {0}, content = {1}", result,
           MaskAppKeys(body, common.app_key));
  // Only a timeout is worth another try; after any other result, good or bad, the events are let
  // go. Nothing is queued again after a stop.
  if (result != net::kTransferTimedOut || !started) return;
  if (queues.Requeue(events)) {
    KLOG_ERR("[statistics] repost failed report.");
  } else {
    KLOG_ERR("[statistics] failed to repost timeout events, queue is full.");
  }
}

void StatReporter::Impl::GetPolicy() {
  // With three domains, the call that follows the third failure finds 3 >= 3, clears the app key
  // and ends the cycle.
  if (request_index >= domains.count()) {
    KLOG_WAR(
        "[statistics] current request index is large than max request index. current request "
        "index: {0}, max request index is: {1}.",
        request_index, domains.count() - 1);
    common.app_key.clear();
    return;
  }

  const std::string url = MakePolicyUrl(domains.Advance(), common);
  KLOG_APP("[statistics] formated request URL: {0}", MaskAppKeys(url, common.app_key));
  const auto manager = session_manager.lock();
  if (!manager) {
    KLOG_ERR("[statistics] failed to post get policy request.");
    return;
  }
  manager->PostRequest(
      MakeRequest(url, [cycle = policy_cycle](Impl& self, const std::string& body, int result) {
        // A late reply would otherwise raise the newer cycle's failure count or replace its
        // policy.
        if (cycle == self.policy_cycle) self.OnGetPolicyCallback(body, result);
      }));
}

void StatReporter::Impl::OnGetPolicyCallback(const std::string& body, int result) {
  if (ReadPolicy(body, result)) return;
  // Counted before the next call, whose limit check relies on it. The next attempt follows at
  // once, without a delay.
  ++request_index;
  GetPolicy();
}

// Two codes have to be 200: the transfer's `result`, then the `code` inside the JSON reply. Every
// false makes OnGetPolicyCallback try again.
bool StatReporter::Impl::ReadPolicy(const std::string& body, int result) {
  const auto unreadable = [&] {
    KLOG_ERR(
        "[statistics] failed to parse policy json string. content: {0}, code: {1}, Rerty get "
        "policy json.",
        MaskAppKeys(body, common.app_key), result);
    return false;
  };

  Json::Value reply;
  if (result != kSuccess || !kbase::ParseJsonObject(body, &reply)) return unreadable();
  const Json::Value* const code = kbase::FindJsonMember(reply, "code");
  // An object without a code ends the cycle quietly: no retry follows and the present policy stays
  // in force.
  if (!code) return true;
  if (!code->isInt()) return unreadable();
  if (code->asInt() != kSuccess) {
    KLOG_ERR("[statistics] parse statistics policy error code: {0}, message: {1}", code->asInt(),
             MaskAppKeys(kbase::JsonString(reply, "msg"), common.app_key));
    return false;
  }
  const Json::Value* const data = kbase::FindJsonMember(reply, "data");
  if (!data) {
    KLOG_ERR("[statistics] policy response has no data field.");
    return false;
  }
  if (!policy.Update(*data)) return unreadable();
  ApplyPolicy();
  return true;
}

void StatReporter::Impl::ApplyPolicy() {
  // The next cycle starts with its full number of attempts.
  request_index = 0;
  KLOG_APP(
      "[statistics] get policy successfully. end point: {0}, max delay: {1}, min interval: {2}, "
      "max interval: {3}, max size: {4}, fetch log: {5}",
      policy.endpoint, policy.max_delay, policy.min_interval, policy.max_interval, policy.max_size,
      policy.log_fetch);
  StartTimer(policy.max_interval);
  if (policy.log_fetch && logging_uploader) logging_uploader->Start(common.app_key);
}

}  // namespace kiv_statistics
