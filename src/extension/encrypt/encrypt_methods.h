/*
 * Puts four kinds of method behind one interface: copying, a stream cipher, block ciphers and
 * digests. EncryptMethodBase holds the id and accepts the settings, so a derived class overrides
 * just those it acts on. The stream class keeps running contexts between calls, whereas the block
 * class keeps only settings and starts over with each message. The algorithms they use are
 * borrowed from a process-wide store and are not theirs to free.
 */
#pragma once

#include <openssl/evp.h>

#include <string>
#include <string_view>

#include "extension/encrypt/encrypt.h"
#include "extension/encrypt/openssl_context.h"

// The methods behind Encrypt_Impl. One whose algorithm is null fails wherever it would need it.
namespace kbase {

// The algorithm of a method id, fetched once for the process. Null if there is none.
const EVP_CIPHER* CipherOfMethod(int id);
const EVP_MD* DigestOfMethod(int id);

// Accepts every setting and ignores it.
class EncryptMethodBase : public EncryptMethodInterface {
 public:
  explicit EncryptMethodBase(int id) : id_(id) {}

  // Answering true lets callers set up a method without knowing its kind: an IV for RC4 is
  // accepted without effect.
  bool SetEncryptKey(std::string_view) override { return true; }
  bool SetDecryptKey(std::string_view) override { return true; }
  bool SetEncryptIV(std::string_view) override { return true; }
  bool SetDecryptIV(std::string_view) override { return true; }
  bool SetEncryptPadding(bool, int) override { return true; }
  bool SetDecryptPadding(bool, int) override { return true; }
  int GetMethodType() const override { return id_; }

 private:
  // Encrypt_Impl files a method under this id, so it must not change.
  const int id_;
};

class Dummy_Encrypt final : public EncryptMethodBase {
 public:
  using EncryptMethodBase::EncryptMethodBase;

  // Declaring these names hides the inherited overloads in this class; the string_view forms are
  // called through EncryptMethodInterface.
  bool Encrypt(const void* data, size_t length, std::string* out) override;
  bool Decrypt(const void* data, size_t length, std::string* out) override;
  bool CreateKey(std::string* key, std::string* iv) override;
};

class Openssl_Encrypt_Stream final : public EncryptMethodBase {
 public:
  using EncryptMethodBase::EncryptMethodBase;

  bool SetEncryptKey(std::string_view key) override;
  bool SetDecryptKey(std::string_view key) override;
  bool Encrypt(const void* data, size_t length, std::string* out) override;
  bool Encrypt(std::string* in_out) override;
  bool Decrypt(const void* data, size_t length, std::string* out) override;
  bool Decrypt(std::string* in_out) override;
  bool CreateKey(std::string* key, std::string* iv) override;

 private:
  // Null until that direction has a key.
  OpenSslPtr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> encrypting_;
  OpenSslPtr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> decrypting_;
};

class Openssl_Encrypt_Symmetry_Key final : public EncryptMethodBase {
 public:
  using EncryptMethodBase::EncryptMethodBase;

  bool SetEncryptKey(std::string_view key) override;
  // Either setter replaces the one key, so the last call counts for both directions.
  bool SetDecryptKey(std::string_view key) override { return SetEncryptKey(key); }
  bool SetEncryptIV(std::string_view iv) override;
  bool SetDecryptIV(std::string_view iv) override { return SetEncryptIV(iv); }
  bool SetEncryptPadding(bool set, int padding) override;
  bool SetDecryptPadding(bool set, int padding) override { return SetEncryptPadding(set, padding); }
  bool Encrypt(const void* data, size_t length, std::string* out) override;
  bool Decrypt(const void* data, size_t length, std::string* out) override;
  bool CreateKey(std::string* key, std::string* iv) override;

 private:
  bool Transform(bool encrypt, const void* data, size_t length, std::string* out) const;

  // The base class is constructed before this member, so the id is already there to be read.
  const EVP_CIPHER* const cipher_ = CipherOfMethod(GetMethodType());
  // Already brought to the cipher's key length; empty until a key is set.
  std::string key_;
  std::string iv_;
  bool padded_ = true;
};

class Openssl_Encrypt_Hash final : public EncryptMethodBase {
 public:
  using EncryptMethodBase::EncryptMethodBase;

  bool Encrypt(const void* data, size_t length, std::string* out) override;
  bool Decrypt(const void*, size_t, std::string*) override { return false; }
  // Overridden because the inherited form would empty the text before failing.
  bool Decrypt(std::string*) override { return false; }
  bool CreateKey(std::string*, std::string*) override { return false; }
};

}  // namespace kbase
