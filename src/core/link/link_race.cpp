/*
 * Connects a link by trying the candidate addresses of one server, at most two, and hands the
 * first socket that connects to the target. Start gets the addresses, OnResolved makes an attempt
 * for each candidate, and ConnectNext starts them one by one: the first at once, the second after
 * the racing delay or as soon as the first fails. Each result arrives in OnAttemptEnded, which
 * promotes the winner or discards the socket, and FinishIfSettled sums up once no attempt is open.
 * An attempt's state moves from kDefault through kConnecting to a final one, and that state
 * decides what may still happen to it. Posted steps hold the race weakly and do nothing once it is
 * gone or aborted.
 */
#include "core/link/link_race.h"

#include <algorithm>
#include <utility>

#include "base/time/time.h"
#include "core/link/link_socket_factory.h"
#include "core/link/racing_report.h"
#include "extension/log/log.h"
#include "net/base/net_util.h"

namespace base::core {
namespace {

using State = LinkConnectionState;

// Reported when no address could be tried, so that there is no protocol to name.
constexpr int32_t kUnknownIPProtocol = -1;

// Seconds, because the stored timestamp is later compared using cacheTtlSeconds.
uint64_t NowInSeconds() { return static_cast<uint64_t>(Time::Now().ToTimeT()); }

State StateAfter(const LinkAttemptResult& result) {
  if (result.error == kNetSuccess) return State::kConnected;
  return result.timeout ? State::kTimeout : State::kConnectFailed;
}

// Cancelled and manually closed attempts count as settled too, although they have not failed in
// the sense of HasFailed.
bool IsSettled(const LinkConnection& connection) {
  return connection.state != State::kDefault && connection.state != State::kConnecting;
}

bool HasFailed(const DualStackRacingRecord& record) {
  return record.state == State::kConnectFailed || record.state == State::kTimeout;
}

}  // namespace

LinkRace::LinkRace(std::weak_ptr<ILinkDelegate> core, Parameters parameters, TargetSource target)
    : core_(std::move(core)), parameters_(std::move(parameters)), target_(std::move(target)) {}

LinkRace::~LinkRace() { Abort(); }

void LinkRace::Start() {
  // A host that needs no resolver is answered on the spot, without a time-out.
  if (net::NeedsResolver(parameters_.host)) return StartLookUp();
  std::list<net::HostAddress> addresses;
  net::KivNetUtil::GetHostAddresses(parameters_.host, addresses, net::kResolveCanonicalName);
  OnResolved(addresses);
}

// A room must be able to exit while the system's resolver hangs, so none of its threads waits.
void LinkRace::StartLookUp() {
  const auto core = core_.lock();
  if (!core) return;
  // Wraps a list of addresses into a task for the core thread. The time-out and the real answer
  // both use it, the time-out with an empty list.
  const auto answer = [race = weak_from_this()](std::list<net::HostAddress> addresses) {
    return [race, addresses = std::move(addresses)] {
      if (const auto self = race.lock()) self->OnResolved(addresses);
    };
  };
  core->PostDelayedTask(answer({}), ConnectTimeoutMs());
  auto look_up = std::make_unique<net::HostResolution>(
      parameters_.host, net::AddressFamily::kUnspecified, net::kResolveCanonicalName,
      [weak_core = core_, answer](int, const net::AddressList& list) {
        // Posted rather than called, so that the answer is handled on the core thread like the
        // time-out.
        if (const auto owner = weak_core.lock())
          owner->PostTask(answer(net::ToHostAddresses(list)));
      });
  std::lock_guard lock(mutex_);
  // An Abort that ran while the look-up was being made found none to take, so in that case the
  // local one is dropped on return.
  if (!aborted_) look_up_ = std::move(look_up);
}

// Of the look-up's answer and its time-out, the first counts.
void LinkRace::OnResolved(const std::list<net::HostAddress>& addresses) {
  {
    std::lock_guard lock(mutex_);
    if (aborted_ || std::exchange(look_up_ended_, true)) return;
  }
  const LinkConfig& config = parameters_.config;
  // Every address is noted, also those that are filtered out later, for the race report and for
  // the records of a failed resolution.
  for (const net::HostAddress& entry : addresses) resolved_.push_back(entry.address);
  KLOG_APP(
      "[LinkServiceMultiple] begin to connect link, IP protocol version: {0}, link address: {1}, "
      "port: {2}, timeout: {3}, dual stack racing: {4}, cache TTL: {5}s, wait all connections: "
      "{6}, racing delay: {7}ms,  preferred family: {8}",
      IPProtocolVersionToString(parameters_.mode), parameters_.host, parameters_.port,
      parameters_.timeout_ms, config.dualStackRacing, config.cacheTtlSeconds,
      config.waitAllConnections, config.racingDelayMs, config.preferredFamily);

  const auto core = core_.lock();
  if (!core) return;
  std::vector<LinkConnection> connections;
  for (LinkCandidate& candidate : ChooseLinkCandidates(
           addresses, parameters_.mode, parameters_.port, config, *core, NowInSeconds())) {
    connections.push_back(
        {.ip_protocol = candidate.ip_protocol,
         .address = std::move(candidate.address),
         .socket = CreateLinkSocket(core, parameters_.connection_type, candidate.ip_protocol,
                                    parameters_.event_function)});
  }
  // Happens only with racing on, when no address is left after filtering. With racing off there is
  // one candidate even for an empty list, and its socket resolves the host itself.
  if (connections.empty()) return FailUnresolved();

  // Worked out before the move below, which takes the entries away.
  const bool racing = connections.size() > 1;
  {
    std::lock_guard lock(mutex_);
    connections_ = std::move(connections);
  }
  ConnectNext();
  if (!racing) return;
  // By then the second attempt may have been started or cancelled, and nothing is left to do.
  core->PostDelayedTask(
      [race = weak_from_this()] {
        if (const auto self = race.lock()) self->ConnectNext();
      },
      static_cast<int64_t>(config.racingDelayMs));
}

// Sockets and look-up are moved out under the lock but torn down after it, because Uninit may wait
// for a thread that itself wants the lock. Setting aborted_ first turns away the steps that are
// still to come.
void LinkRace::Abort() {
  std::unique_ptr<net::HostResolution> look_up;
  std::vector<std::shared_ptr<ILinkSocket>> sockets;
  {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    look_up = std::move(look_up_);
    active_socket_.reset();
    for (LinkConnection& connection : connections_) {
      if (connection.socket) sockets.push_back(std::move(connection.socket));
      connection.handler.reset();
    }
  }
  for (const auto& socket : sockets) socket->Uninit();
}

std::shared_ptr<ILinkSocket> LinkRace::active_socket() const {
  std::lock_guard lock(mutex_);
  return active_socket_;
}

void LinkRace::FailUnresolved() {
  const auto target = target_();
  {
    std::lock_guard lock(mutex_);
    if (aborted_ || !target) return;
    for (const auto& address : resolved_.empty() ? std::vector{parameters_.host} : resolved_) {
      connections_.push_back({parameters_.mode, address, State::kConnectFailed});
    }
  }
  StoreRecords();
  const std::string message = "failed to resolve hostname";
  target->OnLinkAttempt(parameters_.host, "", parameters_.port, kUnknownIPProtocol,
                        parameters_.connection_type, kConnectFailed, /*timeout=*/false, message);
  target->OnDisconnect(kConnectFailed, message, /*timeout=*/false);
}

void LinkRace::ConnectNext() {
  std::lock_guard lock(mutex_);
  // Takes the first attempt that has not been started, and marking it kConnecting keeps a later
  // call from starting it again. The delayed step and the failure of the first attempt can
  // therefore both call this, and the second call finds nothing to do.
  const auto next = std::ranges::find(connections_, State::kDefault, &LinkConnection::state);
  if (aborted_ || next == connections_.end()) return;

  const size_t index = next - connections_.begin();
  next->state = State::kConnecting;
  // The handler knows its attempt by index, so entries must not be moved or removed once attempts
  // have begun.
  next->handler = std::make_shared<LinkSocketHandler>(
      core_, next->ip_protocol, [race = weak_from_this(), index](const LinkAttemptResult& result) {
        if (const auto self = race.lock()) self->OnAttemptEnded(index, result);
      });
  const LinkConnection attempt = *next;
  KLOG_APP(
      "[LinkServiceMultiple] connect link, IP protocol: {0}, link address: {1}, port: {2}, "
      "timeout: {3}",
      IPProtocolVersionToString(attempt.ip_protocol), TargetOf(attempt.address), parameters_.port,
      parameters_.timeout_ms);
  // Set before Connect, so that even an immediate result has a receiver.
  attempt.socket->SetCallback(attempt.handler);
  attempt.socket->Connect({.ip_protocol = attempt.ip_protocol,
                           .target = TargetOf(attempt.address),
                           .host = parameters_.host,
                           .verify_domain = parameters_.verify_domain,
                           .port = parameters_.port,
                           .timeout_ms = ConnectTimeoutMs()});
}

void LinkRace::OnAttemptEnded(size_t index, const LinkAttemptResult& result) {
  LinkConnection attempt;
  {
    std::lock_guard lock(mutex_);
    LinkConnection& connection = connections_[index];
    // An attempt ends once; what a discarded socket says later is of no interest.
    if (aborted_ || connection.state != State::kConnecting) return;
    connection.state = StateAfter(result);
    connection.duration = result.duration_ms;
    // The copy shares ownership of socket and handler, so both stay usable below even if Abort
    // empties the entry meanwhile.
    attempt = connection;
  }
  KLOG_APP(
      "[LinkServiceMultiple] connect callback, error: {0}, IP protocol version: {1}, duration: {2}",
      result.error, IPProtocolVersionToString(attempt.ip_protocol), result.duration_ms);
  if (const auto target = target_()) {
    target->OnLinkAttempt(parameters_.host, attempt.address, parameters_.port,
                          static_cast<int32_t>(attempt.ip_protocol), attempt.socket->GetLinkType(),
                          result.error, result.timeout, result.message);
  }

  if (result.error != kNetSuccess) {
    OnAttemptFailed(index, attempt);
  } else if (!active_socket()) {
    KLOG_APP("[LinkServiceMultiple] connect success, {0}", Describe(attempt));
    Promote(index, attempt);
  } else {
    // Reached only with waitAllConnections: otherwise Promote has already marked the other attempt
    // as closed, and its late success is dropped by the state check above.
    KLOG_APP("[LinkServiceMultiple] connect success, {0}, active socket already exists, close it.",
             Describe(attempt));
    Discard(index);
  }
  FinishIfSettled(result);
}

void LinkRace::Promote(size_t index, const LinkConnection& winner) {
  const auto target = target_();
  // The handler learns the target before the socket's callback is switched, so that a report still
  // on its way through the handler can be passed on.
  winner.handler->SetForwardTarget(target);
  winner.socket->SetCallback(target);
  winner.socket->RegisterKeyUpdateHandler();

  const bool wait = parameters_.config.waitAllConnections;
  // Relies on there being at most two attempts: index 0 gives 1 and index 1 gives 0. For a lone
  // attempt the result is 1, which the size check rules out.
  const size_t other = 1 - index;
  bool discard_other = false;
  {
    std::lock_guard lock(mutex_);
    if (aborted_) return;
    active_socket_ = winner.socket;
    if (other < connections_.size()) {
      LinkConnection& loser = connections_[other];
      // When waiting for all, only an attempt that has not started is cancelled, and a running one
      // may finish so that its duration gets recorded. Otherwise a running one is closed as well.
      // An attempt that has already failed keeps its state either way.
      discard_other = wait ? loser.state == State::kDefault : !IsSettled(loser);
      if (discard_other) {
        loser.state = wait ? State::kCancelled : State::kClosedManually;
        loser.duration = 0;
      }
    }
  }
  // Outside the block, because Discard takes the same lock.
  if (discard_other) Discard(other);
  StoreRecords();
  // Comes last, when active_socket_ is set and the records are stored, so the target can use the
  // link from within this call.
  if (target) target->OnConnect(kNetSuccess);
}

// Frees the attempt's socket and its thread.
void LinkRace::Discard(size_t index) {
  std::unique_lock lock(mutex_);
  // Moving the socket out makes a second Discard of the same attempt harmless: it finds null and
  // returns.
  const auto socket = std::move(connections_[index].socket);
  // A handler exists only once ConnectNext has taken the attempt; a socket that never began to
  // connect needs no Close.
  const bool started = connections_[index].handler != nullptr;
  lock.unlock();
  if (!socket) return;
  if (started) socket->Close(kClosedByOwner);
  socket->Uninit();
}

void LinkRace::OnAttemptFailed(size_t index, const LinkConnection& failed) {
  std::unique_lock lock(mutex_);
  const bool other_waits =
      std::ranges::count(connections_, State::kDefault, &LinkConnection::state);
  lock.unlock();
  KLOG_WAR("[LinkServiceMultiple] connect failed, {0}{1}", Describe(failed),
           other_waits ? ", send second packet immediately" : "");
  // The next attempt starts before the failed socket is torn down, so it does not wait for that
  // Uninit.
  ConnectNext();
  Discard(index);
}

void LinkRace::FinishIfSettled(const LinkAttemptResult& last) {
  {
    std::lock_guard lock(mutex_);
    // True after the last open attempt has ended, or right after a promotion that closed or
    // cancelled the other one.
    if (aborted_ || !std::ranges::all_of(connections_, IsSettled)) return;
  }
  const std::vector<DualStackRacingRecord> records = StoreRecords();
  for (const DualStackRacingRecord& record : records) {
    KLOG_APP(
        "[LinkServiceMultiple] Dump connections, IP protocol: {0}, address: {1}, port: {2}, state: "
        "{3}, duration: {4}ms",
        IPProtocolVersionToString(record.ip_protocol), TargetOf(record.address), record.port,
        LinkConnectionStateToString(record.state), record.duration);
  }
  const auto core = core_.lock();
  if (core && records.size() > 1) {
    // The temporary pointer keeps the winner alive during the call; it is null when no attempt
    // connected. A lone attempt was no race and is not reported.
    ReportDualStackRace(records, resolved_, parameters_.config.preferredFamily,
                        active_socket().get(), core->GetUid());
  }
  // A cancelled or closed attempt is not a failed one, so a race that was won does not get here.
  // The message is that of the attempt which ended last.
  if (std::ranges::all_of(records, HasFailed)) {
    KLOG_ERR("[LinkServiceMultiple] all connection failed");
    if (const auto target = target_()) target->OnDisconnect(kConnectFailed, last.message, false);
  }
}

// Called at promotion and again when all is settled, so the core may first hold an attempt as
// still connecting and later its final state. The timestamp is renewed each time and is what the
// age check for the next connect starts from. The core is called after the lock is released.
std::vector<DualStackRacingRecord> LinkRace::StoreRecords() {
  std::vector<DualStackRacingRecord> records;
  {
    std::lock_guard lock(mutex_);
    for (const LinkConnection& connection : connections_) {
      records.push_back({.connection_type = parameters_.connection_type,
                         .ip_protocol = static_cast<int32_t>(connection.ip_protocol),
                         .host = JoinHostAndPort(parameters_.host, parameters_.port),
                         .address = connection.address,
                         .port = parameters_.port,
                         .state = connection.state,
                         .duration = connection.duration});
    }
  }
  if (const auto core = core_.lock()) core->SetDualStackRacingRecords(records, NowInSeconds());
  return records;
}

// Without racing, a candidate's address is a list, and the socket resolves the host by itself.
const std::string& LinkRace::TargetOf(const std::string& candidate_address) const {
  return parameters_.config.dualStackRacing ? candidate_address : parameters_.host;
}

std::string LinkRace::Describe(const LinkConnection& attempt) const {
  return "IP protocol: " + std::string(IPProtocolVersionToString(attempt.ip_protocol)) +
         ", link address: " + TargetOf(attempt.address) +
         ", port: " + std::to_string(parameters_.port) +
         ", duration: " + std::to_string(attempt.duration) + "ms";
}

}  // namespace base::core
