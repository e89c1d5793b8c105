#pragma once

#include <string>

namespace kiv_test {

// For a test that changes the machine's network. It begins with
//
//   if (!InPrivateNetwork()) return;
//
// The first time that answers false, having run the test again in a process with network and
// mount namespaces of its own, where loopback is up and it answers true. The outcome there becomes
// the test's; where namespaces are refused, the test is skipped.
bool InPrivateNetwork();

// Runs the `ip` command, and throws if it fails. In a private network only.
void RunIp(const std::string& arguments);

}  // namespace kiv_test
