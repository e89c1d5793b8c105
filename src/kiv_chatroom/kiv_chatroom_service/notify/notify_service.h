#pragma once

#include <cstdint>

#include "kiv_chatroom/kiv_chatroom_service/room_service.h"

namespace base::core {

// The head of a notify packet's body. The body of the inner packet follows it.
struct NotifyFrame : kbase::Marshallable {
  void marshal(kbase::Pack& pack) const override;
  void unmarshal(const kbase::Unpack& unpack) override;

  uint64_t message_id = 0;
  LinkFrame inner;
};

}  // namespace base::core

namespace kiv_chatroom::service {

// Unwraps notify packets and hands the packet inside to its own service, as if it had arrived by
// itself. It sends nothing, and so has no operations. Core thread only.
class INotifyService : public RoomService {
 public:
  static constexpr uint8_t kServiceId = service_id::kNotify;

 protected:
  explicit INotifyService(int64_t room_id) : RoomService(kServiceId, "Notify", room_id) {}
};

class NotifyService final : public INotifyService {
 public:
  explicit NotifyService(int64_t room_id) : INotifyService(room_id) {}

  int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) override;

 private:
  int Relay(const LinkFrame& frame, const kbase::Unpack& body);
};

}  // namespace kiv_chatroom::service
