#pragma once

#include <string>
#include <string_view>

namespace kbase {

// The gzip stream of `input`. Empty for an empty input and on failure.
std::string GzipCompress(std::string_view input);

}  // namespace kbase
