#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core_basics/pack.h"

namespace base::core {

// The most bytes that a received packet may have behind its length prefix.
inline constexpr size_t kMaxPacketLength = 20 * 1024 * 1024;

// The header of a packet.
struct LinkFrame : kbase::Marshallable {
  // The bits of `tag`.
  static constexpr uint8_t kCompressed = 1;
  static constexpr uint8_t kHasResultCode = 2;
  static constexpr uint8_t kHasKey = 4;

  static constexpr uint32_t kSuccess = 200;

  // May rewrite the result code of every received frame that carries one. Null until set.
  using ResultCodeHook = void (*)(uint8_t service_id, uint32_t& result_code);
  static std::atomic<ResultCodeHook> result_code_hook;

  LinkFrame() = default;
  LinkFrame(uint8_t service, uint8_t command) : service_id(service), command_id(command) {}

  // Writes four bytes in place of the length prefix (see LinkPacker), then the header.
  void marshal(kbase::Pack& pack) const override;
  // Reads from the first byte of a packet up to its body. Fields that are not on the wire keep
  // their values.
  void unmarshal(const kbase::Unpack& unpack) override;
  // The form of a frame inside another record: a zero length, and never a key.
  void marshal_inner(kbase::Pack& pack) const;

  uint32_t length = 0;  // The placeholder's value; reading does not fill it.
  uint8_t service_id = 0;
  uint8_t command_id = 0;
  uint16_t serial = 0;
  uint8_t tag = 0;
  uint32_t result_code = kSuccess;  // 16 bits on the wire.
  std::string key;                  // A 64-bit number as decimal text.

  // What the core and the services note about a packet. None of it is on the wire.
  uint64_t send_time = 0;    // Server time in ms.
  uint64_t finish_time = 0;  // Server time in ms.
  uint64_t side_value = 0;
  bool side_flag = false;
  bool link_lost = false;  // The core made this reply itself because the link went down.
};

// Packs one whole packet into an empty buffer: a frame, its body, and last the length prefix.
class LinkPacker : public kbase::Pack {
 public:
  using Pack::Pack;

  // Turns the frame's placeholder into the length prefix and answers the packet as it goes on the
  // wire. Throws kbase::KException when the packet is too long for a prefix.
  std::string_view RewriteLength();
};

}  // namespace base::core
