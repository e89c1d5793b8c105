#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tests/server/certificates.h"
#include "tests/server/socket.h"
#include "tests/support/wait.h"

namespace kiv_test {

class QuicPeer;
struct QuicIdentity;

// Listens for QUIC on a free UDP port of 127.0.0.1, and runs `serve` with the one stream of each
// connection, on a thread of its own:
//
//   LinkServer links({.enciphered = false});
//   QuicServer quic(certificate, [&](auto stream) { links.Serve(stream); });
//
// Destruction closes the connections and waits.
class QuicServer {
 public:
  QuicServer(const Certificate& certificate, TcpServer::Serve serve, std::string alpn = "kiv");
  ~QuicServer();
  QuicServer(const QuicServer&) = delete;
  QuicServer& operator=(const QuicServer&) = delete;

  uint16_t port() const { return port_; }

  // For each handshake that completes, whether it resumed a session.
  Inbox<bool> resumptions;
  // Loses every n-th datagram in each direction; 1 plays dead, 0 loses none.
  std::atomic<unsigned> lose_every = 0;

 private:
  void Run();
  void ReceiveDatagrams();

  const std::unique_ptr<QuicIdentity> identity_;
  const TcpServer::Serve serve_;
  int socket_ = -1;
  int wake_event_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_ = false;

  // The thread's own.
  std::map<uint16_t, std::shared_ptr<QuicPeer>> peers_;  // By the client's port.
  std::list<std::thread> workers_;
  unsigned received_count_ = 0;
  unsigned sent_count_ = 0;

  std::thread thread_;
};

}  // namespace kiv_test
