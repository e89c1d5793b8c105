/*
 * Compares listeners and enter parameters. Each listener type has a members() overload that ties
 * its callbacks into a tuple of references, and allMembersMatch() walks two such tuples with a
 * rule for one pair of callbacks. The equality operators and sharesCallables() differ only in the
 * rule they pass. Enter parameters go through comparedValues() instead, with their providers
 * checked separately.
 */
#include "kiv_chatroom/v2_impl/utilities/equality.h"

#include <cstddef>
#include <tuple>
#include <utility>

namespace v2 {
namespace {

auto members(const V2KIVChatroomClientListener& l) {
  return std::tie(l.onChatroomStatus, l.onChatroomEntered, l.onChatroomExited, l.onChatroomKicked);
}

auto members(const V2KIVChatroomListener& l) {
  return std::tie(l.onReceiveMessages, l.onChatroomMemberEnter, l.onChatroomMemberExit,
                  l.onChatroomMemberRoleUpdated, l.onChatroomMemberInfoUpdated,
                  l.onSelfChatBannedUpdated, l.onSelfTempChatBannedUpdated, l.onChatroomInfoUpdated,
                  l.onChatroomChatBannedUpdated, l.onMessageRevokedNotification,
                  l.onChatroomTagsUpdated, l.onSendMessage);
}

auto members(const V2KIVChatroomQueueListener& l) {
  return std::tie(l.onChatroomQueueOffered, l.onChatroomQueuePolled, l.onChatroomQueueDropped,
                  l.onChatroomQueuePartCleared, l.onChatroomQueueBatchUpdated,
                  l.onChatroomQueueBatchOffered);
}

// Both listeners give tuples of the same type, so equal indexes refer to the same member. The fold
// stops at the first pair that does not match.
template <typename Listener, typename Match>
bool allMembersMatch(const Listener& a, const Listener& b, Match match) {
  constexpr size_t kCount = std::tuple_size_v<decltype(members(a))>;
  // Relies on a listener holding nothing but functions of one size. A callback added to the struct
  // but not to members() then breaks the build instead of being ignored in comparisons.
  static_assert(sizeof(Listener) == kCount * sizeof(kstd::function<void()>), "a member is missing");
  const auto matchAll = [&]<size_t... kIndex>(std::index_sequence<kIndex...>) {
    return (match(std::get<kIndex>(members(a)), std::get<kIndex>(members(b))) && ...);
  };
  return matchAll(std::make_index_sequence<kCount>());
}

// Negation turns each function into a bool, so two set callbacks match whatever they call, and so
// do two empty ones.
constexpr auto kEquallySet = [](const auto& a, const auto& b) { return !a == !b; };
constexpr auto kSameCallable = [](const auto& a, const auto& b) {
  return a.shares_callable_with(b);
};

// The tuple refers into `p` and must not outlive it. No size check guards this list, so a new
// field takes part in the comparison only once it is added here.
auto comparedValues(const V2KIVChatroomEnterParams& p) {
  return std::tie(p.accountId, p.token, p.roomNick, p.roomAvatar, p.timeout, p.loginOption.authType,
                  p.anonymousMode, p.serverExtension, p.notificationExtension, p.tagConfig.tags,
                  p.tagConfig.notifyTargetTags, p.locationConfig,
                  p.antispamConfig.antispamBusinessId);
}

}  // namespace

bool operator==(const V2KIVChatroomClientListener& a, const V2KIVChatroomClientListener& b) {
  return allMembersMatch(a, b, kEquallySet);
}

bool operator==(const V2KIVChatroomListener& a, const V2KIVChatroomListener& b) {
  return allMembersMatch(a, b, kEquallySet);
}

bool operator==(const V2KIVChatroomQueueListener& a, const V2KIVChatroomQueueListener& b) {
  return allMembersMatch(a, b, kEquallySet);
}

bool sharesCallables(const V2KIVChatroomClientListener& a, const V2KIVChatroomClientListener& b) {
  return allMembersMatch(a, b, kSameCallable);
}

bool sharesCallables(const V2KIVChatroomListener& a, const V2KIVChatroomListener& b) {
  return allMembersMatch(a, b, kSameCallable);
}

bool sharesCallables(const V2KIVChatroomQueueListener& a, const V2KIVChatroomQueueListener& b) {
  return allMembersMatch(a, b, kSameCallable);
}

bool operator==(const V2KIVChatroomEnterParams& a, const V2KIVChatroomEnterParams& b) {
  return comparedValues(a) == comparedValues(b) && kEquallySet(a.linkProvider, b.linkProvider) &&
         kEquallySet(a.loginOption.tokenProvider, b.loginOption.tokenProvider) &&
         kEquallySet(a.loginOption.loginExtensionProvider, b.loginOption.loginExtensionProvider);
}

}  // namespace v2
