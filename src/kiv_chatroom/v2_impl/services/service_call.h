// The frame that all operations of the services share. An operation opens a ServiceCall, logs its
// arguments, checks them with REQUIRE_OR_FAIL, and sends its request:
//
//   const ServiceCall call(*context_, "v2::V2KIVChatroomServiceImpl::kickMember", failure);
//   REQUIRE_OR_FAIL(call, !accountId.empty());
//   call.send<KickChatroomMemberResponse>(*context_, request, success);
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "kiv/v2/callbacks.h"
#include "kiv_chatroom/v2_impl/context/api_trace.h"
#include "kiv_chatroom/v2_impl/context/context.h"

// Ends the call with 191004, or with the code that follows the condition, and returns from the
// function unless the condition holds. The application is shown the condition as it is spelled.
#define REQUIRE_OR_FAIL(call, condition, ...)               \
  do {                                                      \
    if (!(condition)) {                                     \
      (call).refuse(#condition __VA_OPT__(, ) __VA_ARGS__); \
      return;                                               \
    }                                                       \
  } while (false)

namespace v2 {

// Both ends belong to the range.
constexpr bool withinRange(int64_t value, int64_t lowest, int64_t highest) {
  return lowest <= value && value <= highest;
}

// One call of an operation: its trace, its failure callback and the way to the callback thread.
// Copies belong to the same call and do not keep the instance alive. Any thread.
class ServiceCall {
 public:
  ServiceCall(const V2KIVChatroomContext& context, std::string_view qualifiedName,
              V2KIVFailureCallback failure);

  // Each of these four ends the call by posting its answer.

  template <typename Callback, typename... Values>
  void succeed(const Callback& success, Values&&... values) const {
    dispatcher_.invokeCallback(trace_->api_name(), success, std::forward<Values>(values)...);
  }
  void fail(const V2KIVError& error) const;
  // For a failure that is not the operation's own, which leaves the trace as it is.
  void passOnFailure(const V2KIVError& error) const;
  // For a check that has failed.
  void refuse(const char* expression, uint32_t code = V2KIV_ERROR_CODE_INVALID_PARAMETER) const;

  // A callback that fails this call.
  V2KIVFailureCallback failureCallback() const;

  // Sends the request and ends the call with its outcome. `onResponse` is a function of the reply,
  // run on the core thread, or one of its fields. Its value is moved to a `success` that takes one.
  template <typename Response, typename... Result, typename OnResponse>
  void send(V2KIVChatroomContext& context, const ProtocolRequest& request,
            V2KIVSuccessCallback<Result...> success, OnResponse onResponse) const {
    context.sendWaitablePacket<Response>(
        request,
        [call = *this, success = std::move(success),
         onResponse = std::move(onResponse)](Response&& response) {
          if constexpr (sizeof...(Result) == 0) {
            onResponse(response);
            call.succeed(success);
          } else {
            call.succeed(success, std::move(std::invoke(onResponse, response)));
          }
        },
        failureCallback());
  }

  // The same for a reply that is only read.
  template <typename Response>
  void send(V2KIVChatroomContext& context, const ProtocolRequest& request,
            V2KIVSuccessCallback<> success) const {
    send<Response>(context, request, std::move(success), [](const Response&) {});
  }

 private:
  CallbackDispatcher dispatcher_;
  ApiTrace trace_;
  V2KIVFailureCallback failure_;
};

}  // namespace v2
