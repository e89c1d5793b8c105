/*
 * Holds the process's IP stack policy and finds out which address families a host has.
 * GetHostIPFamily asks for IPv6 first, and for IPv4 only if that succeeds, so it makes one or two
 * blocking look-ups. It does not consult the policy.
 */
#include "net/base/ip_stack.h"

#include <atomic>

#include "extension/deployment.h"
#include "net/base/host_resolver.h"

namespace net {
namespace {

std::atomic<IPStackPolicy> g_ip_stack_policy{IPStackPolicy::kIPv4};

bool HasAddress(const std::string& host, AddressFamily family) {
  AddressList list;
  // kResolveRetryLoopback is left out because its second look-up covers both families and could
  // count an address of the wrong one.
  return ResolveHostAddressList(host, family, kResolveCanonicalName, &list) == 0 &&
         !list.endpoints.empty();
}

}  // namespace

void SetIPStackPolicy(IPStackPolicy policy) { g_ip_stack_policy = policy; }

IPStackPolicy GetIPStackPolicy() { return g_ip_stack_policy; }

bool GetIPAddressFamily(const std::string& host, AddressFamily* family) {
  const IPAddress address = IPAddress::FromIPLiteral(host);
  if (address.IsValid()) *family = address.family();
  return address.IsValid();
}

AddressFamily GetHostIPFamily(const std::string& host) {
  const std::string name = host.empty() ? kbase::GetDeploymentSettings()->default_host : host;
  // This is also the answer for a name that does not resolve at all.
  if (!HasAddress(name, AddressFamily::kIPv6)) return AddressFamily::kIPv4;
  return HasAddress(name, AddressFamily::kIPv4) ? AddressFamily::kUnspecified
                                                : AddressFamily::kIPv6;
}

}  // namespace net
