#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "net/base/proxy_setting.h"

namespace net {

// The client's side of asking a proxy for a tunnel, without any input or output of its own. It
// takes the proxy's answers a byte at a time, so that the first bytes from the far end, which may
// follow in the same segment, stay in the socket.
class ProxyHandshake {
 public:
  enum class Status { kInProgress, kTunnelOpen, kRefused };

  // Whether connections under this setting go through a tunnel at all.
  static bool IsTunnelled(const ProxySetting& proxy);

  // Null when the protocol cannot express the host or the credentials. Plain SOCKS4 takes only an
  // IPv4 literal.
  static std::unique_ptr<ProxyHandshake> Create(const ProxySetting& proxy, const std::string& host,
                                                uint16_t port);

  virtual ~ProxyHandshake() = default;

  // What must be sent to the proxy now; often nothing.
  std::string TakeOutput() { return std::exchange(output_, {}); }

  Status Receive(char byte) {
    reply_ += byte;
    return JudgeReply(reply_);
  }

 protected:
  // Sends a message and starts collecting its reply.
  Status Ask(std::string message) {
    output_ = std::move(message);
    reply_.clear();
    return Status::kInProgress;
  }

 private:
  virtual Status JudgeReply(const std::string& reply) = 0;

  std::string output_;
  std::string reply_;
};

}  // namespace net
