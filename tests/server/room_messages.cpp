/*
 * Takes in the messages that members send, keeps recent ones in history_, and answers queries over
 * them. SendMessage checks the mutes, stamps sender and time onto the message, stores it, and
 * pushes it to those present. Both history handlers fill a HistoryQuery from their own wire
 * format, and it filters, orders and cuts the answer. Two free functions build complete messages
 * without a member's call.
 */
#include <algorithm>

#include "tests/server/room.h"

namespace kiv_test {
namespace {

constexpr Refusal kMemberMuted{13004, 114421};
constexpr Refusal kRoomMuted{13006, 113423};

constexpr size_t kHistoryKept = 1000;

constexpr std::pair<uint32_t, uint32_t> kMemberToSender[] = {
    {member_tag::kAccount, message_tag::kSender},
    {member_tag::kRoomId, message_tag::kRoomId},
    {member_tag::kNick, message_tag::kSenderNick},
    {member_tag::kAvatar, message_tag::kSenderAvatar},
    {member_tag::kExtension, message_tag::kSenderExtension},
};

namespace query_tag {
constexpr uint32_t kTags = 1;
constexpr uint32_t kTypes = 2;
constexpr uint32_t kBegin = 3;
constexpr uint32_t kEnd = 4;
constexpr uint32_t kLimit = 5;
constexpr uint32_t kNewestFirst = 6;
}  // namespace query_tag

// An empty list of types or tags lets everything pass, and so does a time of 0.
struct HistoryQuery {
  uint64_t after = 0;
  uint64_t before = 0;
  uint64_t limit = 0;
  bool newest_first = true;
  std::vector<std::string> types;
  std::vector<std::string> tags;

  bool Matches(const Tags& message) const {
    const uint64_t time = TagNumber(message, message_tag::kTime);
    const std::string targets = TagText(message, message_tag::kNotifyTags);
    const auto is_target = [&](const std::string& tag) {
      return targets.find(tag) != targets.npos;
    };
    return time > after && (before == 0 || time < before) &&
           (types.empty() || std::ranges::count(types, TagText(message, message_tag::kType)) > 0) &&
           (tags.empty() || std::ranges::any_of(tags, is_target));
  }

  std::string Answer(const std::vector<Tags>& history) const {
    std::vector<Tags> page;
    std::ranges::copy_if(history, std::back_inserter(page),
                         [this](const Tags& message) { return Matches(message); });
    // history_ grows at its end, so it runs oldest first. Reversing before the cut makes the limit
    // keep the newest: of times 1 to 5 with a limit of 2, the answer is 5, 4, or 1, 2 when not
    // reversed.
    if (newest_first) std::ranges::reverse(page);
    page.resize(std::min<size_t>(page.size(), limit));
    return Writer().Maps(page);
  }
};

}  // namespace

void Room::SendMessage(Call& call) {
  const Tags& sender = Member(call.account);
  // The room's mute is checked first, so a muted member in a muted room gets kRoomMuted.
  if (TagNumber(info_, room_tag::kAllMuted) == 1) throw kRoomMuted;
  if (TagNumber(sender, member_tag::kMuted) == 1 ||
      TagNumber(sender, member_tag::kTempMuted) == 1) {
    throw kMemberMuted;
  }

  Tags message = call.body.Map();
  const uint64_t type = TagNumber(message, message_tag::kType);
  const std::string text = TagText(message, message_tag::kText);
  if ((type == message_type::kText || type == message_type::kTip) && !text.empty()) {
    message[message_tag::kAttachment] = text;
  }
  // What the room knows about the sender replaces what the client sent in these fields.
  for (const auto& [from, to] : kMemberToSender) {
    if (sender.contains(from)) message[to] = sender.at(from);
  }
  message[message_tag::kTime] = std::to_string(NextServerTime());
  message[message_tag::kClientType] = present_[call.account].client_type;

  const std::vector<std::string> receivers = JsonTexts(TagText(message, message_tag::kReceivers));
  // A message to chosen receivers stays out of the history, as does one that asks to skip it.
  if (receivers.empty() && TagNumber(message, message_tag::kSkipHistory) == 0) {
    // Trimming waits until 2000 messages are held and then keeps the newest 1000, so the erase,
    // which has to move those 1000, runs about once per 1000 stored messages.
    if (history_.size() >= 2 * kHistoryKept) {
      history_.erase(history_.begin(), history_.end() - kHistoryKept);
    }
    history_.push_back(message);
  }

  const std::string body = Writer().Map(message);
  call.Succeed(body);
  for (const auto& [account, presence] : present_) {
    // The sender gets the message through the reply instead of a push. Named receivers who are not
    // present get nothing.
    const bool addressed = receivers.empty() || std::ranges::count(receivers, account) > 0;
    if (addressed && account != call.account) {
      presence.link->Push(kRoomService, room_command::kMessage, body);
    }
  }
}

void Room::History(Call& call) {
  const uint64_t start = call.body.U64();
  // Braces evaluate from left to right, so the limit is read before the direction byte. A byte of
  // 0 means newest first, and `start` is then the upper bound; otherwise it is the lower one.
  HistoryQuery query{.limit = call.body.U32(), .newest_first = call.body.U8() == 0};
  (query.newest_first ? query.before : query.after) = start;
  for (uint32_t count = call.body.done() ? 0 : call.body.Varint(); count > 0; --count) {
    query.types.push_back(std::to_string(call.body.U64()));
  }
  call.Succeed(query.Answer(history_));
}

void Room::HistoryByTags(Call& call) {
  const Tags asked = call.body.Map();
  // Here 1 asks for newest first, where History uses 0, and both bounds can be set at once.
  const HistoryQuery query{.after = TagNumber(asked, query_tag::kBegin),
                           .before = TagNumber(asked, query_tag::kEnd),
                           .limit = TagNumber(asked, query_tag::kLimit),
                           .newest_first = TagNumber(asked, query_tag::kNewestFirst) == 1,
                           .types = JsonTexts(TagText(asked, query_tag::kTypes)),
                           .tags = JsonTexts(TagText(asked, query_tag::kTags))};
  call.Succeed(query.Answer(history_));
}

Tags TextMessage(uint64_t room_id, const std::string& client_id, const std::string& text,
                 const std::string& sender) {
  return {{message_tag::kClientId, client_id},
          {message_tag::kType, std::to_string(message_type::kText)},
          {message_tag::kAttachment, text},
          {message_tag::kText, text},
          {message_tag::kTime, std::to_string(NextServerTime())},
          {message_tag::kSender, sender},
          {message_tag::kRoomId, std::to_string(room_id)}};
}

Tags NotificationMessage(uint64_t room_id, int notice, const std::string& data_json) {
  // Taken once, so that the id and the time of the message agree. `data_json` goes in unquoted and
  // must be valid JSON: notice 7 with {} gives {"id":7,"data":{}}.
  const std::string time = std::to_string(NextServerTime());
  return {{message_tag::kClientId, "notice-" + time},
          {message_tag::kType, std::to_string(message_type::kNotification)},
          {message_tag::kAttachment,
           R"({"id":)" + std::to_string(notice) + R"(,"data":)" + data_json + "}"},
          {message_tag::kTime, time},
          {message_tag::kRoomId, std::to_string(room_id)}};
}

}  // namespace kiv_test
