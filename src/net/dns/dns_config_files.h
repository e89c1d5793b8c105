#pragma once

#include <string_view>

#include "base/files/file_path.h"
#include "net/dns/dns_config.h"

// Reading resolv.conf and the hosts file. These functions block. The numbers of their results are
// recorded in histograms.
namespace net {

enum class ConfigReadResult {
  kOk = 0,
  kUnreadable = 1,
  kBadAddress = 10,
  kNoNameServers = 11,
  kCount = 13,
};

enum class HostsReadResult {
  kOk = 0,
  kUnreadable = 1,
  kNoComputerName = 2,
  kNoAdapterList = 3,
  kCount = 5,
};

// The name servers and the search list.
ConfigReadResult ReadResolverConfig(const base::FilePath& path, DnsResolverConfig& config);

// The file's entries, and for want of them the machine's own names. A missing file is empty.
HostsReadResult ReadHosts(const base::FilePath& path, DnsHosts& hosts);

// The first address of a name and family wins. Lines that begin with no address are ignored.
void ParseHostsText(std::string_view text, DnsHosts& hosts);

}  // namespace net
