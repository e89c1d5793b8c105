#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>

namespace base::debug {

// The stack of the thread that constructs it.
class StackTrace {
 public:
  StackTrace();

  // "Backtrace:" and a line for each frame. Only exported functions have names at run time, so each
  // line ends with the module and the offset that addr2line needs.
  void OutputToStream(std::ostream* stream) const;

 private:
  static constexpr int kMaxFrames = 62;

  std::array<void*, kMaxFrames> frames_{};
  size_t count_;
};

}  // namespace base::debug
