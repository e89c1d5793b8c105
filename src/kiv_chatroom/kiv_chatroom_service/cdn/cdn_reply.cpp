/*
 * Turns the body of a content delivery reply into a CDNReply. The code picks the path: 200 reads
 * the counters, deciphers the data if flagged and splits it into messages; 404 reads just the
 * server time; other codes are failures. A wrong kind in the reply's own fields gives a default
 * reply, while a bad message is only left out of the list.
 */
#include "kiv_chatroom/kiv_chatroom_service/cdn/cdn_reply.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/strings/string_number_conversions.h"
#include "core/cdn/cdn_format.h"
#include "extension/json/json_util.h"

namespace kiv_chatroom::service {
namespace {

using base::core::Property;
using kbase::JsonMember;

constexpr int kCodeData = 200;
constexpr int kCodeEmptySlot = 404;

// Each of the readers fails for a member of another kind, and leaves `field` alone for an absent
// one.
template <typename Unsigned>
bool ReadCount(const Json::Value& value, Unsigned& field) {
  if (value.isUInt64()) {
    // Clamped, not wrapped: 5000000000 read into 32 bits gives 4294967295.
    field = static_cast<Unsigned>(
        std::min<uint64_t>(value.asUInt64(), std::numeric_limits<Unsigned>::max()));
  }
  // A negative integer is accepted but changes nothing.
  return value.isNull() || value.isUInt64() || value.isInt64();
}

bool ReadFlag(const Json::Value& value, bool& field) {
  if (value.isBool()) field = value.asBool();
  return value.isNull() || value.isBool();
}

bool ReadText(const Json::Value& value, std::string& field) {
  if (value.isString()) field = value.asString();
  return value.isNull() || value.isString();
}

std::optional<Property> ReadMessage(const Json::Value& element) {
  if (!element.isObject()) return std::nullopt;
  Property message;
  for (auto member = element.begin(); member != element.end(); ++member) {
    if (member->isArray() || member->isObject()) return std::nullopt;
    int tag = 0;
    base::StringToInt(member.name(), &tag);
    // A message is flat and maps tags to text, so numbers and flags are stored as strings too.
    message.put_string(static_cast<uint32_t>(tag), kbase::JsonAsString(*member));
  }
  return message;
}

std::vector<Property> ReadMessages(std::string_view text) {
  std::vector<Property> messages;
  Json::Value list;
  // Text that is no array, such as data deciphered with the wrong key, gives an empty list and not
  // a failed reply.
  if (!kbase::ParseJson(text, &list) || !list.isArray()) return messages;
  for (const Json::Value& element : list) {
    if (auto message = ReadMessage(element)) messages.push_back(std::move(*message));
  }
  return messages;
}

CDNReply ReadDataReply(const Json::Value& root, const CDNInfo& info) {
  CDNReply reply{.kind = CDNReply::Kind::kData};
  bool enciphered = false;
  std::string data;
  const bool well_formed = ReadFlag(JsonMember(root, "e"), enciphered) &&
                           ReadCount(JsonMember(root, "c"), reply.spread_seconds) &&
                           ReadCount(JsonMember(root, "pis"), reply.polling_interval) &&
                           ReadCount(JsonMember(root, "ptm"), reply.polling_timeout) &&
                           ReadText(JsonMember(root, "data"), data);
  if (!well_formed) return {};

  if (enciphered) {
    // Without a cipher for the type the messages stay unread, yet the spread and polling values
    // still reach the caller.
    if (info.decrypt_type != CDNInfo::kAes128Ecb) return reply;
    data = base::core::DecipherCdnData(data, base::core::DecodeCdnKey(info.decrypt_key));
  }
  reply.messages = ReadMessages(data);
  return reply;
}

}  // namespace

CDNReply ReadCDNReply(std::string_view body, const CDNInfo& info) {
  Json::Value root;
  uint32_t code = 0;
  // An absent code stays 0, which ends as a failure below.
  if (!kbase::ParseJsonObject(body, &root) || !ReadCount(JsonMember(root, "code"), code)) return {};
  if (code == kCodeData) return ReadDataReply(root, info);
  if (code != kCodeEmptySlot) return {.kind = CDNReply::Kind::kFailure};

  CDNReply reply{.kind = CDNReply::Kind::kEmptySlot};
  // An absent time keeps its default; one of the wrong kind voids the reply.
  return ReadCount(JsonMember(root, "timestamp"), reply.server_time) ? reply : CDNReply();
}

}  // namespace kiv_chatroom::service
