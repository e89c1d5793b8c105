#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/link/byte_queue.h"

namespace base::core {

// The code of the kbase::KException by which an enciphered stream is found to be damaged.
inline constexpr int kErrorDamagedStream = 5006;

// Places enciphered units on a connection's byte stream and cuts them out again.
class ISocketDataWarpper {
 public:
  virtual ~ISocketDataWarpper() = default;

  virtual void Feed(std::string received) = 0;
  // The next whole unit, valid until the next call. Throws kbase::KException when the stream cannot
  // be cut any further.
  virtual std::optional<std::string_view> Next() = 0;
  virtual void Wrap(std::string_view unit, ByteQueue& out) const = 0;
};

// A block cipher's units each have a length prefix. A stream cipher's need no framing.
std::unique_ptr<ISocketDataWarpper> MakeSocketDataWrapper(bool is_block_cipher);

}  // namespace base::core
