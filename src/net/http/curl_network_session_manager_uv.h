#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "base/timer/timer.h"
#include "extension/callback/weak_callback.h"
#include "net/http/curl_network_session.h"

namespace net {

class MessageLoopCurrentForUV;

// Runs sessions with libcurl's multi interface on a libuv loop: so many at once, the rest in order
// of arrival. It is made and destroyed on the loop's thread, where all its work is done, and so it
// needs no lock. The public operations only post, which makes them safe inside libcurl's hooks.
class CurlNetworkSessionManager : public kbase::SupportWeakCallback {
 public:
  using Session = std::shared_ptr<CurlNetworkSession>;

  static constexpr uint32_t kMaxConnections = 63;

  CurlNetworkSessionManager(std::shared_ptr<MessageLoopCurrentForUV> loop, uint32_t max_running);
  // Closes the running sessions and drops the queued ones.
  ~CurlNetworkSessionManager() override;

  // Ignores a session that is already queued or running.
  void AddSession(const Session& session);
  // Closes a running session with its result as it stands; leaves a queued one alone.
  void RemoveSession(const Session& session);
  // Completes a running or queued session with this result.
  void CompleteSessionAndRemoveSoon(const Session& session, int result);

 private:
  class CurlWatcher;
  struct Hooks;
  struct MultiDeleter {
    void operator()(void* multi) const;
  };

  void Post(base::Closure task, const base::Location& from_here = base::Location::Current());
  void DoAddSession(const Session& session);
  void StartNextSession();
  void DoStartNextSession();
  void DoCompleteSession(const Session& session, int result);
  void DoRemoveSession(const Session& session);

  void OnCurlSocket(void* easy, int socket, int what);
  void SetTimeout(long milliseconds);
  // Lets libcurl act on a socket's readiness or on its timer. False when that fails.
  bool Act(int socket, int flags);
  void CheckMultiInfo();

  const std::shared_ptr<MessageLoopCurrentForUV> loop_;
  const uint32_t max_running_;
  base::OneShotTimer timer_;
  std::map<int, std::shared_ptr<CurlWatcher>> watchers_;  // By socket.
  std::map<void*, Session> running_;                      // By easy handle.
  std::deque<Session> pending_;
  std::unique_ptr<void, MultiDeleter> multi_;
};

}  // namespace net
