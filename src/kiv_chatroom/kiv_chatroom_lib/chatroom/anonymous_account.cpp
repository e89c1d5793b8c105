#include "kiv_chatroom/kiv_chatroom_lib/chatroom/anonymous_account.h"

#include "core_basics/system_info.h"
#include "extension/log/log.h"

namespace kiv_chatroom {
namespace {

using base::core::SystemInfo;

constexpr size_t kAccountLength = 16;

}  // namespace

std::string ChatroomAnoymityAccIDCreator::GenerateAnoymityAccountId(const std::string& app_key,
                                                                    bool random) {
  const std::string seed = random ? SystemInfo::GenerateUUID() : Create(app_key);
  std::string account = ("a_" + SystemInfo::DigestHex(seed)).substr(0, kAccountLength);
  KLOG_APP("Generate anoymity account id: {0} appkey: {1} random: {2}", account,
           kbase::MaskSecret(app_key), random);
  return account;
}

std::string ChatroomAnoymityAccIDCreator::Create(const std::string& app_key) {
  std::string device_id = SystemInfo::GetDeviceId();
  if (device_id.empty()) {
    KLOG_WAR("create anoymity accid device id empty use uuid!");
    device_id = SystemInfo::GenerateUUID();
  }
  const std::string stem = SystemInfo::DigestHex(app_key + device_id);
  base::SharedMemory& reservation = reservations_.emplace_back();
  for (unsigned number = 0;; ++number) {
    std::string name = stem + std::to_string(number);
    // Creating comes first, because it is the one step that two processes cannot both win.
    if (reservation.Create({.name_deprecated = &name, .size = 1, .share_read_only = true})) {
      return name;
    }
    // Where nothing can be reserved at all, the name is used without.
    if (!base::SharedMemory().Open(name, /*read_only=*/true)) return name;
  }
}

}  // namespace kiv_chatroom
