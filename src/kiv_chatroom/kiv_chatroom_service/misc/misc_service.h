#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/basics/guarded.h"
#include "kiv_chatroom/kiv_chatroom_service/misc/vlt_token_cache.h"
#include "kiv_chatroom/kiv_chatroom_service/room_service.h"

namespace kiv_chatroom::service {

struct GetCurrentServerTimeParam : ChatRoomCallbackBaseParam {
  void unmarshal(const kbase::Unpack& body) { server_time = body.pop_uint64(); }

  uint64_t server_time = 0;  // Milliseconds.
};

using FeedbackParam = ChatRoomCallbackBaseParam;
using UploaerSDKLogParam = ChatRoomCallbackBaseParam;

// The room's housekeeping with the server: the server clock, upload tokens, and the server's
// requests for the log. Any thread; callbacks may be empty.
class MiscService final : public RoomService, private VltTokenCache::Channel {
 public:
  static constexpr uint8_t kServiceId = service_id::kMisc;

  explicit MiscService(int64_t room_id) : RoomService(kServiceId, "Misc", room_id) {}

  // A good answer also sets the process's server clock.
  void GetCurrentServerTime(ResultCallback<GetCurrentServerTimeParam> on_result);
  // The same, while that clock still wants a better sample.
  void FetchServerTimeIfWanted();

  // Called when the server asks for the log.
  void SetUploadSDKLogCallback(ResultCallback<UploaerSDKLogParam> callback) {
    on_log_wanted_ = std::move(callback);
  }
  // Tells the server where the log has been uploaded to.
  void CommitSDKLogUrl(const std::string& url, ResultCallback<FeedbackParam> on_result);

  // See VltTokenCache.
  void InitCache(const VltTokenCache::Scenes& scenes, ResultCallback<InitVltCatchParam> on_done) {
    tokens_.InitCache(scenes, std::move(on_done));
  }
  VltTokenCache::TokenResult GetToken(const std::string& scene, base::core::Property& token) {
    return tokens_.GetToken(scene, token);
  }

  int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) override;

 private:
  void RequestTokens(const base::core::GetVltTokenRequest& request,
                     ResultCallback<GetVltTokenParam> on_result) override;
  void PostAnswer(std::function<void()> answer) override { Post(std::move(answer)); }

  VltTokenCache tokens_{*this};
  base::core::Guarded<ResultCallback<UploaerSDKLogParam>> on_log_wanted_;
};

}  // namespace kiv_chatroom::service
