// The core's life cycle, thread and services.
#include "core/runtime/kiv_core_impl.h"

#include <utility>

#include "core/link/link_service.h"
#include "core/runtime/kiv_task.h"
#include "core/runtime/memory_report.h"
#include "core_basics/ntp_clock.h"
#include "core_basics/url_session_holder.h"
#include "extension/log/log.h"
#include "extension/thread/framework_thread.h"
#include "net/base/net_util.h"
#include "resilix/resilix_environment.h"

namespace base::core {
namespace {

void StopThreads(const CoreThreadList& threads) {
  for (const auto& thread : threads) thread->Stop();
}

}  // namespace

KivCore_Impl::KivCore_Impl(CoreLine line, CoreId id, const std::string& thread_name,
                           CoreOwnerCallbacks callbacks)
    : CoreDocument(line, id),
      callbacks_(std::move(callbacks)),
      thread_(kbase::CreateFrameworkThread(CoreThreadNumber(line, id), thread_name)) {}

KivCore_Impl::~KivCore_Impl() { Clean(); }

void KivCore_Impl::Init(bool start, const CoreStartOptions& options) {
  const std::shared_ptr<KivCore_Impl> self = shared_from_this();
  std::lock_guard lock(lifecycle_mutex_);
  if (runner_ || !thread_->Start()) return;

  thread_->WaitUntilThreadStarted();
  runner_ = thread_->task_runner();
  for (Timer* timer : std::initializer_list<Timer*>{&timeout_timer_, &resend_timer_, &memory_timer_,
                                                    &offline_timer_}) {
    timer->SetTaskRunner(runner_);
  }
  url_watcher_->SetCore(self);
  packet_watcher_.SetCore(self);
  takes_tasks_ = true;

  reporter_share_.emplace(options);
  if (start) {
    worker_threads_ = StartThreads(callbacks_.on_start_threads);
    EnsureRunning(memory_timer_, timings_.memory_report_ms, &KivCore_Impl::PrintCurrentMem);
    if (!worker_threads_.empty()) reporter_share_->LendThread(worker_threads_[0]->task_runner());
  }
  ResetState(/*keep=*/false);
}

void KivCore_Impl::Clean() {
  std::lock_guard lock(lifecycle_mutex_);
  if (!takes_tasks_) return;

  memory_timer_.Stop();
  reporter_share_.reset();
  StopThreads(std::exchange(worker_threads_, {}));
  KLOG_WAR("Post Clean Task");
  // Refusing new tasks first keeps a busy link from holding the thread alive.
  takes_tasks_ = false;
  thread_->Stop();
  TearDown();
  StopTimers();
  TakeWaitingRequests();
  DropOwnerFunctions();
  qz_resilix::ResilixEnvironment::DestroyResilixObject(GetResilixObjectId());
}

void KivCore_Impl::Reset(bool keep) {
  SetDisconnectReported(true);
  TearDown();
  ResetState(keep);
}

void KivCore_Impl::Logout() {
  DestroyLinkService();
  if (IsDocumentLoaded()) FlushDocument();
}

CoreThreadList KivCore_Impl::StartThreads(const ThreadSupplier& supplier) {
  CoreThreadList threads;
  if (supplier) supplier(shared_from_this(), threads);
  for (const auto& thread : threads) {
    if (thread->Start()) thread->WaitUntilThreadStarted();
  }
  return threads;
}

void KivCore_Impl::ResetState(bool keep) {
  TakeWaitingRequests();
  ForgetLogin();
  serial_ = 0;
  if (!keep) SetFiveStringRecord({});
  // A core that is being cleaned has nobody left to undo what follows.
  if (!takes_tasks_) return;

  Attachments attachments;
  if (!keep) attachments.link_threads = StartThreads(callbacks_.on_link_threads);
  const auto session_manager = GetURLSessionManager();
  session_manager->AddWatcher(url_watcher_);
  attachments.watched_session_manager = session_manager;
  attachments.network_handler_index = net::AddNetworkChangedCallback(
      [weak = weak_from_this()](net::NetworkChangeNotifier::ConnectionType type) {
        if (const auto core = weak.lock()) core->OnNetworkChanged(type);
      });
  KLOG_APP("Attach network changed handler in core object, index = {0}",
           attachments.network_handler_index);
  attachments_ = std::move(attachments);
}

void KivCore_Impl::TearDown() {
  Attachments attachments;
  attachments_.Update([&](Attachments& held) { std::swap(held, attachments); });
  net::RemoveNetworkChangedCallback(attachments.network_handler_index);
  if (const auto session_manager = attachments.watched_session_manager.lock()) {
    session_manager->RemoveWatcher(url_watcher_);
  }
  StopThreads(attachments.link_threads);
  UnloadServices();
  frequency_controller_.Clear();
  CloseDocument();
}

void KivCore_Impl::UnloadServices() {
  std::unique_lock lock(services_mutex_);
  const auto link = std::exchange(link_service_, nullptr);
  auto services = std::exchange(services_, {});
  lock.unlock();

  if (link) CloseLink(*link);
  for (auto& [id, service] : services) {
    const int64_t start = NTPClock::GetLocalTimetick();
    service->OnUnload();
    service->Uninit();
    service.reset();
    KLOG_APP("Unload service: {0}, cost:{1}", id, NTPClock::GetLocalTimetick() - start);
  }
}

bool KivCore_Impl::RegisterService(std::shared_ptr<IService> service) {
  if (!service) return false;
  service->SetCore(weak_from_this());
  std::unique_lock lock(services_mutex_);
  const bool registered = services_.emplace(service->service_id(), service).second;
  lock.unlock();
  if (registered) return service->OnLoad();
  service->Uninit();
  return true;
}

void KivCore_Impl::UnregisterService(uint16_t service_id) {
  std::unique_lock lock(services_mutex_);
  const auto removed = services_.extract(service_id);
  lock.unlock();
  if (!removed) return;
  removed.mapped()->OnUnload();
  removed.mapped()->Uninit();
}

std::shared_ptr<IService> KivCore_Impl::GetService(uint16_t service_id) const {
  std::lock_guard lock(services_mutex_);
  const auto found = services_.find(service_id);
  return found == services_.end() ? nullptr : found->second;
}

bool KivCore_Impl::PostTask(std::function<void()> task) {
  return PostDelayedTask(std::move(task), 0);
}

bool KivCore_Impl::PostDelayedTask(std::function<void()> task, int64_t delay_ms) {
  return task && takes_tasks_ &&
         runner_->PostDelayedTask(FunctionTask(std::move(task)),
                                  TimeDelta::FromMilliseconds(delay_ms));
}

bool KivCore_Impl::IsOnCoreThread() const { return thread_->IsCurrentThread(); }

std::function<void()> KivCore_Impl::Weakly(Step step) {
  return FunctionTask([weak = weak_from_this(), step = std::move(step)] {
    if (const auto core = weak.lock()) step(*core);
  });
}

void KivCore_Impl::EnsureRunning(Timer& timer, int64_t period_ms, void (KivCore_Impl::*step)()) {
  if (takes_tasks_ && !timer.IsRunning()) {
    timer.Start(TimeDelta::FromMilliseconds(period_ms), Weakly(step));
  }
}

void KivCore_Impl::StopTimers() {
  timeout_timer_.Stop();
  resend_timer_.Stop();
}

void KivCore_Impl::PrintCurrentMem() { KLOG_APP("{0}", DescribeMemory()); }

}  // namespace base::core
