#include "core/link/link_service.h"

#include <mutex>
#include <utility>

#include "core/handshake/handshake_messages.h"
#include "core/link/link_race.h"

namespace base::core {
namespace {

// Keeps the race of the last Connect, whose winner is the active socket.
class LinkServiceMultiple final : public ILinkService,
                                  public std::enable_shared_from_this<LinkServiceMultiple> {
 public:
  LinkServiceMultiple(std::weak_ptr<ILinkDelegate> core, uint16_t service_id, LinkConfig config)
      : ILinkService(service_id), core_(std::move(core)), config_(std::move(config)) {}

  void Uninit() override {
    std::unique_lock lock(mutex_);
    uninitialized_ = true;
    const auto race = race_;
    lock.unlock();
    if (race) race->Abort();
  }

  bool OnPacket(const LinkFrame& frame, const kbase::Unpack& body) override {
    const bool key_update = frame.result_code == kKeyUpdateResultCode &&
                            (frame.command_id == link_command::kSessionKey ||
                             frame.command_id == link_command::kHandshake);
    if (key_update) {
      if (const KeyUpdateCallback callback = Read(key_update_callback_)) {
        callback(body, frame.command_id);
      }
    }
    return false;
  }

  void PostSendEmptyPacket() override {
    const auto core = core_.lock();
    if (!core) return;
    core->PostTask([service = weak_from_this()] {
      if (const auto self = service.lock()) self->SendEmptyPacket();
    });
  }

  void SendEmptyPacket() override {
    LinkFrame heartbeat(static_cast<uint8_t>(service_id()), link_command::kHeartbeat);
    SendToSocket(heartbeat, kbase::Voidmable());
  }

  bool VandalizeSocket() override {
    const auto socket = ActiveSocket();
    if (socket) socket->Vandalism();
    return socket != nullptr;
  }

  bool Connect(uint32_t mode, const std::string& address, uint16_t port, uint64_t timeout_ms,
               const std::string& extra) override {
    std::unique_lock lock(mutex_);
    if (uninitialized_) return true;
    const auto race =
        std::make_shared<LinkRace>(core_,
                                   LinkRace::Parameters{mode, address, port, timeout_ms, extra,
                                                        connection_type_, event_function_, config_},
                                   [service = weak_from_this()] {
                                     const auto self = service.lock();
                                     return self ? self->GetCallbackTarget() : nullptr;
                                   });
    const auto previous = std::exchange(race_, race);
    lock.unlock();

    if (previous) previous->Abort();
    race->Start();
    return true;
  }

  void CloseSocket() override {
    if (const auto socket = ActiveSocket()) socket->Stop();
  }

  bool ReleaseSocket() override {
    if (const auto socket = ActiveSocket()) socket->Close(kClosedByOwner);
    return true;
  }

  bool SendToSocket(LinkFrame& frame, const kbase::Marshallable& body) override {
    const auto socket = ActiveSocket();
    return socket && socket->Send(frame, body);
  }

  void GetConnectedAddress(ConnectedLinkAddress& address) const override {
    address.link_type = Read(connection_type_);
    const auto race = Read(race_);
    if (!race) return;
    address.address = race->parameters().host;
    address.port = race->parameters().port;
    address.ip_protocol = race->parameters().mode;
    if (const auto socket = race->active_socket()) socket->GetConnectedAddress(address);
  }

  void SetCallbackTarget(std::shared_ptr<ILinkSocketCallback> target) override {
    Replace(target_, std::move(target));
  }
  void ClearCallbackTarget() override { SetCallbackTarget(nullptr); }
  std::shared_ptr<ILinkSocketCallback> GetCallbackTarget() const override { return Read(target_); }

  void SetKeyUpdateCallback(KeyUpdateCallback callback) override {
    Replace(key_update_callback_, std::move(callback));
  }

  void SetSocketEventFunction(SocketEventFunction function, uint32_t connection_type) override {
    Replace(event_function_, std::move(function));
    Replace(connection_type_, connection_type);
  }

 private:
  template <typename T>
  T Read(const T& member) const {
    std::lock_guard lock(mutex_);
    return member;
  }

  // The former value is destroyed outside the lock: it may be the last hold on the core.
  template <typename T>
  T Replace(T& member, T value) {
    std::lock_guard lock(mutex_);
    return std::exchange(member, std::move(value));
  }

  std::shared_ptr<ILinkSocket> ActiveSocket() const {
    const auto race = Read(race_);
    return race ? race->active_socket() : nullptr;
  }

  const std::weak_ptr<ILinkDelegate> core_;
  const LinkConfig config_;

  mutable std::mutex mutex_;
  SocketEventFunction event_function_;
  uint32_t connection_type_ = kLinkTcp;
  KeyUpdateCallback key_update_callback_;
  std::shared_ptr<ILinkSocketCallback> target_;
  std::shared_ptr<LinkRace> race_;
  // A login thread may still come to connect a service that its core has let go.
  bool uninitialized_ = false;
};

}  // namespace

std::shared_ptr<ILinkService> MakeLinkService(std::weak_ptr<ILinkDelegate> core,
                                              uint16_t service_id, const LinkConfig& config) {
  return std::make_shared<LinkServiceMultiple>(std::move(core), service_id, config);
}

}  // namespace base::core
