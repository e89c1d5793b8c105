/*
 * Builds the texts a test server hands out for content delivery: the tag map that switches it on,
 * an array of messages, and the JSON reply around such data, either plain or enciphered with
 * kDeliveryKey and then written in Base64.
 */
#include "tests/server/content_delivery.h"

#include <json/json.h>

#include "tests/server/crypto.h"
#include "tests/server/protocol.h"

namespace kiv_test {
namespace {

std::string Reply(const std::string& data, bool enciphered, const std::string& members) {
  // The data travels as a quoted JSON string, not as nested JSON, so its own quotes are escaped.
  // `members` is pasted in as it stands and must already be valid JSON members.
  return R"({"code": 200, "data": )" + Json::valueToQuotedString(data.c_str()) +
         (enciphered ? R"(, "e": true)" : "") + (members.empty() ? "" : ", " + members) + "}";
}

}  // namespace

Tags DeliveryInfo(const std::string& urls, uint32_t interval_seconds) {
  using namespace delivery_tag;
  return {{kEnabled, "1"},
          {kUrls, urls},
          {kTimestamp, std::to_string(kDeliveryTime)},
          {kInterval, std::to_string(interval_seconds)},
          {kDecryptType, "1"},
          {kKey, Base64(kDeliveryKey)}};
}

std::string PublishedTexts(const std::string& prefix, int count) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    // Indexing one past the end appends an element.
    Json::Value& message = list[i];
    message[std::to_string(message_tag::kClientId)] = prefix + std::to_string(i);
    message[std::to_string(message_tag::kType)] = std::to_string(message_type::kText);
    message[std::to_string(message_tag::kAttachment)] = prefix + std::to_string(i);
  }
  return list.toStyledString();
}

std::string DeliveryReply(const std::string& data, const std::string& members) {
  return Reply(data, false, members);
}

std::string EncipheredDeliveryReply(const std::string& data, const std::string& members) {
  return Reply(Base64(Encipher(Cipher::kAes128, kDeliveryKey, data)), true, members);
}

}  // namespace kiv_test
