#pragma once

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// A set of switches. The process's command line is the host's own business, so no object is ever
// made for it, and code that looks for a switch there finds none.
class CommandLine {
 public:
  // Each is "name" or "name=value".
  explicit CommandLine(const std::vector<std::string>& switches);

  static bool InitializedForCurrentProcess() { return ForCurrentProcess() != nullptr; }
  static const CommandLine* ForCurrentProcess() { return current_.load(); }
  static void SetForCurrentProcessForTesting(const CommandLine* line) { current_ = line; }

  bool HasSwitch(std::string_view name) const { return switches_.contains(name); }

  // Empty when the switch is absent or its value is not ASCII.
  std::string GetSwitchValueASCII(std::string_view name) const;

 private:
  static inline std::atomic<const CommandLine*> current_{nullptr};

  std::map<std::string, std::string, std::less<>> switches_;
};

}  // namespace base
