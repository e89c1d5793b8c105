#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/runtime/kiv_core.h"
#include "core_basics/link_frame.h"
#include "core_basics/pack.h"
#include "kiv_chatroom/kiv_chatroom_service/protocol.h"
#include "kiv_chatroom/kiv_chatroom_service/result.h"

namespace kiv_chatroom::service {

using base::core::LinkFrame;

// What the four services of a room share: the way onto the core thread, and the way of a request
// from its record to its result. The room's core owns the service.
class RoomService : public base::core::IService, public std::enable_shared_from_this<RoomService> {
 public:
  int64_t room_id() const { return room_id_; }

  // Null once the room has been left.
  std::shared_ptr<base::core::IKivCore> GetRoomCore() const;

  bool IsLoggedIn() const;

  // Handles a packet that no request waits for. Answers an OnPacketResult or the packet's code.
  virtual int HandlePacket(const LinkFrame& frame, const kbase::Unpack& body) = 0;

  bool OnPacket(const LinkFrame& frame, const kbase::Unpack& body) final;
  bool OnWaitablePacket(const LinkFrame& frame, const kbase::Unpack& body,
                        const base::core::CoreCallback& waiting) final;

 protected:
  // Gets the reply or, with an empty body, the refusal, time-out or failure. When it throws, as on
  // a body that is too short, the request goes on waiting.
  using ReplyHandler = std::function<void(const LinkFrame&, const kbase::Unpack&)>;

  // `name` begins the service's log lines.
  RoomService(uint8_t service_id, const char* name, int64_t room_id)
      : IService(service_id), name_(name), room_id_(room_id) {}

  // Runs the task on the core thread unless the service has gone by then, so it may capture `this`.
  void Post(std::function<void()> task, int64_t delay_ms = 0);

  // Sends `request` from the core thread, where `on_result` then gets `result`, completed by the
  // outcome. Any thread.
  template <typename Request, typename Result>
  void PostRequest(uint8_t command, const Request& request, ResultCallback<Result> on_result,
                   Result result = {}) {
    Post([this, command, body = PackBody(request),
          on_reply = ReadInto(std::move(result), std::move(on_result))] {
      SendRequest(command, body, on_reply);
    });
  }

  // Core thread. Nothing is sent or answered once the room has been left.
  void SendRequest(uint8_t command, const std::string& body, ReplyHandler on_reply);

  template <typename Request>
  static std::string PackBody(const Request& request) {
    kbase::PackBuffer buffer;
    kbase::Pack pack(buffer);
    request.marshal(pack);
    return std::string(pack.bytes());
  }

  template <typename Result>
  Result ReadResult(const LinkFrame& frame, const kbase::Unpack& body, Result result = {}) const {
    result.room_id = room_id_;
    result.code = static_cast<int>(frame.result_code);
    if constexpr (requires { result.unmarshal(body); }) {
      if (result.code == code::kSuccess) result.unmarshal(body);
    }
    return result;
  }

  template <typename Result>
  ReplyHandler ReadInto(Result blank, ResultCallback<Result> on_result) {
    return [this, blank = std::move(blank), on_result = std::move(on_result)](
               const LinkFrame& frame, const kbase::Unpack& body) {
      const Result result = ReadResult(frame, body, blank);
      // A left room's link may stay open a moment longer, but its callers have been let go.
      if (on_result && GetRoomCore()) on_result(result);
    };
  }

  // Whether a pushed packet's code is success. Logs it when it is not.
  bool CheckPacketCode(const LinkFrame& frame) const;

 private:
  const char* const name_;
  const int64_t room_id_;
};

}  // namespace kiv_chatroom::service
