#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

// A set of switches. The process's command line is the host's own business, so no object is ever
// made for it, and code that looks for a switch there finds none.
class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> switches) : switches_(std::move(switches)) {}

  static bool InitializedForCurrentProcess() { return ForCurrentProcess() != nullptr; }
  static const CommandLine* ForCurrentProcess() { return nullptr; }

  bool HasSwitch(std::string_view name) const {
    return std::ranges::find(switches_, name) != switches_.end();
  }

 private:
  std::vector<std::string> switches_;
};

}  // namespace base
