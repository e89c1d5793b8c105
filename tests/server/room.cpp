/*
 * Keeps the state of a chat room and answers the requests made in it. Enter admits an account, Run
 * finds the handler for a later command, and Leave or Expel takes the account out. members_
 * remembers accounts after they have left, while present_ maps those inside to their links.
 * Handlers read their arguments from the body in order, change the state, reply, and then tell the
 * others through Announce.
 */
#include "tests/server/room.h"

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace kiv_test {
namespace {

constexpr Refusal kRoomClosed{13002, 113406};
constexpr Refusal kInBlockList{13003, 114426};

constexpr uint32_t kRoomInvalidReason = 1;
constexpr uint32_t kLoggedInElsewhereReason = 3;

constexpr char kCreatorRole[] = "1";
constexpr char kAnonymousRole[] = "4";

struct Key {
  uint32_t tag;
  const char* name;
};

// Login and member records number these fields separately, so Enter translates what the client
// supplied about itself.
constexpr std::pair<uint32_t, uint32_t> kLoginToMember[] = {
    {login_tag::kNick, member_tag::kNick},
    {login_tag::kAvatar, member_tag::kAvatar},
    {login_tag::kExtension, member_tag::kExtension},
    {login_tag::kTags, member_tag::kTags},
    {login_tag::kNotifyTags, member_tag::kNotifyTags},
};

constexpr Key kMemberKeys[] = {
    {member_tag::kAccount, "accountId"},
    {member_tag::kRole, "memberRole"},
    {member_tag::kLevel, "memberLevel"},
    {member_tag::kNick, "nick"},
    {member_tag::kAvatar, "avatar"},
    {member_tag::kExtension, "ext"},
    {member_tag::kOnline, "onlineStat"},
    {member_tag::kEnterTime, "enterTime"},
    {member_tag::kBlocked, "blockList"},
    {member_tag::kMuted, "chatBanned"},
    {member_tag::kValid, "valid"},
    {member_tag::kTempMuted, "tempChatBanned"},
    {member_tag::kTempMuteDuration, "muteTtl"},
    {member_tag::kTags, "tags"},
    {member_tag::kNotifyTags, "notifyTargetTags"},
};

constexpr Key kRoomKeys[] = {
    {room_tag::kName, "roomName"},
    {room_tag::kAnnouncement, "announcement"},
    {room_tag::kLiveUrl, "liveUrl"},
    {room_tag::kExtension, "extension"},
};

// Goes by the keys and not by the tags: a tag without a key, such as a member's kRoomId, is left
// out, and a key without a tag adds no null.
template <size_t N>
Json::Value ToJson(const Tags& tags, const Key (&keys)[N]) {
  Json::Value object(Json::objectValue);
  for (const Key& key : keys) {
    if (tags.contains(key.tag)) object[key.name] = tags.at(key.tag);
  }
  return object;
}

}  // namespace

// The switch is kept by reference, so changing it later takes effect at the next Announce.
Room::Room(uint64_t id, const bool& notifications)
    : notifications_(notifications),
      info_{{room_tag::kId, std::to_string(id)},
            {room_tag::kName, "Room " + std::to_string(id)},
            {room_tag::kValid, "1"}} {}

Tags Room::info() const {
  Tags info = info_;
  // Counted on demand, so it cannot fall out of step with present_; a count merged into info_ is
  // overwritten here.
  info[room_tag::kOnlineCount] = std::to_string(present_.size());
  return info;
}

void Room::MergeInfo(const Tags& changes) {
  for (const auto& [tag, value] : changes) info_[tag] = value;
}

void Room::MergeMember(const Tags& changes) {
  const Tags newcomer{{member_tag::kRoomId, info_.at(room_tag::kId)},
                      {member_tag::kRole, "0"},
                      {member_tag::kOnline, "0"},
                      {member_tag::kValid, "1"}};
  // The defaults go to a new account alone. A known one keeps its role and whatever else `changes`
  // does not name. `changes` must hold kAccount, or at() throws.
  Tags& member = members_.try_emplace(changes.at(member_tag::kAccount), newcomer).first->second;
  for (const auto& [tag, value] : changes) member[tag] = value;
}

std::vector<std::shared_ptr<LinkConnection>> Room::links() const {
  std::vector<std::shared_ptr<LinkConnection>> links;
  for (const auto& [account, presence] : present_) links.push_back(presence.link);
  return links;
}

std::shared_ptr<LinkConnection> Room::LinkOf(const std::string& account) const {
  const auto found = present_.find(account);
  return found == present_.end() ? nullptr : found->second.link;
}

// Compares links by address. Leave relies on the empty answer, which matches no one in present_.
std::string Room::AccountOn(const LinkConnection& link) const {
  for (const auto& [account, presence] : present_) {
    if (presence.link.get() == &link) return account;
  }
  return {};
}

void Room::Enter(const Request& request, const Tags& login, const Tags& client,
                 const Tags& delivery) {
  const std::string account = TagText(login, login_tag::kAccount);
  // Both refusals come before any change, so a refused request leaves the room as it was.
  if (TagNumber(info_, room_tag::kValid) == 0) throw kRoomClosed;
  if (members_.contains(account) && TagNumber(members_[account], member_tag::kBlocked) == 1) {
    throw kInBlockList;
  }
  // Entering again over the same link is no conflict. From another link, the older one is kicked
  // and out of present_ before the new one takes its place, so its later Leave finds nothing to
  // do.
  if (present_.contains(account) && LinkOf(account) != request.link) {
    Expel(account, kLoggedInElsewhereReason, {});
  }

  Tags member{{member_tag::kAccount, account},
              {member_tag::kOnline, "1"},
              {member_tag::kEnterTime, std::to_string(NextServerTime())}};
  for (const auto& [from, to] : kLoginToMember) {
    if (login.contains(from)) member[to] = login.at(from);
  }
  if (TagNumber(login, login_tag::kAnonymous) == 1) {
    member[member_tag::kRole] = kAnonymousRole;
  } else if (info_.try_emplace(room_tag::kCreator, account).second) {
    member[member_tag::kRole] = kCreatorRole;
  }
  MergeMember(member);
  present_[account] = {request.link, TagText(client, client_tag::kClientType)};

  Writer reply;
  reply.Map(info()).Map(members_[account]);
  // The v2 service gets this third map even when it is empty, the other one when there is
  // something in it.
  if (request.service == kV2RoomService || !delivery.empty()) reply.Map(delivery);
  request.Reply(kSuccess, reply);
  // Comes after MergeMember, since About needs the member's record, and leaves out the entrant,
  // who has the reply.
  Announce(Notice::kEntered, account, About(account, TagText(login, login_tag::kNotifyExtension)),
           account);
}

void Room::Leave(const LinkConnection& link) {
  const std::string account = AccountOn(link);
  // The record in members_ stays, so role and block survive until the next Enter. Erasing first
  // also keeps the notice from going to the one who left.
  if (present_.erase(account) == 0) return;
  members_[account][member_tag::kOnline] = "0";
  Announce(Notice::kExited, account, About(account, {}));
}

// The table is built on the first call and shared by all rooms. An unknown command gets no reply
// here; false leaves that to the caller.
bool Room::Run(Call call) {
  static const std::map<uint8_t, void (Room::*)(Call&)> kOperations = {
      {room_command::kExit, &Room::Exit},
      {room_command::kSendMessage, &Room::SendMessage},
      {room_command::kMembers, &Room::Members},
      {room_command::kHistory, &Room::History},
      {room_command::kSetMemberAttribute, &Room::SetMemberAttribute},
      {room_command::kCloseRoom, &Room::Close},
      {room_command::kRoomInfo, &Room::GetInfo},
      {room_command::kUpdateRoomInfo, &Room::UpdateInfo},
      {room_command::kUpdateSelf, &Room::UpdateSelf},
      {room_command::kMembersByIds, &Room::MembersByIds},
      {room_command::kKickMember, &Room::KickMember},
      {room_command::kTempMute, &Room::TempMute},
      {room_command::kQueueOffer, &Room::QueueOffer},
      {room_command::kQueuePoll, &Room::QueuePoll},
      {room_command::kQueueList, &Room::QueueList},
      {room_command::kQueuePeek, &Room::QueuePeek},
      {room_command::kQueueDrop, &Room::QueueDrop},
      {room_command::kQueueInit, &Room::QueueInit},
      {room_command::kQueueBatchUpdate, &Room::QueueBatchUpdate},
      {room_command::kTempMuteByTag, &Room::TempMuteByTag},
      {room_command::kMembersByTag, &Room::MembersByTag},
      {room_command::kCountByTag, &Room::CountByTag},
      {room_command::kUpdateLocation, &Room::Acknowledge},
      {room_command::kUpdateTags, &Room::UpdateTags},
      {room_command::kHighPriorityAck, &Room::Acknowledge},
      {room_command::kHistoryByTags, &Room::HistoryByTags},
      {room_command::kMemberPage, &Room::MemberPage},
      {room_command::kUpdateRole, &Room::UpdateRole},
      {room_command::kBlockMember, &Room::BlockMember},
      {room_command::kMuteMember, &Room::MuteMember},
      {room_command::kMemberPageByTag, &Room::MemberPageByTag},
  };
  const auto operation = kOperations.find(call.request.command);
  if (operation == kOperations.end()) return false;
  (this->*operation->second)(call);
  return true;
}

void Room::Exit(Call& call) {
  // The reply goes over the request's own link, so it does not matter that present_ no longer has
  // it.
  Leave(*call.request.link);
  call.Succeed();
}

void Room::GetInfo(Call& call) { call.Succeed(Writer().Map(info())); }

void Room::UpdateInfo(Call& call) {
  // The body is read in the order it was sent: map, flag, text. Reading them in another order
  // would garble all three.
  Tags changes = call.body.Map();
  // The id is fixed, since MergeMember and Announce take it from info_.
  changes.erase(room_tag::kId);
  const bool notify = call.body.U8();
  Json::Value data;
  data["ext"] = call.body.Text();
  data["roomInfo"] = ToJson(changes, kRoomKeys);

  MergeInfo(changes);
  call.Succeed();
  if (notify) Announce(Notice::kRoomUpdated, call.account, data);
}

void Room::Close(Call& call) {
  const std::string extension = call.body.Text();
  // From here on Enter refuses with kRoomClosed.
  info_[room_tag::kValid] = "0";
  // Replies before the kicks, so that the caller, who is expelled too, has the answer first.
  call.Succeed();
  while (!present_.empty()) {
    // The key is copied because Expel erases the entry that holds it and then goes on using the
    // account.
    Expel(std::string(present_.begin()->first), kRoomInvalidReason, extension);
  }
}

void Room::Acknowledge(Call& call) { call.Succeed(); }

void Room::Expel(const std::string& account, uint32_t reason, const std::string& extension) {
  // Holds the link by shared_ptr, so that it can still be pushed to after its entry is gone. The
  // others get no notice from here.
  const auto link = LinkOf(account);
  if (!link) return;
  present_.erase(account);
  members_[account][member_tag::kOnline] = "0";
  link->Push(kRoomService, room_command::kKicked, Writer().U32(reason).Text(extension));
}

void Room::Announce(Notice notice, const std::string& actor, Json::Value data,
                    const std::string& except) {
  if (!notifications_) return;
  // `data` is taken by value, so these additions do not reach the caller's copy.
  data["operator"] = actor;
  data["opeNick"] = TagText(members_[actor], member_tag::kNick);
  Tags message = NotificationMessage(TagNumber(info_, room_tag::kId), static_cast<int>(notice),
                                     CompactJson(data));
  message[message_tag::kSender] = actor;
  for (const auto& [account, presence] : present_) {
    if (account == except) continue;
    presence.link->Push(kRoomService, room_command::kMessage, Writer().Map(message));
  }
}

Json::Value Room::About(const std::string& account, const std::string& extension) const {
  // Throws for an account without a record. Arguments are evaluated before Announce looks at its
  // switch, so the record must exist even with notifications off.
  const Tags& member = members_.at(account);
  Json::Value data;
  data["target"].append(account);
  data["tarNick"].append(TagText(member, member_tag::kNick));
  data["ext"] = extension;
  data["member"] = ToJson(member, kMemberKeys);
  return data;
}

uint64_t NextServerTime() {
  static std::atomic<uint64_t> latest{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto now_ms = static_cast<uint64_t>(now / std::chrono::milliseconds(1));
  uint64_t previous = latest;
  // A failed exchange loads the current value into `previous` and tries again. With 1000 as the
  // latest and the clock at 1000 or behind, the result is 1001; with the clock at 5000 it is 5000.
  while (!latest.compare_exchange_weak(previous, std::max(now_ms, previous + 1))) {
  }
  // A successful exchange leaves `previous` alone, so this gives the value just stored.
  return std::max(now_ms, previous + 1);
}

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // An empty indentation puts the whole text on one line.
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

std::vector<std::string> JsonTexts(const std::string& json) {
  Json::Value array;
  std::vector<std::string> texts;
  if (json.empty() || !Json::Reader().parse(json, array) || !array.isArray()) return texts;
  for (const Json::Value& element : array) {
    // Numbers and booleans become text, nested arrays and objects are skipped: [1,"a",{}] gives
    // "1" and "a".
    if (element.isConvertibleTo(Json::stringValue)) texts.push_back(element.asString());
  }
  return texts;
}

}  // namespace kiv_test
