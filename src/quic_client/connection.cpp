/*
 * Drives one QUIC client connection on the thread that calls Run: the host is looked up, its
 * addresses are tried in turn, and a loop sends queued bytes, waits and receives until an
 * exception ends it. Send, Close and Abandon only change state and signal wake_event_, and the
 * loop acts on that state in its next round. Endings travel as SessionEnded up to Run, which turns
 * them into the sink's last calls.
 */
#include "quic_client/connection.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include "net/base/host_resolver.h"

namespace quicclient {
namespace {

// An IPv6 address comes without brackets, so the port is behind the last colon.
std::string HostOf(const std::string& address) { return address.substr(0, address.rfind(':')); }

// "host:443" gives 443. Without a colon, or with a number above 65535, the port stays 0.
uint16_t PortOf(std::string_view address) {
  const size_t colon = address.rfind(':');
  uint16_t port = 0;
  if (colon != address.npos) std::from_chars(address.begin() + colon + 1, address.end(), port);
  return port;
}

SessionEnded ClosedLocally() { return {kClosedLocally, "closed by its owner"}; }

}  // namespace

// server_name_ falls back on the host part of the member address_, so address_ must be declared
// before it.
Connection::Connection(uint32_t id, QuicConfig config, std::string_view address,
                       std::string_view server_name, std::string_view resume_info, IQuicSink* sink)
    : id_(id),
      config_(std::move(config)),
      address_(address),
      server_name_(server_name.empty() ? HostOf(address_) : std::string(server_name)),
      resume_info_(resume_info),
      wake_event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      sink_(sink) {
  if (!wake_event_.IsValid()) throw std::system_error(errno, std::generic_category());
}

void Connection::Run() {
  pthread_setname_np(pthread_self(), "kiv quic");
  try {
    ConnectAndServe();
  } catch (const SessionEnded& ending) {
    ReportEnd(ending.error(), ending.what());
  } catch (const std::exception& failure) {
    ReportEnd(kTransportError, failure.what());
  }
}

// Copies the bytes into a queue that the thread in Run empties. Once closing has begun they are
// dropped.
void Connection::Send(std::string_view bytes) {
  if (closing_) return;
  {
    std::lock_guard lock(mutex_);
    outgoing_.emplace_back(bytes);
  }
  Wake();
}

void Connection::Close() {
  // Set before the wake-up, so that the woken thread finds the flag.
  closing_ = true;
  Wake();
}

void Connection::Abandon() {
  sink_ = nullptr;
  Close();
}

void Connection::ConnectAndServe() {
  const TrustStore trust(config_.extra_ca_file);
  // One deadline covers the look-up and the handshakes with all the addresses.
  const ngtcp2_tstamp deadline = Now() + config_.handshake_timeout_ms * NGTCP2_MILLISECONDS;
  for (const net::IPEndPoint& found : Resolve(deadline)) {
    try {
      TlsSession tls(trust, server_name_, config_.alpn, resume_info_);
      Session session({found.address(), PortOf(address_)}, config_, deadline, tls);
      Serve(session, tls);
    } catch (const SessionEnded& ending) {
      // Only an unreachable address leads on to the next one; another ending, such as a local
      // close, goes up to Run.
      if (ending.error() != kUnreachable) throw;
      Tell(&IQuicSink::OnLog, address_ + ": " + ending.what());
    }
  }
  throw SessionEnded(kUnreachable, "no address can be reached");
}

// Leaves only by an exception, so the caller's loop moves on to another address only after a
// failure.
void Connection::Serve(Session& session, TlsSession& tls) {
  for (;;) {
    // Read first, so that what was sent before the Close still gets its chance to leave.
    const bool closing = closing_;
    // Bytes sent before the connection is open stay in outgoing_, even from one address to the
    // next.
    if (open_) {
      for (std::string& bytes : TakeOutgoing()) session.Queue(std::move(bytes));
    }
    session.Transmit();
    if (closing) {
      session.Close();
      throw ClosedLocally();
    }

    Wait(session.descriptor(), session.next_timer());
    try {
      session.Receive();
    } catch (const SessionEnded&) {
      // The server's last words may have come with its goodbye.
      if (open_) Report(session, tls);
      throw;
    }
    Report(session, tls);
  }
}

std::vector<net::IPEndPoint> Connection::Resolve(ngtcp2_tstamp deadline) {
  std::optional<std::vector<net::IPEndPoint>> found;
  // Declared after `found`, and so destroyed before it, because the callback writes to `found`.
  const net::HostResolution resolution(HostOf(address_), net::AddressFamily::kUnspecified,
                                       /*flags=*/0, [&](int, const net::AddressList& list) {
                                         std::lock_guard lock(mutex_);
                                         found = list.endpoints;
                                         Wake();
                                       });
  while (!closing_) {
    // Checked ahead of the deadline, so an answer that has arrived counts even when the time is
    // up.
    if (std::lock_guard lock(mutex_); found) return std::move(*found);
    if (Now() >= deadline) throw SessionEnded(kTimedOut, "the look-up timed out");
    Wait(/*descriptor=*/-1, deadline);
  }
  throw ClosedLocally();
}

void Connection::Report(Session& session, TlsSession& tls) {
  if (!session.established()) return;
  // The handshake is reported once, in the first round that finds it established. If there was
  // resume info but the session was not resumed, the sink hears kResumeFailed, then
  // kHandshakeSucceeded, then OnConnectionOpen.
  if (!std::exchange(open_, true)) {
    if (!resume_info_.empty() && !tls.resumed()) Tell(&IQuicSink::OnHandshake, id_, kResumeFailed);
    Tell(&IQuicSink::OnHandshake, id_, tls.resumed() ? kResumed : kHandshakeSucceeded);
    Tell(&IQuicSink::OnConnectionOpen, id_);
  }
  if (const std::string info = tls.TakeResumeInfo(); !info.empty()) {
    Tell(&IQuicSink::OnResumeInfo, id_, info);
  }
  if (const std::string bytes = session.TakeReceived(); !bytes.empty()) {
    Tell(&IQuicSink::OnData, id_, bytes);
  }
}

void Connection::ReportEnd(Error error, std::string_view reason) {
  closing_ = true;
  try {
    Tell(&IQuicSink::OnLog, address_ + ": " + std::string(reason));
    // A connection that never opened ends with kHandshakeFailed and OnConnectionFailed, one that
    // did with OnConnectionClosed alone.
    if (!open_) Tell(&IQuicSink::OnHandshake, id_, kHandshakeFailed);
    Tell(open_ ? &IQuicSink::OnConnectionClosed : &IQuicSink::OnConnectionFailed, id_, error);
  } catch (const std::exception&) {
    // Nobody is left to tell, and leaving the thread it would end the host.
  }
}

std::vector<std::string> Connection::TakeOutgoing() {
  std::lock_guard lock(mutex_);
  return std::exchange(outgoing_, {});
}

void Connection::Wait(int descriptor, ngtcp2_tstamp until) {
  // The times are unsigned, so min turns a moment already past into 0 instead of a huge wait.
  // 1500000000 ns left become 1 s and 500000000 ns.
  const ngtcp2_duration left = until - std::min(until, Now());
  const timespec timeout{.tv_sec = static_cast<time_t>(left / NGTCP2_SECONDS),
                         .tv_nsec = static_cast<long>(left % NGTCP2_SECONDS)};
  pollfd watched[] = {{wake_event_.Get(), POLLIN}, {descriptor, POLLIN}};
  // A descriptor of -1 is skipped. The result is not needed: after a timeout or an interruption
  // the callers loop and check their state again.
  ppoll(watched, std::size(watched), &timeout, nullptr);
  eventfd_t wakes = 0;
  // Cleared before the callers look at their state again, so a later wake-up is still counted and
  // ends the next wait.
  if (watched[0].revents) eventfd_read(wake_event_.Get(), &wakes);
}

void Connection::Wake() { eventfd_write(wake_event_.Get(), 1); }

}  // namespace quicclient
