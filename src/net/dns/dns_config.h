#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/time/time.h"
#include "net/base/ip_endpoint.h"

namespace net {

// From a name in lower case and a family to the address.
using DnsHosts = std::map<std::pair<std::string, AddressFamily>, IPAddress>;

// What the resolver's configuration file says.
struct DnsResolverConfig {
  bool operator==(const DnsResolverConfig&) const = default;

  std::vector<IPEndPoint> nameservers;
  std::vector<std::string> search;
  bool unhandled_options = false;
  bool append_to_multi_label_name = true;
  int ndots = 1;
  base::TimeDelta timeout = base::TimeDelta::FromSeconds(1);
  int attempts = 2;
  bool rotate = false;
  bool edns0 = false;
  bool use_local_ipv6 = false;
};

// The machine's DNS client configuration. A default-made one means "not known at present".
struct DnsConfig {
  bool operator==(const DnsConfig&) const = default;

  DnsResolverConfig resolver;
  DnsHosts hosts;
};

}  // namespace net
