#include "kiv_chatroom/v2_impl/protocol/converters.h"

#include <exception>

#include "core/cdn/cdn_format.h"
#include "extension/strings/string_util.h"
#include "kiv_chatroom/v2_impl/attachments/attachment_parser.h"
#include "kiv_chatroom/v2_impl/attachments/json_fields.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"
#include "kiv_chatroom/v2_impl/protocol/queue_change.h"
#include "kiv_chatroom/v2_impl/protocol/record_tags.h"
#include "kiv_chatroom/v2_impl/utilities/conversions.h"

namespace v2 {
namespace {

using base::core::Property;

// Reads tags by the type of the field that they fill. An absent tag leaves its field alone.
class TagReader {
 public:
  explicit TagReader(const Property& record) : record_(record) {}

  template <typename Field>
  void read(uint32_t tag, Field& field) const {
    const std::string* text = record_.find(tag);
    if (!text) return;
    if constexpr (std::is_same_v<Field, kstd::string>) {
      field = *text;
    } else if constexpr (std::is_same_v<Field, double>) {
      field = fractionOrZero(*text);
    } else if constexpr (std::is_same_v<Field, uint64_t>) {
      field = record_.get_uint64(tag);
    } else if constexpr (std::is_same_v<Field, bool>) {
      field = number(tag) == 1;
    } else {
      field = static_cast<Field>(number(tag));
    }
  }

  template <typename Value>
  void read(uint32_t tag, kstd::optional<Value>& field) const {
    if (record_.has(tag)) read(tag, field.emplace());
  }

  // The tag's value, or `absent`; for a record that is built in one go.
  template <typename Field>
  Field get(uint32_t tag, Field absent = {}) const {
    read(tag, absent);
    return absent;
  }

  // The same for a text, made once in its final buffer. An empty or absent text is a new string,
  // as assigning it to one would leave it.
  kstd::string text(uint32_t tag) const {
    const std::string* text = record_.find(tag);
    if (!text || text->empty() || text->find('\0') != std::string::npos) return {};
    return kstd::string(std::string_view(*text));
  }
  kstd::optional<kstd::string> optionalText(uint32_t tag) const {
    if (!record_.has(tag)) return {};
    return text(tag);
  }

  uint32_t number(uint32_t tag) const { return static_cast<uint32_t>(record_.get_int64(tag)); }

 private:
  static double fractionOrZero(const std::string& text) {
    try {
      return parseDouble(text);
    } catch (const std::exception&) {
      return 0;
    }
  }

  const Property& record_;
};

kstd::shared_ptr<V2KIVMessageAttachment> readAttachment(const V2KIVChatroomMessage& message,
                                                        const kstd::string& raw,
                                                        V2KIVChatroomContext* context, bool live) {
  const CustomAttachmentParsers none;
  const bool custom = context && message.messageType == V2KIV_MESSAGE_TYPE_CUSTOM;
  const auto parsers = custom ? context->getCustomAttachmentParsers() : nullptr;
  try {
    auto attachment =
        parseMessageAttachment(message.messageType, static_cast<int32_t>(message.subType), raw,
                               message.roomId, parsers ? *parsers : none);
    if (!attachment) return attachment;
    if (attachment->attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_QUEUE) {
      processQueueChangeNotification(*attachment, live ? context : nullptr);
    }
    // A path from the sender would name a file of ours.
    if (auto* file = dynamic_cast<V2KIVMessageFileAttachment*>(attachment.get()))
      file->path.clear();
    return attachment;
  } catch (const std::exception& exception) {
    KLOG_WAR("[propertyToChatroomMessage] malformed attachment of message {0}: {1}",
             message.messageClientId, exception.what());
    return MakeMessageAttachment(raw);
  }
}

// The service delivers the words of these two types in the place of an attachment.
bool carriesWordsAsAttachment(V2KIVMessageType type) {
  return type == V2KIV_MESSAGE_TYPE_TEXT || type == V2KIV_MESSAGE_TYPE_TIP;
}

kstd::optional<V2KIVLocationInfo> readLocation(const TagReader& tags) {
  using namespace message_tag;
  V2KIVLocationInfo given;
  tags.read(kLocationX, given.x);
  tags.read(kLocationY, given.y);
  tags.read(kLocationZ, given.z);
  if (!given.x && !given.y && !given.z) return {};
  return {{given.x.value_or(0), given.y.value_or(0), given.z.value_or(0)}};
}

}  // namespace

V2KIVChatroomInfo propertyToChatroomInfo(const Property& record) {
  using namespace room_tag;
  const TagReader tags(record);
  V2KIVChatroomInfo info;
  tags.read(kRoomId, info.roomId);
  tags.read(kName, info.roomName);
  tags.read(kAnnouncement, info.announcement);
  tags.read(kLiveUrl, info.liveUrl);
  tags.read(kValid, info.isValidRoom);
  tags.read(kServerExtension, info.serverExtension);
  tags.read(kQueueLevelMode, info.queueLevelMode);
  tags.read(kCreator, info.creatorAccountId);
  tags.read(kOnlineUserCount, info.onlineUserCount);
  tags.read(kChatBanned, info.chatBanned);
  return info;
}

V2KIVChatroomMember propertyToChatroomMember(const Property& record) {
  using namespace member_tag;
  const TagReader tags(record);
  V2KIVChatroomMember member;
  tags.read(kRoomId, member.roomId);
  tags.read(kAccountId, member.accountId);
  tags.read(kRole, member.memberRole);
  tags.read(kLevel, member.memberLevel);
  tags.read(kNick, member.roomNick);
  tags.read(kAvatar, member.roomAvatar);
  tags.read(kServerExtension, member.serverExtension);
  tags.read(kOnline, member.isOnline);
  tags.read(kEnterTime, member.enterTime);
  tags.read(kBlocked, member.blocked);
  tags.read(kChatBanned, member.chatBanned);
  tags.read(kValid, member.valid);
  tags.read(kUpdateTime, member.updateTime);
  tags.read(kTempChatBanned, member.tempChatBanned);
  tags.read(kTempChatBannedDuration, member.tempChatBannedDuration);
  tags.read(kNotifyTargetTags, member.notifyTargetTags);
  if (const std::string list = record.get_string(kTags); !list.empty()) {
    member.tags = readMemberTags(list);
  }
  if (const std::string list = record.get_string(kEntries); !list.empty()) {
    member.multiEnterInfo = readMultiEnterInfo(list);
  }
  return member;
}

V2KIVChatroomMessage propertyToChatroomMessage(const Property& record,
                                               V2KIVChatroomContext* context, bool live) {
  using namespace message_tag;
  const TagReader tags(record);
  const auto type = tags.get<V2KIVMessageType>(kType);
  const bool wordsAsAttachment = carriesWordsAsAttachment(type);
  // Every text is made once, where it stays, as a message is a few dozen buffers.
  V2KIVChatroomMessage message{
      .messageClientId = tags.text(kClientId),
      .senderClientType = tags.get<int32_t>(kSenderClientType),
      .createTime = tags.get<uint64_t>(kCreateTime),
      .senderId = tags.text(kSenderId),
      .roomId = tags.text(kRoomId),
      .messageType = type,
      .subType = tags.get<uint32_t>(kSubType),
      .text = tags.text(wordsAsAttachment ? kAttachment : kText),
      .serverExtension = tags.text(kServerExtension),
      .callbackExtension = tags.optionalText(kCallbackExtension),
      .routeConfig = {.routeEnabled = tags.get<bool>(kRouteEnabled, true),
                      .routeEnvironment = tags.optionalText(kRouteEnvironment)},
      .antispamConfig = {.antispamEnabled = tags.number(kAntispamEnabled) == 1,
                         .antispamBusinessId = tags.optionalText(kAntispamBusinessId),
                         .antispamCustomMessage = tags.optionalText(kAntispamCustomMessage),
                         .antispamCheating = tags.optionalText(kAntispamCheating),
                         .antispamExtension = tags.optionalText(kAntispamExtension)},
      .notifyTargetTags = tags.text(kNotifyTargetTags),
      .messageConfig = {.historyEnabled = tags.number(kSkipHistory) == 0,
                        .highPriority = tags.get<bool>(kHighPriority)},
      .userInfoConfig = {.userInfoTimestamp = tags.get<uint64_t>(kUserInfoTimestamp),
                         .senderNick = tags.text(kSenderNick),
                         .senderAvatar = tags.text(kSenderAvatar),
                         .senderExtension = tags.text(kSenderExtension)},
      .locationInfo = readLocation(tags),
  };
  message.isSelf = context && message.senderId == context->getEnterParams()->accountId;
  if (wordsAsAttachment) {
    message.attachment = readAttachment(message, message.text, context, live);
  } else {
    message.attachment = readAttachment(message, tags.text(kAttachment), context, live);
  }
  return message;
}

V2KIVChatroomCdnInfo propertyToChatroomCdnInfo(const Property& record) {
  using namespace base::core::cdn_tag;
  const TagReader tags(record);
  V2KIVChatroomCdnInfo info;
  tags.read(kEnabled, info.enabled);
  tags.read(kTimestamp, info.timestamp);
  info.pollingInterval = tags.number(kPollingInterval);
  tags.read(kDecryptType, info.decryptType);
  tags.read(kDecryptKey, info.decryptKey);
  info.pollingTimeout = tags.number(kPollingTimeout);

  std::vector<std::string> urls;
  kbase::SplitString(record.get_string(kUrls), "|", urls);
  info.cdnUrls.reserve(urls.size());
  for (const std::string& url : urls) info.cdnUrls.push_back(url);
  return info;
}

}  // namespace v2
