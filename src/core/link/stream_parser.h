#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "core/link/byte_queue.h"
#include "core/link/link_socket_interface.h"

namespace base::core {

// What the head of a received byte stream says about its first packet.
struct PacketExtent {
  // Four bytes that all carry the continuation bit end the prefix too.
  static PacketExtent Of(std::string_view stream);

  size_t full_size() const { return prefix_size + length; }

  size_t prefix_size = 0;
  size_t length = 0;  // Of the header and the body.
};

// Cuts a socket's received bytes into packets and gives them to its callback. Receiving thread
// only.
class StreamParser {
 public:
  // Asked anew for each packet; a null answer drops the packet.
  using CallbackSource = std::function<std::shared_ptr<ILinkSocketCallback>()>;

  // `log_prefix` begins the parser's log lines and must be a literal.
  StreamParser(std::string_view log_prefix, CallbackSource callback_source)
      : log_prefix_(log_prefix), callback_source_(std::move(callback_source)) {}

  // Delivers every packet that `bytes` complete. A packet whose handler throws is lost, and
  // OnParseError says so. False when the stream announces a packet above kMaxPacketLength: the
  // socket must then have the link forced down.
  [[nodiscard]] bool Feed(std::string_view bytes);

  // How many bytes wait for the rest of their packet.
  size_t size() const { return buffer_.size(); }
  void Clear() { buffer_.Clear(); }

 private:
  void Deliver(std::string_view packet) const;

  const std::string_view log_prefix_;
  const CallbackSource callback_source_;
  ByteQueue buffer_;
};

}  // namespace base::core
