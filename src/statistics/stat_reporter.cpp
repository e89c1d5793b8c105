#include "statistics/stat_reporter.h"

#include <utility>
#include <vector>

#include "base/no_destructor.h"
#include "core_basics/system_info.h"
#include "extension/deployment.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "extension/system/system_description.h"
#include "extension/thread/thread_manager.h"
#include "net/base/net_util.h"
#include "statistics/logging_uploader.h"
#include "statistics/stat_reporter_impl.h"

namespace kiv_statistics {
namespace {

// From this many pending events on, those that were never finished in time are weeded out.
constexpr size_t kCrowdedPendingCount = 1000;

template <typename Record>
void StampNetwork(Record& record) {
  record.net_type = kReportedNetType;
  record.net_connect = net::IsOnline();
}

}  // namespace

StatReporter::StatReporter() : impl_(std::make_shared<Impl>()) {}

StatReporter::~StatReporter() { Stop(); }

bool StatReporter::IsAccepting() const { return impl_->enabled && impl_->started; }

void StatReporter::AddEvent(std::shared_ptr<StatEvent> event, bool finish_now) {
  std::lock_guard lock(impl_->mutex);
  if (!event || !IsAccepting()) return;
  if (impl_->pending.size() >= kCrowdedPendingCount) {
    std::erase_if(impl_->pending,
                  [now = impl_->Now(), limit = impl_->MaxAgeMs()](const auto& entry) {
                    return entry.second->Age(now) > limit;
                  });
  }

  auto& clock = *impl_->clock;
  if (event->start_time == 0) event->start_time = clock.GetServerTime(event->UseServerTimeOnly());
  if (event->start_tick == 0) event->start_tick = static_cast<uint64_t>(clock.GetMonotonicTime());
  StampNetwork(*event);
  if (finish_now) {
    FinishEvent(std::move(event));
  } else if (!event->key.empty()) {
    impl_->pending[event->key] = event;
  }
}

void StatReporter::RemoveEvent(const std::string& key) {
  std::lock_guard lock(impl_->mutex);
  impl_->pending.erase(key);
}

std::shared_ptr<StatEvent> StatReporter::GetEvent(const std::string& key) {
  std::lock_guard lock(impl_->mutex);
  const auto found = impl_->pending.find(key);
  return found == impl_->pending.end() ? nullptr : found->second;
}

void StatReporter::FinishEvent(std::shared_ptr<StatEvent> event) {
  std::lock_guard lock(impl_->mutex);
  if (!event || !impl_->enabled) return;
  impl_->pending.erase(event->key);
  if (!event->IsReady() || event->start_time == 0) return;

  if (event->duration == 0) {
    event->duration = static_cast<uint64_t>(impl_->clock->GetMonotonicTime()) - event->start_tick;
  }
  if (event->user_id.empty()) event->user_id = impl_->common.user_id;
  if (impl_->queues.Push(std::move(event)) >= 2 * size_t{impl_->policy.max_size}) {
    impl_->EnsureTimerPeriod(impl_->policy.min_interval);
  }
}

void StatReporter::AddEventExtension(const std::string& key,
                                     const std::shared_ptr<StatEventExt>& extension) {
  std::lock_guard lock(impl_->mutex);
  const auto event = GetEvent(key);
  if (!event || !extension) return;
  StampNetwork(*extension);
  event->AddSubEvent(extension);
}

void StatReporter::SetUserId(const std::string& user_id) {
  std::lock_guard lock(impl_->mutex);
  impl_->common.user_id = user_id;
}

void StatReporter::Init() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->started) return;
  impl_->timer_thread = kbase::ThreadManager::GetGlobalTimerThread();
  if (!impl_->logging_uploader) impl_->logging_uploader = std::make_shared<LoggingUploader>(*this);
  impl_->started = true;
}

void StatReporter::Stop() {
  // Released after the lock: the thread may end with it, and its tick may be waiting for the lock.
  std::shared_ptr<kbase::FrameworkThread> timer_thread;
  std::unique_lock lock(impl_->mutex);
  if (!impl_->started) return;
  impl_->started = false;
  impl_->timer.reset();
  impl_->timer_seconds = 0;
  impl_->task_runner.reset();
  timer_thread = std::move(impl_->timer_thread);
  impl_->pending.clear();
  impl_->queues.clear();
  impl_->common = {};
  ++impl_->policy_cycle;
  const auto uploader = impl_->logging_uploader;
  lock.unlock();
  if (uploader) uploader->Stop();
}

void StatReporter::SetURLSessionManager(const std::shared_ptr<net::URLSessionManager>& manager) {
  std::lock_guard lock(impl_->mutex);
  impl_->session_manager = manager;
}

void StatReporter::SetEnable(bool enabled) {
  std::lock_guard lock(impl_->mutex);
  impl_->enabled = enabled;
}

void StatReporter::SetRequestDomains(const std::string& domains) {
  std::vector<std::string> list;
  kbase::SplitString(domains.empty() ? kbase::GetDeploymentSettings()->statistics_domains : domains,
                     ",", list);
  for (const std::string& domain : list) {
    KLOG_APP("[StatReporter::SetRequestDomains] request domain: {0}", domain);
  }
  std::lock_guard lock(impl_->mutex);
  impl_->domains.Assign(list);
}

void StatReporter::SetTaskRunner(std::shared_ptr<base::SingleThreadTaskRunner> runner) {
  std::lock_guard lock(impl_->mutex);
  if (runner) impl_->MoveTimer(std::move(runner));
}

void StatReporter::ReleaseTaskRunner(const std::shared_ptr<base::SingleThreadTaskRunner>& runner) {
  std::lock_guard lock(impl_->mutex);
  if (runner && runner == impl_->task_runner) impl_->MoveTimer(nullptr);
}

void StatReporter::SetAppkey(const std::string& app_key, uint32_t digest_prefix) {
  std::lock_guard lock(impl_->mutex);
  StatReportCommon& common = impl_->common;
  if (!impl_->started || app_key.empty() || app_key == common.app_key) return;

  const kbase::SystemHardwareInfo hardware = kbase::GetSystemHardwareInfo();
  common.app_key = app_key;
  common.device_id = base::core::SystemInfo::GetDeviceIdDigest(digest_prefix);
  common.manufacturer = hardware.manufacturer;
  common.model = hardware.product_name;
  common.os_name = kbase::GetOSName();
  common.os_version = kbase::GetOSVersionText();
  if (!impl_->enabled) {
    KLOG_APP("[StatReporter::SetAppkey] statistics is disabled.");
    return;
  }
  impl_->request_index = 0;
  ++impl_->policy_cycle;
  impl_->GetPolicy();
}

void StatReporter::SetLoggingUploader(std::shared_ptr<ILoggingUploader> uploader) {
  // Swapped, so that the former one goes after the lock: its threads may be adding an event.
  std::lock_guard lock(impl_->mutex);
  impl_->logging_uploader.swap(uploader);
}

void StatReporter::SpeedUpForTesting(int factor) {
  std::lock_guard lock(impl_->mutex);
  impl_->speed_up = static_cast<uint32_t>(factor);
}

StatReporter& GetStatReporter() {
  static base::NoDestructor<StatReporter> reporter;
  return *reporter;
}

}  // namespace kiv_statistics
