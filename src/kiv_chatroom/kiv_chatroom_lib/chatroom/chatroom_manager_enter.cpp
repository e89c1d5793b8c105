#include <utility>

#include "base/no_destructor.h"
#include "core_basics/global_config.h"
#include "core_basics/system_info.h"
#include "extension/log/log.h"
#include "extension/strings/string_util.h"
#include "extension/system/system_description.h"
#include "extension/thread/framework_thread.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_callbacks.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_folders.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/chatroom_manager.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/enter_arguments.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/room_loader.h"
#include "kiv_chatroom/kiv_chatroom_lib/helper/platform_config.h"
#include "kiv_chatroom/kiv_chatroom_service/room_cores.h"
#include "net/base/ip_stack.h"
#include "statistics/stat_reporter.h"

namespace kiv_chatroom {
namespace {

namespace code = service::code;
namespace login_tag = service::login_tag;
using base::core::GlobalConfig;
using base::core::SystemInfo;

std::string DeviceIdOrRandom() {
  std::string device_id = SystemInfo::GetDeviceId();
  if (!device_id.empty()) return device_id;
  KLOG_ERR("get device empty!");
  return SystemInfo::GenerateUUID();
}

// Null when the room gets no core.
std::shared_ptr<service::IChatRoomService> create_room_core_and_services(
    int64_t room_id, const service::ChatRoomLogin& login) {
  constexpr size_t kShortCommitLength = 7;
  CreateRoomCore(room_id, login.tags.get_string(login_tag::kAppKey));
  LoadRoomServices(room_id);

  KLOG_APP("kiv sdk dll file version: {0}_{1}", SystemInfo::GetSDKFileVersion(),
           kbase::GetBuildInfo().commit_id.substr(0, kShortCommitLength));
  KLOG_APP("os version: {0}({1})", kbase::StringPrintf("0x%04X", kbase::GetOSVersionNumber()),
           kbase::GetOSDescription());

  auto room = service::GetService<service::IChatRoomService>(service::GetCore(room_id));
  if (!room) KLOG_APP("Chatroom init service error ({0})", room_id);
  return room;
}

void FinishEnter(service::IChatRoomService& room, service::ChatRoomLogin login) {
  room.GetCore()->SetLoginValue(login.tags.get_string(login_tag::kSession));
  room.Init(std::move(login));
  KLOG_APP("Chatroom init end ({0})", room.room_id());
}

}  // namespace

ChatRoomManager& ChatRoomManager::GetInstance() {
  static base::NoDestructor<ChatRoomManager> manager;
  return *manager;
}

bool ChatRoomManager::Enter(int64_t room_id, Text enter_data, Text enter_info) {
  int complaint = code::kSuccess;
  const bool entered = EnterOnce(room_id, [&] {
    std::optional<EnterData> data = ReadEnterData(enter_data, enter_info);
    if (!data || !PlatformConfig::ReadConfig(data->platform_config)) {
      complaint = code::kNoRoom;
      return false;
    }
    if (!data->check_value_ok) complaint = code::kEnterDataCheck;
    GlobalConfig::GetInstance()->SetProtocolTimeout(data->protocol_timeout);
    GlobalConfig::GetInstance()->linkIPProtocolMode = data->ip_protocol;

    BeginEnter(room_id, *data);
    const auto room = create_room_core_and_services(room_id, data->login);
    if (!room) return false;
    KLOG_APP("Room({0}) init, {1} link servers", room_id, data->login.addresses.size());
    const std::string account = data->login.tags.get_string(login_tag::kAccount);
    room->GetCore()->SetUid(account);
    kiv_statistics::GetStatReporter().SetUserId(account);
    FinishEnter(*room, std::move(data->login));
    return true;
  });
  if (complaint != code::kSuccess) {
    App().enter(room_id, KIV_CHATROOM_STEP_INIT, complaint, nullptr, nullptr);
  }
  return entered;
}

bool ChatRoomManager::EnterWithAnoymity(int64_t room_id, Text login, Text enter_info, Text config) {
  return EnterOnce(room_id, [&] {
    AnonymousEnterArguments arguments = ReadAnonymousLogin(login, enter_info);
    if (const std::string* account = arguments.login.tags.find(login_tag::kAccount)) {
      KLOG_APP("[chatroom] using custom user ID: {0}", *account);
    }
    return EnterWithoutEnterData(room_id, arguments, config, arguments.random_account);
  });
}

bool ChatRoomManager::IndependentEnter(int64_t room_id, Text login, Text config) {
  return EnterOnce(room_id, [&] {
    std::optional<EnterArguments> arguments = ReadIndependentLogin(login);
    return arguments && EnterWithoutEnterData(room_id, *arguments, config);
  });
}

bool ChatRoomManager::EnterOnce(int64_t room_id, const std::function<bool()>& enter) {
  {
    std::lock_guard lock(enter_mutex_);
    if (!cleaning_up_) {
      if (!service::GetCore(room_id)) return enter();
      KLOG_APP("Chatroom init already exist ({0})", room_id);
      return true;
    }
  }
  KLOG_APP("Chatroom enter refused during clean-up ({0})", room_id);
  App().enter(room_id, KIV_CHATROOM_STEP_INIT, code::kNoRoom, nullptr, nullptr);
  return false;
}

void ChatRoomManager::BeginEnter(int64_t room_id, const EnterArguments& arguments) {
  if (global_threads_.empty()) {
    setup_app_data_folder(arguments.app_data_path);
    init_log(arguments.log_level);
    service::InitGlobalThreads(global_threads_);
    // Each takes tasks by its number from the moment Start returns.
    for (const auto& thread : global_threads_) thread->Start();
    KLOG_APP("Init global thread end.");
  }
  // The time-outs of an earlier visit say nothing about this one's servers.
  login_timeouts_.Update([room_id](auto& counts) { counts.erase(room_id); });
  KLOG_APP("Chatroom init begin ({0})", room_id);
}

// Makes up what enter data would have brought.
bool ChatRoomManager::EnterWithoutEnterData(int64_t room_id, EnterArguments& arguments, Text config,
                                            bool random_account) {
  GlobalConfig::GetInstance()->linkIPProtocolMode = static_cast<int32_t>(net::IPVersion::kAuto);
  BeginEnter(room_id, arguments);

  base::core::Property& tags = arguments.login.tags;
  tags.put_string(login_tag::kDeviceId, DeviceIdOrRandom());
  tags.put_string(login_tag::kOpaque, "");
  tags.put_uint64(login_tag::kRoomId, static_cast<uint64_t>(room_id));
  tags.put_string(login_tag::kSession, SystemInfo::GenerateUUID());
  if (!tags.has(login_tag::kAccount)) {
    tags.put_string(login_tag::kAccount, anonymous_accounts_.GenerateAnoymityAccountId(
                                             tags.get_string(login_tag::kAppKey), random_account));
  }

  const auto room = create_room_core_and_services(room_id, arguments.login);
  if (!room) return false;
  PlatformConfig::LoadServerConfigFile();
  PlatformConfig::ApplyServerConfig(config);
  FinishEnter(*room, std::move(arguments.login));
  return true;
}

std::shared_ptr<base::core::IKivCore> ChatRoomManager::GetEnteredCore(int64_t room_id) {
  std::lock_guard lock(enter_mutex_);
  return service::GetCore(room_id);
}

// The threads are joined outside the lock, since their last callbacks may still call the library.
// Enters stay refused until what the rooms share has stopped as well: one that came in between
// would start its threads again on facilities that are going away.
void ChatRoomManager::Cleanup(const std::function<void()>& stop_shared) {
  std::unique_lock lock(enter_mutex_);
  cleaning_up_ = true;
  const service::GlobalThreads threads = std::exchange(global_threads_, {});
  lock.unlock();

  service::ReleaseAllCores();
  for (const auto& thread : threads) thread->Stop();
  if (stop_shared) stop_shared();

  lock.lock();
  anonymous_accounts_.ReleaseAll();
  cleaning_up_ = false;
}

}  // namespace kiv_chatroom
