#include "core/handshake/handshake_manager.h"

#include <utility>

#include "core/basics/global_config.h"
#include "core/handshake/handshake_messages.h"
#include "extension/exception.h"
#include "extension/log/log.h"

namespace base::core {

HandshakeManager::HandshakeManager()
    : asymmetric_index_(static_cast<ASymmetricEncryptAlgorithmIndex>(
          GlobalConfig::GetInstance()->asymmetricEncryptionAlgorithm.load())),
      symmetric_index_(static_cast<SymmetricEncryptAlgorithmIndex>(
          GlobalConfig::GetInstance()->symmetricEncryptionAlgorithm.load())),
      asymmetric_(MakeASymmetricEncryptAlgorithm(asymmetric_index_)),
      symmetric_(SymmetricEncryptAlgorithm::Create(symmetric_index_)) {
  if (!asymmetric_ || !symmetric_) return;
  server_key_ = AsymmetricDB::GetInstance()->ChooseKey(asymmetric_index_);
  wrapper_ = MakeSocketDataWrapper(symmetric_->IsBlockCipher());
}

bool HandshakeManager::SendHandshake(const LinkSender& sender, uint8_t link_service_id,
                                     const std::string& app_key, const LinkFrame& frame,
                                     const kbase::Marshallable& body) const {
  const auto config = GlobalConfig::GetInstance();
  const uint8_t command =
      config->handShakeType == 0 ? link_command::kHandshake : link_command::kSessionKey;
  std::optional<std::string> content = SealContent(command, frame, body);
  if (!content) {
    KLOG_ERR("[link] cannot make a handshake, algorithms: {0}/{1}, key version: {2}",
             asymmetric_index_, symmetric_index_, server_key_.version);
    return false;
  }

  const auto send = [&](EncrpytedContentReqeust& request) {
    request.key_version = server_key_.version;
    request.content = std::move(*content);
    LinkFrame handshake_frame(link_service_id, command);
    sender.Send(handshake_frame, request);
  };
  if (command == link_command::kHandshake) {
    HandshakeReqeust request;
    request.asymmetric_index = asymmetric_index_;
    request.symmetric_index = symmetric_index_;
    request.dedicated_cluster = config->specialFlag;
    request.app_key = app_key;
    send(request);
  } else {
    GetSessionKeyReqeust request;
    send(request);
  }
  return true;
}

std::optional<std::string> HandshakeManager::SealContent(uint8_t command, const LinkFrame& frame,
                                                         const kbase::Marshallable& body) const {
  if (!asymmetric_ || !symmetric_) return std::nullopt;

  kbase::PackBuffer content_buffer;
  kbase::Pack content(content_buffer);
  if (command == link_command::kHandshake) {
    SymmetricKeyReqeust session_key;
    session_key.key = symmetric_->GetKey();
    session_key.marshal(content);
  } else {
    content.push_varstr(symmetric_->GetKey());
  }

  kbase::PackBuffer packet_buffer;
  LinkPacker packet(packet_buffer);
  frame.marshal(packet);
  body.marshal(packet);
  content.push(packet.RewriteLength());
  return asymmetric_->Encrypt(server_key_, content.bytes());
}

void HandshakeManager::OnKeyUpdate(const kbase::Unpack& body, int command) const {
  if (const auto key = ReadKeyUpdate(body, command, asymmetric_index_)) {
    AsymmetricDB::GetInstance()->Write(*key);
  }
}

bool HandshakeManager::Seal(std::string_view packet, ByteQueue& out) {
  std::string unit;
  if (!symmetric_->Encrypt(packet, &unit)) return false;
  wrapper_->Wrap(unit, out);
  return true;
}

void HandshakeManager::Feed(std::string received) { wrapper_->Feed(std::move(received)); }

bool HandshakeManager::OpenNext(std::string* plain) {
  const std::optional<std::string_view> unit = wrapper_->Next();
  if (!unit) return false;
  if (!symmetric_->Decrypt(*unit, plain)) {
    throw kbase::KException("Received unit cannot be deciphered", kErrorDamagedStream);
  }
  return true;
}

}  // namespace base::core
