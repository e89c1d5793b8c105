#pragma once

#include <cstdint>

#include "kiv/kstd/optional.h"
#include "kiv/kstd/shared_ptr.h"
#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/attachment.h"
#include "kiv/v2/config.h"

// Messages, and the arguments of sending and querying them. Times are milliseconds of the
// service's clock since 1970.
namespace v2 {

// A received message carries the service's number, which may be none of these.
enum V2KIVMessageType : int32_t {
  V2KIV_MESSAGE_TYPE_TEXT = 0,
  V2KIV_MESSAGE_TYPE_IMAGE = 1,
  V2KIV_MESSAGE_TYPE_AUDIO = 2,
  V2KIV_MESSAGE_TYPE_VIDEO = 3,
  V2KIV_MESSAGE_TYPE_LOCATION = 4,
  V2KIV_MESSAGE_TYPE_NOTIFICATION = 5,
  V2KIV_MESSAGE_TYPE_FILE = 6,
  V2KIV_MESSAGE_TYPE_TIP = 10,
  V2KIV_MESSAGE_TYPE_RESERVED = 11,  // Neither made nor interpreted by this library.
  V2KIV_MESSAGE_TYPE_CALL = 12,      // Never made by this library.
  V2KIV_MESSAGE_TYPE_CUSTOM = 100,
};

enum V2KIVMessageSendingState : int32_t {
  V2KIV_MESSAGE_SENDING_STATE_UNKNOWN = 0,
  V2KIV_MESSAGE_SENDING_STATE_SUCCEEDED = 1,
  V2KIV_MESSAGE_SENDING_STATE_FAILED = 2,
  V2KIV_MESSAGE_SENDING_STATE_SENDING = 3,
};

// Directs the service's anti-spam check of one message.
struct V2KIVMessageAntispamConfig {
  bool antispamEnabled = true;
  // Selects the rules.
  kstd::optional<kstd::string> antispamBusinessId;
  // What to check of a custom message.
  kstd::optional<kstd::string> antispamCustomMessage;
  // Passed on to the anti-cheating and anti-spam services.
  kstd::optional<kstd::string> antispamCheating;
  kstd::optional<kstd::string> antispamExtension;
};

struct V2KIVChatroomMessageConfig {
  // Keep the message in the room's history.
  bool historyEnabled = true;
  bool highPriority = false;
};

// The sender as it was when the message was sent.
struct V2KIVUserInfoConfig {
  uint64_t userInfoTimestamp = 0;
  kstd::string senderNick;
  kstd::string senderAvatar;
  kstd::string senderExtension;
};

// Made by the message creator, completed by sendMessage(), and delivered to listeners. Copies share
// the attachment.
struct V2KIVChatroomMessage {
  // Unique; chosen by the sending client.
  kstd::string messageClientId;
  // The service's number for the sender's kind of device.
  int32_t senderClientType = 0;
  uint64_t createTime = 0;
  kstd::string senderId;
  kstd::string roomId;
  // Sent by the account with which this instance entered.
  bool isSelf = false;
  V2KIVMessageAttachmentUploadState attachmentUploadState =
      V2KIV_MESSAGE_ATTACHMENT_UPLOAD_STATE_UNKNOWN;
  V2KIVMessageSendingState sendingState = V2KIV_MESSAGE_SENDING_STATE_UNKNOWN;
  V2KIVMessageType messageType = V2KIV_MESSAGE_TYPE_TEXT;
  // The application's own kind of a custom message.
  uint32_t subType = 0;
  // Of text and tip messages.
  kstd::string text;
  kstd::shared_ptr<V2KIVMessageAttachment> attachment;
  // The application's own data: stored with the message, and exchanged with its own server.
  kstd::optional<kstd::string> serverExtension;
  kstd::optional<kstd::string> callbackExtension;
  // The rest describes a received message. For sending, see V2KIVChatroomSendMessageParams.
  V2KIVMessageRouteConfig routeConfig;
  V2KIVMessageAntispamConfig antispamConfig;
  kstd::string notifyTargetTags;
  V2KIVChatroomMessageConfig messageConfig;
  V2KIVUserInfoConfig userInfoConfig;
  kstd::optional<V2KIVLocationInfo> locationInfo;
};

struct V2KIVChatroomSendMessageParams {
  V2KIVChatroomMessageConfig messageConfig;
  V2KIVMessageRouteConfig routeConfig;
  V2KIVMessageAntispamConfig antispamConfig;
  // Check a text or a tip against the service's word lists before it leaves the device.
  bool clientAntispamEnabled = false;
  // What replaces the words that the lists want replaced.
  kstd::string clientAntispamReplace;
  // Deliver to these accounts only; empty for the whole room.
  kstd::vector<kstd::string> receiverIds;
  // Selects the receivers by their tags.
  kstd::string notifyTargetTags;
  // Where the message is sent from.
  kstd::optional<V2KIVLocationInfo> locationInfo;
};

// The service's word lists may hold other numbers, which count as NONE and are passed on as they
// are.
enum V2KIVClientAntispamOperateType : int32_t {
  V2KIV_CLIENT_ANTISPAM_OPERATE_NONE = 0,
  // The message goes out with replacedText.
  V2KIV_CLIENT_ANTISPAM_OPERATE_REPLACE = 1,
  // The message is refused on the device.
  V2KIV_CLIENT_ANTISPAM_OPERATE_CLIENT_SHIELD = 2,
  // The message goes out, marked for the service as a hit.
  V2KIV_CLIENT_ANTISPAM_OPERATE_REPORT_ONLY = 3,
};

struct V2KIVClientAntispamResult {
  V2KIVClientAntispamOperateType operateType = V2KIV_CLIENT_ANTISPAM_OPERATE_NONE;
  kstd::string replacedText;
};

struct V2KIVChatroomSendMessageResult {
  // As the service recorded it.
  V2KIVChatroomMessage message;
  // The service's anti-spam verdict. When it is not empty, the sending state is FAILED.
  kstd::string antispamResult;
  // Present when the text was checked on the device.
  kstd::optional<V2KIVClientAntispamResult> clientAntispamResult;
};

enum V2KIVQueryDirection : uint32_t {
  V2KIV_QUERY_DIRECTION_DESC = 0,  // Newest first.
  V2KIV_QUERY_DIRECTION_ASC = 1,
};

struct V2KIVChatroomMessageListOption {
  V2KIVQueryDirection direction = V2KIV_QUERY_DIRECTION_DESC;
  // Empty for every type.
  kstd::vector<V2KIVMessageType> messageTypes;
  // Where the page starts.
  uint64_t beginTime = 0;
  uint32_t limit = 100;
};

struct V2KIVChatroomTagMessageOption {
  kstd::vector<kstd::string> tags;
  // Empty for every type.
  kstd::vector<V2KIVMessageType> messageTypes;
  // 0 leaves that end of the range open.
  uint64_t beginTime = 0;
  uint64_t endTime = 0;
  uint32_t limit = 100;
  V2KIVQueryDirection direction = V2KIV_QUERY_DIRECTION_DESC;
};

}  // namespace v2
