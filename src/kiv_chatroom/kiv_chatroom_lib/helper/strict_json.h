// Reading the application's JSON. A value of the wrong kind spoils its whole text: readers use
// JsonCpp's own conversions, which throw, and are run by the functions here, which catch.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "extension/json/json_util.h"

namespace kiv_chatroom {

// What `read(json)` makes of the value; nothing when it meets a wrong kind or misses a member.
template <typename Read>
auto TryRead(const Json::Value& json, Read read) -> std::optional<decltype(read(json))> {
  try {
    return read(json);
  } catch (const Json::Exception&) {
    return std::nullopt;
  }
}

// The same for a text, whose value must be of kind `root`.
template <typename Read>
auto TryParse(std::string_view text, Read read, Json::ValueType root = Json::objectValue) {
  Json::Value json;
  const bool parsed = kbase::ParseJson(text, &json) && json.type() == root;
  return parsed ? TryRead(json, read) : std::nullopt;
}

// For readers: a member that must be present.
inline const Json::Value& Required(const Json::Value& object, const char* key) {
  if (!object.isMember(key)) throw Json::LogicError(key);
  return object[key];
}

}  // namespace kiv_chatroom
