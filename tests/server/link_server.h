#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/server/link_connection.h"
#include "tests/support/wait.h"

namespace kiv_test {

// A packet that a client sent, and the link that it came over.
struct Request : Packet {
  std::shared_ptr<LinkConnection> link;

  void Reply(uint16_t result, std::string reply_body = {}) const {
    link->Reply(*this, result, std::move(reply_body));
  }
  // The body of a request that is one tag map.
  Tags tags() const { return Reader(body).Map(); }
};

// Speaks the link protocol on a loopback port: handshake, ciphers, framing and heartbeats. What
// the packets mean is left to handlers, and every packet is also kept for the test to look at:
//
//   server.Refuse(13, 17, 403);                  // Scripted, over whatever was installed.
//   Request kick = server.Expect(13, 17);        // Waits for the packet.
//   kick.link->Close();
//
// Handlers run on their link's thread, with no lock held. Every operation is for any thread.
class LinkServer {
 public:
  using Handler = std::function<void(const Request&)>;

  struct Options {
    Family family = Family::kIpv4;
    uint16_t port = 0;
    // False for the links that leave security to their transport.
    bool enciphered = true;
    // Puts a transport, such as TLS, between the socket and the link.
    std::function<std::shared_ptr<Stream>(std::shared_ptr<Stream>)> transport;
    // False for long runs: nothing is kept for Expect and NextConnection.
    bool record = true;
  };

  LinkServer() : LinkServer(Options()) {}
  explicit LinkServer(Options options);
  virtual ~LinkServer();

  uint16_t port() const { return port_; }
  // The address to give to the library.
  std::string address() const { return LinkAddress(port_, options_.family); }

  // Deciphers handshakes that name `version` with this key, not with ServerKey::Default.
  void AddKey(uint32_t version, ServerKey key);
  // The older handshake does not name its ciphers: both sides are configured with them.
  void AssumeCiphers(KeyScheme scheme, Cipher cipher);

  // Scripts a command, in place of its usual handler, until Restore.
  void On(uint8_t service, uint8_t command, Handler handler);
  void Answer(uint8_t service, uint8_t command, uint16_t code, std::string body = {});
  void Refuse(uint8_t service, uint8_t command, uint16_t code) { Answer(service, command, code); }
  void Ignore(uint8_t service, uint8_t command);
  void Restore(uint8_t service, uint8_t command);
  // Scripts every command that has no script of its own; an empty handler ends that.
  void OnAny(Handler handler);
  // Gives a request its usual handling, as a script does after delaying or counting it.
  void HandleAsUsual(const Request& request);

  // The oldest packet of this command that has not been taken yet, once its handler has run.
  // Throws, which fails the test, when none arrives in time.
  Request Expect(uint8_t service, uint8_t command);
  // How many packets of this command, or of any, have arrived, taken or not.
  size_t Count(uint8_t service, uint8_t command) const;
  size_t Count() const;
  // Forgets the packets that have not been taken.
  void ForgetRequests();

  // The next link that was accepted, whether or not it has sent anything.
  std::shared_ptr<LinkConnection> NextConnection() { return accepted_.Pop(); }
  size_t connection_count() const;
  std::vector<std::shared_ptr<LinkConnection>> open_links() const;
  void CloseAll();
  // Ends every link and waits for its thread. A subclass calls it first in its destructor, and a
  // test that ends its process before its fixture does calls it itself.
  void Stop();

  // Why links were ended for breaking the protocol.
  std::vector<std::string> violations() const;

  // Serves one link, on the caller's thread, until it ends: the way in for listeners other than
  // the server's own.
  void Serve(std::shared_ptr<Stream> stream);

 protected:
  // The usual handling, which answers heartbeats and nothing else.
  virtual void Handle(const Request& request);
  virtual void OnLinkEnded(const LinkConnection& /*link*/) {}

 private:
  using Command = std::pair<uint8_t, uint8_t>;

  std::string OpenHandshake(const Packet& packet, Handshake& said) const;
  void Dispatch(const Request& request);

  const Options options_;
  Inbox<std::shared_ptr<LinkConnection>> accepted_;

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<uint32_t, ServerKey> keys_;
  Handshake assumed_;
  std::map<Command, Handler> scripts_;
  Handler any_script_;
  std::map<Command, std::deque<Request>> requests_;
  std::map<Command, size_t> counts_;
  std::set<std::shared_ptr<LinkConnection>> open_links_;
  size_t connection_count_ = 0;
  std::vector<std::string> violations_;

  std::unique_ptr<TcpServer> listener_;
  uint16_t port_ = 0;
};

}  // namespace kiv_test
