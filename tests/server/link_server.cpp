#include "tests/server/link_server.h"

#include <cstdio>

namespace kiv_test {
namespace {

namespace handshake_tag {
constexpr uint32_t kKeyVersion = 2;
constexpr uint32_t kScheme = 3;
constexpr uint32_t kCipher = 4;
}  // namespace handshake_tag

constexpr uint32_t kSessionKeyTag = 0;

}  // namespace

LinkServer::LinkServer(Options options) : options_(std::move(options)) {
  const auto serve = [this](std::shared_ptr<Stream> stream) {
    if (options_.transport) stream = options_.transport(std::move(stream));
    if (stream) Serve(std::move(stream));
  };
  listener_ = std::make_unique<TcpServer>(serve, options_.family, options_.port);
  port_ = listener_->port();
}

LinkServer::~LinkServer() { Stop(); }

void LinkServer::Stop() {
  CloseAll();
  listener_.reset();
}

void LinkServer::AddKey(uint32_t version, ServerKey key) {
  std::lock_guard lock(mutex_);
  keys_.insert_or_assign(version, std::move(key));
}

void LinkServer::AssumeCiphers(KeyScheme scheme, Cipher cipher) {
  std::lock_guard lock(mutex_);
  assumed_.scheme = scheme;
  assumed_.cipher = cipher;
}

void LinkServer::On(uint8_t service, uint8_t command, Handler handler) {
  std::lock_guard lock(mutex_);
  scripts_[{service, command}] = std::move(handler);
}

void LinkServer::Answer(uint8_t service, uint8_t command, uint16_t code, std::string body) {
  On(service, command,
     [code, body = std::move(body)](const Request& request) { request.Reply(code, body); });
}

void LinkServer::Ignore(uint8_t service, uint8_t command) {
  On(service, command, [](const Request&) {});
}

void LinkServer::Restore(uint8_t service, uint8_t command) {
  std::lock_guard lock(mutex_);
  scripts_.erase({service, command});
}

void LinkServer::OnAny(Handler handler) {
  std::lock_guard lock(mutex_);
  any_script_ = std::move(handler);
}

void LinkServer::HandleAsUsual(const Request& request) { Handle(request); }

void LinkServer::Handle(const Request& request) {
  if (request.service == kLinkService && request.command == kHeartbeatCommand) {
    request.Reply(kSuccess);
  }
}

Request LinkServer::Expect(uint8_t service, uint8_t command) {
  std::unique_lock lock(mutex_);
  std::deque<Request>& waiting = requests_[{service, command}];
  if (!arrived_.wait_for(lock, kPatience, [&] { return !waiting.empty(); })) {
    throw std::runtime_error("The server saw no packet (" + std::to_string(service) + "," +
                             std::to_string(command) + ") in time");
  }
  Request request = std::move(waiting.front());
  waiting.pop_front();
  return request;
}

size_t LinkServer::Count(uint8_t service, uint8_t command) const {
  std::lock_guard lock(mutex_);
  const auto found = counts_.find({service, command});
  return found == counts_.end() ? 0 : found->second;
}

size_t LinkServer::Count() const {
  std::lock_guard lock(mutex_);
  size_t total = 0;
  for (const auto& [command, count] : counts_) total += count;
  return total;
}

void LinkServer::ForgetRequests() {
  std::lock_guard lock(mutex_);
  for (auto& [command, waiting] : requests_) waiting.clear();
}

size_t LinkServer::connection_count() const {
  std::lock_guard lock(mutex_);
  return connection_count_;
}

std::vector<std::shared_ptr<LinkConnection>> LinkServer::open_links() const {
  std::lock_guard lock(mutex_);
  return {open_links_.begin(), open_links_.end()};
}

void LinkServer::CloseAll() {
  for (const auto& link : open_links()) link->Close();
}

std::vector<std::string> LinkServer::violations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

void LinkServer::Serve(std::shared_ptr<Stream> stream) {
  const auto link = std::make_shared<LinkConnection>(std::move(stream));
  {
    std::lock_guard lock(mutex_);
    open_links_.insert(link);
    ++connection_count_;
  }
  if (options_.record) accepted_.Push(link);

  LinkConnection::OpenHandshake open_handshake;
  if (options_.enciphered) open_handshake = std::bind_front(&LinkServer::OpenHandshake, this);
  try {
    link->ReadPackets(open_handshake, [&](Packet packet) { Dispatch({std::move(packet), link}); });
  } catch (const WireError& error) {
    std::fprintf(stderr, "local server: %s\n", error.what());
    std::lock_guard lock(mutex_);
    violations_.emplace_back(error.what());
  }

  link->Close();
  OnLinkEnded(*link);
  std::lock_guard lock(mutex_);
  open_links_.erase(link);
}

std::string LinkServer::OpenHandshake(const Packet& packet, Handshake& said) const {
  const bool names_ciphers = packet.command == kHandshakeCommand;
  if (packet.service != kLinkService || !(names_ciphers || packet.command == kSessionKeyCommand)) {
    throw WireError("a link does not begin with a handshake");
  }

  std::unique_lock lock(mutex_);
  said = assumed_;
  said.command = packet.command;
  Reader body(packet.body);
  if (names_ciphers) {
    said.parameters = body.Map();
    said.key_version =
        static_cast<uint32_t>(TagNumber(said.parameters, handshake_tag::kKeyVersion));
    said.scheme = static_cast<KeyScheme>(TagNumber(said.parameters, handshake_tag::kScheme));
    said.cipher = static_cast<Cipher>(TagNumber(said.parameters, handshake_tag::kCipher));
  } else {
    said.key_version = body.U32();
  }
  const auto added = keys_.find(said.key_version);
  const ServerKey key = added != keys_.end() ? added->second : ServerKey::Default(said.scheme);
  lock.unlock();

  const std::string plain = key.Decipher(said.scheme, body.rest());
  Reader content(plain);
  said.session_key = names_ciphers ? TagText(content.Map(), kSessionKeyTag) : content.Text();
  if (said.session_key.empty()) throw WireError("a handshake has no session key");
  return std::string(content.rest());
}

void LinkServer::Dispatch(const Request& request) {
  const Command command{request.service, request.command};
  Handler script;
  {
    // Counted before the handler runs, so that a client that has its answer finds it counted.
    std::lock_guard lock(mutex_);
    ++counts_[command];
    const auto found = scripts_.find(command);
    script = found != scripts_.end() ? found->second : any_script_;
  }
  script ? script(request) : Handle(request);

  if (!options_.record) return;
  std::lock_guard lock(mutex_);
  requests_[command].push_back(request);
  arrived_.notify_all();
}

}  // namespace kiv_test
