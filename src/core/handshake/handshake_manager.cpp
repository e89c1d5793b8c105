#include "core/handshake/handshake_manager.h"

#include <utility>

#include "core/handshake/handshake_messages.h"
#include "core_basics/global_config.h"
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
  kbase::PackBuffer buffer;
  LinkPacker packer(buffer);
  frame.marshal(packer);
  body.marshal(packer);
  const std::string_view packet = packer.RewriteLength();

  const bool sent = asymmetric_ && symmetric_ &&
                    (GlobalConfig::GetInstance()->handShakeType == 0
                         ? SendHandshakeRequest(sender, link_service_id, app_key, packet)
                         : SendSessionKeyRequest(sender, link_service_id, packet));
  if (!sent) {
    KLOG_ERR("[link] cannot make a handshake, algorithms: {0}/{1}, key version: {2}",
             asymmetric_index_, symmetric_index_, server_key_.version);
  }
  return sent;
}

bool HandshakeManager::SendHandshakeRequest(const LinkSender& sender, uint8_t link_service_id,
                                            const std::string& app_key,
                                            std::string_view packet) const {
  SymmetricKeyReqeust session_key;
  session_key.key = symmetric_->GetKey();
  HandshakeReqeust request;
  request.asymmetric_index = asymmetric_index_;
  request.symmetric_index = symmetric_index_;
  request.dedicated_cluster = GlobalConfig::GetInstance()->specialFlag;
  request.app_key = app_key;
  return SealAndSend(sender, {link_service_id, link_command::kHandshake}, request,
                     kbase::MarshalToString(session_key).append(packet));
}

bool HandshakeManager::SendSessionKeyRequest(const LinkSender& sender, uint8_t link_service_id,
                                             std::string_view packet) const {
  kbase::PackBuffer buffer;
  kbase::Pack content(buffer);
  content.push_varstr(symmetric_->GetKey()).push(packet);
  GetSessionKeyReqeust request;
  return SealAndSend(sender, {link_service_id, link_command::kSessionKey}, request,
                     content.bytes());
}

bool HandshakeManager::SealAndSend(const LinkSender& sender, LinkFrame frame,
                                   EncrpytedContentReqeust& request,
                                   std::string_view content) const {
  std::optional<std::string> sealed = asymmetric_->Encrypt(server_key_, content);
  if (!sealed) return false;
  request.key_version = server_key_.version;
  request.content = std::move(*sealed);
  sender.Send(frame, request);
  return true;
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
