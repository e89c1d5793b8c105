/*
 * Plays the chat server for tests: it answers requests that arrive on links, and remembers the
 * rooms and which room a link has entered. Handle picks a handler by service, and room requests
 * other than entering depend on an earlier enter on the same link. A refusal is thrown from deep
 * inside and becomes a reply in Handle. Tests prepare rooms and push messages through methods that
 * take the same mutex as the room requests, whereas GetRoom, Enter and Leave expect it to be held.
 */
#include "tests/server/chat_service.h"

#include <chrono>

namespace kiv_test {
namespace {

// A refusal has two codes, and Handle picks one by the service that was asked.
constexpr Refusal kWrongToken{302, 102302};
constexpr Refusal kNotInRoom{403, 114404};
constexpr uint16_t kUnknownCommand = 404;

void HandleMiscRequest(const Request& request) {
  switch (request.command) {
    case misc_command::kServerTime: {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      // Dividing one duration by another gives a plain count, here the milliseconds since the
      // epoch.
      return request.Reply(kSuccess,
                           Writer().U64(static_cast<uint64_t>(now / std::chrono::milliseconds(1))));
    }
    case misc_command::kAntispamInfo:
      return request.Reply(kSuccess, Writer().Map({}));
    case misc_command::kUploadTokens:
      return request.Reply(kSuccess, Writer().Maps({}));
    case misc_command::kCommitLog:
      return request.Reply(kSuccess);
    default:
      return request.Reply(kUnknownCommand);
  }
}

}  // namespace

Login ReadLogin(const Packet& enter_request) {
  Reader body(enter_request.body);
  if (body.U8() != 2) throw WireError("an enter request does not begin with 2");
  // Braces evaluate their parts from left to right, so the login map is read before the client
  // map. The arguments of a function call would not guarantee that.
  return {.login = body.Map(), .client = body.Map()};
}

// An account without an entry here may enter with whatever token it sends.
void ChatService::RequireToken(const std::string& account, const std::string& token) {
  std::lock_guard lock(mutex_);
  tokens_[account] = token;
}

// GetRoom passes the flag on when it creates a room, so set it before the room is first used.
void ChatService::SetNotifications(bool on) {
  std::lock_guard lock(mutex_);
  notifications_ = on;
}

void ChatService::SetDeliveryInfo(Tags info) {
  std::lock_guard lock(mutex_);
  delivery_info_ = std::move(info);
}

void ChatService::MergeRoomInfo(uint64_t room_id, const Tags& changes) {
  std::lock_guard lock(mutex_);
  GetRoom(room_id).MergeInfo(changes);
}

void ChatService::MergeMember(uint64_t room_id, const Tags& changes) {
  std::lock_guard lock(mutex_);
  GetRoom(room_id).MergeMember(changes);
}

void ChatService::AddToHistory(uint64_t room_id, Tags message) {
  std::lock_guard lock(mutex_);
  GetRoom(room_id).AddToHistory(std::move(message));
}

Tags ChatService::RoomInfo(uint64_t room_id) {
  std::lock_guard lock(mutex_);
  return GetRoom(room_id).info();
}

std::shared_ptr<LinkConnection> ChatService::LinkOf(uint64_t room_id, const std::string& account) {
  std::lock_guard lock(mutex_);
  return GetRoom(room_id).LinkOf(account);
}

void ChatService::Broadcast(uint64_t room_id, uint8_t command, const std::string& body) {
  std::lock_guard lock(mutex_);
  for (const auto& link : GetRoom(room_id).links()) link->Push(kRoomService, command, body);
}

// Takes no lock of its own, because Broadcast does.
void ChatService::PushMessage(uint64_t room_id, const Tags& message) {
  Broadcast(room_id, room_command::kMessage, Writer().Map(message));
}

// Call with mutex_ held. An unknown room is created, so a lookup does not fail. room_of_link_
// keeps pointers to these rooms, so a room must stay at its address while a link is in it.
Room& ChatService::GetRoom(uint64_t room_id) {
  return rooms_.try_emplace(room_id, room_id, notifications_).first->second;
}

void ChatService::Handle(const Request& request) {
  switch (request.service) {
    case kRoomService:
    case kV2RoomService:
      // The lock inside HandleRoomRequest is released as the exception leaves it, so the refusal
      // is sent without the lock.
      try {
        return HandleRoomRequest(request);
      } catch (const Refusal& refusal) {
        const bool v2 = request.service == kV2RoomService;
        return request.Reply(v2 ? CompactCode(refusal.v2_code) : refusal.code);
      }
    case kMiscService:
      return HandleMiscRequest(request);
    default:
      return LinkServer::Handle(request);
  }
}

void ChatService::HandleRoomRequest(const Request& request) {
  std::lock_guard lock(mutex_);
  if (request.command == room_command::kEnter) return Enter(request);

  const auto entered = room_of_link_.find(request.link.get());
  Room* room = entered == room_of_link_.end() ? nullptr : entered->second;
  // An empty account covers both a link that never entered and one that its room no longer knows.
  // Exit succeeds even then, while other commands are refused.
  const std::string account = room ? room->AccountOn(*request.link) : "";
  if (account.empty()) {
    if (request.command != room_command::kExit) throw kNotInRoom;
    return request.Reply(kSuccess);
  }
  if (!room->Run({request, account, Reader(request.body)})) request.Reply(kUnknownCommand);
}

void ChatService::Enter(const Request& request) {
  const auto [login, client] = ReadLogin(request);
  const auto token = tokens_.find(TagText(login, login_tag::kAccount));
  // This check comes before Leave, so a link with a wrong token stays in its former room.
  if (token != tokens_.end() && token->second != TagText(client, client_tag::kToken)) {
    throw kWrongToken;
  }
  // A link is in one room at a time, so it leaves the old room first, even to enter the same one
  // again.
  Leave(*request.link);
  Room& room = GetRoom(TagNumber(login, login_tag::kRoomId));
  room.Enter(request, login, client, delivery_info_);
  room_of_link_[request.link.get()] = &room;
}

void ChatService::Leave(const LinkConnection& link) {
  // extract finds and removes the entry in one step, and gives an empty node if the link is in no
  // room.
  if (const auto entered = room_of_link_.extract(&link)) entered.mapped()->Leave(link);
}

// The map is keyed by address, so an entry left behind could be mistaken for a later link at the
// same address.
void ChatService::OnLinkEnded(const LinkConnection& link) {
  std::lock_guard lock(mutex_);
  Leave(link);
}

}  // namespace kiv_test
