#pragma once

#include <cstdint>
#include <memory>

namespace net {

// The result of a transfer is a code of libcurl. These are the ones that callers tell apart.
inline constexpr int kTransferOk = 0;
inline constexpr int kTransferUnsupportedProtocol = 1;
inline constexpr int kTransferNotRun = 2;  // Also the result of one that was removed while running.
inline constexpr int kTransferHostNotResolved = 6;
inline constexpr int kTransferConnectFailed = 7;
inline constexpr int kTransferSinkRefused = 23;
inline constexpr int kTransferTimedOut = 28;
inline constexpr int kTransferCancelled = 42;
inline constexpr int kTransferBadHeader = 43;
inline constexpr int kTransferPeerNotVerified = 60;
inline constexpr int kTransferSocketActionFailed = 101;  // Ours: libcurl's multi interface failed.

// One libcurl easy handle, and the steps through which CurlNetworkSessionManager takes it on the
// transfer thread. Always held by std::shared_ptr.
class CurlNetworkSession : public std::enable_shared_from_this<CurlNetworkSession> {
 public:
  CurlNetworkSession();
  virtual ~CurlNetworkSession();
  CurlNetworkSession(const CurlNetworkSession&) = delete;
  CurlNetworkSession& operator=(const CurlNetworkSession&) = delete;

  // Unique in the process, and never 0xFFFFFFFF.
  uint32_t session_id() const { return session_id_; }
  int result() const { return result_; }

  // The transfer times out when it stays below this rate for this long: by default 10 bytes a
  // second for 5 seconds, which includes waiting for the answer. Each value is at least 1.
  void SetLowSpeedLimit(int bytes_per_second, int seconds);

 protected:
  // Configures the new handle. False ends the session with the result as it stands.
  virtual bool SetupSession() { return true; }
  virtual void OnSessionQueued() {}
  // When the transfer has ended: the first of these, then one of the other two.
  virtual void CollectStatistics() {}
  virtual void OnTransferSucceeded() {}
  virtual void OnTransferFailed() {}
  // The last step, also for a session that was removed; the handle is gone.
  virtual void OnSessionClosed() {}

  // The CURL handle; null before the session is queued and after it is closed.
  void* easy_handle() const { return easy_handle_.get(); }
  void set_result(int result) { result_ = result; }

 private:
  friend class CurlNetworkSessionManager;
  struct HandleDeleter {
    void operator()(void* easy_handle) const;
  };

  bool CreateHandle();
  void CloseHandle();

  const uint32_t session_id_;
  int result_ = kTransferNotRun;
  int low_speed_limit_ = 10;
  int low_speed_seconds_ = 5;
  std::unique_ptr<void, HandleDeleter> easy_handle_;
};

}  // namespace net
