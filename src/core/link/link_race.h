#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/link/link_candidates.h"
#include "core/link/link_delegate.h"
#include "core/link/link_socket_handler.h"
#include "core/link/link_socket_interface.h"
#include "net/base/host_resolver.h"

namespace base::core {

// One candidate's attempt.
struct LinkConnection {
  uint32_t ip_protocol = kIPv4;
  std::string address;
  LinkConnectionState state = LinkConnectionState::kDefault;
  int64_t duration = -1;  // Milliseconds; -1 until known.
  std::shared_ptr<ILinkSocket> socket;
  std::shared_ptr<LinkSocketHandler> handler;  // From its start on.
};

// One Connect of the link service. The first candidate starts at once; the second after the racing
// delay, or as soon as the first fails. The first to connect becomes the active socket.
//
// Results are handled on the core thread; the operations are for any thread. Neither the target nor
// the core is called, and no socket is waited for, with the lock held.
class LinkRace : public std::enable_shared_from_this<LinkRace> {
 public:
  struct Parameters {
    uint32_t mode = kIPv4;
    std::string host;
    uint16_t port = 0;
    uint64_t timeout_ms = 0;
    std::string verify_domain;
    uint32_t connection_type = kLinkTcp;
    SocketEventFunction event_function;
    LinkConfig config;
  };

  // Asked anew for each report; may answer null.
  using TargetSource = std::function<std::shared_ptr<ILinkSocketCallback>()>;

  LinkRace(std::weak_ptr<ILinkDelegate> core, Parameters parameters, TargetSource target);
  ~LinkRace();

  // Resolves the host and starts the first attempt. It does not wait for a name: one that has no
  // answer within the time-out counts as unresolved. Called once.
  void Start();
  // Ends every connection, the active one too. Nothing is started or reported afterwards.
  void Abort();

  const Parameters& parameters() const { return parameters_; }
  std::shared_ptr<ILinkSocket> active_socket() const;

 private:
  void StartLookUp();
  void OnResolved(const std::list<net::HostAddress>& addresses);
  void FailUnresolved();
  void ConnectNext();

  // Core thread.
  void OnAttemptEnded(size_t index, const LinkAttemptResult& result);
  void Promote(size_t index, const LinkConnection& winner);
  void Discard(size_t index);
  void OnAttemptFailed(size_t index, const LinkConnection& failed);
  void FinishIfSettled(const LinkAttemptResult& last);

  // Gives the core the state of every attempt, and answers it.
  std::vector<DualStackRacingRecord> StoreRecords();
  uint32_t ConnectTimeoutMs() const { return static_cast<uint32_t>(parameters_.timeout_ms); }
  const std::string& TargetOf(const std::string& candidate_address) const;
  std::string Describe(const LinkConnection& attempt) const;

  const std::weak_ptr<ILinkDelegate> core_;
  const Parameters parameters_;
  const TargetSource target_;
  std::vector<std::string> resolved_;  // Filled before the first attempt starts.

  // Recursive, because a socket is started under it and its log lines reach the application.
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<net::HostResolution> look_up_;
  bool look_up_ended_ = false;
  std::vector<LinkConnection> connections_;
  std::shared_ptr<ILinkSocket> active_socket_;
  bool aborted_ = false;
};

}  // namespace base::core
