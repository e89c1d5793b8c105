/*
 * Reads members of parsed JSON, leniently for numbers and strictly for texts. The number readers
 * share one template that finds the member and then branches on its kind, with the conversions for
 * texts and fractions passed in as functions. The list readers build on the single-member ones.
 */
#include "kiv_chatroom/v2_impl/attachments/json_fields.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "kiv_chatroom/v2_impl/utilities/conversions.h"

namespace v2 {
namespace {

using nlohmann::json;

// Drops the fraction. A negative number wraps around, as a negative integer does.
uint64_t wholeNumber(double number) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(number >= -0x1p63 && number < 0x1p64)) throw std::out_of_range("number out of range");
  // Goes through the signed type because casting a double such as -2.7 straight to unsigned is
  // undefined. Here it becomes -2 and then 2^64 - 2.
  return number < 0 ? static_cast<uint64_t>(static_cast<int64_t>(number))
                    : static_cast<uint64_t>(number);
}

template <typename Number>
Number readNumber(const json& object, std::string_view key, Number (*fromText)(const std::string&),
                  Number (*fromFloat)(double)) {
  const auto value = object.find(key);
  if (value == object.end()) return 0;
  if (const auto* text = value->get_ptr<const std::string*>()) {
    return text->empty() ? 0 : fromText(*text);
  }
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // Null, an object or an array ends up in the last `get`, which throws.
  return value->is_number_float() ? fromFloat(value->get<double>()) : value->get<Number>();
}

}  // namespace

json parseJsonText(std::string_view text) {
  return json::parse(text, nullptr, /*allow_exceptions=*/false);
}

uint64_t readJsonUInt64(const json& object, std::string_view key) {
  return readNumber<uint64_t>(object, key, parseUInt64, wholeNumber);
}

double readJsonDouble(const json& object, std::string_view key) {
  return readNumber<double>(object, key, parseDouble, [](double number) { return number; });
}

kstd::string readJsonText(const json& object, std::string_view key) {
  // A member that is present as null is not missing: it throws, as a number does.
  return object.value(key, std::string());
}

// Null iterates as an empty list and a single text as a list of one. An element that is not a text
// throws.
kstd::vector<kstd::string> readJsonTexts(const json& list) {
  kstd::vector<kstd::string> texts;
  texts.reserve(list.size());
  for (const json& element : list) texts.push_back(element.get<std::string>());
  return texts;
}

kstd::vector<V2KIVChatroomEnterInfo> readMultiEnterInfo(std::string_view text) {
  kstd::vector<V2KIVChatroomEnterInfo> entries;
  const json list = parseJsonText(text);
  if (!list.is_array()) return entries;
  entries.reserve(list.size());
  for (const json& entry : list) {
    entries.push_back({.roomNick = readJsonText(entry, "room_nick"),
                       .roomAvatar = readJsonText(entry, "room_avatar"),
                       .enterTime = readJsonUInt64(entry, "enter_time"),
                       .clientType = readJson32<uint32_t>(entry, "client_type")});
  }
  return entries;
}

}  // namespace v2
