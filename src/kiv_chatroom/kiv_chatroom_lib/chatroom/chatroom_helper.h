// The JSON of the C interface's records. Readers answer nothing for a text that does not parse, is
// of another kind, or holds a value of the wrong kind. Texts come out styled.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_basics/property.h"

namespace kiv_chatroom {

using base::core::Property;

std::optional<Property> parse_message_json(std::string_view text, bool location_enabled);
// Image, audio, video and file messages need a JSON object for their attachment.
bool check_message_attach(uint32_t type, std::string_view attachment);
std::string message_property_to_json(const Property& message);
std::string message_list_to_json(const std::vector<Property>& messages);

std::optional<Property> json_to_room_info_property(std::string_view text);
Json::Value room_info_property_to_json(const Property& room);

std::optional<Property> json_to_member_property(std::string_view text);
Json::Value member_property_to_json(const Property& member);

// Writes every key, also those whose tags are absent.
std::string RobotPropertyToJson(const Property& robot, bool styled);

// An empty text is an empty record.
std::optional<Property> parse_anti_spam_extension(std::string_view text);

// These answer an empty collection for an unreadable text.
std::vector<std::string> json_to_string_list(std::string_view text);
// Of [{"key": ..., "value": ...}, ...]. A key keeps its first value.
std::map<std::string, std::string> json_to_key_value_map(std::string_view text);

// Throws Json::Exception for an element that is no text; see strict_json.h.
std::vector<std::string> ReadTexts(const Json::Value& array);
// Null for an empty list.
Json::Value string_list_to_json(const std::vector<std::string>& texts);

}  // namespace kiv_chatroom
