/*
 * Decides by the parity of one query parameter whether an address is short.
 */
#include "kiv_chatroom/v2_impl/storage/short_url.h"

#include <cstdlib>
#include <string>

#include "extension/strings/string_util.h"

namespace v2 {

bool isShortUrl(std::string_view url) {
  // Without a "?" find gives npos, and npos + 1 wraps to 0, which keeps the whole text.
  const std::string query = kbase::MakeLowerString(url.substr(url.find('?') + 1));
  for (const std::string& parameter : kbase::StringTokenize(query, "&")) {
    const auto parts = kbase::StringTokenize(parameter, "=");
    if (!parts.empty() && parts.front() == "_im_url") {
      // A bare "_im_url" is its own last part, which strtol reads as 0, so the answer is false.
      return std::strtol(parts.back().c_str(), nullptr, 10) % 2 != 0;
    }
  }
  return false;
}

}  // namespace v2
