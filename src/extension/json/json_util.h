#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing JsonCpp values. Nothing here throws on bad input or depends on the host's
// locale. Any thread.
namespace kbase {

// Deeper text is refused, so that it cannot exhaust a thread's stack.
inline constexpr int kMaxJsonDepth = 256;

// Any value may be the root; comments, and text after the value, are passed over. On failure `root`
// is null and `error`, if given, says why.
bool ParseJson(std::string_view text, Json::Value* root, std::string* error = nullptr);

// The same, but fails unless the root is an object.
bool ParseJsonObject(std::string_view text, Json::Value* root);

// No white space at all.
std::string ToCompactJson(const Json::Value& value);
// Compact, and ending with a line feed: the text of Json::FastWriter.
std::string ToCompactJsonLine(const Json::Value& value);
// Indented with tabs, and ending with a line feed: the text of Json::Value::toStyledString.
std::string ToStyledJson(const Json::Value& value);

// The member; null (the pointer, or the value) if it is missing or `object` is not an object.
const Json::Value* FindJsonMember(const Json::Value& object, std::string_view key);
const Json::Value& JsonMember(const Json::Value& object, std::string_view key);

// JsonCpp's conversions (asString, asInt, ...), with `fallback` where JsonCpp would throw: for an
// array or an object, for a text read as a number or a flag, and for a number out of range.
// A null value gives the fallback too.
std::string JsonAsString(const Json::Value& value, std::string_view fallback = {});
bool JsonAsBool(const Json::Value& value, bool fallback = false);
int32_t JsonAsInt(const Json::Value& value, int32_t fallback = 0);
uint32_t JsonAsUInt(const Json::Value& value, uint32_t fallback = 0);
int64_t JsonAsInt64(const Json::Value& value, int64_t fallback = 0);
uint64_t JsonAsUInt64(const Json::Value& value, uint64_t fallback = 0);
double JsonAsDouble(const Json::Value& value, double fallback = 0);

// The same for a member, which may be missing.
std::string JsonString(const Json::Value& object, std::string_view key,
                       std::string_view fallback = {});
bool JsonBool(const Json::Value& object, std::string_view key, bool fallback = false);
int32_t JsonInt(const Json::Value& object, std::string_view key, int32_t fallback = 0);
uint32_t JsonUInt(const Json::Value& object, std::string_view key, uint32_t fallback = 0);
int64_t JsonInt64(const Json::Value& object, std::string_view key, int64_t fallback = 0);
uint64_t JsonUInt64(const Json::Value& object, std::string_view key, uint64_t fallback = 0);
double JsonDouble(const Json::Value& object, std::string_view key, double fallback = 0);

// The elements of an array that are texts; none if the value is not an array.
std::vector<std::string> JsonAsStrings(const Json::Value& array);

}  // namespace kbase
