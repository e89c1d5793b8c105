#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/base/ip_endpoint.h"

// The one place where the links and the TCP client turn names into addresses.
namespace net {

inline constexpr int kErrNameNotResolved = -105;       // The name has no address.
inline constexpr int kErrNameResolutionFailed = -137;  // The look-up itself failed.

// Flags of a look-up.
inline constexpr uint32_t kResolveCanonicalName = 1;
// When a look-up for one family finds only loopback addresses, look again for both.
inline constexpr uint32_t kResolveRetryLoopback = 4;

// One address of a host, as text.
struct HostAddress {
  std::string address;
  AddressFamily family = AddressFamily::kUnspecified;
  bool loopback = false;
  bool link_local = false;
};

std::list<HostAddress> ToHostAddresses(const AddressList& list);

// Whether the name lies under ".invalid", which is reserved never to resolve (RFC 6761).
bool IsReservedInvalidHost(std::string_view host);

// False for an IP literal and for what cannot resolve: those are answered without a resolver.
bool NeedsResolver(const std::string& host);

// Looks `host` up, blocking for as long as the system's resolver does. Returns 0 or one of the
// errors above; `system_error` gets getaddrinfo's code, which is never 0 after a failure. Names
// under ".invalid" fail at once.
int ResolveHostAddressList(const std::string& host, AddressFamily family, uint32_t flags,
                           AddressList* list, int* system_error = nullptr);

// A look-up that nobody has to wait for. The system's resolver cannot be interrupted, so it runs
// on a thread of its own, which is left to end by itself when the answer is no longer wanted.
class HostResolution {
 public:
  using Callback = std::function<void(int result, const AddressList& list)>;

  // `callback` runs once, on that thread, and should only post.
  HostResolution(std::string host, AddressFamily family, uint32_t flags, Callback callback);

  // Abandons the look-up. The callback will not start afterwards; if it is running on another
  // thread, this waits for it.
  ~HostResolution();

  HostResolution(const HostResolution&) = delete;
  HostResolution& operator=(const HostResolution&) = delete;

 private:
  struct Delivery;
  const std::shared_ptr<Delivery> delivery_;
};

// Answers in place of the system's resolver with IP literals, in order; none means "not found".
// It may block. It is not asked about literals or ".invalid" names. Null restores the system's.
using HostResolverForTesting = std::function<std::vector<std::string>(const std::string& host)>;
void SetHostResolverForTesting(HostResolverForTesting resolver);

}  // namespace net
