#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/base/network_change_notifier.h"
#include "platform/network_adapters.h"

// Which adapter speaks for the machine. Software adapters come and go with made-up addresses, so
// they count only when there is no other, as in a container.
namespace net {

std::optional<std::string> ChooseMacAddress(std::vector<platform::NetworkAdapter> adapters);

NetworkChangeNotifier::ConnectionType ChooseConnectionType(
    std::vector<platform::NetworkAdapter> adapters);

}  // namespace net
