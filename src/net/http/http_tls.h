#pragma once

#include <string>

namespace net {

// HTTPS trusts the system's certificate authorities and those in this file; while the path is
// empty, those in "cacert.pem" in the application data folder. Any thread.
void SetHttpCAFilePath(std::string path);

// Sets the rules by which a request's libcurl handle accepts a server.
void SetupTls(void* easy_handle, const std::string& url, const std::string& host_header);

}  // namespace net
