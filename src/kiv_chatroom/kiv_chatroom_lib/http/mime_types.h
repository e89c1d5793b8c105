#pragma once

#include <string>

namespace kiv_chatroom {

// The content type of files with this extension, which is in lower case and has its dot.
// "application/octet-stream" when it is unknown.
std::string GetMimeType(const std::string& extension);

}  // namespace kiv_chatroom
