/*
 * Turns the tagged records of the protocol into the structs of the interface. TagReader decodes
 * one tag by the type of the field it fills, and the functions below pair tags with fields.
 * Messages need more than that: where the words come from depends on the message type, and the
 * attachment is parsed last, from fields read before it. A malformed attachment is logged and kept
 * as raw text, so it does not cost the message. Messages can be read into an object that already
 * exists, which lets its strings and a plain attachment be used again.
 */
#include "kiv_chatroom/v2_impl/protocol/converters.h"

#include <exception>
#include <typeinfo>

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
using base::core::PropertyView;

// Reads tags by the type of the field that they fill. An absent tag leaves its field alone.
template <typename Record>
class TagReader {
 public:
  explicit TagReader(const Record& record) : record_(record) {}

  // The branch is chosen at compile time, so a tag is decoded by what the field is and not by what
  // the record says. Integers and enums that have no branch of their own end in the last one.
  template <typename Field>
  void read(uint32_t tag, Field& field) const {
    const auto* text = record_.find(tag);
    if (!text) return;
    if constexpr (std::is_same_v<Field, kstd::string>) {
      // As assigning a standard string does: a text that holds a NUL is no text.
      const std::string_view value(*text);
      // Cleared before the check, so a text with a NUL leaves the field empty instead of keeping
      // the earlier value.
      field.clear();
      if (value.find('\0') == std::string_view::npos) field += value;
    } else if constexpr (std::is_same_v<Field, double>) {
      field = fractionOrZero(std::string(*text));
    } else if constexpr (std::is_same_v<Field, uint64_t>) {
      // Has its own branch because number() keeps only 32 bits, too few for values such as times
      // in milliseconds.
      field = record_.get_uint64(tag);
    } else if constexpr (std::is_same_v<Field, bool>) {
      // Only 1 counts as true; a 2 gives false.
      field = number(tag) == 1;
    } else {
      field = static_cast<Field>(number(tag));
    }
  }

  template <typename Value>
  void read(uint32_t tag, kstd::optional<Value>& field) const {
    // Engages the optional with a default value and then fills it through the overload above. The
    // tag is checked first, so an absent one does not engage the field.
    if (record_.has(tag)) read(tag, field.emplace());
  }

  // The tag's value, or `absent`.
  template <typename Field>
  Field get(uint32_t tag, Field absent = {}) const {
    // `absent` is the function's own copy, which read() overwrites only when the tag is there.
    read(tag, absent);
    return absent;
  }

  // An optional text that keeps the string it already holds: engaged when the tag is present, or
  // `always`.
  void readInPlace(uint32_t tag, kstd::optional<kstd::string>& field, bool always = false) const {
    if (!always && !record_.has(tag)) return;
    kstd::string value = std::move(*field);
    read(tag, value);
    field = kstd::optional<kstd::string>(std::move(value));
  }

  // Keeps the low 32 bits: -1 becomes 4294967295, and the cast in read() turns that back into -1
  // for a 32-bit signed field.
  uint32_t number(uint32_t tag) const { return static_cast<uint32_t>(record_.get_int64(tag)); }

 private:
  // When parseDouble() throws, the value becomes 0, so one bad number does not abort the reading
  // of the whole record.
  static double fractionOrZero(const std::string& text) {
    try {
      return parseDouble(text);
    } catch (const std::exception&) {
      return 0;
    }
  }

  // Held by reference, so the record has to outlive the reader.
  const Record& record_;
};

// Uses the type, subtype, room id and client id of the message, which must therefore be read
// already. `context` may be null; custom parsers are then not used.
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
    // Returned before the type is looked at below, since there is no object to ask.
    if (!attachment) return attachment;
    if (attachment->attachmentType == V2KIV_MESSAGE_ATTACHMENT_TYPE_CHATROOM_QUEUE) {
      // A message that is not live is still processed, but without the context, so the call has
      // none to act on.
      processQueueChangeNotification(*attachment, live ? context : nullptr);
    }
    // A path from the sender would name a file of ours.
    if (auto* file = dynamic_cast<V2KIVMessageFileAttachment*>(attachment.get()))
      file->path.clear();
    return attachment;
  } catch (const std::exception& exception) {
    KLOG_WAR("[propertyToChatroomMessage] malformed attachment of message {0}: {1}",
             message.messageClientId, exception.what());
    // Reached by a std::exception from anywhere in the try block, the queue step included. The
    // receiver still gets the text as it came.
    return MakeMessageAttachment(raw);
  }
}

// The service delivers the words of these two types in the place of an attachment.
bool carriesWordsAsAttachment(V2KIVMessageType type) {
  return type == V2KIV_MESSAGE_TYPE_TEXT || type == V2KIV_MESSAGE_TYPE_TIP;
}

// The plain attachment that the words of such a message make, written into `held` when that is a
// plain one that nothing else holds. False when a new one must be made.
bool rewritePlainAttachment(const kstd::shared_ptr<V2KIVMessageAttachment>& held,
                            const kstd::string& words) {
  // With another owner, writing into the object would change an attachment that somebody else is
  // still reading.
  if (!held || held.use_count() != 1) return false;
  const V2KIVMessageAttachment& object = *held;
  // typeid on the reference gives the dynamic type. An object of a derived class is refused, as
  // its additional fields would keep values from an earlier message.
  if (typeid(object) != typeid(V2KIVMessageAttachment)) return false;
  held->raw = words;
  held->attachmentType = V2KIV_MESSAGE_ATTACHMENT_TYPE_RAW;
  return true;
}

// One coordinate is enough to make a location, and the others become 0: x = 1.5 alone gives (1.5,
// 0, 0). The test is for presence and not for value, so three coordinates that are all 0 still
// give a location, while none at all gives an empty optional.
template <typename Record>
kstd::optional<V2KIVLocationInfo> readLocation(const TagReader<Record>& tags) {
  using namespace message_tag;
  V2KIVLocationInfo given;
  tags.read(kLocationX, given.x);
  tags.read(kLocationY, given.y);
  tags.read(kLocationZ, given.z);
  if (!given.x && !given.y && !given.z) return {};
  return {{given.x.value_or(0), given.y.value_or(0), given.z.value_or(0)}};
}

}  // namespace

// A field whose tag is absent keeps the value that the struct starts with.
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
  // The tags come as one text that has to be parsed. An empty text is not passed to the parser,
  // and the list stays as it was.
  if (const std::string list = record.get_string(kTags); !list.empty()) {
    member.tags = readMemberTags(list);
  }
  if (const std::string list = record.get_string(kEntries); !list.empty()) {
    member.multiEnterInfo = readMultiEnterInfo(list);
  }
  return member;
}

// Fields whose tags are absent mostly keep what `message` held on entry, so a message that is used
// again must have been reset by the caller.
template <typename Record>
void readChatroomMessage(const Record& record, V2KIVChatroomContext* context, bool live,
                         V2KIVChatroomMessage& message) {
  using namespace message_tag;
  const TagReader tags(record);
  // Each text is assigned to the string that the record already owns, so a message costs no more
  // buffers than it has texts to hold.
  tags.read(kClientId, message.messageClientId);
  tags.read(kSenderClientType, message.senderClientType);
  tags.read(kCreateTime, message.createTime);
  tags.read(kSenderId, message.senderId);
  tags.read(kRoomId, message.roomId);
  tags.read(kType, message.messageType);
  tags.read(kSubType, message.subType);
  // Needs messageType, so it has to follow the read of kType.
  const bool wordsAsAttachment = carriesWordsAsAttachment(message.messageType);
  // For a text message with "hi" under kAttachment, both message.text and the raw attachment
  // become "hi". Other types take their text from kText.
  tags.read(wordsAsAttachment ? kAttachment : kText, message.text);
  tags.readInPlace(kServerExtension, message.serverExtension, /*always=*/true);
  tags.readInPlace(kCallbackExtension, message.callbackExtension);
  tags.read(kRouteEnabled, message.routeConfig.routeEnabled);
  tags.readInPlace(kRouteEnvironment, message.routeConfig.routeEnvironment);
  V2KIVMessageAntispamConfig& antispam = message.antispamConfig;
  // Assigned whether or not the tag is there, unlike the fields filled by read().
  antispam.antispamEnabled = tags.number(kAntispamEnabled) == 1;
  tags.readInPlace(kAntispamBusinessId, antispam.antispamBusinessId);
  tags.readInPlace(kAntispamCustomMessage, antispam.antispamCustomMessage);
  tags.readInPlace(kAntispamCheating, antispam.antispamCheating);
  tags.readInPlace(kAntispamExtension, antispam.antispamExtension);
  tags.read(kNotifyTargetTags, message.notifyTargetTags);
  // The tag has the opposite sense: 0 enables the history and 1 disables it.
  message.messageConfig.historyEnabled = tags.number(kSkipHistory) == 0;
  tags.read(kHighPriority, message.messageConfig.highPriority);
  V2KIVUserInfoConfig& sender = message.userInfoConfig;
  tags.read(kUserInfoTimestamp, sender.userInfoTimestamp);
  tags.read(kSenderNick, sender.senderNick);
  tags.read(kSenderAvatar, sender.senderAvatar);
  tags.read(kSenderExtension, sender.senderExtension);
  message.locationInfo = readLocation(tags);
  // False without a context, as there is then no account to compare with. senderId has to be read
  // before this.
  message.isSelf = context && message.senderId == context->getEnterParams()->accountId;
  if (wordsAsAttachment) {
    // Tries to reuse the attachment that the message already holds, and goes through the parser
    // only when that one is missing, shared or of a derived class.
    if (!rewritePlainAttachment(message.attachment, message.text)) {
      message.attachment = readAttachment(message, message.text, context, live);
    }
  } else {
    message.attachment =
        readAttachment(message, tags.template get<kstd::string>(kAttachment), context, live);
  }
}

// The template is defined in this source file, so callers elsewhere link against these two
// instantiations. Another record type needs a line of its own here.
template void readChatroomMessage(const Property&, V2KIVChatroomContext*, bool,
                                  V2KIVChatroomMessage&);
template void readChatroomMessage(const PropertyView&, V2KIVChatroomContext*, bool,
                                  V2KIVChatroomMessage&);

V2KIVChatroomMessage propertyToChatroomMessage(const Property& record,
                                               V2KIVChatroomContext* context, bool live) {
  V2KIVChatroomMessage message;
  readChatroomMessage(record, context, live, message);
  return message;
}

V2KIVChatroomCdnInfo propertyToChatroomCdnInfo(const Property& record) {
  using namespace base::core::cdn_tag;
  const TagReader tags(record);
  V2KIVChatroomCdnInfo info;
  tags.read(kEnabled, info.enabled);
  tags.read(kTimestamp, info.timestamp);
  // Set from number() and not read(), so the field is assigned even when the tag is absent.
  info.pollingInterval = tags.number(kPollingInterval);
  tags.read(kDecryptType, info.decryptType);
  tags.read(kDecryptKey, info.decryptKey);
  info.pollingTimeout = tags.number(kPollingTimeout);

  std::vector<std::string> urls;
  // All addresses share one tag, separated by a bar: "a|b" gives two entries.
  kbase::SplitString(record.get_string(kUrls), "|", urls);
  info.cdnUrls.reserve(urls.size());
  for (const std::string& url : urls) info.cdnUrls.push_back(url);
  return info;
}

}  // namespace v2
