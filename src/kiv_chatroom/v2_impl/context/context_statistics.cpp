// One "chatroomLogin" event for each attempt to enter, with an extension for each of its steps.
#include <algorithm>

#include "core/runtime/kiv_core.h"
#include "core_basics/system_info.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "statistics/events/chatroom_enter_event.h"
#include "statistics/stat_reporter.h"

namespace v2 {
namespace {

using base::core::DualStackRacingRecord;
using base::core::LinkConnectionState;
using kiv_statistics::GetStatReporter;
using kiv_statistics::StatEventExt;
namespace core_code = base::core::core_code;

bool isConnected(const DualStackRacingRecord& record) {
  return record.state == LinkConnectionState::kConnected;
}

int32_t connectCode(LinkConnectionState state) {
  switch (state) {
    case LinkConnectionState::kConnected:
      return core_code::kSuccess;
    case LinkConnectionState::kConnectFailed:
      return core_code::kNetworkError;
    case LinkConnectionState::kTimeout:
      return core_code::kTimeout;
    default:
      return 0;
  }
}

std::shared_ptr<StatEventExt> describeConnect(const DualStackRacingRecord& record, bool raced) {
  auto extension = std::make_shared<StatEventExt>();
  extension->target = record.host;
  extension->operation_type = base::core::LinkTypeToString(record.connection_type);
  extension->code = connectCode(record.state);
  extension->succeed = isConnected(record);
  extension->ip_port = record.address;
  if (record.port != 0) extension->ip_port += ":" + std::to_string(record.port);
  extension->duration = static_cast<uint64_t>(std::max<int64_t>(record.duration, 0));
  extension->dual_stack = raced && record.duration >= 0;
  return extension;
}

}  // namespace

void V2KIVChatroomContext::recordStatusStatistics(V2KIVChatroomStatus previous,
                                                  const kstd::optional<V2KIVError>& error) {
  switch (chatroomStatus_) {
    case V2KIV_CHATROOM_STATUS_CONNECTING:
      return startEnterStatEvent();
    case V2KIV_CHATROOM_STATUS_CONNECTED:
      return reportLinkConnectStatistics();
    case V2KIV_CHATROOM_STATUS_ENTERING:
      return startEnterStatExtension();
    case V2KIV_CHATROOM_STATUS_ENTERED:
      finishEnterStatExtension(error);
      return finishEnterStatEvent(true);
    case V2KIV_CHATROOM_STATUS_DISCONNECTED:
      if (previous == V2KIV_CHATROOM_STATUS_CONNECTING) {
        reportLinkConnectStatistics();
        finishEnterStatEvent(false);
      } else if (previous == V2KIV_CHATROOM_STATUS_ENTERING) {
        finishEnterStatExtension(error);
        finishEnterStatEvent(false);
      }
      return;
    default:
      return;
  }
}

void V2KIVChatroomContext::startEnterStatEvent() {
  using base::core::SystemInfo;
  auto event = std::make_shared<kiv_statistics::StatEventChatroomEnter>();
  event->user_id = kstd::toStdString(enterParams_->accountId);
  // One account may be entering several rooms at once, each through its own instance.
  event->key = "chatroom_enter_" + std::to_string(instanceId_);
  event->room_id = roomId_;
  event->device_id = SystemInfo::GetDeviceIdDigest(initOption_->basicOption.customClientType);
  event->auto_login = login_.loginKeepingState;
  event->action = event->auto_login ? "auto_login" : "manual_login";
  if (!event->auto_login && login_.reloginCount == 0) {
    kiv_statistics::SetEnterProcessId(SystemInfo::GenerateUUID());
  }
  for (const LinkAddress& address : linkAddresses_) event->server_addresses.push_back(address.text);
  if (const auto address = getCurrentLinkAddress()) event->current_server_address = address->text;
  event->v2 = true;
  enterStatEvent_ = event;
  GetStatReporter().AddEvent(std::move(event), /*finish_now=*/false);

  auto configuration = std::make_shared<StatEventExt>();
  configuration->operation_type = "conf_init";
  configuration->description = WriteInitOptionJson(*initOption_);
  addEnterStatExtension(configuration);
}

void V2KIVChatroomContext::reportLinkConnectStatistics() {
  const auto core = core_.lock();
  if (!core) return;
  std::vector<DualStackRacingRecord> records;
  core->GetDualStackRacingRecords(records);
  const bool anyConnected = std::ranges::any_of(records, isConnected);
  for (const DualStackRacingRecord& record : records) {
    if (anyConnected && !isConnected(record)) continue;
    addEnterStatExtension(describeConnect(record, records.size() > 1));
  }
}

void V2KIVChatroomContext::startEnterStatExtension() {
  enterStatExtension_ = std::make_shared<StatEventExt>();
  enterStatExtension_->target = "36-2";
  enterStatExtension_->operation_type = "Protocol";
  enterStatExtension_->start_time = static_cast<uint64_t>(kbase::GetCurrentTimeMs());
  addEnterStatExtension(enterStatExtension_);
}

void V2KIVChatroomContext::finishEnterStatExtension(const kstd::optional<V2KIVError>& error) {
  const auto extension = std::exchange(enterStatExtension_, nullptr);
  if (!extension) return;
  extension->code = error ? static_cast<int32_t>(error->code) : core_code::kSuccess;
  extension->succeed = !error;
  if (error) extension->description = kstd::toStdString(error->desc);
  const auto now = static_cast<uint64_t>(kbase::GetCurrentTimeMs());
  extension->duration = now - std::min(now, extension->start_time);
}

void V2KIVChatroomContext::finishEnterStatEvent(bool success) {
  auto event = std::exchange(enterStatEvent_, nullptr);
  if (!event) return;
  if (success) {
    event->result = core_code::kSuccess;
  } else if (loginError_) {
    event->result = loginError_->code;
    event->fail_reason = kstd::toStdString(loginError_->desc);
  } else {
    event->fail_reason = "unknown";
  }
  GetStatReporter().FinishEvent(std::move(event));
}

void V2KIVChatroomContext::addEnterStatExtension(const std::shared_ptr<StatEventExt>& extension) {
  if (enterStatEvent_) GetStatReporter().AddEventExtension(enterStatEvent_->key, extension);
}

}  // namespace v2
