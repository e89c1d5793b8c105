#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "core_basics/link_frame.h"
#include "core_basics/pack.h"

namespace base::core {

// Turns a frame and its body into a packet for one socket. It keeps no state between packets, so
// several threads may send at once.
class LinkSender {
 public:
  enum class Compression { kOff, kOn };

  // Takes the finished packet, which is valid during the call only, on the sending thread.
  using HandOver = std::function<void(std::string_view packet)>;

  LinkSender(Compression compression, HandOver hand_over)
      : compression_(compression), hand_over_(std::move(hand_over)) {}

  // Sets the frame's compression bit when it compresses the body. Throws kbase::KException when
  // the packet cannot be packed.
  void Send(LinkFrame& frame, const kbase::Marshallable& body) const;

 private:
  const Compression compression_;
  const HandOver hand_over_;
};

}  // namespace base::core
