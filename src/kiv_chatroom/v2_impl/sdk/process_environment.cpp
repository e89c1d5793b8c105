/*
 * Sets the process up for the V2 interface and takes its own share down again. The constructor
 * prepares the data folder, applies the settings and opens the log; startNetwork() then checks the
 * transport and starts the Resilix environment. resolveDataFolder() comes before all this, as it
 * gives the folder that the constructor expects. Two members, forwardsLog_ and networkCallbackId_,
 * record how far the setup got, and the destructor undoes what they show.
 */
#include "kiv_chatroom/v2_impl/sdk/process_environment.h"

#include <algorithm>

#include "core_basics/global_config.h"
#include "core_basics/link_frame.h"
#include "core_basics/system_info.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/log/logger.h"
#include "extension/thread/thread_manager.h"
#include "kiv_chatroom/v2_impl/log_json/log_json.h"
#include "kiv_chatroom/v2_impl/protocol/router.h"
#include "kiv_chatroom/v2_impl/sdk/init_settings.h"
#include "kiv_chatroom/v2_impl/utilities/embedded_resources.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"
#include "kiv_chatroom/v2_impl/utilities/path_components.h"
#include "net/base/net_util.h"
#include "resilix/resilix_environment.h"
#include "statistics/events/exception_events.h"

namespace v2 {
namespace {

using base::core::SystemInfo;
using net::NetworkChangeNotifier;
using qz_resilix::EMConnectionType;
using qz_resilix::ResilixEnvironment;

constexpr char kDefaultDataFolder[] = "KIV";
constexpr int64_t kLowDiskSpaceMiB = 1024;
// The C interface forwards the log through a callback of its own, which ours leaves alone.
constexpr auto kLogListener = kbase::Logger::Listener::kV2Interface;

void prepareDataFolder(const std::string& folder) {
  // Splits the path after its last slash: "/data/app/KIV" has it at 9, so nameStart is 10, the
  // base is "/data/app/" and the name "KIV". Without a slash, npos + 1 wraps to 0 and the whole
  // text is the name.
  const size_t nameStart = folder.rfind('/') + 1;
  kbase::SetAppDataBaseDir(folder.substr(0, nameStart));
  kbase::SetAppDataFolderName(folder.substr(nameStart));
  kbase::CreateDirectory(folder);
  // The target comes from GetAppDataPath(), so the base folder and the name have to be set, and
  // the folder made, before this write.
  kbase::WriteFile(kbase::GetAppDataPath() + "cacert.pem",
                   GetEmbeddedResources().open(kCaBundleResource).contents());
}

void logStart(const V2KIVInitOption& option, const std::string& folder) {
  KLOG_APP("[V2KIVChatroomSdkExportImpl::init]\n{0}", WriteInitOptionJson(option));
  KLOG_APP("[V2KIVChatroomSdkExportImpl::init] kiv sdk version: {0}",
           SystemInfo::GetSDKFileVersion());
  // The answer is about the parent of the path given.
  const int64_t freeMiB = kbase::GetFreeDiskSpaceMB(folder + "/log");
  // The bound is included: 1024 MiB free gives the warning, 1025 does not. Low space does not stop
  // the setup.
  if (freeMiB <= kLowDiskSpaceMiB) {
    KLOG_WAR("[V2KIVChatroomSdkExportImpl::init] app data path only has {0} M free space, path:{1}",
             freeMiB, folder);
  }
}

EMConnectionType toResilixType(NetworkChangeNotifier::ConnectionType type) {
  switch (type) {
    case NetworkChangeNotifier::CONNECTION_ETHERNET:
      return EMConnectionType::kEthernet;
    case NetworkChangeNotifier::CONNECTION_WIFI:
      return EMConnectionType::kWifi;
    // The three mobile generations share one type, and a type without a case of its own ends as
    // kUnknown.
    case NetworkChangeNotifier::CONNECTION_2G:
    case NetworkChangeNotifier::CONNECTION_3G:
    case NetworkChangeNotifier::CONNECTION_4G:
      return EMConnectionType::kMobile;
    case NetworkChangeNotifier::CONNECTION_NONE:
      return EMConnectionType::kNone;
    default:
      return EMConnectionType::kUnknown;
  }
}

}  // namespace

// An empty path stands for the folder "KIV". A relative path, which is how that default is meant
// to be read, goes under the local app data folder; other valid kinds are used as normalised.
std::optional<std::string> resolveDataFolder(const std::string& appDataPath) {
  PathComponents path(appDataPath.empty() ? kDefaultDataFolder : appDataPath);
  const PathComponents::Kind kind = path.normalize();
  if (kind == PathComponents::kInvalid) return std::nullopt;
  std::string folder = kind == PathComponents::kRelative ? kbase::GetLocalAppDataDir() : "";
  folder += path.toString();
  // Drops the last character whatever it is, so toString() has to end in a slash: "KIV/" becomes
  // "KIV".
  folder.pop_back();
  return folder;
}

ProcessEnvironment::ProcessEnvironment(const V2KIVInitOption& option,
                                       const std::string& dataFolder) {
  // The order matters: the log lives inside the data folder, and logStart() needs the open logger
  // for its lines.
  prepareDataFolder(dataFolder);
  applyInitOption(option);
  base::core::MarkV2Initialized();
  openLog(option.basicOption, dataFolder);
  logStart(option, dataFolder);
}

ProcessEnvironment::~ProcessEnvironment() {
  if (forwardsLog_) kbase::Logger::GetInstance()->SetLogCallback(nullptr, kLogListener);
  // The id is unset when startNetwork() returned early with its error. Resilix was not started
  // then, so it must not be exited either.
  if (!networkCallbackId_) return;
  // The callback goes first, as it reports to the environment that ends next.
  net::RemoveNetworkChangedCallback(*networkCallbackId_);
  ResilixEnvironment::ExitResilixEnvironment(/*reason=*/1, /*force=*/false);
}

void ProcessEnvironment::openLog(const V2KIVBasicOption& option, const std::string& dataFolder) {
  const std::string folder = dataFolder + "/log/";
  kbase::CreateDirectory(folder);
  const auto config = base::core::GlobalConfig::GetInstance();
  // The cap is applied while the count is still unsigned, so a larger number of days becomes
  // kKeepLogsForever before the cast to a signed type.
  config->logReserveDays = static_cast<int32_t>(
      std::min<uint32_t>(option.logReserveDays, base::core::GlobalConfig::kKeepLogsForever));
  // The cleaning comes after logReserveDays is set and before the logger opens its files in this
  // folder.
  config->CleanExpiredLogFiles(folder);

  const auto logger = kbase::Logger::GetInstance();
  logger->Init(folder, "kiv_chatroom");
  logger->SetLevel(option.sdkLogLevel);
  forwardsLog_ = static_cast<bool>(option.logCallback);
  if (!forwardsLog_) return;
  logger->SetLogCallback(
      [callback = option.logCallback](const std::string& line) {
        // An exception from the application's callback ends here and does not pass into the
        // logger.
        try {
          callback(line.c_str());
        } catch (...) {
          // Logging this would only call the callback again.
        }
      },
      kLogListener);
}

kstd::optional<V2KIVError> ProcessEnvironment::startNetwork(const V2KIVInitOption& option) {
  // facilities_ is built before the constructor's body runs, so the transport has its result by
  // now. Zero means success; otherwise neither Resilix nor the result code hook is set up.
  if (const int result = facilities_.transport_start_result(); result != 0) {
    KLOG_ERR("[V2KIVChatroomSdkExportImpl::init] vuzuRAZ start failed: {0}", result);
    return makeError(V2KIV_ERROR_CODE_INTERNAL, {"netStartResult", std::to_string(result)});
  }
  initRsxEnvironment(option);
  base::core::LinkFrame::result_code_hook = translateResultCode;
  return kstd::nullopt;
}

void ProcessEnvironment::initRsxEnvironment(const V2KIVInitOption& option) {
  qz_resilix::QZResilixEnvironmentSettings settings;
  settings.time_zone = SystemInfo::GetTimeZone();
  settings.app_key = kstd::toStdString(option.appkey);
  settings.business = "im_g1";
  settings.sdk_version = SystemInfo::GetSDKVersion();
  settings.sdk_version_number = SystemInfo::GetSDKVersionNumber();
  settings.data_folder = kbase::GetAppDataPath();
  ResilixEnvironment::StartResilixEnvironment(settings, nullptr);
  ResilixEnvironment::SetExceptionDataReporter(kiv_statistics::ReportResilixException);

  // The communicator is fetched anew at each change, and a change that finds none is dropped.
  networkCallbackId_ = net::AddNetworkChangedCallback([](auto type) {
    if (const auto communicator = ResilixEnvironment::GetResilixNetworkCommunicator()) {
      communicator->OnConnectionTypeChanged(toResilixType(type));
    }
  });
  // The callback above pushes changes, while this provider lets the communicator ask for the
  // current type. Both use the same mapping.
  if (const auto communicator = ResilixEnvironment::GetResilixNetworkCommunicator()) {
    communicator->SetConnectionTypeProvider(
        [] { return toResilixType(net::KivNetUtil::GetAdapterAddresses()); });
  }
}

}  // namespace v2
