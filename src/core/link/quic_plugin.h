#pragma once

#include <memory>
#include <string>

#include "quic_client/quic_client.h"

namespace base::core {

// A client of the plug-in "kiv_quic.so" beside this library, which then stays loaded. Null when
// the plug-in is missing or has none to give. Any thread.
std::unique_ptr<quicclient::IQuicClient> LoadQuicClient();

// The defaults, with what the A/B tests and the deployment change of them.
quicclient::QuicConfig MakeQuicConfig();

struct QuicPluginOverrides {
  std::string folder;  // Ends with "/".
  std::string extra_ca_file;
};
void SetQuicPluginForTesting(QuicPluginOverrides overrides);

}  // namespace base::core
