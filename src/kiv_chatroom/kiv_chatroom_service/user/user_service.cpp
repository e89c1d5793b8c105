/*
 * Asks for the room's robot accounts, keeps the answer, and looks robots up in it.
 */
#include "kiv_chatroom/kiv_chatroom_service/user/user_service.h"

#include <utility>

namespace kiv_chatroom::service {
namespace {

constexpr uint8_t kSyncRobotCommand = 16;

struct SyncRobotRequest {
  void marshal(kbase::Pack& pack) const { pack.push_uint64(timetag); }

  uint64_t timetag = 0;
};

}  // namespace

void UserService::SyncRobot(uint64_t timetag, ResultCallback<SyncRobotParam> on_result) {
  PostRequest<SyncRobotRequest, SyncRobotParam>(
      kSyncRobotCommand, {timetag},
      [this, on_result = std::move(on_result)](const SyncRobotParam& result) {
        // A refusal or time-out comes here too, with no robots read, and so clears the list. It is
        // stored before the callback, which may already look robots up.
        robots_ = result.robots;
        if (on_result) on_result(result);
      });
}

base::core::Property UserService::GetRobotByAccid(const std::string& account) const {
  for (base::core::Property& robot : GetRobots()) {
    // GetRobots gave a copy, so moving out of it leaves the kept list whole.
    if (robot.get_string(robot_tag::kAccount) == account) return std::move(robot);
  }
  return {};
}

int UserService::HandlePacket(const LinkFrame& frame, const kbase::Unpack&) {
  CheckPacketCode(frame);
  return static_cast<int>(frame.result_code);
}

}  // namespace kiv_chatroom::service
