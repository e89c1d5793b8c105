/*
 * Carries packets over one link in both directions, in the clear or under the session key of a
 * handshake. ReadPackets is the reading loop: it lets BeginSession settle the handshake, then
 * deciphers, cuts and decodes what arrives and hands each packet to its callback. Outgoing bytes
 * are sealed and written under write_mutex_, while state_mutex_ guards the handshake and the
 * paused and closed flags, so a blocked reader does not hold up the senders.
 */
#include "tests/server/link_connection.h"

#include <utility>

#include "tests/server/protocol.h"
#include "tests/support/wait.h"

namespace kiv_test {
namespace {

constexpr uint8_t kRelayCommand = 10;
constexpr uint16_t kKeyUpdateCode = 201;

namespace key_tag {
constexpr uint32_t kVersion = 2;
constexpr uint32_t kChecksum = 100;
constexpr uint32_t kRsaModulus = 101;
constexpr uint32_t kRsaExponent = 102;
constexpr uint32_t kSm2X = 103;
constexpr uint32_t kSm2Y = 104;
}  // namespace key_tag

}  // namespace

void LinkConnection::Reply(const Packet& request, uint16_t code, std::string body) {
  Send({.service = request.service,
        .command = request.command,
        .serial = request.serial,
        .code = code,
        .body = std::move(body)});
}

void LinkConnection::Push(uint8_t service, uint8_t command, std::string body) {
  Send({.service = service, .command = command, .body = std::move(body)});
}

void LinkConnection::Relay(uint8_t service, uint8_t command, std::string body) {
  Push(kNotifyService, kRelayCommand,
       RelayBody({.service = service, .command = command, .body = std::move(body)}));
}

// The handshake's command decides the form: the raw modulus with its CRC, or a tag map whose CRC
// covers both hexadecimal texts joined. A checksum_error of 0 gives the true checksum, and 1 gives
// one that is off by 1.
void LinkConnection::PushKeyUpdate(uint32_t version, const ServerKey& key,
                                   uint32_t checksum_error) {
  const Handshake said = handshake();
  Writer body;
  if (said.command == kSessionKeyCommand) {
    const std::string modulus = FromHex(key.part_a());
    body.U32(version).Text(modulus).U32(Crc32(modulus) + checksum_error);
  } else {
    const bool sm2 = said.scheme == KeyScheme::kSm2;
    const uint32_t checksum = Crc32(key.part_a() + key.part_b()) + checksum_error;
    body.Map({{key_tag::kVersion, std::to_string(version)},
              {key_tag::kChecksum, std::to_string(checksum)},
              {sm2 ? key_tag::kSm2X : key_tag::kRsaModulus, key.part_a()},
              {sm2 ? key_tag::kSm2Y : key_tag::kRsaExponent, key.part_b()}});
  }
  Send({.service = kLinkService, .command = said.command, .code = kKeyUpdateCode, .body = body});
}

void LinkConnection::SendBytes(std::string_view plain) {
  std::lock_guard lock(write_mutex_);
  // Sealing and writing share one hold of the lock, as RC4 output must reach the wire in the order
  // in which the key stream made it.
  WriteLocked(SealLocked(plain));
}

void LinkConnection::SendWire(std::string_view bytes) {
  std::lock_guard lock(write_mutex_);
  WriteLocked(bytes);
}

// This advances an RC4 key stream, so the result has to go out, through SendWire, before anything
// that is sealed later.
std::string LinkConnection::Seal(std::string_view plain) {
  std::lock_guard lock(write_mutex_);
  return SealLocked(plain);
}

std::string LinkConnection::SealLocked(std::string_view plain) {
  if (!encipher_) return std::string(plain);
  std::string sealed = encipher_->Apply(plain);
  return encipher_->is_block_cipher() ? Writer().Text(sealed).bytes() : std::move(sealed);
}

void LinkConnection::WriteLocked(std::string_view bytes) {
  // Read once, so that a change during the write does not shift the pieces. With a size of 4, 10
  // bytes go out as 4, 4 and 2; with 0 they go in one write.
  const size_t piece_size = piece_size_;
  const size_t step = piece_size > 0 ? piece_size : bytes.size();
  for (size_t offset = 0; offset < bytes.size(); offset += step) {
    if (!stream_->Write(bytes.substr(offset, step))) return;
  }
}

void LinkConnection::Close() {
  stream_->Close();
  MarkClosed();
}

void LinkConnection::Reset() {
  stream_->Reset();
  MarkClosed();
}

void LinkConnection::MarkClosed() {
  std::lock_guard lock(state_mutex_);
  // Also frees a paused reader, which then goes on to the closed stream.
  closed_ = true;
  state_changed_.notify_all();
}

bool LinkConnection::closed() const {
  std::lock_guard lock(state_mutex_);
  return closed_;
}

bool LinkConnection::WaitClosed() const {
  std::unique_lock lock(state_mutex_);
  return state_changed_.wait_for(lock, kPatience, [this] { return closed_; });
}

void LinkConnection::SetPaused(bool paused) {
  std::lock_guard lock(state_mutex_);
  paused_ = paused;
  state_changed_.notify_all();
}

Handshake LinkConnection::handshake() const {
  std::lock_guard lock(state_mutex_);
  return handshake_;
}

std::string LinkConnection::ReadSome() {
  {
    // The lock is given up before the read, so it is not held while Read blocks. A pause does not
    // stop a read already begun.
    std::unique_lock lock(state_mutex_);
    state_changed_.wait(lock, [this] { return !paused_ || closed_; });
  }
  char buffer[32768];
  return {buffer, stream_->Read(buffer, sizeof buffer)};
}

// Feeds `packets` the packet that the handshake carries, and answers the enciphered bytes that
// arrived behind the handshake.
std::string LinkConnection::BeginSession(const OpenHandshake& open_handshake, UnitCutter& packets) {
  UnitCutter clear;
  std::optional<std::string> first;
  while (!(first = clear.Next())) {
    const std::string bytes = ReadSome();
    // handshake_ stays without a session key, which tells ReadPackets to stop. The empty result
    // alone could also mean that nothing followed the handshake.
    if (bytes.empty()) return {};
    clear.Feed(bytes);
  }

  Handshake said;
  packets.Feed(open_handshake(Decode(*first), said));
  // Senders use encipher_ under one mutex and handshake() reads handshake_ under the other. From
  // here on, sent packets are enciphered. The key is used before `said` is moved from.
  std::scoped_lock lock(write_mutex_, state_mutex_);
  encipher_.emplace(said.cipher, said.session_key, CipherState::Direction::kEncipher);
  handshake_ = std::move(said);
  return clear.TakeRest();
}

void LinkConnection::ReadPackets(const OpenHandshake& open_handshake,
                                 const std::function<void(Packet)>& on_packet) {
  UnitCutter packets;
  UnitCutter blocks;
  std::optional<CipherState> decipher;
  std::string bytes;
  if (open_handshake) {
    bytes = BeginSession(open_handshake, packets);
    const Handshake said = handshake();
    if (said.session_key.empty()) return;
    decipher.emplace(said.cipher, said.session_key, CipherState::Direction::kDecipher);
  }

  // The body runs before the next read because `packets` may already hold the packet from the
  // handshake, even when `bytes` is empty.
  do {
    if (decipher && decipher->is_block_cipher()) {
      // A read may end in the middle of an enciphered message, and a block cipher can only
      // decipher a whole one.
      blocks.Feed(bytes);
      while (const auto unit = blocks.Next()) packets.Feed(decipher->Apply(*unit));
    } else {
      packets.Feed(decipher ? decipher->Apply(bytes) : bytes);
    }
    while (const auto packet = packets.Next()) on_packet(Decode(*packet));
    bytes = ReadSome();
  } while (!bytes.empty());
}

}  // namespace kiv_test
