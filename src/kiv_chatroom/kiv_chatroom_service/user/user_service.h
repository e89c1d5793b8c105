#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core_basics/guarded.h"
#include "core_basics/property_list.h"
#include "kiv_chatroom/kiv_chatroom_service/room_service.h"

namespace kiv_chatroom::service {

struct SyncRobotResponse {
  void unmarshal(const kbase::Unpack& body) { robots = base::core::PopPropertyList(body); }

  std::vector<base::core::Property> robots;
};

struct SyncRobotParam : ChatRoomCallbackBaseParam, SyncRobotResponse {};

// Keeps the room's robot accounts, as of the last synchronisation. Any thread.
class IUserService : public RoomService {
 public:
  static constexpr uint8_t kServiceId = service_id::kUser;

  // The answer replaces the list; a failure empties it.
  virtual void SyncRobot(uint64_t timetag, ResultCallback<SyncRobotParam> on_result) = 0;

  virtual std::vector<base::core::Property> GetRobots() const = 0;
  // The first robot of that account; an empty record when there is none.
  virtual base::core::Property GetRobotByAccid(const std::string& account) const = 0;

 protected:
  explicit IUserService(int64_t room_id) : RoomService(kServiceId, "User", room_id) {}
};

class UserService final : public IUserService {
 public:
  explicit UserService(int64_t room_id) : IUserService(room_id) {}

  void SyncRobot(uint64_t timetag, ResultCallback<SyncRobotParam> on_result) override;
  std::vector<base::core::Property> GetRobots() const override { return robots_.load(); }
  base::core::Property GetRobotByAccid(const std::string& account) const override;
  int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) override;

 private:
  base::core::Guarded<std::vector<base::core::Property>> robots_;
};

}  // namespace kiv_chatroom::service
