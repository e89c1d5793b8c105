#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/link/link_delegate.h"
#include "core/link/link_socket_interface.h"

namespace base::core {

// How one connection attempt ended.
struct LinkAttemptResult {
  uint32_t error = kNetSuccess;
  int64_t duration_ms = 0;
  bool timeout = false;
  std::string message;
};

// A socket's callback for as long as it races. It carries at most one connect and one disconnect
// from the socket's thread to the core thread, and nothing once it is gone.
class LinkSocketHandler final : public ILinkSocketCallback,
                                public std::enable_shared_from_this<LinkSocketHandler> {
 public:
  using ReportFunction = std::function<void(const LinkAttemptResult&)>;

  // The attempt's duration counts from here.
  LinkSocketHandler(std::weak_ptr<ILinkDelegate> core, uint32_t ip_protocol, ReportFunction report);

  // The socket has won: a disconnect that is still under way goes to `target` instead of being
  // reported. Core thread only.
  void SetForwardTarget(std::weak_ptr<ILinkSocketCallback> target);

  void OnConnect(uint32_t code) override;
  void OnDisconnect(uint32_t code, const std::string& message, bool timeout) override;

  void OnLinkAttempt(const std::string&, const std::string&, uint16_t, int32_t, uint32_t, uint32_t,
                     bool, const std::string&) override {}
  void OnReceivePacket(const kbase::Unpack&) override {}
  void OnParseError() override {}
  bool IsHeartbeatAllowed() override { return false; }
  void OnPingTimeout(const std::string&, uint16_t, uint32_t, uint32_t) override {}
  bool ShouldReportDisconnectOnClose() override { return false; }
  std::string GetTraceId() override { return {}; }
  bool SkipLinkKeepReport() override { return false; }

 private:
  enum State { kInitial, kConnected, kDisconnected };

  void Fail(uint32_t code, const std::string& message, bool timeout);
  void PostResult(uint32_t error, const std::string& message, bool timeout);

  const std::weak_ptr<ILinkDelegate> core_;
  const uint32_t ip_protocol_;
  const ReportFunction report_;
  const int64_t start_tick_;
  std::atomic<State> state_ = kInitial;
  std::weak_ptr<ILinkSocketCallback> forward_target_;
};

}  // namespace base::core
