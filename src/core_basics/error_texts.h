#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace base::core {

struct ErrorText {
  uint32_t code;
  std::string_view text;
};

// Every known result code of the service and of the library, in rising order. Applications see the
// texts as they stand: "%s" is not filled in, and trailing blanks are kept.
std::span<const ErrorText> AllErrorTexts();

// Empty for an unknown code.
std::string_view GetErrorText(uint32_t code);

}  // namespace base::core
