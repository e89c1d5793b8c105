#include "kiv_chatroom/kiv_chatroom_service/misc/misc_service.h"

#include "core_basics/ntp_clock.h"

namespace kiv_chatroom::service {
namespace {

constexpr uint8_t kGetTokensCommand = base::core::GetVltTokenRequest::kCommandId;
constexpr uint8_t kLogWantedCommand = 3;
constexpr uint8_t kCommitLogUrlCommand = 4;
constexpr uint8_t kServerTimeCommand = 23;

struct CommitSDKLogUrlRequest {
  void marshal(kbase::Pack& pack) const { pack.push_varstr(url); }

  std::string url;
};

}  // namespace

void IMiscService::FetchServerTimeIfWanted() {
  if (NTPClock::GetInstance().ShouldFetch()) GetCurrentServerTime(nullptr);
}

void MiscService::GetCurrentServerTime(ResultCallback<GetCurrentServerTimeParam> on_result) {
  Post([this, on_result = std::move(on_result)] { Remote_GetCurrentServerTime(on_result); });
}

void MiscService::Remote_GetCurrentServerTime(ResultCallback<GetCurrentServerTimeParam> on_result) {
  const auto set_clock = [on_result =
                              std::move(on_result)](const GetCurrentServerTimeParam& result) {
    NTPClock& clock = NTPClock::GetInstance();
    if (result.code == code::kSuccess) {
      clock.Update(result.server_time, static_cast<uint32_t>(clock.GetRequestElapsed()));
    }
    if (on_result) on_result(result);
  };
  NTPClock::GetInstance().MarkRequestStart();
  SendRequest(kServerTimeCommand, {}, ReadInto<GetCurrentServerTimeParam>({}, set_clock));
}

void MiscService::CommitSDKLogUrl(const std::string& url, ResultCallback<FeedbackParam> on_result) {
  PostRequest(kCommitLogUrlCommand, CommitSDKLogUrlRequest{url}, std::move(on_result));
}

// The cache reads the body itself, so that a reply it cannot read still ends the wait.
void MiscService::RequestTokens(const base::core::GetVltTokenRequest& request,
                                VltTokenCache::TokenReply on_reply) {
  Post([this, body = PackBody(request), on_reply = std::move(on_reply)] {
    SendRequest(kGetTokensCommand, body,
                [this, on_reply](const LinkFrame& frame, const kbase::Unpack& reply) {
                  if (GetRoomCore()) on_reply(static_cast<int>(frame.result_code), reply);
                });
  });
}

int MiscService::HandlePacket(const LinkFrame& frame, const kbase::Unpack&) {
  if (!CheckPacketCode(frame)) {
    const bool known =
        frame.command_id == kGetTokensCommand || frame.command_id == kLogWantedCommand;
    return known ? kOnPacketLinkFrameError : kOnPacketSuccess;
  }
  if (frame.command_id == kLogWantedCommand) {
    if (const auto callback = on_log_wanted_.load()) callback({room_id(), code::kSuccess});
  }
  return kOnPacketSuccess;
}

}  // namespace kiv_chatroom::service
