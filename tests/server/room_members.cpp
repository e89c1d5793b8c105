/*
 * Answers the requests about a room's members: listing them by filter, tag or page, and changing
 * roles, blocks, mutes and tags. Handlers read their arguments from the call's body in wire order,
 * look up or change records in members_, and reply through call.Succeed. Notices to the room go
 * out after that reply. A handler that refuses a call throws before it changes or answers
 * anything.
 */
#include <algorithm>
#include <cstdlib>

#include "tests/server/room.h"

namespace kiv_test {
namespace {

constexpr Refusal kNoSuchMember{404, 114404};
constexpr Refusal kMemberOffline{404, 114304};

constexpr uint32_t kKickedByManagerReason = 2;
constexpr uint32_t kBlockedReason = 5;

enum class Attribute : int32_t { kManager = 1, kBlocked = -1, kMuted = -2 };
constexpr char kManagerRole[] = "2";

const char* Flag(bool on) { return on ? "1" : "0"; }

// Up to `limit` members, from the `first` on.
std::vector<Tags> Slice(std::vector<Tags> members, size_t first, size_t limit) {
  // Clamping `first` keeps the iterator inside the vector, so a start past the end gives an empty
  // slice. With 5 members, first 3 and limit 10, three are erased and the two left are kept.
  members.erase(members.begin(), members.begin() + std::min(first, members.size()));
  members.resize(std::min(limit, members.size()));
  return members;
}

// A page token is the number of members on the pages before.
std::string Page(const std::vector<Tags>& members, size_t first, size_t limit) {
  // With 5 members and a limit of 2, the pages start at 0, 2 and 4 and carry the tokens "2", "4"
  // and an empty text, as 4 + 2 is not below 5.
  const bool more = first + limit < members.size();
  return Writer()
      .U32(more)
      .Text(more ? std::to_string(first + limit) : "")
      .Maps(Slice(members, first, limit));
}

}  // namespace

// The reference points into members_, so a write through it changes the stored member.
Tags& Room::Member(const std::string& account) {
  const auto found = members_.find(account);
  if (found == members_.end()) throw kNoSuchMember;
  return found->second;
}

std::vector<Tags> Room::OnlineWithTag(const std::string& tag) const {
  std::vector<Tags> found;
  for (const auto& [account, presence] : present_) {
    // Every account in present_ needs an entry in members_, or at() throws std::out_of_range.
    const Tags& member = members_.at(account);
    if (std::ranges::count(JsonTexts(TagText(member, member_tag::kTags)), tag) > 0) {
      found.push_back(member);
    }
  }
  return found;
}

void Room::Members(Call& call) {
  const bool only_online = call.body.U8() != 0;
  const uint64_t entered_before = call.body.U64();
  std::vector<Tags> found;
  for (const auto& [account, member] : members_) {
    if (only_online && !present_.contains(account)) continue;
    // A time of 0 turns this filter off. Otherwise the bound is exclusive: a member who entered at
    // exactly that time is left out.
    if (entered_before != 0 && TagNumber(member, member_tag::kEnterTime) >= entered_before)
      continue;
    found.push_back(member);
  }
  call.Succeed(Writer().Maps(Slice(found, 0, call.body.U32())));
}

void Room::MembersByIds(Call& call) {
  std::vector<Tags> found;
  for (const std::string& account : call.body.Texts()) {
    // The check keeps operator[] from adding an empty member for an unknown account. Unknown
    // accounts are skipped, and the answer follows the order asked.
    if (members_.contains(account)) found.push_back(members_[account]);
  }
  call.Succeed(Writer().Maps(found));
}

void Room::MembersByTag(Call& call) {
  enum : uint32_t { kTag = 1, kOffset, kLimit };
  const Tags asked = call.body.Map();
  call.Succeed(Writer().Maps(Slice(OnlineWithTag(TagText(asked, kTag)), TagNumber(asked, kOffset),
                                   TagNumber(asked, kLimit))));
}

void Room::MemberPage(Call& call) {
  enum : uint32_t { kRoles = 1, kOnlyBlocked, kOnlyMuted, kOnlyOnline, kPageToken, kLimit };
  const Tags asked = call.body.Map();
  // The roles arrive as the inside of a JSON array, so the brackets are added here. No roles means
  // an empty array, which filters nothing.
  const std::vector<std::string> roles = JsonTexts("[" + TagText(asked, kRoles) + "]");
  std::vector<Tags> found;
  for (const auto& entry : members_) {
    const Tags& member = entry.second;
    // A filter of 0 lets everyone pass, otherwise the member's own flag must be 1. Filters
    // combine: asking for blocked and muted keeps just those who are both.
    const auto passes = [&](uint32_t filter, uint32_t flag) {
      return TagNumber(asked, filter) == 0 || TagNumber(member, flag) == 1;
    };
    if ((roles.empty() || std::ranges::count(roles, TagText(member, member_tag::kRole)) > 0) &&
        passes(kOnlyBlocked, member_tag::kBlocked) && passes(kOnlyMuted, member_tag::kMuted) &&
        passes(kOnlyOnline, member_tag::kOnline)) {
      found.push_back(member);
    }
  }
  call.Succeed(Page(found, TagNumber(asked, kPageToken), TagNumber(asked, kLimit)));
}

void Room::MemberPageByTag(Call& call) {
  enum : uint32_t { kTag = 1, kPageToken, kLimit };
  const Tags asked = call.body.Map();
  call.Succeed(Page(OnlineWithTag(TagText(asked, kTag)), TagNumber(asked, kPageToken),
                    TagNumber(asked, kLimit)));
}

void Room::CountByTag(Call& call) {
  const size_t count = OnlineWithTag(call.body.Text()).size();
  call.Succeed(call.v2() ? Writer().U64(count) : Writer().U32(count));
}

void Room::SetMemberAttribute(Call& call) {
  const std::string account = call.body.Text();
  // The wire carries the negative values as unsigned: 4294967295 becomes -1, kBlocked, and
  // 4294967294 becomes -2, kMuted.
  const auto attribute = static_cast<Attribute>(call.body.U32());
  const bool on = call.body.U8();
  // Unused, but it must be read to reach the extension behind it.
  call.body.U32();
  const std::string extension = call.body.Text();

  if (attribute == Attribute::kBlocked) return SetBlocked(call, account, on, extension);
  if (attribute == Attribute::kMuted) return SetMuted(call, account, on, extension);
  Tags& member = Member(account);
  member[member_tag::kRole] = on && attribute == Attribute::kManager ? kManagerRole : "0";
  call.Succeed(Writer().Map(member));
}

void Room::UpdateRole(Call& call) {
  enum : uint32_t { kAccount = 1, kRole, kLevel, kExtension };
  const Tags asked = call.body.Map();
  const std::string account = TagText(asked, kAccount);
  Tags& member = Member(account);
  // The old role is kept because the notice reports it after the record has changed.
  const std::string previous = std::exchange(member[member_tag::kRole], TagText(asked, kRole));
  if (asked.contains(kLevel)) member[member_tag::kLevel] = asked.at(kLevel);
  call.Succeed(Writer().Map(member));

  Json::Value data = About(account, TagText(asked, kExtension));
  data["previousRole"] = std::atoi(previous.c_str());
  Announce(Notice::kRoleUpdated, call.account, data);
}

void Room::BlockMember(Call& call) {
  // Separate variables fix the order of the reads. C++ leaves the order of function arguments
  // open, so reading all fields inside the call to SetBlocked could mix them up.
  const std::string account = call.body.Text();
  const bool on = call.body.U8();
  SetBlocked(call, account, on, call.body.Text());
}

void Room::MuteMember(Call& call) {
  const std::string account = call.body.Text();
  const bool on = call.body.U8();
  SetMuted(call, account, on, call.body.Text());
}

void Room::SetBlocked(Call& call, const std::string& account, bool on,
                      const std::string& extension) {
  Member(account)[member_tag::kBlocked] = Flag(on);
  call.Succeed(Writer().Map(Member(account)));
  // Only blocking expels; unblocking just clears the flag. The reply above already holds the new
  // flag.
  if (on) Expel(account, kBlockedReason, extension);
  Announce(on ? Notice::kBlocked : Notice::kUnblocked, call.account, About(account, extension));
}

void Room::SetMuted(Call& call, const std::string& account, bool on, const std::string& extension) {
  Member(account)[member_tag::kMuted] = Flag(on);
  call.Succeed(Writer().Map(Member(account)));
  Announce(on ? Notice::kMuted : Notice::kUnmuted, call.account, About(account, extension));
}

void Room::TempMute(Call& call) {
  const std::string account = call.body.Text();
  const uint64_t duration = call.body.U64();
  const bool notify = call.body.U8();
  Tags& member = Member(account);
  // A duration of 0 lifts the mute. SendMessage goes by this flag and does not look at the
  // duration.
  member[member_tag::kTempMuted] = Flag(duration > 0);
  member[member_tag::kTempMuteDuration] = std::to_string(duration);
  Json::Value data = About(account, call.body.Text());
  data["muteDuration"] = duration;

  call.Succeed(Writer().U64(duration));
  if (notify)
    Announce(duration > 0 ? Notice::kTempMuted : Notice::kTempUnmuted, call.account, data);
}

void Room::TempMuteByTag(Call& call) {
  enum : uint32_t { kTag = 1, kDuration, kNotify, kExtension };
  const Tags asked = call.body.Map();
  const uint64_t duration = TagNumber(asked, kDuration);
  for (const Tags& member : OnlineWithTag(TagText(asked, kTag))) {
    // OnlineWithTag returns copies, so the flag has to be set on the stored member. Tagged members
    // who are offline stay as they are.
    Member(member.at(member_tag::kAccount))[member_tag::kTempMuted] = Flag(duration > 0);
  }
  call.Succeed(Writer().U64(duration));

  if (TagNumber(asked, kNotify) == 0) return;
  Json::Value data;
  data["targetTag"] = TagText(asked, kTag);
  data["muteDuration"] = duration;
  data["ext"] = TagText(asked, kExtension);
  Announce(duration > 0 ? Notice::kTagMuted : Notice::kTagUnmuted, call.account, data);
}

void Room::KickMember(Call& call) {
  const std::string account = call.body.Text();
  const std::string extension = call.body.Text();
  // An unknown account fails inside Member with kNoSuchMember, a known one that is offline with
  // kMemberOffline.
  if (TagNumber(Member(account), member_tag::kOnline) == 0) throw kMemberOffline;
  call.Succeed();
  Expel(account, kKickedByManagerReason, extension);
  Announce(Notice::kKicked, call.account, About(account, extension));
}

void Room::UpdateSelf(Call& call) {
  Tags changes = call.body.Map();
  // The room id is dropped and the account overwritten, whatever the map held, so the changes
  // apply to the caller's own record.
  changes.erase(member_tag::kRoomId);
  changes[member_tag::kAccount] = call.account;
  const bool notify = call.body.U8();
  const std::string extension = call.body.Text();

  MergeMember(changes);
  call.Succeed();
  if (notify) Announce(Notice::kMemberUpdated, call.account, About(call.account, extension));
}

void Room::UpdateTags(Call& call) {
  enum : uint32_t { kTags = 1, kNotifyTags };
  const Tags asked = call.body.Map();
  Tags& member = Member(call.account);
  // A tag missing from the request keeps its old value, while an empty one replaces it.
  if (asked.contains(kTags)) member[member_tag::kTags] = asked.at(kTags);
  if (asked.contains(kNotifyTags)) member[member_tag::kNotifyTags] = asked.at(kNotifyTags);
  call.Succeed();
}

}  // namespace kiv_test
