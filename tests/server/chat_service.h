#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tests/server/link_server.h"
#include "tests/server/protocol.h"
#include "tests/server/room.h"

namespace kiv_test {

// The two tag maps of an enter request.
struct Login {
  Tags login;
  Tags client;
};
Login ReadLogin(const Packet& enter_request);

// Plays the chat-room service to both interfaces (services 13 and 36), which meet in the same
// rooms. A room comes into being when it is first named, and the first account to enter it is its
// creator. A message goes to everyone in the room but its sender. Whatever a test scripts through
// LinkServer takes the place of this handling.
class ChatService : public LinkServer {
 public:
  ChatService() = default;
  explicit ChatService(Options options) : LinkServer(std::move(options)) {}
  ~ChatService() override { Stop(); }

  // Without this, any token lets the account in.
  void RequireToken(const std::string& account, const std::string& token);
  // Whether changes are announced to the members in notification messages; at first they are.
  void SetNotifications(bool on);
  // The content-delivery information that enter replies carry.
  void SetDeliveryInfo(Tags info);

  void MergeRoomInfo(uint64_t room_id, const Tags& changes);
  // Adds or changes the member whose account `changes` names; a new one is offline.
  void MergeMember(uint64_t room_id, const Tags& changes);
  void AddToHistory(uint64_t room_id, Tags message);
  Tags RoomInfo(uint64_t room_id);

  // The link over which the account is in the room, or null.
  std::shared_ptr<LinkConnection> LinkOf(uint64_t room_id, const std::string& account);
  // Pushes a packet of service 13 to everyone in the room.
  void Broadcast(uint64_t room_id, uint8_t command, const std::string& body);
  void PushMessage(uint64_t room_id, const Tags& message);

 protected:
  void Handle(const Request& request) override;
  void OnLinkEnded(const LinkConnection& link) override;

 private:
  Room& GetRoom(uint64_t room_id);
  void HandleRoomRequest(const Request& request);
  void Enter(const Request& request);
  void Leave(const LinkConnection& link);

  std::mutex mutex_;
  bool notifications_ = true;
  Tags delivery_info_;
  std::map<std::string, std::string> tokens_;
  std::map<uint64_t, Room> rooms_;
  std::map<const LinkConnection*, Room*> room_of_link_;
};

}  // namespace kiv_test
