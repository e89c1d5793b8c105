/*
 * Builds the errors handed to applications, with the description looked up from the code.
 */
#include "kiv_chatroom/v2_impl/utilities/errors.h"

#include <utility>

#include "core_basics/error_texts.h"

namespace v2 {

V2KIVError::V2KIVError(uint32_t errorCode, kstd::pair<kstd::string, kstd::string> oneDetail)
    : code(errorCode) {
  desc += base::core::GetErrorText(errorCode);
  // An empty key marks "no detail", which is what makeError()'s default argument gives, and leaves
  // the map without an entry.
  if (!oneDetail.first.empty()) detail[oneDetail.first] = std::move(oneDetail.second);
}

V2KIVError makeError(uint32_t code, kstd::pair<kstd::string, kstd::string> detail) {
  return V2KIVError(code, std::move(detail));
}

V2KIVError makeAssertionError(kstd::string expression, uint32_t code) {
  return makeError(code, {"api assert expression", std::move(expression)});
}

}  // namespace v2
