#include "kiv_chatroom/v2_impl/protocol/queue_change.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "kiv/v2/notification.h"
#include "kiv_chatroom/v2_impl/attachments/json_fields.h"
#include "kiv_chatroom/v2_impl/context/context.h"

namespace v2 {
namespace {

using Elements = kstd::vector<V2KIVChatroomQueueElement>;
using nlohmann::json;

// Senders put numbers and flags where texts are meant.
std::string asText(const json& value) {
  if (value.is_null()) return {};
  return value.is_number() || value.is_boolean() ? value.dump() : value.get<std::string>();
}

// Null when it is missing. Throws unless `object` is an object.
const json* findMember(const json& object, const char* name) {
  const auto& members = object.get_ref<const json::object_t&>();
  const auto found = members.find(name);
  return found == members.end() || found->second.is_null() ? nullptr : &found->second;
}

kstd::string memberText(const json& object, const char* name) {
  const json* member = findMember(object, name);
  return member ? asText(*member) : "";
}

Elements readNone(const json&) { return {}; }

Elements readOne(const json& change) {
  V2KIVChatroomQueueElement element;
  element.key = memberText(change, "key");
  element.value = memberText(change, "content");
  return {element};
}

Elements readPairs(const json& change) {
  Elements elements;
  const json* pairs = findMember(change, "kvObject");
  if (!pairs) return elements;
  elements.reserve(pairs->size());
  for (const auto& [key, value] : pairs->get_ref<const json::object_t&>()) {
    V2KIVChatroomQueueElement element;
    element.key = key;
    element.value = asText(value);
    elements.push_back(std::move(element));
  }
  return elements;
}

Elements readOwned(const json& change) {
  Elements elements;
  const json* entries = findMember(change, "elements");
  if (!entries) return elements;
  elements.reserve(entries->size());
  for (const json& entry : *entries) {
    elements.push_back({memberText(entry, "key"), memberText(entry, "value"),
                        memberText(entry, "accid"), memberText(entry, "nick"),
                        memberText(entry, "ext")});
  }
  return elements;
}

struct ChangeKind {
  std::string_view name;
  V2KIVChatroomQueueChangeType type;
  Elements (*read)(const json& change);
};

constexpr ChangeKind kChangeKinds[] = {
    {"OFFER", V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_OFFER, readOne},
    {"POLL", V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_POLL, readOne},
    {"DROP", V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_DROP, readNone},
    {"PARTCLEAR", V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_PARTCLEAR, readPairs},
    {"BATCH_UPDATE", V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_BATCH_UPDATE, readPairs},
    {"BATCH_OFFER", V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_BATCH_OFFER, readOwned},
};

// The change is a JSON text inside the attachment's JSON.
std::optional<json> findChange(const kstd::string& raw) {
  const auto giveUp = [&](const char* reason) {
    KLOG_WAR("[processQueueChangeNotification] {0} queue change notification attachment: {1}",
             reason, raw);
    return std::nullopt;
  };
  const json root = parseJsonText(raw);
  if (root.is_discarded()) return giveUp("Failed to parse");
  if (!root.contains("data")) return giveUp("Missing data field in");
  const json& data = root.at("data");
  if (!data.contains("queueChange")) return giveUp("Missing queue change field in");
  json change = parseJsonText(asText(data.at("queueChange")));
  if (change.is_discarded()) return giveUp("Failed to parse queue change object in");
  if (!change.contains("_e")) return giveUp("Missing _e type field in");
  return std::make_optional(std::move(change));
}

void notifyListeners(const V2KIVChatroomQueueNotificationAttachment& change,
                     V2KIVChatroomContext& context) {
  switch (change.queueChangeType) {
    case V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_OFFER:
      return context.onChatroomQueueOffered(change.elements.front());
    case V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_POLL:
      return context.onChatroomQueuePolled(change.elements.front());
    case V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_DROP:
      return context.onChatroomQueueDropped();
    case V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_PARTCLEAR:
      return context.onChatroomQueuePartCleared(change.elements);
    case V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_BATCH_UPDATE:
      return context.onChatroomQueueBatchUpdated(change.elements);
    case V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_BATCH_OFFER:
      return context.onChatroomQueueBatchOffered(change.elements);
    case V2KIV_CHATROOM_QUEUE_CHANGE_TYPE_UNKNOWN:
      return;
  }
}

}  // namespace

void processQueueChangeNotification(V2KIVMessageAttachment& attachment,
                                    V2KIVChatroomContext* listening) {
  KLOG_APP("[processQueueChangeNotification] attachment: {0}, notify: {1}", attachment.raw,
           listening != nullptr);
  const std::optional<json> change = findChange(attachment.raw);
  if (!change) return;
  auto* notification = dynamic_cast<V2KIVChatroomQueueNotificationAttachment*>(&attachment);
  if (!notification) {
    KLOG_ERR(
        "[processQueueChangeNotification] Failed to cast attachment to queue change attachment: "
        "{0}",
        attachment.raw);
    return;
  }

  const kstd::string name = memberText(*change, "_e");
  const auto* kind = std::ranges::find(kChangeKinds, name.view(), &ChangeKind::name);
  if (kind == std::end(kChangeKinds)) return;
  notification->elements = kind->read(*change);
  notification->queueChangeType = kind->type;
  if (listening) notifyListeners(*notification, *listening);
}

}  // namespace v2
