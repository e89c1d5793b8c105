#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/handshake/asymmetric_algorithm.h"
#include "core/handshake/key_store.h"
#include "core/handshake/socket_data_wrapper.h"
#include "core/handshake/symmetric_algorithm.h"
#include "core/link/byte_queue.h"
#include "core/link/link_sender.h"
#include "core_basics/link_frame.h"

namespace base::core {

struct EncrpytedContentReqeust;

// The security of one TCP connection. The handshake is a single packet that gives the server the
// session key together with the first real packet; everything after it is enciphered, both ways.
//
// The const operations are for any thread. The others belong to the link thread, and may be used
// only after SendHandshake has succeeded.
class HandshakeManager {
 public:
  // Takes the ciphers from the global configuration, draws the session key and chooses the
  // server's key.
  HandshakeManager();

  // Sends `frame` and `body` inside a handshake of the configured form. False, with nothing sent,
  // when a configured cipher is unknown or the server's key is unusable.
  bool SendHandshake(const LinkSender& sender, uint8_t link_service_id, const std::string& app_key,
                     const LinkFrame& frame, const kbase::Marshallable& body) const;

  // Stores the key of a sound update for later connections. This one keeps its session.
  void OnKeyUpdate(const kbase::Unpack& body, int command) const;

  // Enciphers one packet and appends it as it goes on the wire.
  bool Seal(std::string_view packet, ByteQueue& out);

  void Feed(std::string received);
  // Deciphers the next whole unit of what was fed; false when there is none yet. Throws
  // kbase::KException when the stream is damaged, which nothing can repair.
  bool OpenNext(std::string* plain);

 private:
  // The two forms of handshake. `packet` is the first packet as it would go on the wire.
  bool SendHandshakeRequest(const LinkSender& sender, uint8_t link_service_id,
                            const std::string& app_key, std::string_view packet) const;
  bool SendSessionKeyRequest(const LinkSender& sender, uint8_t link_service_id,
                             std::string_view packet) const;
  // Sends `request` with `content` enciphered for the server.
  bool SealAndSend(const LinkSender& sender, LinkFrame frame, EncrpytedContentReqeust& request,
                   std::string_view content) const;

  const ASymmetricEncryptAlgorithmIndex asymmetric_index_;
  const SymmetricEncryptAlgorithmIndex symmetric_index_;
  const std::unique_ptr<IASymmetricEncryptAlgorithm> asymmetric_;
  const std::unique_ptr<SymmetricEncryptAlgorithm> symmetric_;
  AsymmetricKeyConf server_key_;
  std::unique_ptr<ISocketDataWarpper> wrapper_;
};

}  // namespace base::core
