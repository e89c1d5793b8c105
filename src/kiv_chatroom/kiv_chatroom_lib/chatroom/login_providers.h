// Asks the application, on the core thread, for the values that a login sends. Each function
// replaces its last argument and answers true when the application gives a text.
#pragma once

#include <string>

namespace kiv_chatroom {

bool InvokeGetReloginTokenCallback(std::string& token);
bool InvokeGetLoginTokenCallback(const std::string& app_key, const std::string& account,
                                 std::string& token);
bool InvokeGetLoginExtensionCallback(const std::string& app_key, const std::string& account,
                                     std::string& extension);

}  // namespace kiv_chatroom
