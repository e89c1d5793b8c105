// Carries fields between JSON objects and tag maps, by tables.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core_basics/property.h"

namespace kiv_chatroom {

using base::core::Property;

enum class FieldKind {
  kText,
  kNonEmptyText,  // An empty one is not stored.
  kInt,
  kPositiveInt,  // Others are not stored.
  kUint,
  kUint64,
  kFloat,
  kInvertedFlag,  // The tag says the opposite of the key.
};

struct Field {
  std::string_view key;
  uint32_t tag;
  FieldKind kind;
};

using Fields = std::span<const Field>;

// Stores the members that are present, in the table's order. Throws Json::Exception for a value of
// the wrong kind; see strict_json.h.
void ReadFields(Fields fields, const Json::Value& object, Property& record);

// The fields that the record holds; null when it holds none.
Json::Value FieldsToJson(Fields fields, const Property& record);

// Appends the text that JsonCpp's styled writer would make of FieldsToJson, `depth` tabs in and
// without the final line feed. It is several times faster, and every received message comes this
// way. The table must be sorted by key.
void AppendStyledFields(Fields fields, const Property& record, size_t depth, std::string& out);

}  // namespace kiv_chatroom
