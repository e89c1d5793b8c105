#include "base/json/json_writer.h"

#include <utility>

#include "base/json/string_escape.h"
#include "base/strings/string_number_conversions.h"

namespace base {
namespace {

constexpr size_t kReservedSize = 1024;

void AppendValue(const Value& value, std::string* json);

void AppendDictionary(const DictionaryValue& dictionary, std::string* json) {
  *json += '{';
  const char* separator = "";
  for (DictionaryValue::Iterator entry(dictionary); !entry.IsAtEnd(); entry.Advance()) {
    *json += std::exchange(separator, ",");
    EscapeJSONString(entry.key(), /*put_in_quotes=*/true, json);
    *json += ':';
    AppendValue(entry.value(), json);
  }
  *json += '}';
}

void AppendList(const ListValue& list, std::string* json) {
  *json += '[';
  const char* separator = "";
  for (const auto& item : list) {
    *json += std::exchange(separator, ",");
    AppendValue(*item, json);
  }
  *json += ']';
}

void AppendValue(const Value& value, std::string* json) {
  if (bool boolean = false; value.GetAsBoolean(&boolean)) {
    *json += boolean ? "true" : "false";
  } else if (int integer = 0; value.GetAsInteger(&integer)) {
    *json += IntToString(integer);
  } else if (double real = 0; value.GetAsDouble(&real)) {
    *json += DoubleToString(real);
  } else if (const StringValue* string = nullptr; value.GetAsString(&string)) {
    EscapeJSONString(string->text(), /*put_in_quotes=*/true, json);
  } else if (const DictionaryValue* dictionary = nullptr; value.GetAsDictionary(&dictionary)) {
    AppendDictionary(*dictionary, json);
  } else if (const ListValue* list = nullptr; value.GetAsList(&list)) {
    AppendList(*list, json);
  } else {
    *json += "null";
  }
}

}  // namespace

void JSONWriter::Write(const Value& value, std::string* json) {
  json->clear();
  json->reserve(kReservedSize);
  AppendValue(value, json);
}

}  // namespace base
