#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_folders.h"

#include <list>
#include <numeric>
#include <utility>

#include "core_basics/global_config.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/log/logger.h"
#include "kiv_chatroom/kiv_chatroom_lib/chatroom/app_callbacks.h"

namespace kiv_chatroom {
namespace {

void split_app_data_path(const std::string& path) {
  std::list<std::string> components;
  kbase::SplitPathComponents(path.c_str(), &components);
  if (components.empty()) return;
  const std::string name = components.back();
  components.pop_back();
  kbase::SetAppDataBaseDir(std::accumulate(components.begin(), components.end(), std::string()));
  kbase::SetAppDataFolderName(kbase::PathStartsWithSeparator(name) ? "" : name);
}

}  // namespace

void setup_app_data_folder(const std::string& app_data_path) {
  if (app_data_path.find_first_of("/\\") == std::string::npos) {
    kbase::SetAppDataBaseDir(kbase::GetLocalAppDataDir());
    kbase::SetAppDataFolderName(app_data_path);
  } else {
    split_app_data_path(app_data_path);
  }
  if (const std::string folder = kbase::GetAppDataPath(); !folder.empty()) {
    kbase::CreateDirectory(folder);
  }
  kbase::SetInstallDir(kbase::GetModuleDirectory());
}

void init_log(int level) {
  const std::string folder = kbase::GetAppDataPath() + "log";
  kbase::CreateDirectory(folder);
  base::core::GlobalConfig::GetInstance()->CleanExpiredLogFiles(folder);

  const auto logger = kbase::Logger::GetInstance();
  if (logger->GetLogFilePath().empty()) logger->Init(folder, "kiv_chatroom");
  logger->SetLevel(level);
  // The logger that knew the callback may have gone with the last clean-up.
  if (App().log.Get()) ForwardLogToApp();
  KLOG_APP("------------------------ chatroom begin ---------------------------");
}

void ForwardLogToApp() {
  // The V2 interface forwards the log through a callback of its own, which ours leaves alone.
  kbase::Logger::LogCallback forward;
  if (App().log.Get()) forward = [](const std::string& line) { App().log(line.c_str()); };
  kbase::Logger::GetInstance()->SetLogCallback(std::move(forward),
                                               kbase::Logger::Listener::kCInterface);
}

}  // namespace kiv_chatroom
