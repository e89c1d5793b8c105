#pragma once

#include <atomic>
#include <memory>
#include <string_view>

#include "core/link/link_sender.h"
#include "core/link/transport_link_socket.h"
#include "quic_client/quic_client.h"

namespace base::core {

// The QUIC link, over the plug-in's client: uncompressed packets on one stream. Reports come on the
// plug-in's thread, for which Connect and Uninit wait.
class LinkQuicSocket final : public PingedLinkSocket, public quicclient::IQuicSink {
 public:
  LinkQuicSocket(const std::weak_ptr<ILinkDelegate>& core, uint16_t link_service_id);
  ~LinkQuicSocket() override;

  // False without the plug-in. Connect then reports a failed connect.
  bool Init() override;
  uint32_t GetLinkType() const override { return kLinkQuic; }
  void Uninit() override;
  void Connect(const LinkAddress& address) override;
  void Close(uint32_t reason) override;
  bool Send(LinkFrame& frame, const kbase::Marshallable& body) override;

  void OnConnectionOpen(uint32_t connection_id) override;
  void OnHandshake(uint32_t connection_id, int32_t status) override;
  void OnConnectionFailed(uint32_t connection_id, uint32_t error) override;
  void OnConnectionClosed(uint32_t connection_id, uint32_t error) override;
  void OnData(uint32_t connection_id, std::string_view bytes) override;
  void OnResumeInfo(uint32_t connection_id, std::string_view info) override;
  void OnLog(std::string_view line) override;

 private:
  static constexpr int32_t kNoHandshake = -1;

  const LinkSender sender_;
  Guarded<std::shared_ptr<quicclient::IQuicClient>> client_;
  std::atomic<bool> initialized_ = false;
  std::atomic<uint32_t> connection_id_ = quicclient::kNoConnection;
  std::atomic<int32_t> handshake_status_ = kNoHandshake;
};

}  // namespace base::core
