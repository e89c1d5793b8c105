/*
 * Lets callers on other threads run requests on one transfer thread, which it starts and stops.
 * The session manager and the loop are made and released on that thread, while request_mutex_
 * guards the pointers to them, the table of requests and the token. PostRequest records a request
 * weakly under its id and queues it; the other calls find it again by that id. Watchers have a
 * mutex of their own.
 */
#include "net/http/url_session_manager.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <utility>

#include "extension/thread/framework_thread.h"
#include "net/http/curl_network_session_manager_uv.h"
#include "net/http/message_pump_uv.h"

namespace net {
namespace {

// Never undone: the host may be using libcurl too.
CURLcode StartLibcurl() {
  // A host may exit without cleaning up, and OpenSSL must not then free what a transfer is using.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  return curl_global_init(CURL_GLOBAL_ALL);
}

}  // namespace

URLSessionManager::URLSessionManager() = default;

URLSessionManager::~URLSessionManager() { URLSessionManager::Uninit(); }

bool URLSessionManager::Init(uint32_t max_transfers) {
  [[maybe_unused]] static const CURLcode started_once = StartLibcurl();

  std::unique_lock lock(request_mutex_);
  // When the thread already exists, max_transfers is ignored and the call only waits for the
  // start.
  if (!transfer_thread_) {
    transfer_thread_ = std::make_shared<kbase::FrameworkThread>("http_trans_thread");
    transfer_thread_->SetInitCallback([this, max_transfers] { OnThreadStarted(max_transfers); });
    transfer_thread_->SetCleanupCallback([this] { OnThreadEnding(); });
    base::Thread::Options options;
    options.message_pump_factory = [] { return std::make_unique<MessagePumpForUV>(); };
    transfer_thread_->StartWithOptions(options);
  }
  const auto thread = transfer_thread_;
  // OnThreadStarted takes this mutex on the new thread, so waiting with it held would deadlock.
  lock.unlock();
  thread->WaitUntilThreadStarted();

  lock.lock();
  // Still null when the pump was not usable. The thread is then stopped, and a later Init can try
  // again.
  const bool running = sessions_ != nullptr;
  lock.unlock();
  if (!running) Uninit();
  return running;
}

void URLSessionManager::Uninit() {
  std::unique_lock lock(request_mutex_);
  // OnThreadEnding clears loop_ under the same lock, so the pump still exists here. Stop comes
  // after the unlock, as the ending thread needs the mutex.
  if (loop_) loop_->pump().Quit();
  const auto thread = std::move(transfer_thread_);
  lock.unlock();
  if (thread) thread->Stop();
}

void URLSessionManager::OnThreadStarted(uint32_t max_transfers) {
  // Must be made on the transfer thread, because it takes the current thread's message loop.
  auto loop = std::make_shared<MessageLoopCurrentForUV>();
  if (!loop->pump().is_usable()) return;
  std::lock_guard lock(request_mutex_);
  sessions_ = std::make_unique<CurlNetworkSessionManager>(loop, max_transfers);
  loop_ = std::move(loop);
}

void URLSessionManager::OnThreadEnding() {
  std::unique_lock lock(request_mutex_);
  loop_.reset();
  // Destroyed after the unlock, as the requests that go with it take the lock.
  const auto sessions = std::move(sessions_);
  lock.unlock();
}

uint32_t URLSessionManager::PostRequest(std::shared_ptr<CurlHttpRequest> request) {
  const uint32_t id = request->session_id();
  // The manager must itself be held by std::shared_ptr, or shared_from_this throws.
  request->SetWatcher(shared_from_this());
  // Holds the manager weakly, so a request that outlives it finds nothing to update.
  request->SetDestroyCallback([weak = weak_from_this()](CurlHttpRequest* destroyed) {
    if (const auto self = weak.lock()) self->Forget(destroyed->session_id());
  });

  std::lock_guard lock(request_mutex_);
  requests_[id] = request;
  if (sessions_) {
    if (!request->task_runner()) request->SetTaskRunner(loop_->task_runner());
    sessions_->AddSession(request);
  }
  return id;
}

void URLSessionManager::RemoveRequest(uint32_t id) {
  // Fetched before the lock, which GetRequest takes itself. Declared first, it is also released
  // after the unlock: if this was the last reference, the destroy callback reaches Forget, which
  // locks again.
  const auto request = GetRequest(id);
  std::lock_guard lock(request_mutex_);
  if (!sessions_) return;
  sessions_->RemoveSession(request);
  requests_.erase(id);
}

void URLSessionManager::CancelRequest(uint32_t id) {
  // An unknown id gives null, which the session manager ignores. The order matters as in
  // RemoveRequest.
  const auto request = GetRequest(id);
  std::lock_guard lock(request_mutex_);
  if (sessions_) sessions_->CompleteSessionAndRemoveSoon(request, kTransferCancelled);
}

std::shared_ptr<CurlHttpRequest> URLSessionManager::GetRequest(uint32_t id) {
  std::lock_guard lock(request_mutex_);
  const auto entry = requests_.find(id);
  return entry == requests_.end() ? nullptr : entry->second.lock();
}

void URLSessionManager::Forget(uint32_t id) {
  std::lock_guard lock(request_mutex_);
  requests_.erase(id);
}

void URLSessionManager::SetAppToken(const std::string& token) {
  std::lock_guard lock(request_mutex_);
  app_token_ = token;
}

std::string URLSessionManager::app_token() const {
  std::lock_guard lock(request_mutex_);
  return app_token_;
}

void URLSessionManager::AddWatcher(std::shared_ptr<IURLSessionWatcher> watcher) {
  std::lock_guard lock(watcher_mutex_);
  if (watcher) watchers_.push_back(std::move(watcher));
}

void URLSessionManager::RemoveWatcher(const std::shared_ptr<IURLSessionWatcher>& watcher) {
  std::lock_guard lock(watcher_mutex_);
  // Takes out every entry for this watcher, so one removal undoes repeated additions.
  watchers_.remove(watcher);
}

void URLSessionManager::OnFinished(const std::shared_ptr<CurlHttpRequestBase>& request) {
  std::lock_guard lock(watcher_mutex_);
  // A copy, since a watcher may remove itself.
  const auto watchers = watchers_;
  // The mutex stays held during the calls, so RemoveWatcher on another thread returns only when
  // this round is over.
  for (const auto& watcher : watchers) watcher->OnFinished(request);
}

}  // namespace net
