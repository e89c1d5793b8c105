#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_helper.h"

#include <algorithm>

#include "extension/log/log.h"
#include "kiv/chatroom.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/record_json.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/strict_json.h"

namespace kiv_chatroom {
namespace {

using enum FieldKind;

constexpr Field kRoomUpdateFields[] = {
    {"id", 1, kUint64},          {"name", 3, kText}, {"announcement", 4, kText},
    {"broadcast_url", 5, kText}, {"ext", 12, kText}, {"queuelevel", 16, kInt},
};

constexpr Field kRoomFields[] = {
    {"id", 1, kUint64},          {"name", 3, kText},         {"announcement", 4, kText},
    {"broadcast_url", 5, kText}, {"valid_flag", 9, kInt},    {"ext", 12, kText},
    {"queuelevel", 16, kInt},    {"creator_id", 100, kText}, {"online_count", 101, kInt},
    {"mute_all", 102, kInt},
};

constexpr Field kMemberUpdateFields[] = {
    {"room_id", 1, kUint64}, {"account_id", 2, kText}, {"nick", 5, kText},
    {"avatar", 6, kText},    {"ext", 7, kText},
};

constexpr Field kMemberFields[] = {
    {"room_id", 1, kUint64},    {"account_id", 2, kText},
    {"type", 3, kInt},          {"level", 4, kInt},
    {"nick", 5, kText},         {"avatar", 6, kText},
    {"ext", 7, kText},          {"online_state", 8, kInt},
    {"guest_flag", 9, kInt},    {"enter_timetag", 10, kUint64},
    {"is_blacklist", 12, kInt}, {"is_muted", 13, kInt},
    {"valid", 14, kInt},        {"update_timetag", 15, kUint64},
    {"temp_mute", 16, kInt},    {"temp_mute_rest_duration", 17, kUint64},
    {"tags", 113, kText},       {"notify_tags", 114, kText},
};

constexpr Field kSentMessageFields[] = {
    {"client_msg_id", 1, kText},
    {"msg_type", 2, kUint},
    {"msg_attach", 3, kText},
    {"ext", 4, kText},
    {"resend_flag", 5, kUint},
    {"anti_spam_enable", 10, kUint},
    {"anti_spam_content", 11, kText},
    {"history_save", 12, kInvertedFlag},
    {"body", 13, kText},
    {"anti_spam_business_id", 14, kNonEmptyText},
    {"anti_spam_using_vexor", 16, kInt},
    {"high_priority_flag", 25, kInt},
    {"msg_sub_type", 28, kPositiveInt},
    {"vexor_anti_cheating", 29, kNonEmptyText},
    {"env_config", 30, kNonEmptyText},
    {"route_environment", 30, kNonEmptyText},  // Comes second, and so replaces "env_config".
    {"notify_tags", 31, kText},
    {"anti_spam_ext", 32, kNonEmptyText},
    {"anti_spam_res", 33, kText},
    {"to_accids", 37, kText},
    {"route_enabled", 100, kInt},
};

constexpr Field kMessageLocationFields[] = {
    {"location_x", 34, kFloat},
    {"location_y", 35, kFloat},
    {"location_z", 36, kFloat},
};

constexpr Field kReceivedMessageFields[] = {
    {"anti_spam_content", 11, kText},
    {"anti_spam_enable", 10, kInt},
    {"anti_spam_ext", 32, kText},
    {"anti_spam_res", 33, kText},
    {"body", 13, kText},
    {"client_msg_id", 1, kText},
    {"env_config", 30, kText},
    {"ext", 4, kText},
    {"from_avator", 8, kText},
    {"from_client_type", 23, kInt},
    {"from_ext", 9, kText},
    {"from_id", 21, kText},
    {"from_nick", 7, kText},
    {"high_priority_flag", 25, kInt},
    {"history_save", 12, kInvertedFlag},
    {"location_x", 34, kFloat},
    {"location_y", 35, kFloat},
    {"location_z", 36, kFloat},
    {"msg_attach", 3, kText},
    {"msg_sub_type", 28, kInt},
    {"msg_type", 2, kInt},
    {"need_high_priority_ack", 38, kInt},
    {"notify_tags", 31, kText},
    {"resend_flag", 5, kInt},
    {"room_id", 22, kUint64},
    {"route_enabled", 100, kInt},
    {"route_environment", 30, kText},
    {"third_party_callback_ext", 27, kText},
    {"time", 20, kUint64},
    {"to_accids", 37, kText},
};
static_assert(std::ranges::is_sorted(kReceivedMessageFields, {}, &Field::key));

constexpr Field kRobotFields[] = {
    {"accid", 4, kText},
    {"name", 5, kText},
    {"icon", 6, kText},
    {"intro", 7, kText},
    {"create_timetag", 10, kUint64},
    {"update_timetag", 11, kUint64},
    {"rid", 13, kText},
};

constexpr uint32_t kAntiSpamBusinessIdTag = 1;

// Most messages fit, so their text is written without growing.
constexpr size_t kUsualMessageJsonSize = 512;

std::optional<Property> ParseRecord(std::string_view text, Fields fields) {
  return TryParse(text, [fields](const Json::Value& json) {
    Property record;
    ReadFields(fields, json, record);
    return record;
  });
}

Property message_to_property(const Json::Value& json, bool location_enabled) {
  Property message;
  ReadFields(kSentMessageFields, json, message);
  if (location_enabled) {
    KLOG_PRO("[message_to_property] location info is enabled, fill the location data to property.");
    ReadFields(kMessageLocationFields, json, message);
  }
  return message;
}

}  // namespace

std::optional<Property> parse_message_json(std::string_view text, bool location_enabled) {
  return TryParse(text, [location_enabled](const Json::Value& json) {
    return message_to_property(json, location_enabled);
  });
}

bool check_message_attach(uint32_t type, std::string_view attachment) {
  const bool needs_attachment = type == KIV_CHATROOM_MSG_IMAGE || type == KIV_CHATROOM_MSG_AUDIO ||
                                type == KIV_CHATROOM_MSG_VIDEO || type == KIV_CHATROOM_MSG_FILE;
  Json::Value json;
  return !needs_attachment || kbase::ParseJsonObject(attachment, &json);
}

std::string message_property_to_json(const Property& message) {
  std::string text;
  text.reserve(kUsualMessageJsonSize);
  AppendStyledFields(kReceivedMessageFields, message, 0, text);
  text += '\n';
  return text;
}

std::string message_list_to_json(const std::vector<Property>& messages) {
  if (messages.empty()) return "null\n";
  std::string text;
  for (const Property& message : messages) {
    text += text.empty() ? "[\n\t" : ",\n\t";
    AppendStyledFields(kReceivedMessageFields, message, 1, text);
  }
  text += "\n]\n";
  return text;
}

std::optional<Property> json_to_room_info_property(std::string_view text) {
  return ParseRecord(text, kRoomUpdateFields);
}

Json::Value room_info_property_to_json(const Property& room) {
  return FieldsToJson(kRoomFields, room);
}

std::optional<Property> json_to_member_property(std::string_view text) {
  return ParseRecord(text, kMemberUpdateFields);
}

Json::Value member_property_to_json(const Property& member) {
  return FieldsToJson(kMemberFields, member);
}

std::string RobotPropertyToJson(const Property& robot, bool styled) {
  Property complete;
  for (const Field& field : kRobotFields) complete[field.tag] = robot.get_string(field.tag);
  const Json::Value json = FieldsToJson(kRobotFields, complete);
  return styled ? kbase::ToStyledJson(json) : kbase::ToCompactJsonLine(json);
}

std::optional<Property> parse_anti_spam_extension(std::string_view text) {
  if (text.empty()) return Property();
  return TryParse(text, [](const Json::Value& json) {
    const Json::Value& id = json["anti_spam_business_id"];
    return id.isString() ? Property{{kAntiSpamBusinessIdTag, id.asString()}} : Property();
  });
}

std::vector<std::string> ReadTexts(const Json::Value& array) {
  std::vector<std::string> texts;
  for (const Json::Value& element : array) texts.push_back(element.asString());
  return texts;
}

std::vector<std::string> json_to_string_list(std::string_view text) {
  return TryParse(text, ReadTexts, Json::arrayValue).value_or(std::vector<std::string>());
}

std::map<std::string, std::string> json_to_key_value_map(std::string_view text) {
  using Map = std::map<std::string, std::string>;
  const auto read = [](const Json::Value& array) {
    Map elements;
    for (const Json::Value& element : array) {
      elements.emplace(element["key"].asString(), element["value"].asString());
    }
    return elements;
  };
  return TryParse(text, read, Json::arrayValue).value_or(Map());
}

Json::Value string_list_to_json(const std::vector<std::string>& texts) {
  Json::Value array;
  for (const std::string& text : texts) array.append(text);
  return array;
}

}  // namespace kiv_chatroom
