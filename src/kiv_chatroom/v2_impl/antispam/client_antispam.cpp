/*
 * Keeps one instance's word lists up to date and checks texts against them. The cache file
 * supplies the lists fetched earlier; a synchronisation then asks the server, which sends either
 * the lists themselves or a URL and a digest for downloading them. Each of these ways ends in
 * loadAntispamThesauruses, which parses the text, swaps in the whole set and saves it if it was
 * fetched. A failed fetch is logged and leaves the lists in use as they were.
 */
#include "kiv_chatroom/v2_impl/antispam/client_antispam.h"

#include "core_basics/system_info.h"
#include "core_basics/url_session_holder.h"
#include "extension/device/uuid.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"
#include "kiv_chatroom/v2_impl/context/context.h"
#include "kiv_chatroom/v2_impl/protocol/requests.h"
#include "net/http/url_session_manager.h"

namespace v2 {
namespace {

constexpr int kDownloadTimeoutMs = 5000;
constexpr int kHttpOk = 200;

std::string cachePath() { return kbase::GetAppDataPath() + "client_antispam_cache"; }

// All instances share the file, so none may find it half written.
void writeCache(const std::string& text) {
  const std::string path = cachePath();
  // Each save has a draft of its own, so two instances that save at once do not write into the
  // same file.
  const std::string draft = path + "." + kbase::GenerateUUID();
  const bool written = kbase::WriteFile(draft, text) == static_cast<int64_t>(text.size());
  // After a short write the move is not even tried, so a cut-off text does not replace the cache.
  if (!written || !kbase::MoveFile(draft, path)) kbase::DeleteFile(draft);
}

void logSyncError(const V2KIVChatroomContext& context, const std::string& what) {
  KLOG_ERR("[V2KIVChatroomClientImpl({0})::syncClientAntispamInfo] {1}", context.instanceId(),
           what);
}

// On the misc thread.
void onDownloaded(const V2KIVChatroomContext& context, const std::string& md5,
                  const std::string& body, int curlCode, int status) {
  // Both are needed: a transfer can break off after its status 200 has arrived.
  if (curlCode != 0 || status != kHttpOk) {
    return logSyncError(context, "request failed, code: " + std::to_string(status));
  }
  // The digest came with the URL in the server's reply. A body that does not match it is neither
  // loaded nor cached.
  if (base::core::SystemInfo::DigestHex(body) != md5) return logSyncError(context, "md5 not match");
  context.antispam().loadAntispamThesauruses(body, /*save=*/true);
}

void download(V2KIVChatroomContext& context, const std::string& url, const std::string& md5) {
  if (url.empty()) return logSyncError(context, "vltUrl is empty");
  const auto manager = base::core::GetURLSessionManager();
  if (!manager) return logSyncError(context, "urlManager is null");

  const auto request = std::make_shared<net::CurlHttpRequest>(
      url, [weak = context.weak_from_this(), md5](
               const auto& /*headers*/, const std::shared_ptr<std::string>& body, int curlCode,
               int status, const auto& /*statistics*/) {
        const auto alive = weak.lock();
        if (!alive) return;
        // Parsing and writing the file are left to the misc thread. The task captures the weak
        // pointer and not `alive`, so a waiting task does not prolong the context's life, and it
        // has to lock again when it runs.
        alive->postToMiscThread([=] {
          if (const auto owner = weak.lock()) onDownloaded(*owner, md5, *body, curlCode, status);
        });
      });
  request->SetTimeout(kDownloadTimeoutMs);
  request->UseProcessProxy();
  manager->PostRequest(request);
}

}  // namespace

void ClientAntispam::loadCache() {
  const std::string path = cachePath();
  std::string text;
  if (kbase::FilePathExists(path, /*is_directory=*/false) && kbase::ReadFileToString(path, &text)) {
    loadAntispamThesauruses(text, /*save=*/false);
  }
}

void ClientAntispam::syncClientAntispamInfo(V2KIVChatroomContext& context) {
  context.sendWaitablePacket<GetClientAntispamInfoResponse>(
      GetClientAntispamInfoRequest(),
      [weak = context.weak_from_this()](const GetClientAntispamInfoResponse& info) {
        const auto owner = weak.lock();
        if (!owner) return;
        // The URL counts only when the reply carries no lists of its own.
        if (info.rawThesauruses.empty()) return download(*owner, info.vltUrl, info.md5);
        owner->antispam().loadAntispamThesauruses(info.rawThesauruses, /*save=*/true);
      },
      ImmediateFailure{[instanceId = instanceId_](const V2KIVError& error) {
        // Works from a copied id, so it needs neither this object nor the context to be alive.
        KLOG_APP(
            "[V2KIVChatroomClientImpl({0})::syncClientAntispamInfo] error: {1}, possibly service "
            "not enabled.",
            instanceId, toJsonString(error));
      }});
}

void ClientAntispam::loadAntispamThesauruses(const std::string& rawThesauruses, bool save) {
  KLOG_APP("[V2KIVChatroomContext({0})::loadAntispamThesauruses] rawThesauruses size: {1}",
           instanceId_, rawThesauruses.size());
  auto parsed = parseThesauruses(rawThesauruses);
  // Leaves before the swap and the save, so an unreadable answer costs neither the current lists
  // nor the cache.
  if (!parsed) return;
  // A check that is already running holds the old set through its own pointer and finishes with
  // it.
  thesauruses_ = std::make_shared<const AntispamThesauruses>(std::move(*parsed));
  if (save) writeCache(rawThesauruses);
}

V2KIVClientAntispamResult ClientAntispam::checkTextAntispam(const std::string& text,
                                                            const std::string& replace) const {
  if (text.empty()) return {};
  // This copy of the pointer keeps the set alive to the end of the check, even if a load replaces
  // it meanwhile.
  const auto thesauruses = thesauruses_.load();
  V2KIVClientAntispamResult result =
      thesauruses ? checkText(*thesauruses, text, replace)
                  : V2KIVClientAntispamResult{V2KIV_CLIENT_ANTISPAM_OPERATE_NONE, text};
  KLOG_APP("[V2KIVChatroomContext({0})::checkTextAntispam] text: {1}, replace: {2}, result: {3}",
           instanceId_, text, replace, toJsonString(result));
  return result;
}

}  // namespace v2
