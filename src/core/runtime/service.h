#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace kbase {
class Unpack;
}

namespace base::core {

class IKivCore;
struct LinkFrame;
struct CoreCallback;

// Handles the packets of one service id for the core that it is registered with. Packets arrive on
// the core thread; a send that the core refuses comes back at once, on the sending thread.
class IService {
 public:
  explicit IService(uint16_t service_id) : service_id_(service_id) {}
  IService(const IService&) = delete;
  IService& operator=(const IService&) = delete;
  virtual ~IService() = default;

  uint16_t service_id() const { return service_id_; }

  // The core sets itself when the service is registered. It is held weakly.
  virtual void SetCore(std::weak_ptr<IKivCore> core) {
    std::lock_guard lock(core_mutex_);
    service_core_ = std::move(core);
  }
  virtual std::shared_ptr<IKivCore> GetCore() const {
    std::lock_guard lock(core_mutex_);
    return service_core_.lock();
  }

  // Called once registered; the answer is that of the registration.
  virtual bool OnLoad() { return true; }
  // Called when the core lets go of the service, before Uninit.
  virtual void OnUnload() {}
  // The core's last call, also made when it refuses the service because its id is taken.
  virtual void Uninit() {}
  virtual bool IsReady() { return true; }

  // A packet that no waiting request took. Returns whether it was handled.
  virtual bool OnPacket(const LinkFrame& frame, const kbase::Unpack& body) = 0;

  // The outcome of a waiting request: its reply or, with an empty body, its refusal, time-out or
  // failure. The request keeps waiting until this returns true.
  virtual bool OnWaitablePacket(const LinkFrame& /*frame*/, const kbase::Unpack& /*body*/,
                                const CoreCallback& /*callback*/) {
    return false;
  }

 private:
  const uint16_t service_id_;
  mutable std::mutex core_mutex_;
  std::weak_ptr<IKivCore> service_core_;
};

}  // namespace base::core
