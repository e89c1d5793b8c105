#pragma once

#include <cstdint>

#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/attachment.h"
#include "kiv/v2/callbacks.h"
#include "kiv/v2/config.h"
#include "kiv/v2/listeners.h"
#include "kiv/v2/member.h"
#include "kiv/v2/message.h"
#include "kiv/v2/room.h"

namespace v2 {

// The messages, members and information of the room that an instance has entered. Owned by its
// client. callbacks.h tells which thread answers, and the codes that all requests share.
//
// The service, not the library, decides who may do what, and refuses with codes such as 114427
// (owner only) and 114432 (owner or manager only). A `notificationExtension` is the application's
// own data, delivered with the notification that the change causes.
class V2KIVChatroomService {
 public:
  // Sends a message of the message creator, first uploading its file if that has no url yet.
  // Listeners follow it through onSendMessage. To try again after a failure, pass the same message.
  // A message that the service's anti-spam check stops still calls `success`; see the result.
  //   191004  an incomplete location; a file-type message without a file attachment, or with
  //           neither a url nor a path
  //   191001  the message is one that was received; forward it instead
  //   195001  the client's anti-spam check refused the text
  //   191002  the upload was cancelled
  //   194001  the file does not exist
  //   194006  the upload failed
  virtual void sendMessage(V2KIVChatroomMessage message, V2KIVChatroomSendMessageParams params,
                           V2KIVSuccessCallback<V2KIVChatroomSendMessageResult> success,
                           V2KIVFailureCallback failure, V2KIVProgressCallback progress) = 0;

  // Stops the upload of a message's file; its sendMessage() then fails with 191002.
  //   191004  the message has no client id
  //   191001  it is no image, audio, video or file message
  //   191006  its file is not being uploaded
  virtual void cancelMessageAttachmentUpload(V2KIVChatroomMessage message,
                                             V2KIVSuccessCallback<> success,
                                             V2KIVFailureCallback failure) = 0;

  // One page of members, by role and state.
  //   191004  a limit of 0; an unknown role
  virtual void getMemberListByOption(V2KIVChatroomMemberQueryOption queryOption,
                                     V2KIVSuccessCallback<V2KIVChatroomMemberListResult> success,
                                     V2KIVFailureCallback failure) = 0;

  // One page of the history. Listeners are not told of these messages.
  //   191004  a limit of 0; an unknown direction or message type
  virtual void getMessageList(V2KIVChatroomMessageListOption option,
                              V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>> success,
                              V2KIVFailureCallback failure) = 0;

  // Changes a member's role and level.
  //   191004  an empty account id; a role other than NORMAL, MANAGER and GUEST
  virtual void updateMemberRole(kstd::string accountId,
                                V2KIVChatroomMemberRoleUpdateParams updateParams,
                                V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) = 0;

  // Puts an account on the room's block list or takes it off.
  //   191004  an empty account id
  virtual void setMemberBlockedStatus(kstd::string accountId, bool blocked,
                                      kstd::string notificationExtension,
                                      V2KIVSuccessCallback<> success,
                                      V2KIVFailureCallback failure) = 0;

  // Bans a member from chatting or lifts the ban.
  //   191004  an empty account id
  virtual void setMemberChatBannedStatus(kstd::string accountId, bool chatBanned,
                                         kstd::string notificationExtension,
                                         V2KIVSuccessCallback<> success,
                                         V2KIVFailureCallback failure) = 0;

  // Bans a member from chatting for a time. The duration goes to the service unchanged.
  //   191004  an empty account id
  virtual void setMemberTempChatBanned(kstd::string accountId, uint64_t tempChatBannedDuration,
                                       bool notificationEnabled, kstd::string notificationExtension,
                                       V2KIVSuccessCallback<> success,
                                       V2KIVFailureCallback failure) = 0;

  // Changes the room. When `success` runs, the client's getChatroomInfo() shows the change.
  //   191004  none of the four texts is present; an empty room name
  virtual void updateChatroomInfo(V2KIVChatroomUpdateParams updateParams,
                                  V2KIVChatroomAntispamConfig antispamConfig,
                                  V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) = 0;

  // Changes the own member.
  //   191004  none of the three texts is present; an empty nickname
  virtual void updateSelfMemberInfo(V2KIVChatroomSelfMemberUpdateParams updateParams,
                                    V2KIVChatroomAntispamConfig antispamConfig,
                                    V2KIVSuccessCallback<> success,
                                    V2KIVFailureCallback failure) = 0;

  // The members with these accounts. Those that the service does not know are left out.
  //   191004  an empty list
  virtual void getMemberByIds(kstd::vector<kstd::string> accountIds,
                              V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMember>> success,
                              V2KIVFailureCallback failure) = 0;

  // Removes a member from the room.
  //   191004  an empty account id
  virtual void kickMember(kstd::string accountId, kstd::string notificationExtension,
                          V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) = 0;

  // Bans all who carry a tag from chatting for a time.
  //   191004  an empty tag
  virtual void setTempChatBannedByTag(V2KIVChatroomTagTempChatBannedParams params,
                                      V2KIVSuccessCallback<> success,
                                      V2KIVFailureCallback failure) = 0;

  // One page of the members who carry a tag.
  //   191004  an empty tag; a limit of 0
  virtual void getMemberListByTag(V2KIVChatroomTagMemberOption option,
                                  V2KIVSuccessCallback<V2KIVChatroomMemberListResult> success,
                                  V2KIVFailureCallback failure) = 0;

  // How many members carry a tag.
  //   191004  an empty tag
  virtual void getMemberCountByTag(kstd::string tag, V2KIVSuccessCallback<uint64_t> success,
                                   V2KIVFailureCallback failure) = 0;

  // Moves the own member.
  //   191004  x, y, z or the distance is absent
  virtual void updateChatroomLocationInfo(V2KIVChatroomLocationConfig locationConfig,
                                          V2KIVSuccessCallback<> success,
                                          V2KIVFailureCallback failure) = 0;

  // Replaces the own member's tags.
  //   191004  neither tags nor notifyTargetTags is present
  virtual void updateChatroomTags(V2KIVChatroomTagsUpdateParams updateParams,
                                  V2KIVSuccessCallback<> success, V2KIVFailureCallback failure) = 0;

  // The history of the messages that carry any of the tags. Listeners are not told of them.
  //   191004  no tags; a range that begins after it ends; a limit of 0
  virtual void getMessageListByTag(V2KIVChatroomTagMessageOption messageOption,
                                   V2KIVSuccessCallback<kstd::vector<V2KIVChatroomMessage>> success,
                                   V2KIVFailureCallback failure) = 0;

  // Parsers are asked about every custom message, in the order of registration, until one gives an
  // attachment. An empty pointer is ignored. Both operations work in any status.
  virtual void registerCustomAttachmentParser(
      kstd::shared_ptr<V2KIVMessageCustomAttachmentParser> parser) = 0;
  virtual void unRegisterCustomAttachmentParser(
      kstd::shared_ptr<V2KIVMessageCustomAttachmentParser> parser) = 0;

  // See listeners.h.
  virtual void addChatroomListener(V2KIVChatroomListener listener) = 0;
  virtual void removeChatroomListener(V2KIVChatroomListener listener) = 0;

 protected:
  ~V2KIVChatroomService() = default;
};

}  // namespace v2
