/*
 * Builds a list of adapters from two sources: getifaddrs names them and gives flags and addresses,
 * and /sys/class/net adds the alias and the signs of wireless or real hardware.
 * ListNetworkAdapters folds the entries into one record per name; the first entry of a name
 * creates the record, and later ones add their addresses to it. A separate netlink socket tells
 * when the list may be out of date and should be read again.
 */
#include "platform/network_adapters.h"

#include <ifaddrs.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/system_file.h"

namespace platform {
namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

template <typename T>
std::vector<uint8_t> BytesOf(const T& value, size_t size = sizeof(T)) {
  // Clamped to the object: sll_addr has room for 8 bytes, while sll_halen can name a longer
  // address, such as the 20 bytes of InfiniBand.
  const auto* const bytes = reinterpret_cast<const uint8_t*>(&value);
  return {bytes, bytes + std::min(size, sizeof value)};
}

NetworkAdapter DescribeAdapter(const std::string& name, unsigned flags) {
  const std::string folder = "/sys/class/net/" + name;
  NetworkAdapter adapter{.name = name};
  const std::string alias = ReadSystemFile(folder + "/ifalias").value_or("");
  adapter.description = alias.substr(0, alias.find('\n'));
  // An adapter with none of these marks stays kOther until AddAddress sees an Ethernet link
  // address, which does not overwrite a kind set here.
  if (flags & IFF_LOOPBACK) adapter.kind = NetworkAdapter::Kind::kLoopback;
  if (Exists(folder + "/wireless") || Exists(folder + "/phy80211")) {
    adapter.kind = NetworkAdapter::Kind::kWireless;
  }
  adapter.is_up = (flags & IFF_UP) && (flags & IFF_RUNNING);
  // An adapter backed by hardware has a `device` link in its folder; a bridge or a tunnel has
  // none.
  adapter.is_software = !Exists(folder + "/device");
  return adapter;
}

void AddAddress(const sockaddr* address, NetworkAdapter& adapter) {
  if (address->sa_family == AF_INET) {
    adapter.addresses.push_back(BytesOf(reinterpret_cast<const sockaddr_in*>(address)->sin_addr));
  } else if (address->sa_family == AF_INET6) {
    adapter.addresses.push_back(BytesOf(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr));
  } else if (address->sa_family == AF_PACKET) {
    const auto* const link = reinterpret_cast<const sockaddr_ll*>(address);
    adapter.hardware_address = BytesOf(link->sll_addr, link->sll_halen);
    // Wireless adapters call themselves Ethernet too.
    if (link->sll_hatype == ARPHRD_ETHER && adapter.kind == NetworkAdapter::Kind::kOther) {
      adapter.kind = NetworkAdapter::Kind::kEthernet;
    }
  }
}

}  // namespace

std::optional<std::vector<NetworkAdapter>> ListNetworkAdapters() {
  ifaddrs* first = nullptr;
  if (getifaddrs(&first) != 0) return std::nullopt;
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> entries(first, freeifaddrs);

  std::vector<NetworkAdapter> adapters;
  for (const ifaddrs* entry = entries.get(); entry; entry = entry->ifa_next) {
    // Further IPv4 addresses may be listed under labels like "eth0:1".
    const std::string label = entry->ifa_name;
    const std::string name = label.substr(0, label.find(':'));
    auto adapter = std::ranges::find(adapters, name, &NetworkAdapter::name);
    if (adapter == adapters.end()) {
      // Inserting may move the vector's storage, so the iterator is taken anew from insert.
      adapter = adapters.insert(adapter, DescribeAdapter(name, entry->ifa_flags));
    }
    // An entry may come without an address; the adapter is listed all the same.
    if (entry->ifa_addr) AddAddress(entry->ifa_addr, *adapter);
  }
  return adapters;
}

int OpenAdapterChangeSocket() {
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return -1;
  const sockaddr_nl groups{.nl_family = AF_NETLINK,
                           .nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR};
  if (bind(fd, reinterpret_cast<const sockaddr*>(&groups), sizeof groups) == 0) return fd;
  close(fd);
  return -1;
}

bool DrainAdapterChangeSocket(int socket) {
  // Each call drops a whole message. ENOBUFS only says that some were lost.
  char byte = 0;
  while (recv(socket, &byte, 1, 0) > 0 || errno == ENOBUFS || errno == EINTR) errno = 0;
  // EAGAIN means that the non-blocking socket has nothing left to read; another error means that
  // it no longer works.
  return errno == EAGAIN;
}

}  // namespace platform
