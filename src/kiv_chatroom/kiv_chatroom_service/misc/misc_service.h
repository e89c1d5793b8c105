#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core_basics/guarded.h"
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
class IMiscService : public RoomService {
 public:
  static constexpr uint8_t kServiceId = service_id::kMisc;

  // A good answer also sets the process's server clock.
  virtual void GetCurrentServerTime(ResultCallback<GetCurrentServerTimeParam> on_result) = 0;
  // The same, while that clock still wants a better sample.
  void FetchServerTimeIfWanted();

  // Called when the server asks for the log.
  virtual void SetUploadSDKLogCallback(ResultCallback<UploaerSDKLogParam> callback) = 0;
  // Tells the server where the log has been uploaded to.
  virtual void CommitSDKLogUrl(const std::string& url, ResultCallback<FeedbackParam> on_result) = 0;

  // See VltTokenCache.
  virtual void InitCache(const VltTokenCache::Scenes& scenes,
                         ResultCallback<InitVltCatchParam> on_done) = 0;
  virtual VltTokenCache::TokenResult GetToken(const std::string& scene,
                                              base::core::Property& token) = 0;

 protected:
  explicit IMiscService(int64_t room_id) : RoomService(kServiceId, "Misc", room_id) {}
};

class MiscService final : public IMiscService, private VltTokenCache::Channel {
 public:
  explicit MiscService(int64_t room_id) : IMiscService(room_id) {}

  void GetCurrentServerTime(ResultCallback<GetCurrentServerTimeParam> on_result) override;
  void SetUploadSDKLogCallback(ResultCallback<UploaerSDKLogParam> callback) override {
    on_log_wanted_ = std::move(callback);
  }
  void CommitSDKLogUrl(const std::string& url, ResultCallback<FeedbackParam> on_result) override;
  void InitCache(const VltTokenCache::Scenes& scenes,
                 ResultCallback<InitVltCatchParam> on_done) override {
    tokens_.InitCache(scenes, std::move(on_done));
  }
  VltTokenCache::TokenResult GetToken(const std::string& scene,
                                      base::core::Property& token) override {
    return tokens_.GetToken(scene, token);
  }
  int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) override;

 private:
  void Remote_GetCurrentServerTime(ResultCallback<GetCurrentServerTimeParam> on_result);

  void RequestTokens(const base::core::GetVltTokenRequest& request,
                     VltTokenCache::TokenReply on_reply) override;
  void PostAnswer(std::function<void()> answer) override { Post(std::move(answer)); }

  VltTokenCache tokens_{*this};
  base::core::Guarded<ResultCallback<UploaerSDKLogParam>> on_log_wanted_;
};

}  // namespace kiv_chatroom::service
