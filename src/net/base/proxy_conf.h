#pragma once

#include <mutex>
#include <utility>

#include "extension/memory/singleton.h"
#include "net/base/proxy_setting.h"

namespace net {

// The proxy that all outgoing connections of the process take. Any thread.
class ProxyConf : public kbase::Singleton<ProxyConf> {
 public:
  void SetProxy(ProxySetting setting) {
    std::lock_guard lock(mutex_);
    setting_ = std::move(setting);
  }

  void ClearProxy() { SetProxy({}); }

  ProxySetting GetProxy() const {
    std::lock_guard lock(mutex_);
    return setting_;
  }

 private:
  mutable std::mutex mutex_;
  ProxySetting setting_;
};

}  // namespace net
