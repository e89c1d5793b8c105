// What a core and its owner hand each other: callbacks one way, result records the other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extension/any.h"

namespace kbase {
class FrameworkThread;
}

namespace base::core {

class IKivCore;
struct LinkFrame;

// Base of every result record that a core or a service hands to its owner. A record is valid only
// during the call that delivers it.
struct IAsynCallbackParam {
  IAsynCallbackParam() = default;
  IAsynCallbackParam(const IAsynCallbackParam&) = default;
  IAsynCallbackParam(IAsynCallbackParam&&) = default;
  IAsynCallbackParam& operator=(const IAsynCallbackParam&) = default;
  IAsynCallbackParam& operator=(IAsynCallbackParam&&) = default;
  virtual ~IAsynCallbackParam() = default;

  // Destroys a record on the heap that no smart pointer owns.
  void Release() { std::default_delete<IAsynCallbackParam>()(this); }
};

using ResultSink = std::function<void(IAsynCallbackParam*)>;

// Kept with a waiting request and handed to whoever handles its outcome.
struct CoreCallback {
  ResultSink result_sink;
  kbase::any request_data;  // The handler takes it out by its type.
};

// Base of the core's own records, and the record of a lost link.
struct IAsyncCoreCallbackParam : IAsynCallbackParam {
  std::weak_ptr<IKivCore> core;
};

// One connection attempt has ended.
struct ConnectionStateChangedCoreCallbackParam : IAsyncCoreCallbackParam {
  std::string link_address;
  std::string connected_address;
  uint16_t port = 0;
  int32_t ip_protocol_version = -1;  // -1: unknown.
  uint32_t connection_type = 0;
  uint32_t error_code = 0;
  bool timeout = false;
  std::string message;
};

// The link is up, or every attempt to bring it up has failed.
struct ConnectLinkCoreCallbackParam : IAsyncCoreCallbackParam {
  bool connected = false;
  int32_t error_code = 0;
};

// A heartbeat got no answer in time.
struct SendPingTimeOutCoreCallbackParam : IAsyncCoreCallbackParam {
  std::string link_address;
  uint32_t port = 0;
  uint32_t max_timeout_count = 0;
  uint32_t current_timeout_count = 0;
};

// Resendable requests have run out of attempts.
struct ResendTimeoutCoreCallbackParam : IAsyncCoreCallbackParam {
  std::vector<uint16_t> serials;
};

using CoreThreadList = std::vector<std::shared_ptr<kbase::FrameworkThread>>;

// Given to CreateKivCore and kept for the core's life. Any function may be empty.
struct CoreOwnerCallbacks {
  // Handed to every link service as its socket event function. The flag forces the switch.
  std::function<void(std::shared_ptr<IKivCore>, bool)> switch_link_address;
  // Adds threads, not yet started, that run from Init to Clean. They are stopped in list order.
  std::function<void(std::shared_ptr<IKivCore>, CoreThreadList&)> on_start_threads;
  // Adds threads, not yet started, that run until the next Reset or Clean.
  std::function<void(std::shared_ptr<IKivCore>, CoreThreadList&)> on_link_threads;
  // Asked before every send, on the sending thread. 200 admits the packet; any other code refuses
  // it with that code.
  std::function<int(std::shared_ptr<IKivCore>, const LinkFrame&)> packet_filter;
  // Whether closing the link on purpose is reported like losing it.
  bool report_disconnect_on_close = false;
  // Whether a request that finds no link fails at once, on the sending thread, like those that the
  // link's end has failed. Otherwise it waits for its time-out.
  bool fail_requests_without_link = false;
};

}  // namespace base::core
