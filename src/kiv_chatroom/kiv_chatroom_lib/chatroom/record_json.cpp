#include "kiv_chatroom/kiv_chatroom_lib/chatroom/record_json.h"

#include <json/writer.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "extension/json/json_util.h"

namespace kiv_chatroom {
namespace {

void Store(const Field& field, const Json::Value& value, Property& record) {
  switch (field.kind) {
    case FieldKind::kText:
      return record.put_string(field.tag, value.asString());
    case FieldKind::kNonEmptyText:
      if (std::string text = value.asString(); !text.empty()) record[field.tag] = std::move(text);
      return;
    case FieldKind::kInt:
      return record.put_int32(field.tag, value.asInt());
    case FieldKind::kPositiveInt:
      if (value.asInt() > 0) record.put_int32(field.tag, value.asInt());
      return;
    case FieldKind::kUint:
      return record.put_int32(field.tag, static_cast<int32_t>(value.asUInt()));
    case FieldKind::kUint64:
      return record.put_uint64(field.tag, value.asUInt64());
    case FieldKind::kFloat:
      return record.put_double(field.tag, value.asFloat());
    case FieldKind::kInvertedFlag:
      return record.put_int32(field.tag, value.asUInt() == 0);
  }
}

// The number at the start of the text, whatever the host's locale; 0 when there is none.
float LeadingFloat(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n+"), text.size()));
  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return static_cast<float>(number);
}

bool IsText(FieldKind kind) { return kind == FieldKind::kText || kind == FieldKind::kNonEmptyText; }

Json::Value Number(const Field& field, const Property& record) {
  switch (field.kind) {
    case FieldKind::kUint64:
      return record.get_uint64(field.tag);
    case FieldKind::kFloat:
      return static_cast<double>(LeadingFloat(record.get_string(field.tag)));
    case FieldKind::kInvertedFlag:
      return record.get_int32(field.tag) == 1 ? 0 : 1;
    default:
      return record.get_int32(field.tag);
  }
}

std::string Quoted(const std::string& text) {
  // The quick way would end the text at a zero byte.
  return text.find('\0') == std::string::npos ? Json::valueToQuotedString(text.c_str())
                                              : kbase::ToCompactJson(text);
}

}  // namespace

void ReadFields(Fields fields, const Json::Value& object, Property& record) {
  for (const Field& field : fields) {
    if (const Json::Value* value = kbase::FindJsonMember(object, field.key)) {
      Store(field, *value, record);
    }
  }
}

Json::Value FieldsToJson(Fields fields, const Property& record) {
  Json::Value object;
  for (const Field& field : fields) {
    if (const std::string* text = record.find(field.tag)) {
      object[std::string(field.key)] = IsText(field.kind) ? *text : Number(field, record);
    }
  }
  return object;
}

void AppendStyledFields(Fields fields, const Property& record, size_t depth, std::string& out) {
  bool empty = true;
  for (const Field& field : fields) {
    const std::string* text = record.find(field.tag);
    if (!text) continue;
    out.append(std::exchange(empty, false) ? "{\n" : ",\n").append(depth + 1, '\t');
    out.append("\"").append(field.key).append("\" : ");
    out += IsText(field.kind) ? Quoted(*text) : Number(field, record).asString();
  }
  if (empty) {
    out += "null";
  } else {
    out.append("\n").append(depth, '\t').append("}");
  }
}

}  // namespace kiv_chatroom
