#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tests/server/crypto.h"
#include "tests/server/socket.h"
#include "tests/server/wire.h"

namespace kiv_test {

inline constexpr uint16_t kSuccess = 200;

inline constexpr uint8_t kLinkService = 1;
inline constexpr uint8_t kSessionKeyCommand = 1;
inline constexpr uint8_t kHeartbeatCommand = 2;
inline constexpr uint8_t kHandshakeCommand = 5;

// What a client said in its first packet.
struct Handshake {
  uint8_t command = 0;  // kHandshakeCommand or kSessionKeyCommand.
  Tags parameters;      // Empty for kSessionKeyCommand.
  uint32_t key_version = 0;
  KeyScheme scheme = KeyScheme::kRsa;
  Cipher cipher = Cipher::kRc4;
  std::string session_key;
};

// The server's end of one link. A test may use it from any thread, also after the link has ended,
// when sending does nothing.
class LinkConnection {
 public:
  explicit LinkConnection(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {}

  void Send(const Packet& packet) { SendBytes(Encode(packet)); }
  void Reply(const Packet& request, uint16_t code, std::string body = {});
  void Push(uint8_t service, uint8_t command, std::string body = {});
  // Pushes a packet inside a notify packet (4,10).
  void Relay(uint8_t service, uint8_t command, std::string body = {});
  // Offers a new server key. `checksum_error` is added to the right checksum.
  void PushKeyUpdate(uint32_t version, const ServerKey& key, uint32_t checksum_error = 0);

  // Sends bytes that need not be whole or sound packets, enciphered as one unit.
  void SendBytes(std::string_view plain);
  // Sends bytes as they are, past the cipher.
  void SendWire(std::string_view bytes);
  // Enciphers without sending, for a stream that is prepared in advance and given to SendWire.
  std::string Seal(std::string_view plain);

  // From now on writes in pieces of `size` bytes; 0 writes whole again.
  void SplitWrites(size_t size) { piece_size_ = size; }
  // Plays a slow reader. A read that is already waiting still takes its bytes.
  void PauseReading() { SetPaused(true); }
  void ResumeReading() { SetPaused(false); }

  void Close();
  void Reset();
  // Whether the link has ended, from either side.
  bool closed() const;
  [[nodiscard]] bool WaitClosed() const;

  Handshake handshake() const;

 private:
  friend class LinkServer;

  // Fills in the session key, and answers the bytes of the packet that the handshake carries.
  using OpenHandshake = std::function<std::string(const Packet&, Handshake&)>;

  // Reads until the link ends. Without `open_handshake` the link is not enciphered.
  void ReadPackets(const OpenHandshake& open_handshake,
                   const std::function<void(Packet)>& on_packet);
  std::string ReadSome();
  std::string BeginSession(const OpenHandshake& open_handshake, UnitCutter& packets);
  void MarkClosed();
  void SetPaused(bool paused);
  std::string SealLocked(std::string_view plain);
  void WriteLocked(std::string_view bytes);

  const std::shared_ptr<Stream> stream_;
  std::atomic<size_t> piece_size_{0};

  std::mutex write_mutex_;  // Keeps the key stream and the bytes on the wire in one order.
  std::optional<CipherState> encipher_;

  mutable std::mutex state_mutex_;
  mutable std::condition_variable state_changed_;
  Handshake handshake_;
  bool paused_ = false;
  bool closed_ = false;
};

}  // namespace kiv_test
