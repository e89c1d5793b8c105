#pragma once

#include <string>

#include "resilix/file_channel.h"

namespace qz_resilix {

// The address from which to fetch the file at `url`, its thumbnail or its cover. An unknown kind
// counts as the file itself.
std::string ResourceUrl(const FCSInitSettings& settings, const std::string& url,
                        FCSResourceKind kind, FCSSize size);

}  // namespace qz_resilix
