#pragma once

#include <memory>
#include <string_view>

#include "statistics/events/api_trace_event.h"

namespace v2 {

// "V2KIVChatroomClient" of "v2::V2KIVChatroomClientImpl::enter".
constexpr std::string_view apiNameFromFunction(std::string_view qualifiedName) {
  const size_t separator = qualifiedName.find("::");
  if (separator == std::string_view::npos) return qualifiedName;
  const std::string_view rest = qualifiedName.substr(separator + 2);
  return rest.substr(0, rest.find("Impl"));
}

// "enter" of "v2::V2KIVChatroomClientImpl::enter".
constexpr std::string_view methodNameFromFunction(std::string_view qualifiedName) {
  return qualifiedName.substr(qualifiedName.rfind(':') + 1);
}

// The trace of one call of the interface. It ends when the last closure of the call lets it go.
using ApiTrace = std::shared_ptr<kiv_statistics::ApiAutoTracer>;

[[nodiscard]] inline ApiTrace openApiTrace(std::string_view qualifiedName) {
  return std::make_shared<kiv_statistics::ApiAutoTracer>(apiNameFromFunction(qualifiedName),
                                                         methodNameFromFunction(qualifiedName));
}

}  // namespace v2
