#include "base/command_line.h"

#include "base/strings/string_util.h"

namespace base {

CommandLine::CommandLine(const std::vector<std::string>& switches) {
  for (const std::string& text : switches) {
    const size_t equals = text.find('=');
    switches_[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
  }
}

std::string CommandLine::GetSwitchValueASCII(std::string_view name) const {
  const auto found = switches_.find(name);
  return found != switches_.end() && IsStringASCII(found->second) ? found->second : "";
}

}  // namespace base
