#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "net/http/curl_http_request.h"

namespace kbase {
class FrameworkThread;
}

namespace net {

class CurlNetworkSessionManager;
class MessageLoopCurrentForUV;

class IURLSessionManager {
 public:
  virtual ~IURLSessionManager() = default;

  // Starts the transfer thread, which runs `max_transfers` requests at once (63 at most) while the
  // rest wait in order of arrival. True when the thread runs.
  virtual bool Init(uint32_t max_transfers) = 0;

  // Stops the thread without waiting for any transfer or name look-up. Unfinished requests get no
  // completion, except running ones that have a task runner of their own. Not to be called from a
  // watcher or a body sink.
  virtual void Uninit() = 0;

  // Returns the request's session id. Before Init and after Uninit the request never runs, and no
  // callback comes.
  virtual uint32_t PostRequest(std::shared_ptr<CurlHttpRequest> request) = 0;

  // Closes a running request, whose completion then carries kTransferNotRun. A request that is
  // still queued runs all the same.
  virtual void RemoveRequest(uint32_t id) = 0;

  // Null when the id is unknown or its request has gone.
  virtual std::shared_ptr<CurlHttpRequest> GetRequest(uint32_t id) = 0;
};

// The process's HTTP engine: it runs all requests on the thread "http_trans_thread". Held by
// std::shared_ptr; any thread may call it.
class URLSessionManager : public IURLSessionManager,
                          public IURLSessionWatcher,
                          public std::enable_shared_from_this<URLSessionManager> {
 public:
  URLSessionManager();
  ~URLSessionManager() override;

  bool Init(uint32_t max_transfers) override;
  void Uninit() override;
  uint32_t PostRequest(std::shared_ptr<CurlHttpRequest> request) override;
  void RemoveRequest(uint32_t id) override;
  std::shared_ptr<CurlHttpRequest> GetRequest(uint32_t id) override;

  // Completes a request, queued or running, with kTransferCancelled, unless it has completed.
  void CancelRequest(uint32_t id);

  // The token is only kept: no request carries it.
  void SetAppToken(const std::string& token);
  std::string app_token() const;

  // Watchers are called in the order added, with the list's lock held: once RemoveWatcher has
  // returned, the watcher is not being called.
  void AddWatcher(std::shared_ptr<IURLSessionWatcher> watcher);
  void RemoveWatcher(const std::shared_ptr<IURLSessionWatcher>& watcher);
  void OnFinished(const std::shared_ptr<CurlHttpRequestBase>& request) override;

 private:
  void OnThreadStarted(uint32_t max_transfers);
  void OnThreadEnding();
  void Forget(uint32_t id);

  mutable std::mutex request_mutex_;
  std::shared_ptr<kbase::FrameworkThread> transfer_thread_;
  // These two exist while the thread's loop runs.
  std::shared_ptr<MessageLoopCurrentForUV> loop_;
  std::unique_ptr<CurlNetworkSessionManager> sessions_;
  std::map<uint32_t, std::weak_ptr<CurlHttpRequest>> requests_;
  std::string app_token_;

  std::recursive_mutex watcher_mutex_;
  std::list<std::shared_ptr<IURLSessionWatcher>> watchers_;
};

}  // namespace net
