#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace v2 {

std::string toJsonArrayString(const kstd::vector<kstd::string>& list) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer writer(buffer);
  writer.StartArray();
  for (const kstd::string& text : list) writer.String(text.c_str());
  writer.EndArray();
  return {buffer.GetString(), buffer.GetSize()};
}

kstd::vector<kstd::string> readMemberTags(std::string_view text) {
  constexpr size_t kQuotedBytes = 32;
  rapidjson::Document document;
  // The recursive parser would let a deeply nested text overflow the stack.
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (document.HasParseError()) {
    throw std::runtime_error(std::string("Parse json string fail. err=") +
                             rapidjson::GetParseError_En(document.GetParseError()) + ". offset=" +
                             std::string(text.substr(document.GetErrorOffset(), kQuotedBytes)));
  }

  kstd::vector<kstd::string> tags;
  if (!document.IsArray()) return tags;
  tags.reserve(document.Size());
  for (const rapidjson::Value& element : document.GetArray()) {
    if (!element.IsString()) {
      throw std::runtime_error("type unmatch[[" + std::to_string(tags.size()) + "].]");
    }
    tags.push_back(element.GetString());
  }
  return tags;
}

base::core::Property jsonToProperty(const nlohmann::json& object) {
  base::core::Property property;
  if (!object.is_object()) return property;
  for (const auto& [name, value] : object.items()) {
    const auto tag = static_cast<uint32_t>(std::stoi(name));
    if (value.is_string()) {
      property.put_string(tag, value.get<std::string>());
    } else if (value.is_number_integer()) {
      property.put_uint64(tag, value.get<uint64_t>());
    } else if (value.is_number_float()) {
      property.put_double(tag, value.get<double>());
    }
  }
  return property;
}

}  // namespace v2
