#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kbase {

// A failure with a text and a result code, such as a packet that cannot be decoded.
class KException : public std::runtime_error {
 public:
  KException(const std::string& message, int32_t code) : std::runtime_error(message), code_(code) {}

  int32_t code() const noexcept { return code_; }

 private:
  int32_t code_;
};

}  // namespace kbase
