/*
 * Merges a server record into a room's delivery settings, where absent fields keep their value,
 * and tells whether a newer set differs in a way that matters.
 */
#include "kiv_chatroom/kiv_chatroom_service/cdn/cdn_info.h"

#include <algorithm>
#include <tuple>

#include "core/cdn/cdn_format.h"
#include "extension/strings/string_util.h"

namespace kiv_chatroom::service {

void CDNInfo::Apply(const base::core::Property& record, uint64_t now_ms) {
  using namespace base::core::cdn_tag;
  const auto read = [&record](uint32_t tag, uint32_t& field) {
    // The way through int32 loses nothing: 4294967295 passes as -1 and comes back the same.
    field = static_cast<uint32_t>(record.get_int32(tag, static_cast<int32_t>(field)));
  };
  receive_time = now_ms;
  // A value other than 1 disables.
  enabled = record.get_int32(kEnabled, enabled) == 1;
  if (const std::string* text = record.find(kUrls)) {
    urls.clear();
    kbase::SplitString(*text, "|", urls);
  }
  timestamp = record.get_uint64(kTimestamp, timestamp);
  read(kPollingInterval, polling_interval);
  read(kDecryptType, decrypt_type);
  decrypt_key = record.get_string(kDecryptKey, decrypt_key);
  read(kPollingTimeout, polling_timeout);
}

bool CDNInfo::IsChangedBy(const CDNInfo& newer) const {
  const auto settings = [](const CDNInfo& info) {
    return std::tie(info.enabled, info.timestamp, info.polling_interval, info.polling_timeout,
                    info.decrypt_type, info.decrypt_key);
  };
  // Looks one way only: from {a, b} to {a, b, c} nothing is withdrawn, but to {a} the address b
  // is.
  const auto withdrawn = [&newer](const std::string& url) {
    return std::ranges::find(newer.urls, url) == newer.urls.end();
  };
  return settings(*this) != settings(newer) || std::ranges::any_of(urls, withdrawn);
}

}  // namespace kiv_chatroom::service
