// How a core's failures reach the statistics. The watchers keep no state and serve any thread.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/runtime/kiv_core.h"
#include "core_basics/link_frame.h"
#include "net/http/url_session_manager.h"

namespace base::core {

// Reports every HTTP transfer that does not end with status 200.
class URLSesssionWatcher : public net::IURLSessionWatcher {
 public:
  // Before the watcher is added to a session manager.
  void SetCore(std::weak_ptr<IKivCore> core) { core_ = std::move(core); }
  void OnFinished(const std::shared_ptr<net::CurlHttpRequestBase>& request) override;

 private:
  std::weak_ptr<IKivCore> core_;
};

// Reports every packet that carries the core's time-out code.
class PacketWatcher {
 public:
  // Before the first packet.
  void SetCore(std::weak_ptr<IKivCore> core) { core_ = std::move(core); }
  void CheckPacket(const LinkFrame& frame) const;

 private:
  std::weak_ptr<IKivCore> core_;
};

// Reports that no attempt of the core's last connect succeeded.
void ReportConnectFailure(IKivCore& core, const std::string& message);

}  // namespace base::core
