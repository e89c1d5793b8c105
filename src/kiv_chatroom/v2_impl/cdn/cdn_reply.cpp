#include "kiv_chatroom/v2_impl/cdn/cdn_reply.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "core/cdn/cdn_format.h"
#include "kiv_chatroom/v2_impl/attachments/json_fields.h"
#include "kiv_chatroom/v2_impl/protocol/converters.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"

namespace v2 {
namespace {

using nlohmann::json;

constexpr int kCodeSuccess = 200;

// Nothing is copied out of the reply before its kind is known: copying recurses, and a deeply
// nested member would overflow the stack.
bool isAccepted(const json& root) {
  if (!root.is_object()) return false;
  const auto code = root.find("code");
  const auto data = root.find("data");
  const auto enciphered = root.find("e");
  return code != root.end() && code->is_number_integer() && *code == kCodeSuccess &&
         (data == root.end() || data->is_string()) &&
         (enciphered == root.end() || enciphered->is_boolean());
}

}  // namespace

CdnReply readCdnReply(std::string_view body, std::string_view key, V2KIVChatroomContext* context) {
  const json root = parseJsonText(body);
  if (!isAccepted(root)) return {};

  std::string data = root.value("data", std::string());
  if (root.value("e", false)) data = base::core::DecipherCdnData(data, key);
  const json list = parseJsonText(data);
  if (!list.is_array()) return {.kind = CdnReply::Kind::kNoList};

  CdnReply reply{.kind = CdnReply::Kind::kList};
  for (const json& element : list) {
    if (!element.is_object()) continue;
    try {
      reply.messages.push_back(
          propertyToChatroomMessage(jsonToProperty(element), context, /*live=*/false));
    } catch (const std::exception&) {
      // A member's name is no tag number. The other elements are as good as they were.
    }
  }
  return reply;
}

}  // namespace v2
