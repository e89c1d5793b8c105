/*
 * Reads the resolver's configuration and the hosts file into the structures of dns_config.h.
 * ForEachEntry cuts either text into lines of words, without comments, and each parser picks the
 * entries it knows. The order in which hosts are filled is their rank, because AddHost never
 * replaces an entry: first the file, then localhost, then the machine's own name with its
 * adapters' addresses.
 */
#include "net/dns/dns_config_files.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "base/files/file_util.h"
#include "base/metrics/histogram_macros.h"
#include "base/strings/string_split.h"
#include "base/strings/string_util.h"
#include "net/base/ip_pattern.h"
#include "platform/network_adapters.h"
#include "platform/system_file.h"

namespace net {
namespace {

constexpr uint16_t kDnsPort = 53;
constexpr int64_t kMaxHostsSize = 32 * 1024 * 1024;
// Placeholders for a name server that was never configured.
constexpr char kSiteLocalDefaults[] = "fec0:0:0:ffff:0:0:0:[0-3]";

using Words = std::vector<std::string>;

// Calls `use` with the words of each line that has at least two.
template <typename Use>
void ForEachEntry(std::string_view text, std::string_view comment_marks, Use use) {
  while (!text.empty()) {
    std::string_view line = platform::TakeLine(text);
    line = line.substr(0, line.find_first_of(comment_marks));
    // A carriage return ends a line too, so one before the line feed does not stick to the last
    // word.
    for (const std::string& entry :
         base::SplitString(line, "\r", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
      const Words words =
          base::SplitString(entry, " \t", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
      // Lets the callbacks read words[0] and words[1] unchecked.
      if (words.size() >= 2) use(words);
    }
  }
}

void AddHost(DnsHosts& hosts, std::string_view name, const IPAddress& address) {
  // try_emplace leaves an existing entry alone. The key includes the family, so a name can have
  // one IPv4 and one IPv6 address.
  hosts.try_emplace({base::ToLowerASCII(name), address.family()}, address);
}

bool ReadHostsFile(const base::FilePath& path, DnsHosts& hosts) {
  if (!base::PathExists(path)) return true;
  int64_t size = 0;
  if (!base::GetFileSize(path, &size)) return false;
  HISTOGRAM_COUNTS("AsyncDNS.HostsSize", std::min<int64_t>(size, INT_MAX), 1, 1000000, 50);
  std::string text;
  // A file over 32 MiB is refused without being read.
  if (size > kMaxHostsSize || !base::ReadFileToString(path, &text)) return false;
  ParseHostsText(text, hosts);
  return true;
}

HostsReadResult AddLocalNameEntries(DnsHosts& hosts) {
  AddHost(hosts, "localhost", IPAddress::FromIPLiteral("127.0.0.1"));
  AddHost(hosts, "localhost", IPAddress::FromIPLiteral("::1"));

  // The spare zeroed byte ends the string even if gethostname had to cut the name short.
  char buffer[HOST_NAME_MAX + 1] = {};
  if (gethostname(buffer, HOST_NAME_MAX) != 0 || !*buffer || !base::IsStringASCII(buffer)) {
    return HostsReadResult::kNoComputerName;
  }
  const std::string name = base::ToLowerASCII(buffer);
  if (hosts.contains({name, AddressFamily::kIPv4}) &&
      hosts.contains({name, AddressFamily::kIPv6})) {
    return HostsReadResult::kOk;
  }
  const auto adapters = platform::ListNetworkAdapters();
  if (!adapters) return HostsReadResult::kNoAdapterList;
  for (const platform::NetworkAdapter& adapter : *adapters) {
    if (!adapter.is_up || adapter.kind == platform::NetworkAdapter::Kind::kLoopback) continue;
    // Fills only what is still lacking: if the file gives the name an IPv4 address, the adapters
    // add just their first IPv6 one.
    for (const auto& bytes : adapter.addresses) AddHost(hosts, name, IPAddress(bytes));
  }
  return HostsReadResult::kOk;
}

}  // namespace

ConfigReadResult ReadResolverConfig(const base::FilePath& path, DnsResolverConfig& config) {
  config = {};
  std::string text;
  if (!base::ReadFileToString(path, &text)) return ConfigReadResult::kUnreadable;

  IPPattern placeholders;
  placeholders.ParsePattern(kSiteLocalDefaults);
  bool has_bad_address = false;
  ForEachEntry(text, "#;", [&](const Words& words) {
    if (words[0] == "nameserver") {
      // A link-local address names its adapter after a "%".
      const auto address = IPAddress::FromIPLiteral(words[1].substr(0, words[1].find('%')));
      has_bad_address |= !address.IsValid();
      if (!placeholders.Match(address)) config.nameservers.emplace_back(address, kDnsPort);
    } else if (words[0] == "search" || words[0] == "domain") {
      // The last such line holds, as far as its names are plain ASCII.
      const auto is_ascii = [](const std::string& word) { return base::IsStringASCII(word); };
      // words[0] is one of the two keywords and thus ASCII, so the end of the range never comes
      // before its beginning. The first word that is not ASCII cuts off all after it: if it is the
      // second of three names, only the first is kept.
      config.search.assign(words.begin() + 1, std::ranges::find_if_not(words, is_ascii));
    }
  });
  // One bad address fails the whole read, even beside good ones. If only placeholders were listed,
  // the result is kNoNameServers.
  if (has_bad_address) return ConfigReadResult::kBadAddress;
  return config.nameservers.empty() ? ConfigReadResult::kNoNameServers : ConfigReadResult::kOk;
}

HostsReadResult ReadHosts(const base::FilePath& path, DnsHosts& hosts) {
  hosts.clear();
  // A file that is there but cannot be read leaves hosts empty, without even the local names.
  return ReadHostsFile(path, hosts) ? AddLocalNameEntries(hosts) : HostsReadResult::kUnreadable;
}

void ParseHostsText(std::string_view text, DnsHosts& hosts) {
  ForEachEntry(text, "#", [&](const Words& words) {
    const IPAddress address = IPAddress::FromIPLiteral(words[0]);
    if (!address.IsValid()) return;
    for (size_t i = 1; i < words.size(); ++i) AddHost(hosts, words[i], address);
  });
}

}  // namespace net
