#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "kiv/kstd/string.h"
#include "kiv/kstd/vector.h"
#include "kiv/v2/member.h"

// Reading the JSON of attachments. A missing member gives the empty value of its kind; one of the
// wrong kind throws a std::exception.
namespace v2 {

// A discarded value, which is neither an object nor an array, when the text is not JSON.
nlohmann::json parseJsonText(std::string_view text);

// Senders write numbers as numbers, as texts or as flags. What is not an object has no members.
uint64_t readJsonUInt64(const nlohmann::json& object, std::string_view key);
double readJsonDouble(const nlohmann::json& object, std::string_view key);

// The low 32 bits of the number.
template <typename Field>
Field readJson32(const nlohmann::json& object, std::string_view key) {
  static_assert(sizeof(Field) == sizeof(uint32_t));
  return static_cast<Field>(readJsonUInt64(object, key));
}

// Throws also when `object` is not an object.
kstd::string readJsonText(const nlohmann::json& object, std::string_view key);

// The elements of a list of texts.
kstd::vector<kstd::string> readJsonTexts(const nlohmann::json& list);

// The devices of a member, from the text of a JSON array. None when it is anything else.
kstd::vector<V2KIVChatroomEnterInfo> readMultiEnterInfo(std::string_view text);

}  // namespace v2
