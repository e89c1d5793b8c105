/*
 * Drives many libcurl transfers from one libuv loop without blocking it. A new session gets its
 * handle, waits in pending_, and moves to running_ when it is given to the multi handle. Through
 * Hooks libcurl asks for sockets to be watched and for a timer; their events return through Act,
 * which lets libcurl proceed and then collects the finished transfers. When a running session is
 * removed its place becomes free, and a posted task fills it from the queue.
 */
#include "net/http/curl_network_session_manager_uv.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "net/http/message_pump_uv.h"

namespace net {

class CurlNetworkSessionManager::CurlWatcher : public MessagePumpForUV::Watcher {
 public:
  CurlWatcher(CurlNetworkSessionManager& manager, int socket)
      : Watcher(socket), manager_(manager) {}

  void set_session(const Session& session) { session_ = session; }

 private:
  // Sessions may share a connection, so libcurl hears of the event even if this one has gone.
  void OnSocketEvent(int socket, int events, bool error) override {
    const int ready = (events & UV_READABLE ? CURL_CSELECT_IN : 0) |
                      (events & UV_WRITABLE ? CURL_CSELECT_OUT : 0);
    if (manager_.Act(socket, error ? CURL_CSELECT_ERR : ready)) return;
    // If the session has gone, lock() gives null and the call does nothing.
    manager_.CompleteSessionAndRemoveSoon(session_.lock(), kTransferSocketActionFailed);
  }

  CurlNetworkSessionManager& manager_;
  std::weak_ptr<CurlNetworkSession> session_;  // The last to ask for this socket.
};

// libcurl calls plain functions and hands back the `this` that the constructor registered. Being
// nested, they may use the manager's private methods.
struct CurlNetworkSessionManager::Hooks {
  static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* manager, void* /*data*/) {
    static_cast<CurlNetworkSessionManager*>(manager)->OnCurlSocket(easy, socket, what);
    return 0;
  }

  static int OnTimer(CURLM* /*multi*/, long milliseconds, void* manager) {
    static_cast<CurlNetworkSessionManager*>(manager)->SetTimeout(milliseconds);
    return 0;
  }
};

void CurlNetworkSessionManager::MultiDeleter::operator()(void* multi) const {
  curl_multi_cleanup(multi);
}

CurlNetworkSessionManager::CurlNetworkSessionManager(std::shared_ptr<MessageLoopCurrentForUV> loop,
                                                     uint32_t max_running)
    : loop_(std::move(loop)),
      max_running_(std::min(max_running, kMaxConnections)),
      multi_(curl_multi_init()) {
  // Without a multi handle the manager still accepts sessions, and DoAddSession fails each one.
  if (!multi_) return;
  curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETFUNCTION, Hooks::OnSocket);
  curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_.get(), CURLMOPT_TIMERFUNCTION, Hooks::OnTimer);
  curl_multi_setopt(multi_.get(), CURLMOPT_TIMERDATA, this);
  curl_multi_setopt(multi_.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, long{kMaxConnections});
}

// Each running session is passed as a copy, because DoRemoveSession erases the map entry that a
// plain reference would point into. Queued sessions get no further hook, not even OnSessionClosed.
CurlNetworkSessionManager::~CurlNetworkSessionManager() {
  while (!running_.empty()) DoRemoveSession(Session(running_.begin()->second));
  // Callers may keep a queued request, but its handle has no use without us.
  for (const Session& session : pending_) session->easy_handle_.reset();
  // The cleanup closes the connections libcurl has kept and may call the hooks again, so it must
  // come while watchers_ and timer_ still exist. Watchers left after that are stopped here, as
  // they refer to this manager.
  multi_.reset();
  for (const auto& [socket, watcher] : watchers_) watcher->StopWatching();
}

void CurlNetworkSessionManager::AddSession(const Session& session) {
  if (session) Post([this, session] { DoAddSession(session); });
}

void CurlNetworkSessionManager::RemoveSession(const Session& session) {
  if (session) Post([this, session] { DoRemoveSession(session); });
}

void CurlNetworkSessionManager::CompleteSessionAndRemoveSoon(const Session& session, int result) {
  if (session) Post([this, session, result] { DoCompleteSession(session, result); });
}

void CurlNetworkSessionManager::StartNextSession() {
  Post([this] { DoStartNextSession(); });
}

void CurlNetworkSessionManager::Post(base::Closure task, const base::Location& from_here) {
  loop_->task_runner()->PostTask(from_here, ToWeakCallback(std::move(task)));
}

void CurlNetworkSessionManager::DoAddSession(const Session& session) {
  // The handle exists from queuing until closing, so it marks a session that is already taken.
  if (session->easy_handle()) return;
  session->OnSessionQueued();
  // The result stays kTransferNotRun unless SetupSession has set another. No place was taken, so
  // no next start is posted.
  if (!multi_ || !session->CreateHandle()) {
    session->OnTransferFailed();
    session->CloseHandle();
    return;
  }
  pending_.push_back(session);
  StartNextSession();
}

// Every arrival and every departure posts one of these, which keeps the places filled.
void CurlNetworkSessionManager::DoStartNextSession() {
  // A surplus post ends here. With max_running_ at 2 and three arrivals, the first two posts start
  // a session each and the third returns; the next departure posts again and starts the third
  // session.
  if (pending_.empty() || running_.size() >= max_running_) return;
  const Session session = std::move(pending_.front());
  pending_.pop_front();
  // Entered before libcurl gets the handle, since DoRemoveSession ignores a session that is not in
  // running_ and a refused one would then never be closed.
  running_[session->easy_handle()] = session;
  if (curl_multi_add_handle(multi_.get(), session->easy_handle()) != CURLM_OK) {
    DoRemoveSession(session);
  }
}

void CurlNetworkSessionManager::DoCompleteSession(const Session& session, int result) {
  // A cancellation may be posted just before the transfer ends by itself. Whichever is handled
  // first sets the result, and the other stops here.
  if (!session->easy_handle()) return;  // Closed already.
  session->set_result(result);
  // The handle is still open during these hooks, so they can query it.
  session->CollectStatistics();
  if (result == kTransferOk) {
    session->OnTransferSucceeded();
  } else {
    session->OnTransferFailed();
  }
  // A queued session holds no running place, so it is only taken off the queue and closed.
  if (running_.contains(session->easy_handle())) return DoRemoveSession(session);
  std::erase(pending_, session);
  session->CloseHandle();
}

void CurlNetworkSessionManager::DoRemoveSession(const Session& session) {
  // Also passes over queued and closed sessions. The erase frees the place, and the handle must
  // leave the multi handle before CloseHandle frees it.
  if (running_.erase(session->easy_handle()) == 0) return;
  curl_multi_remove_handle(multi_.get(), session->easy_handle());
  session->CloseHandle();
  StartNextSession();
}

void CurlNetworkSessionManager::OnCurlSocket(void* easy, int socket, int what) {
  if (what == CURL_POLL_REMOVE) {
    // A stopped watcher refuses any further watch, so it leaves the map at once. If the system
    // reuses the number for a new socket, that one gets a new watcher.
    if (const auto entry = watchers_.extract(socket)) entry.mapped()->StopWatching();
    return;
  }
  // A handle that is not in running_ gives a null session. Its socket is watched all the same, but
  // a failed watch then completes nothing.
  const auto running = running_.find(easy);
  const Session session = running == running_.end() ? nullptr : running->second;
  std::shared_ptr<CurlWatcher>& watcher = watchers_[socket];
  if (!watcher) watcher = std::make_shared<CurlWatcher>(*this, socket);
  watcher->set_session(session);
  // CURL_POLL_INOUT has both bits, so it asks for both libuv events.
  const int events =
      (what & CURL_POLL_IN ? UV_READABLE : 0) | (what & CURL_POLL_OUT ? UV_WRITABLE : 0);
  if (!loop_->WatchFileDescriptor(watcher.get(), events)) {
    CompleteSessionAndRemoveSoon(session, kTransferSocketActionFailed);
  }
}

void CurlNetworkSessionManager::SetTimeout(long milliseconds) {
  // A negative time means that libcurl has no deadline. Zero still goes through the timer, because
  // libcurl must not be entered again from its own hook.
  if (milliseconds < 0) return timer_.Stop();
  timer_.Start(base::TimeDelta::FromMilliseconds(milliseconds),
               [this] { Act(CURL_SOCKET_TIMEOUT, 0); });
}

bool CurlNetworkSessionManager::Act(int socket, int flags) {
  int running_handles = 0;
  const CURLMcode result = curl_multi_socket_action(multi_.get(), socket, flags, &running_handles);
  // Done even when the action failed, so that transfers which have ended still complete.
  CheckMultiInfo();
  // libcurl names each deadline once. If the timer came a moment early by its clock, it is silent.
  if (long milliseconds = -1;
      !timer_.IsRunning() && curl_multi_timeout(multi_.get(), &milliseconds) == CURLM_OK) {
    // Without a deadline this gets -1 and leaves the timer stopped.
    SetTimeout(milliseconds);
  }
  return result == CURLM_OK || result == CURLM_CALL_MULTI_PERFORM;
}

// Only this ends a transfer: between a redirect and its connect, say, one has no socket at all.
void CurlNetworkSessionManager::CheckMultiInfo() {
  int remaining = 0;
  while (const CURLMsg* const message = curl_multi_info_read(multi_.get(), &remaining)) {
    const auto entry = running_.find(message->easy_handle);
    if (message->msg != CURLMSG_DONE || entry == running_.end()) continue;
    // The result is copied out first, as removing the handle invalidates the message. The Session
    // copy outlives the erased map entry.
    DoCompleteSession(Session(entry->second), message->data.result);
  }
}

}  // namespace net
