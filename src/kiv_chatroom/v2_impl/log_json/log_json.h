/*
 * Turns records into JSON text by letting JsonWriter and the toJson() overloads call each other:
 * the writer opens an object, calls the overload for the record's type, and that overload hands
 * each field back to the writer. The nesting ends at values the writer puts down itself, such as
 * numbers and texts. The overloads sit in namespace v2 beside JsonWriter, so the writer's
 * templates find them by argument-dependent lookup. The helpers at the end wrap all this in one
 * call that returns a string, either whole or cut short.
 */
#pragma once

#include <cstddef>
#include <string>

#include "kiv/v2/attachment.h"
#include "kiv/v2/config.h"
#include "kiv/v2/enter.h"
#include "kiv/v2/error.h"
#include "kiv/v2/init_option.h"
#include "kiv/v2/member.h"
#include "kiv/v2/message.h"
#include "kiv/v2/queue.h"
#include "kiv/v2/room.h"
#include "kiv/v2/storage.h"
#include "kiv_chatroom/v2_impl/log_json/json_writer.h"
#include "kiv_chatroom/v2_impl/utilities/cdn_info.h"

// The values of the interface as JSON, for the log only: secrets are masked, and nothing reads the
// texts back. Each toJson() writes a record's fields into the object that is open.
namespace v2 {

// Errors, rooms, entering and the queue
void toJson(JsonWriter& writer, const V2KIVError& error);
void toJson(JsonWriter& writer, const V2KIVLocationInfo& location);
void toJson(JsonWriter& writer, const V2KIVChatroomLocationConfig& config);
void toJson(JsonWriter& writer, const V2KIVMessageRouteConfig& config);
void toJson(JsonWriter& writer, const V2KIVChatroomAntispamConfig& config);
void toJson(JsonWriter& writer, const V2KIVChatroomInfo& room);
void toJson(JsonWriter& writer, const V2KIVChatroomUpdateParams& params);
void toJson(JsonWriter& writer, const V2KIVChatroomLoginOption& option);
void toJson(JsonWriter& writer, const V2KIVChatroomTagConfig& config);
// The token goes through writeMasked(), so the log tells only whether one was given.
void toJson(JsonWriter& writer, const V2KIVChatroomEnterParams& params);
void toJson(JsonWriter& writer, const V2KIVChatroomEnterResult& result);
void toJson(JsonWriter& writer, const V2KIVChatroomKickedInfo& info);
// decryptKey is masked here in the same way as the token of the enter params.
void toJson(JsonWriter& writer, const V2KIVChatroomCdnInfo& info);
void toJson(JsonWriter& writer, const V2KIVChatroomQueueElement& element);
void toJson(JsonWriter& writer, const V2KIVChatroomQueueOfferParams& params);

// Members
void toJson(JsonWriter& writer, const V2KIVChatroomEnterInfo& entry);
void toJson(JsonWriter& writer, const V2KIVChatroomMember& member);
void toJson(JsonWriter& writer, const V2KIVChatroomMemberQueryOption& option);
void toJson(JsonWriter& writer, const V2KIVChatroomTagMemberOption& option);
void toJson(JsonWriter& writer, const V2KIVChatroomMemberListResult& result);
void toJson(JsonWriter& writer, const V2KIVChatroomMemberRoleUpdateParams& params);
void toJson(JsonWriter& writer, const V2KIVChatroomTagTempChatBannedParams& params);
void toJson(JsonWriter& writer, const V2KIVChatroomSelfMemberUpdateParams& params);
void toJson(JsonWriter& writer, const V2KIVChatroomTagsUpdateParams& params);

// Messages
void toJson(JsonWriter& writer, const V2KIVMessageAntispamConfig& config);
void toJson(JsonWriter& writer, const V2KIVChatroomMessageConfig& config);
void toJson(JsonWriter& writer, const V2KIVUserInfoConfig& config);
void toJson(JsonWriter& writer, const V2KIVChatroomMessage& message);
void toJson(JsonWriter& writer, const V2KIVChatroomSendMessageParams& params);
void toJson(JsonWriter& writer, const V2KIVClientAntispamResult& result);
void toJson(JsonWriter& writer, const V2KIVChatroomSendMessageResult& result);
void toJson(JsonWriter& writer, const V2KIVChatroomMessageListOption& option);
void toJson(JsonWriter& writer, const V2KIVChatroomTagMessageOption& option);
void toJson(JsonWriter& writer, const V2KIVUpdatedTeamInfo& team);
void toJson(JsonWriter& writer, const V2KIVMessageCallDuration& call);
void toJson(JsonWriter& writer, const V2KIVResourceAddress& address);

// The init option
void toJson(JsonWriter& writer, const V2KIVBasicOption& option);
void toJson(JsonWriter& writer, const V2KIVLinkArrangementRule& rule);
void toJson(JsonWriter& writer, const V2KIVTlsOption& option);
void toJson(JsonWriter& writer, const V2KIVLinkOption& option);
void toJson(JsonWriter& writer, const V2KIVDatabaseOption& option);
void toJson(JsonWriter& writer, const V2KIVFcsOption& option);
void toJson(JsonWriter& writer, const V2KIVPrivateServerOption& option);
void toJson(JsonWriter& writer, const V2KIVInitOption& option);

// The whole text of a record, a text, or a list (kstd or std) of either.
template <typename T>
std::string toJsonString(const T& value) {
  // Without an argument the limit is npos, so nothing is dropped however long the value is.
  JsonWriter writer;
  writer.write({}, value);
  return writer.text();
}

// The same, cut to 128 bytes and "..." when it is longer.
template <typename T>
std::string toLogString(const T& value) {
  constexpr size_t kLimit = 128;
  // The writer gets the same limit as the cut below, so a long list or a large record is not
  // walked to its end for text that would be thrown away.
  JsonWriter writer(kLimit);
  writer.write({}, value);
  std::string text = writer.text();
  // The writer may stop somewhere past the limit, and that surplus is how a cut is recognised. A
  // text of exactly 128 bytes stays whole, while one of 200 ends up as 128 bytes and three dots,
  // 131 in all. A cut text is no longer complete JSON.
  if (text.size() > kLimit) text.replace(kLimit, std::string::npos, "...");
  return text;
}

// Gives the whole text, since an init option can easily be longer than the limit of toLogString().
inline std::string WriteInitOptionJson(const V2KIVInitOption& option) {
  return toJsonString(option);
}

}  // namespace v2
