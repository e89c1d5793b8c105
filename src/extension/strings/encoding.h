#pragma once

#include <string>
#include <string_view>

namespace kbase {

// Standard alphabet, padded, on one line. base::Base64Decode reverses it.
std::string Base64Encode(std::string_view data);

// Writes every byte but letters, digits and "-._~" as %XX.
std::string UrlEncode(std::string_view text);

}  // namespace kbase
