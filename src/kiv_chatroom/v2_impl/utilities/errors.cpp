#include "kiv_chatroom/v2_impl/utilities/errors.h"

#include <utility>

#include "core_basics/error_texts.h"

namespace v2 {

V2KIVError makeError(uint32_t code, kstd::pair<kstd::string, kstd::string> detail) {
  V2KIVError error;
  error.code = code;
  error.desc += base::core::GetErrorText(code);
  if (!detail.first.empty()) error.detail[detail.first] = std::move(detail.second);
  return error;
}

V2KIVError makeAssertionError(kstd::string expression, uint32_t code) {
  return makeError(code, {"api assert expression", std::move(expression)});
}

}  // namespace v2
