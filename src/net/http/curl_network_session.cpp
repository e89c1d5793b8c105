/*
 * Numbers each session and manages the life of its libcurl easy handle. The handle is made with
 * the options shared by all sessions, then passed to the SetupSession hook, and it is freed before
 * OnSessionClosed runs. The low-speed limits are read only while the handle is being made, so a
 * later change does not reach it.
 */
#include "net/http/curl_network_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>

namespace net {
namespace {

static_assert(kTransferOk == CURLE_OK &&
              kTransferUnsupportedProtocol == CURLE_UNSUPPORTED_PROTOCOL &&
              kTransferNotRun == CURLE_FAILED_INIT &&
              kTransferHostNotResolved == CURLE_COULDNT_RESOLVE_HOST &&
              kTransferConnectFailed == CURLE_COULDNT_CONNECT &&
              kTransferSinkRefused == CURLE_WRITE_ERROR &&
              kTransferTimedOut == CURLE_OPERATION_TIMEDOUT &&
              kTransferCancelled == CURLE_ABORTED_BY_CALLBACK &&
              kTransferBadHeader == CURLE_BAD_FUNCTION_ARGUMENT &&
              kTransferPeerNotVerified == CURLE_PEER_FAILED_VERIFICATION);

// Counts down: the first id is 0xFFFFFFFE. After 0 the counter wraps to 0xFFFFFFFF, which a second
// decrement skips.
uint32_t NextSessionId() {
  constexpr uint32_t kNoId = 0xFFFFFFFF;
  static std::atomic<uint32_t> last_id{kNoId};
  const uint32_t id = --last_id;
  return id == kNoId ? --last_id : id;
}

}  // namespace

void CurlNetworkSession::HandleDeleter::operator()(void* easy_handle) const {
  curl_easy_cleanup(easy_handle);
}

CurlNetworkSession::CurlNetworkSession() : session_id_(NextSessionId()) {}

CurlNetworkSession::~CurlNetworkSession() = default;

void CurlNetworkSession::SetLowSpeedLimit(int bytes_per_second, int seconds) {
  // A zero in either value would switch libcurl's low-speed check off.
  low_speed_limit_ = std::max(bytes_per_second, 1);
  low_speed_seconds_ = std::max(seconds, 1);
}

bool CurlNetworkSession::CreateHandle() {
  easy_handle_.reset(curl_easy_init());
  if (!easy_handle_) return false;
  curl_easy_setopt(easy_handle(), CURLOPT_LOW_SPEED_TIME, long{low_speed_seconds_});
  curl_easy_setopt(easy_handle(), CURLOPT_LOW_SPEED_LIMIT, long{low_speed_limit_});
  // The host's signal handlers are not ours to touch.
  curl_easy_setopt(easy_handle(), CURLOPT_NOSIGNAL, 1L);
  // Lets a blocked name look-up end by itself, where libcurl would hold the thread to wait for it.
  curl_easy_setopt(easy_handle(), CURLOPT_QUICK_EXIT, 1L);
  return SetupSession();
}

void CurlNetworkSession::CloseHandle() {
  // A running session must have left the multi handle before this, as DoRemoveSession sees to.
  easy_handle_.reset();
  OnSessionClosed();
}

}  // namespace net
