/*
 * Merges a server record into the content-delivery settings and keeps their server time current
 * from messages that come over the link. Both store the local time beside the server time.
 */
#include "kiv_chatroom/kiv_chatroom_service/chatroom/chatroom_cdn_barrage.h"

#include "core/basics/ntp_clock.h"
#include "extension/strings/string_util.h"

namespace kiv_chatroom::service {
namespace {

enum CdnTag : uint32_t {
  kEnabled = 1,
  kUrls = 2,
  kTimestamp = 3,
  kPollingInterval = 4,
  kDecryptType = 5,
  kDecryptKey = 6,
  kPollingTimeout = 7,
};

}  // namespace

void CDNInfo::Apply(const Property& record, uint64_t now_ms) {
  // The present value serves as the default, so a field that the record lacks stays as it is.
  const auto read = [&record](CdnTag tag, uint32_t& field) {
    field = static_cast<uint32_t>(record.get_int32(tag, static_cast<int32_t>(field)));
  };
  receive_time = now_ms;
  // Only 1 switches it on; an absent field yields the present 1 or 0 again.
  enabled = record.get_int32(kEnabled, enabled) == 1;
  if (const std::string* text = record.find(kUrls)) {
    // A new list replaces the old one: "a|b" leaves two addresses.
    urls.clear();
    kbase::SplitString(*text, "|", urls);
  }
  timestamp = record.get_uint64(kTimestamp, timestamp);
  read(kPollingInterval, polling_interval);
  read(kDecryptType, decrypt_type);
  decrypt_key = record.get_string(kDecryptKey, decrypt_key);
  read(kPollingTimeout, polling_timeout);
}

void ChatroomCDNBarrage::OnLinkMessageTime(uint64_t message_time) {
  info_.Update([message_time](CDNInfo& info) {
    if (!info.enabled || info.urls.empty() || info.timestamp == message_time) return;
    info.timestamp = message_time;
    info.receive_time = static_cast<uint64_t>(NTPClock::GetLocalTimetick());
  });
}

}  // namespace kiv_chatroom::service
