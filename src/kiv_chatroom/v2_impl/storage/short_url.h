#pragma once

#include <string_view>

namespace v2 {

// Whether the service has marked the address as short: the first "_im_url" of its query, in any
// case, has an odd value. A text without "?" is taken for a query.
bool isShortUrl(std::string_view url);

}  // namespace v2
