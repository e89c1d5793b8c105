#pragma once

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/server/link_server.h"
#include "tests/server/protocol.h"

namespace kiv_test {

// Thrown by a room operation to answer its request with an error. The two interfaces number the
// same error differently.
struct Refusal {
  uint16_t code;
  uint32_t v2_code;
};

// One room of the local server: its members, history and queue, and the requests that work on
// them. Anyone who has entered may do anything; tests script the refusals that they need. Used
// under the ChatService's lock.
class Room {
 public:
  // A request from a member who has entered.
  struct Call {
    const Request& request;
    const std::string& account;
    Reader body;

    bool v2() const { return request.service == kV2RoomService; }
    void Succeed(std::string reply = {}) const { request.Reply(kSuccess, std::move(reply)); }
  };

  // `notifications` outlives the room, and says whether changes are announced to the members.
  Room(uint64_t id, const bool& notifications);

  Tags info() const;
  void MergeInfo(const Tags& changes);
  // Adds or changes the member that `changes` names.
  void MergeMember(const Tags& changes);
  void AddToHistory(Tags message) { history_.push_back(std::move(message)); }
  std::vector<std::shared_ptr<LinkConnection>> links() const;
  std::shared_ptr<LinkConnection> LinkOf(const std::string& account) const;
  // The account that has entered over this link; empty when none has.
  std::string AccountOn(const LinkConnection& link) const;

  void Enter(const Request& request, const Tags& login, const Tags& client, const Tags& delivery);
  void Leave(const LinkConnection& link);
  // False when rooms have no such command.
  bool Run(Call call);

 private:
  struct Presence {
    std::shared_ptr<LinkConnection> link;
    std::string client_type;
  };

  // room.cpp
  void Exit(Call& call);
  void GetInfo(Call& call);
  void UpdateInfo(Call& call);
  void Close(Call& call);
  void Acknowledge(Call& call);
  void Expel(const std::string& account, uint32_t reason, const std::string& extension);
  // Announces a change that `actor` made, to everyone in the room but `except`.
  void Announce(Notice notice, const std::string& actor, Json::Value data,
                const std::string& except = {});
  // The "data" of a notification about one member.
  Json::Value About(const std::string& account, const std::string& extension) const;

  // room_messages.cpp
  void SendMessage(Call& call);
  void History(Call& call);
  void HistoryByTags(Call& call);

  // room_members.cpp
  void Members(Call& call);
  void MembersByIds(Call& call);
  void MembersByTag(Call& call);
  void MemberPage(Call& call);
  void MemberPageByTag(Call& call);
  void CountByTag(Call& call);
  void SetMemberAttribute(Call& call);
  void UpdateRole(Call& call);
  void BlockMember(Call& call);
  void MuteMember(Call& call);
  void TempMute(Call& call);
  void TempMuteByTag(Call& call);
  void KickMember(Call& call);
  void UpdateSelf(Call& call);
  void UpdateTags(Call& call);
  Tags& Member(const std::string& account);
  std::vector<Tags> OnlineWithTag(const std::string& tag) const;
  void SetBlocked(Call& call, const std::string& account, bool on, const std::string& extension);
  void SetMuted(Call& call, const std::string& account, bool on, const std::string& extension);

  // room_queue.cpp
  using Element = std::pair<std::string, std::string>;
  void QueueInit(Call& call);
  void QueueOffer(Call& call);
  void QueuePoll(Call& call);
  void QueuePeek(Call& call);
  void QueueList(Call& call);
  void QueueDrop(Call& call);
  void QueueBatchUpdate(Call& call);
  std::vector<Element>::iterator FindElement(const std::string& key);
  void AnnounceElement(const Call& call, const char* event, const Element& element);

  const bool& notifications_;
  Tags info_;
  std::map<std::string, Tags> members_;
  std::map<std::string, Presence> present_;
  std::vector<Tags> history_;
  std::vector<Element> queue_;
  size_t queue_limit_ = 1000;
};

// The server's clock: milliseconds since 1970, never the same twice, so that history has an order.
uint64_t NextServerTime();

std::string CompactJson(const Json::Value& value);
// The elements of a JSON array, as texts; none when `json` is not one.
std::vector<std::string> JsonTexts(const std::string& json);

// A text message as the server pushes it.
Tags TextMessage(uint64_t room_id, const std::string& client_id, const std::string& text,
                 const std::string& sender = "bob");
// A notification message whose attachment is {"id": notice, "data": data_json}.
Tags NotificationMessage(uint64_t room_id, int notice, const std::string& data_json);

}  // namespace kiv_test
