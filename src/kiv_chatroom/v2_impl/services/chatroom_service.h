/*
 * Declares the room service of one instance, a thin object over the shared V2KIVChatroomContext.
 * Requests to the room take their arguments by value, return nothing and hand their outcome to a
 * success or a failure callback. The registration methods at the end take no such callbacks and
 * forward straight to the context. The service's own fields are both const and set in the
 * constructor, so calls on different threads do not compete for them.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "kiv/v2/chatroom_service.h"
#include "kiv_chatroom/v2_impl/context/context.h"

namespace v2 {

// The messages, members and information of an instance's room.
// Part of the client; its state is the context's. Any thread.
class V2KIVChatroomServiceImpl final : public V2KIVChatroomService {
 public:
  // The parameter is moved into context_, so the id has to be read through the member; the
  // parameter is null by then. This relies on context_ being declared before instanceId_, since
  // members are initialised in the order of their declarations and not in that of this list.
  explicit V2KIVChatroomServiceImpl(std::shared_ptr<V2KIVChatroomContext> context)
      : context_(std::move(context)), instanceId_(context_->instanceId()) {}

  // The one request here that also takes a progress callback, next to those for success and
  // failure.
  void sendMessage(V2KIVChatroomMessage message, V2KIVChatroomSendMessageParams params,
                   V2KIVSuccessCallback<V2KIVChatroomSendMessageResult> success,
                   V2KIVFailureCallback failure, V2KIVProgressCallback progress) override;
  void cancelMessageAttachmentUpload(V2KIVChatroomMessage message, V2KIVSuccessCallback<> success,
                                     V2KIVFailureCallback failure) override;
  void getMemberListByOption(V2KIVChatroomMemberQueryOption queryOption,
                             V2KIVSuccessCallback<V2KIVChatroomMemberListResult> success,
                             V2KIVFailureCallback failure) override;
  void getMessageList(V2KIVChatroomMessageListOption option,
                      V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>> success,
                      V2KIVFailureCallback failure) override;
  void updateMemberRole(kstd::string accountId, V2KIVChatroomMemberRoleUpdateParams updateParams,
                        V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) override;
  void setMemberBlockedStatus(kstd::string accountId, bool blocked,
                              kstd::string notificationExtension, V2KIVSuccessCallback<> success,
                              V2KIVFailureCallback failure) override;
  void setMemberChatBannedStatus(kstd::string accountId, bool chatBanned,
                                 kstd::string notificationExtension, V2KIVSuccessCallback<> success,
                                 V2KIVFailureCallback failure) override;
  // The duration is unsigned, so a negative number passed in would turn into a very large one.
  void setMemberTempChatBanned(kstd::string accountId, uint64_t tempChatBannedDuration,
                               bool notificationEnabled, kstd::string notificationExtension,
                               V2KIVSuccessCallback<> success,
                               V2KIVFailureCallback failure) override;
  void updateChatroomInfo(V2KIVChatroomUpdateParams updateParams,
                          V2KIVChatroomAntispamConfig antispamConfig,
                          V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) override;
  void updateSelfMemberInfo(V2KIVChatroomSelfMemberUpdateParams updateParams,
                            V2KIVChatroomAntispamConfig antispamConfig,
                            V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) override;
  void getMemberByIds(kstd::vector<kstd::string> accountIds,
                      V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMember>> success,
                      V2KIVFailureCallback failure) override;
  void kickMember(kstd::string accountId, kstd::string notificationExtension,
                  V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) override;
  void setTempChatBannedByTag(V2KIVChatroomTagTempChatBannedParams params,
                              V2KIVSuccessCallback<> success,
                              V2KIVFailureCallback failure) override;
  void getMemberListByTag(V2KIVChatroomTagMemberOption option,
                          V2KIVSuccessCallback<V2KIVChatroomMemberListResult> success,
                          V2KIVFailureCallback failure) override;
  // Answers with a bare number, where getMemberListByTag answers with a list result.
  void getMemberCountByTag(kstd::string tag, V2KIVSuccessCallback<uint64_t> success,
                           V2KIVFailureCallback failure) override;
  void updateChatroomLocationInfo(V2KIVChatroomLocationConfig locationConfig,
                                  V2KIVSuccessCallback<> success,
                                  V2KIVFailureCallback failure) override;
  void updateChatroomTags(V2KIVChatroomTagsUpdateParams updateParams,
                          V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) override;
  void getMessageListByTag(V2KIVChatroomTagMessageOption messageOption,
                           V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>> success,
                           V2KIVFailureCallback failure) override;
  // The parser comes as a shared pointer and is moved on to the context, so the caller need not
  // keep its own reference for the call to be valid.
  void registerCustomAttachmentParser(
      kstd::shared_ptr<V2KIVMessageCustomAttachmentParser> parser) override;
  void unRegisterCustomAttachmentParser(
      kstd::shared_ptr<V2KIVMessageCustomAttachmentParser> parser) override;
  void addChatroomListener(V2KIVChatroomListener listener) override;
  // Takes a listener value and not a handle or id, so a caller that wants to remove a listener
  // later has to keep what it passed to addChatroomListener.
  void removeChatroomListener(V2KIVChatroomListener listener) override;

 private:
  // Shared ownership keeps the context alive for as long as the service exists. The pointer itself
  // is const, so a service stays with one context for life, and the methods use it without a null
  // check: the constructor needs a context that is not null.
  const std::shared_ptr<V2KIVChatroomContext> context_;
  // Read once from the context and kept for the log lines, which so need no call on the context.
  const uint32_t instanceId_;
};

}  // namespace v2
