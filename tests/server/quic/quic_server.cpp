/*
 * One thread owns the UDP socket and the table of peers. Run goes round: it takes in the waiting
 * datagrams, lets the peers transmit, drops those that have ended, and sleeps in poll until a
 * datagram, a wake or the earliest timer. A completed handshake starts a worker that runs serve_
 * on the peer's stream.
 */
#include "tests/server/quic/quic_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "tests/server/quic/quic_peer.h"

namespace kiv_test {
namespace {

sockaddr_in Loopback(uint16_t port) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

sockaddr* Generic(sockaddr_in& address) { return reinterpret_cast<sockaddr*>(&address); }

// With `every` at 3, the third, sixth and ninth datagrams are lost. At 0 the counter does not
// move.
bool Loses(unsigned every, unsigned& count) { return every != 0 && ++count % every == 0; }

}  // namespace

QuicServer::QuicServer(const Certificate& certificate, TcpServer::Serve serve, std::string alpn)
    : identity_(std::make_unique<QuicIdentity>(certificate, std::move(alpn))),
      serve_(std::move(serve)),
      socket_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      wake_event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  if (bind(socket_, Generic(address), size) || getsockname(socket_, Generic(address), &size)) {
    throw std::system_error(errno, std::generic_category(), "bind");
  }
  port_ = ntohs(address.sin_port);
  // Starts last, because the thread uses port_ and both descriptors.
  thread_ = std::thread([this] { Run(); });
}

QuicServer::~QuicServer() {
  stopping_ = true;
  eventfd_write(wake_event_, 1);
  // Joined first, since this thread adds to workers_. The descriptors close last, because a
  // worker's Close may still write to wake_event_.
  thread_.join();
  for (std::thread& worker : workers_) worker.join();
  close(wake_event_);
  close(socket_);
}

void QuicServer::Run() {
  for (bool last_round = false; !last_round;) {
    // Read once per round, so that the round that ends the loop has also called Reset on the
    // peers.
    last_round = stopping_;
    ReceiveDatagrams();
    int wait_ms = 1000;
    for (const auto& [port, peer] : peers_) {
      if (last_round) peer->Reset();
      sockaddr_in client = Loopback(port);
      wait_ms = std::min(wait_ms, peer->Transmit([&](QuicPeer::Datagram datagram) {
        if (Loses(lose_every, sent_count_)) return;
        sendto(socket_, datagram.data(), datagram.size(), 0, Generic(client), sizeof client);
      }));
    }
    // A worker that is still serving keeps its peer alive through its own shared_ptr.
    std::erase_if(peers_, [](const auto& entry) { return entry.second->ended(); });

    pollfd watched[] = {{socket_, POLLIN}, {wake_event_, POLLIN}};
    // A wake that came after Transmit is still in the event's counter, so poll returns at once and
    // nothing waits for the timeout.
    poll(watched, std::size(watched), stopping_ ? 0 : wait_ms);
    eventfd_t wakes = 0;
    eventfd_read(wake_event_, &wakes);
  }
}

void QuicServer::ReceiveDatagrams() {
  uint8_t bytes[2048];
  sockaddr_in client{};
  socklen_t length = sizeof client;
  for (ssize_t size; (size = recvfrom(socket_, bytes, sizeof bytes, MSG_DONTWAIT, Generic(client),
                                      &length)) > 0;) {
    if (Loses(lose_every, received_count_)) continue;
    const uint16_t port = ntohs(client.sin_port);
    // Clients are expected on the loopback address, so the port is enough to tell them apart.
    if (!peers_.contains(port)) {
      ngtcp2_pkt_hd initial;
      if (ngtcp2_accept(&initial, bytes, size) != 0) continue;
      sockaddr_in own = Loopback(port_);
      peers_[port] = std::make_shared<QuicPeer>(
          *identity_, initial, ngtcp2_path{{Generic(own), sizeof own}, {Generic(client), length}},
          [this] { eventfd_write(wake_event_, 1); });
    }
    const std::shared_ptr<QuicPeer> peer = peers_[port];
    if (!peer->Receive({bytes, static_cast<size_t>(size)})) continue;
    resumptions.Push(peer->resumed());
    workers_.emplace_back([this, peer] {
      pthread_setname_np(pthread_self(), "test server");
      serve_(peer);
      peer->Close();
    });
  }
}

}  // namespace kiv_test
