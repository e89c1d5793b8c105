// Which addresses of a link server are tried, and in which order.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/link/link_delegate.h"
#include "core/link/link_types.h"
#include "net/base/host_resolver.h"

namespace base::core {

struct LinkCandidate {
  uint32_t ip_protocol = kIPv4;
  std::string address;

  bool operator==(const LinkCandidate&) const = default;
};

// The candidates in starting order. With racing on there is one for each family that has an
// address which is neither link-local nor loopback; a family's addresses take turns by the second
// of `now`. With racing off there is always one, of protocol `mode`, which lists every address.
std::vector<LinkCandidate> ChooseLinkCandidates(const std::list<net::HostAddress>& resolved,
                                                uint32_t mode, uint16_t port,
                                                const LinkConfig& config, const ILinkDelegate& core,
                                                uint64_t now);

}  // namespace base::core
