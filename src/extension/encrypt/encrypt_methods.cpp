/*
 * Enciphers, deciphers and hashes through OpenSSL's EVP calls. A key text is brought to the
 * cipher's length, and StartCipher turns it into a context. The stream class does this when a key
 * is set and keeps a running context for each direction; the block class stores key, IV and
 * padding, and Transform starts a fresh context for each message. For both, a key must be set
 * before data can pass.
 */
#include "extension/encrypt/encrypt_methods.h"

#include <openssl/rand.h>

#include <climits>

#include "extension/encrypt/digest.h"
#include "extension/encrypt/error_queue_guard.h"

namespace kbase {
namespace {

using CipherContext = OpenSslPtr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;

// OpenSSL counts in int, and a message grows by up to one block.
constexpr size_t kMaxMessageSize = INT_MAX - EVP_MAX_BLOCK_LENGTH;
constexpr char kDummyKey[] = "kiv";

const unsigned char* Bytes(const void* data) { return static_cast<const unsigned char*>(data); }

unsigned char* MutableBytes(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

std::string PreparedKey(const EVP_CIPHER* cipher, std::string_view text) {
  std::string key(text);
  PrepareEncryptKey(static_cast<size_t>(EVP_CIPHER_get_key_length(cipher)), key);
  return key;
}

// Null if the key or a given IV is shorter than what the cipher would read.
CipherContext StartCipher(const EVP_CIPHER* cipher, bool encrypt, std::string_view key,
                          std::string_view iv) {
  static constexpr char kZeroIv[EVP_MAX_IV_LENGTH] = {};
  if (iv.empty()) iv = {kZeroIv, sizeof kZeroIv};
  // OpenSSL takes bare pointers here, so the lengths are checked first. A key that was not set has
  // length 0 and fails. A longer IV passes and only its start is read: for AES-CBC, 16 of the 32
  // digits from CreateKey.
  if (key.size() != static_cast<size_t>(EVP_CIPHER_get_key_length(cipher)) ||
      iv.size() < static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher))) {
    return nullptr;
  }
  CipherContext context(EVP_CIPHER_CTX_new());
  const bool started = context && EVP_CipherInit_ex2(context.get(), cipher, Bytes(key.data()),
                                                     Bytes(iv.data()), encrypt, nullptr) == 1;
  return started ? std::move(context) : nullptr;
}

CipherContext StartStream(int id, bool encrypt, std::string_view key) {
  const EVP_CIPHER* cipher = CipherOfMethod(id);
  if (!cipher) return nullptr;
  const ErrorQueueGuard guard;
  return StartCipher(cipher, encrypt, PreparedKey(cipher, key), {});
}

// `data` may be the bytes of `out`.
bool ContinueStream(const CipherContext& context, const void* data, size_t length,
                    std::string* out) {
  if (!context || length > kMaxMessageSize) {
    out->clear();
    return false;
  }
  // In place the length is unchanged, so the buffer is not reallocated and `data` stays valid.
  out->resize(length);
  int produced = 0;
  // A stream cipher puts out as many bytes as it takes in, so `produced` is not looked at and no
  // final call follows. Enciphering "ab" and then "cd" gives the same bytes as "abcd" at once.
  return length == 0 || EVP_CipherUpdate(context.get(), MutableBytes(*out), &produced, Bytes(data),
                                         static_cast<int>(length)) == 1;
}

// The key is the MD5 of 32 random bytes as 32 hex digits, long enough for PrepareEncryptKey not to
// hash it again. If no random bytes can be had, both outputs stay as they were.
bool CreateRandomKey(std::string* key, std::string* iv) {
  std::string seed(32, '\0');
  if (RAND_bytes_ex(GetOpenSslContext(), MutableBytes(seed), seed.size(), 0) != 1) return false;
  *iv = *key = GetStringMd5(seed);
  return !key->empty();
}

}  // namespace

bool Dummy_Encrypt::Encrypt(const void* data, size_t length, std::string* out) {
  *out = std::string_view(static_cast<const char*>(data), length);
  return true;
}

bool Dummy_Encrypt::Decrypt(const void* data, size_t length, std::string* out) {
  return Encrypt(data, length, out);
}

bool Dummy_Encrypt::CreateKey(std::string* key, std::string* iv) {
  *iv = *key = kDummyKey;
  return true;
}

// A failure also drops the earlier context, so Encrypt then fails until a key is accepted.
bool Openssl_Encrypt_Stream::SetEncryptKey(std::string_view key) {
  encrypting_ = StartStream(GetMethodType(), true, key);
  return encrypting_ != nullptr;
}

bool Openssl_Encrypt_Stream::SetDecryptKey(std::string_view key) {
  decrypting_ = StartStream(GetMethodType(), false, key);
  return decrypting_ != nullptr;
}

bool Openssl_Encrypt_Stream::Encrypt(const void* data, size_t length, std::string* out) {
  return ContinueStream(encrypting_, data, length, out);
}

bool Openssl_Encrypt_Stream::Encrypt(std::string* in_out) {
  return Encrypt(in_out->data(), in_out->size(), in_out);
}

bool Openssl_Encrypt_Stream::Decrypt(const void* data, size_t length, std::string* out) {
  return ContinueStream(decrypting_, data, length, out);
}

bool Openssl_Encrypt_Stream::Decrypt(std::string* in_out) {
  return Decrypt(in_out->data(), in_out->size(), in_out);
}

bool Openssl_Encrypt_Stream::CreateKey(std::string* key, std::string* iv) {
  return CreateRandomKey(key, iv);
}

bool Openssl_Encrypt_Symmetry_Key::SetEncryptKey(std::string_view key) {
  if (!cipher_) return false;
  key_ = PreparedKey(cipher_, key);
  return true;
}

// Not checked here: an IV too short for the cipher makes the next message fail. An empty one
// brings back the zeros.
bool Openssl_Encrypt_Symmetry_Key::SetEncryptIV(std::string_view iv) {
  iv_ = iv;
  return true;
}

bool Openssl_Encrypt_Symmetry_Key::SetEncryptPadding(bool set, int padding) {
  // (true, 0) turns padding off; (false, 0) and (true, 1) turn it on.
  padded_ = !set || padding != 0;
  return true;
}

bool Openssl_Encrypt_Symmetry_Key::Encrypt(const void* data, size_t length, std::string* out) {
  return Transform(true, data, length, out);
}

bool Openssl_Encrypt_Symmetry_Key::Decrypt(const void* data, size_t length, std::string* out) {
  return Transform(false, data, length, out);
}

bool Openssl_Encrypt_Symmetry_Key::Transform(bool encrypt, const void* data, size_t length,
                                             std::string* out) const {
  out->clear();
  if (!cipher_ || length > kMaxMessageSize) return false;
  const ErrorQueueGuard guard;
  const CipherContext context = StartCipher(cipher_, encrypt, key_, iv_);
  if (!context) return false;
  // Has to follow StartCipher, which sets the context up. Unpadded messages must fill whole
  // blocks: with AES, 20 bytes fail at the final call.
  if (!padded_) EVP_CIPHER_CTX_set_padding(context.get(), 0);

  out->resize(length + EVP_MAX_BLOCK_LENGTH);
  int body = 0;
  int tail = 0;
  // With AES and padding, 20 bytes give a body of 16 and a tail of 16. Deciphering those 32 holds
  // the last block back until its padding is checked, giving 16 and 4.
  const bool done = EVP_CipherUpdate(context.get(), MutableBytes(*out), &body, Bytes(data),
                                     static_cast<int>(length)) == 1 &&
                    EVP_CipherFinal_ex(context.get(), MutableBytes(*out) + body, &tail) == 1;
  out->resize(static_cast<size_t>(done ? body + tail : body));
  return done;
}

bool Openssl_Encrypt_Symmetry_Key::CreateKey(std::string* key, std::string* iv) {
  return CreateRandomKey(key, iv);
}

bool Openssl_Encrypt_Hash::Encrypt(const void* data, size_t length, std::string* out) {
  const EVP_MD* algorithm = DigestOfMethod(GetMethodType());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  const bool done = algorithm && EVP_Digest(data, length, digest, &size, algorithm, nullptr) == 1;
  // After a failure `digest` may be unset, but with a size of 0 nothing is read from it and `out`
  // ends up empty.
  out->assign(reinterpret_cast<const char*>(digest), done ? size : 0);
  return done;
}

}  // namespace kbase
