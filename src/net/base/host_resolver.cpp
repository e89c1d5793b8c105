/*
 * Resolves host names into address lists, blocking or on a thread of its own. LookUp() settles
 * reserved names and address literals itself, then asks the resolver set for tests, if there is
 * one, and otherwise the system. ResolveHostAddressList() adds the loopback retry and maps the
 * error codes. HostResolution runs it on a detached thread and shares a Delivery with that thread,
 * so either side may finish first.
 */
#include "net/base/host_resolver.h"

#include <netdb.h>
#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/no_destructor.h"
#include "platform/signal_mask.h"

namespace net {
namespace {

class ResolverOverride {
 public:
  static ResolverOverride& Instance() {
    static base::NoDestructor<ResolverOverride> instance;
    return *instance;
  }

  void Set(HostResolverForTesting resolver) {
    std::lock_guard lock(mutex_);
    resolver_ = std::move(resolver);
  }

  // Returns a copy, so that the resolver runs without the lock held.
  HostResolverForTesting Get() {
    std::lock_guard lock(mutex_);
    return resolver_;
  }

 private:
  std::mutex mutex_;
  HostResolverForTesting resolver_;
};

// These look-ups return a code of getaddrinfo.

int ListLiterals(const std::vector<std::string>& literals, AddressFamily family,
                 AddressList& list) {
  for (const std::string& literal : literals) {
    IPAddress address = IPAddress::FromIPLiteral(literal);
    if (family == AddressFamily::kUnspecified || family == address.family()) {
      list.endpoints.emplace_back(std::move(address), 0);
    }
  }
  // Having only addresses of the other family counts as an unknown name.
  return list.endpoints.empty() ? EAI_NONAME : 0;
}

int AskSystemResolver(const std::string& host, AddressFamily family, uint32_t flags,
                      AddressList& list) {
  addrinfo hints{};
  hints.ai_flags = flags & kResolveCanonicalName ? AI_CANONNAME : 0;
  // Without a socket type, getaddrinfo would list an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  if (family == AddressFamily::kIPv4) hints.ai_family = AF_INET;
  if (family == AddressFamily::kIPv6) hints.ai_family = AF_INET6;
  addrinfo* first = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &first)) return error;
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> results(first, freeaddrinfo);
  list = AddressList::CreateFromAddrinfo(results.get());
  return 0;
}

int LookUp(const std::string& host, AddressFamily family, uint32_t flags, AddressList& list) {
  // Drops what an earlier look-up left, which matters for the loopback retry.
  list = {};
  if (host.empty() || IsReservedInvalidHost(host)) return EAI_NONAME;
  if (IPAddress::FromIPLiteral(host).IsValid()) return ListLiterals({host}, family, list);
  if (const auto resolver = ResolverOverride::Instance().Get()) {
    return ListLiterals(resolver(host), family, list);
  }
  return AskSystemResolver(host, family, flags, list);
}

bool IsAllLoopback(const AddressList& list) {
  return std::ranges::all_of(list.endpoints, &IPAddress::IsLoopback, &IPEndPoint::address);
}

}  // namespace

std::list<HostAddress> ToHostAddresses(const AddressList& list) {
  std::list<HostAddress> records;
  for (const IPEndPoint& endpoint : list.endpoints) {
    const IPAddress& ip = endpoint.address();
    if (ip.IsValid()) {
      records.push_back({ip.ToString(), ip.family(), ip.IsLoopback(), ip.IsLinkLocal()});
    }
  }
  return records;
}

bool IsReservedInvalidHost(std::string_view host) {
  constexpr std::string_view kReserved = "invalid";
  if (host.ends_with('.')) host.remove_suffix(1);
  // Without a dot, rfind() gives npos, and adding one wraps to 0, so the whole host is the label.
  // "a.invalid." gives "invalid".
  const std::string_view top_label = host.substr(host.rfind('.') + 1);
  // Setting bit 0x20 turns ASCII capitals into small letters.
  return std::ranges::equal(top_label, kReserved, [](char a, char b) { return (a | 0x20) == b; });
}

bool NeedsResolver(const std::string& host) {
  return !host.empty() && !IsReservedInvalidHost(host) && !IPAddress::FromIPLiteral(host).IsValid();
}

int ResolveHostAddressList(const std::string& host, AddressFamily family, uint32_t flags,
                           AddressList* list, int* system_error) {
  const bool restricted = family == AddressFamily::kIPv4 || family == AddressFamily::kIPv6;
  int error = LookUp(host, restricted ? family : AddressFamily::kUnspecified, flags, *list);
  if (error == 0 && restricted && (flags & kResolveRetryLoopback) && IsAllLoopback(*list)) {
    error = LookUp(host, AddressFamily::kUnspecified, flags, *list);
  }
  if (system_error) *system_error = error;
  if (error == 0) return 0;
  const bool no_address = error == EAI_NONAME || error == EAI_NODATA || error == EAI_ADDRFAMILY;
  return no_address ? kErrNameNotResolved : kErrNameResolutionFailed;
}

struct HostResolution::Delivery {
  void Run(int result, const AddressList& list) {
    std::lock_guard lock(mutex);
    // The callback is emptied before it runs, so it runs at most once. The local copy keeps it
    // alive if it destroys the resolution, whose destructor clears the member.
    if (const Callback once = std::exchange(callback, nullptr)) once(result, list);
  }

  // Recursive, so that the callback may destroy the resolution.
  std::recursive_mutex mutex;
  Callback callback;
};

HostResolution::HostResolution(std::string host, AddressFamily family, uint32_t flags,
                               Callback callback)
    : delivery_(std::make_shared<Delivery>()) {
  delivery_->callback = std::move(callback);
  try {
    // A new thread inherits the signal mask of its creator, so this has to stand before the thread
    // is made.
    const platform::ScopedBlockAsyncSignals not_on_our_threads;
    // The thread captures no `this`, because the resolution may be gone before the look-up ends.
    std::thread([delivery = delivery_, host = std::move(host), family, flags] {
      pthread_setname_np(pthread_self(), "HostResolution");
      AddressList list;
      const int result = ResolveHostAddressList(host, family, flags, &list);
      delivery->Run(result, list);
    }).detach();
  } catch (const std::system_error&) {
    // The process is out of threads; the caller still gets its one answer.
    delivery_->Run(kErrNameResolutionFailed, {});
  }
}

HostResolution::~HostResolution() {
  // Waits for a callback that is running on the other thread; once the destructor returns, none
  // will start.
  std::lock_guard lock(delivery_->mutex);
  delivery_->callback = nullptr;
}

void SetHostResolverForTesting(HostResolverForTesting resolver) {
  ResolverOverride::Instance().Set(std::move(resolver));
}

}  // namespace net
