/*
 * Gathers what the file channel needs to start from the context: certificate bundle, working
 * folder, storage scenes and, for a private server, its addresses. The room and account are part
 * of the folder, so the enter parameters must be set beforehand.
 */
#include "kiv_chatroom/v2_impl/storage/channel_settings.h"

#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "extension/strings/string_util.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/utilities/conversions.h"

namespace v2 {
namespace {

void applyPrivateServer(const V2KIVPrivateServerOption& server,
                        qz_resilix::FCSInitSettings& settings) {
  settings.lbs_address = server.vltLbsAddress.c_str();
  settings.upload_address = server.defaultVltUploadAddress.c_str();
  settings.upload_host = server.defaultVltUploadHost.c_str();
  settings.accelerate_hosts = toStdStringVector(server.vltAccelerateHosts);
  const std::string accelerated = server.vltAccelerateAddress.c_str();
  // Without an accelerate address the two templates keep their defaults; otherwise they would
  // begin with a bare "?". An address A gives A, "?" and the query.
  if (accelerated.empty()) return;
  settings.accelerate_address = accelerated;
  settings.image_thumbnail_template = accelerated + "?" + qz_resilix::kImageThumbnailQuery;
  settings.video_cover_template = accelerated + "?" + qz_resilix::kVideoCoverQuery;
}

}  // namespace

qz_resilix::FCSInitSettings makeChannelSettings(const V2KIVChatroomContext& context) {
  const auto option = context.getInitOption();
  const std::string dataFolder = kbase::GetAppDataPath();

  qz_resilix::FCSInitSettings settings;
  // The name is appended without a separator, so the folder path has to end in one. If the file is
  // absent, the setting keeps its default.
  if (const std::string bundle = dataFolder + "cacert.pem"; kbase::FilePathExists(bundle, false)) {
    settings.ca_file_path = bundle;
  }
  // Room 12, account "bob" and client type 3 end in kiv_chatroom_storage/12/bob/3, which keeps
  // rooms, accounts and client types apart.
  settings.working_folder =
      kbase::StringPrintf("%s/%s/%s/%s/%d", dataFolder.c_str(), "kiv_chatroom_storage",
                          context.getRoomId().c_str(), context.getEnterParams()->accountId.c_str(),
                          static_cast<int32_t>(option->basicOption.customClientType));
  for (const auto& [name, scene] : context.getStorageSceneList()) {
    settings.scenes.push_back({name, scene.expireTime});
  }
  // Only a deployment of the application's own may be reached without HTTPS.
  if (option->privateServerOption) {
    applyPrivateServer(*option->privateServerOption, settings);
    settings.use_https = option->basicOption.useHttps;
  }
  return settings;
}

}  // namespace v2
