#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/basics/guarded.h"
#include "core/basics/property_list.h"
#include "kiv_chatroom/kiv_chatroom_service/room_service.h"

namespace kiv_chatroom::service {

struct SyncRobotParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { robots = base::core::PopPropertyList(body); }

  std::vector<base::core::Property> robots;
};

// Keeps the room's robot accounts, as of the last synchronisation. Any thread.
class UserService final : public RoomService {
 public:
  static constexpr uint8_t kServiceId = service_id::kUser;

  explicit UserService(int64_t room_id) : RoomService(kServiceId, "User", room_id) {}

  // The answer replaces the list; a failure empties it.
  void SyncRobot(uint64_t timetag, ResultCallback<SyncRobotParam> on_result);

  std::vector<base::core::Property> GetRobots() const { return robots_.load(); }
  // The first robot of that account; an empty record when there is none.
  base::core::Property GetRobotByAccid(const std::string& account) const;

  int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) override;

 private:
  base::core::Guarded<std::vector<base::core::Property>> robots_;
};

}  // namespace kiv_chatroom::service
