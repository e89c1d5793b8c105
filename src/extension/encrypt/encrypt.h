#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kbase {

// The ids by which ciphers and digests are chosen.
namespace encrypt_method {
inline constexpr int kNone = 0;  // Copies.
inline constexpr int kRc4 = 1;
inline constexpr int kRc2Ecb = 10;
inline constexpr int kCast5Ecb = 13;
inline constexpr int kAes128Ecb = 14;
inline constexpr int kAes192Ecb = 15;
inline constexpr int kAes256Ecb = 16;
inline constexpr int kDesEcb = 17;
inline constexpr int kAes128Cbc = 19;
inline constexpr int kAes256Cbc = 20;
inline constexpr int kSm4Ecb = 21;
inline constexpr int kMd4 = 101;
inline constexpr int kMd5 = 102;
inline constexpr int kSha1 = 104;
}  // namespace encrypt_method

// One cipher or digest. Nothing here locks, logs or throws: use an object on one thread at a time.
//
// RC4 keeps one key stream a direction, which runs on from call to call and restarts when that
// direction's key is set. A block cipher treats each call as a whole message, and has one key, IV
// and padding rule for both directions. A digest answers Encrypt with the raw digest.
class EncryptMethodInterface {
 public:
  virtual ~EncryptMethodInterface() = default;

  // Any text is a key: see PrepareEncryptKey.
  virtual bool SetEncryptKey(std::string_view key) = 0;
  virtual bool SetDecryptKey(std::string_view key) = 0;
  // Without an IV, CBC starts from zeros.
  virtual bool SetEncryptIV(std::string_view iv) = 0;
  virtual bool SetDecryptIV(std::string_view iv) = 0;
  // PKCS #7 padding is on unless `set` is true and `padding` is 0.
  virtual bool SetEncryptPadding(bool set, int padding) = 0;
  virtual bool SetDecryptPadding(bool set, int padding) = 0;

  virtual int GetMethodType() const = 0;

  // Each replaces the content of its output. A failed call may leave part of a result there.
  // `data` does not point into `out`.
  virtual bool Encrypt(const void* data, size_t length, std::string* out) = 0;
  virtual bool Encrypt(std::string* in_out);
  bool Encrypt(std::string_view in, std::string* out) { return Encrypt(in.data(), in.size(), out); }
  virtual bool Decrypt(const void* data, size_t length, std::string* out) = 0;
  virtual bool Decrypt(std::string* in_out);
  bool Decrypt(std::string_view in, std::string* out) { return Decrypt(in.data(), in.size(), out); }

  // Makes a random key text, and gives the same text as the IV.
  virtual bool CreateKey(std::string* key, std::string* iv) = 0;

  virtual bool ReservedOperation() { return false; }
};

// A set of methods of which one is current and does the work. Without one, operations fail.
class EncryptInterface : public EncryptMethodInterface {
 public:
  // A method is made on first use and then kept, with its keys. An unknown id changes nothing.
  virtual bool SetMethod(int id) = 0;
  // Appends the ids of the methods that are kept, ascending.
  virtual void GetLoadedMethods(std::list<int>* ids) const = 0;
  virtual bool AddMethod(std::shared_ptr<EncryptMethodInterface> method) = 0;
  // The current method stays current, also when it is the one removed.
  virtual bool RemoveMethod(int id) = 0;
  // Null for an unknown id.
  virtual std::unique_ptr<EncryptMethodInterface> CreateMethod(int id) const = 0;
};

class Encrypt_Impl final : public EncryptInterface {
 public:
  using EncryptInterface::Decrypt;
  using EncryptInterface::Encrypt;

  bool SetEncryptKey(std::string_view key) override;
  bool SetDecryptKey(std::string_view key) override;
  bool SetEncryptIV(std::string_view iv) override;
  bool SetDecryptIV(std::string_view iv) override;
  bool SetEncryptPadding(bool set, int padding) override;
  bool SetDecryptPadding(bool set, int padding) override;
  int GetMethodType() const override;
  bool Encrypt(const void* data, size_t length, std::string* out) override;
  bool Encrypt(std::string* in_out) override;
  bool Decrypt(const void* data, size_t length, std::string* out) override;
  bool Decrypt(std::string* in_out) override;
  bool CreateKey(std::string* key, std::string* iv) override;
  bool ReservedOperation() override;

  bool SetMethod(int id) override;
  void GetLoadedMethods(std::list<int>* ids) const override;
  bool AddMethod(std::shared_ptr<EncryptMethodInterface> method) override;
  bool RemoveMethod(int id) override;
  std::unique_ptr<EncryptMethodInterface> CreateMethod(int id) const override;

 private:
  std::map<int, std::shared_ptr<EncryptMethodInterface>> methods_;
  std::shared_ptr<EncryptMethodInterface> current_;
};

// Brings a key text to a cipher's key length, as our peers do: a text under 16 bytes becomes its
// MD5 in hex, a text still too short becomes its own hex until it is long enough, then it is cut.
void PrepareEncryptKey(size_t key_length, std::string& key);

}  // namespace kbase
