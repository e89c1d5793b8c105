/*
 * Keeps the room's queue of key and value pairs, in order and with each key at most once. Handlers
 * that change queue_ find elements by key through FindElement, reply, and then announce the change
 * to the room as JSON. A batch update changes existing elements only.
 */
#include <algorithm>

#include "tests/server/room.h"

namespace kiv_test {
namespace {

constexpr Refusal kNoSuchElement{404, 404};
constexpr Refusal kQueueFull{419, 419};

// The change is JSON in a text of the notification's JSON.
Json::Value QueueChange(const char* event, Json::Value change = {}) {
  change["_e"] = event;
  Json::Value data;
  data["queueChange"] = CompactJson(change);
  return data;
}

}  // namespace

std::vector<Room::Element>::iterator Room::FindElement(const std::string& key) {
  return std::ranges::find(queue_, key, &Element::first);
}

void Room::AnnounceElement(const Call& call, const char* event, const Element& element) {
  Json::Value change;
  change["key"] = element.first;
  change["content"] = element.second;
  Announce(Notice::kQueueChanged, call.account, QueueChange(event, change));
}

void Room::QueueInit(Call& call) {
  queue_limit_ = call.body.U32();
  call.Succeed();
}

void Room::QueueOffer(Call& call) {
  // Braces read the key before the value; function arguments would leave that order open.
  const Element element{call.body.Text(), call.body.Text()};
  // A known key keeps its place and takes the new value even when the queue is full.
  if (const auto known = FindElement(element.first); known != queue_.end()) {
    *known = element;
  } else if (queue_.size() < queue_limit_) {
    queue_.push_back(element);
  } else {
    throw kQueueFull;
  }
  call.Succeed();
  AnnounceElement(call, "OFFER", element);
}

void Room::QueuePoll(Call& call) {
  const std::string key = call.body.Text();
  // An empty key takes the head. On an empty queue begin() equals end(), so the next check covers
  // both cases.
  const auto found = key.empty() ? queue_.begin() : FindElement(key);
  if (found == queue_.end()) throw kNoSuchElement;
  // Copied because erase destroys the element that the reply and the notice still need.
  const Element element = *found;
  queue_.erase(found);
  call.Succeed(Writer().Text(element.first).Text(element.second));
  AnnounceElement(call, "POLL", element);
}

void Room::QueuePeek(Call& call) {
  if (queue_.empty()) throw kNoSuchElement;
  call.Succeed(Writer().Text(queue_.front().first).Text(queue_.front().second));
}

void Room::QueueList(Call& call) {
  // Each element is a group of one pair.
  Writer reply;
  // Elements a=1 and b=2 are written as 2, 1, a, 1, 1, b, 2.
  reply.Varint(queue_.size());
  for (const auto& [key, value] : queue_) reply.Varint(1).Text(key).Text(value);
  call.Succeed(reply);
}

void Room::QueueDrop(Call& call) {
  queue_.clear();
  call.Succeed();
  Announce(Notice::kQueueChanged, call.account, QueueChange("DROP"));
}

void Room::QueueBatchUpdate(Call& call) {
  if (call.body.done()) return call.Succeed();
  Json::Value change;
  std::vector<std::string> unknown_keys;
  for (uint32_t count = call.body.Varint(); count > 0; --count) {
    const Element element{call.body.Text(), call.body.Text()};
    if (const auto known = FindElement(element.first); known != queue_.end()) {
      *known = element;
      // Only known keys reach the notice; the others go back to the caller in the reply. If a key
      // repeats, its last value wins.
      change["kvObject"][element.first] = element.second;
    } else {
      unknown_keys.push_back(element.first);
    }
  }
  const bool notify = call.body.U8();
  Json::Value data = QueueChange("BATCH_UPDATE", change);
  data["ext"] = call.body.Text();

  call.Succeed(Writer().Texts(unknown_keys));
  if (notify) Announce(Notice::kQueueBatchChanged, call.account, data);
}

}  // namespace kiv_test
