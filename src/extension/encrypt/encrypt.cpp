/*
 * Chooses a cipher or digest by its id and passes the calls of an Encrypt_Impl on to it. SetMethod
 * finds or builds the method object and makes it current; until that has succeeded, key and data
 * calls fail. The table kMethods serves both steps: its family decides which class is built, and
 * its algorithm name is what gets fetched from OpenSSL. Fetched algorithms are shared by the whole
 * process, while method objects with their keys are held by an Encrypt_Impl.
 */
#include "extension/encrypt/encrypt.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "extension/encrypt/digest.h"
#include "extension/encrypt/encrypt_methods.h"
#include "extension/encrypt/error_queue_guard.h"
#include "extension/strings/string_util.h"

namespace kbase {
namespace {

enum class Family { kCopy, kStream, kBlock, kDigest };

struct Method {
  int id;
  Family family;
  const char* algorithm;  // OpenSSL's name for it.
};

// A row's position is also its slot in FetchOnce, and a lookup stops at the first row with the id,
// so ids have to be unique.
constexpr Method kMethods[] = {
    {encrypt_method::kNone, Family::kCopy, nullptr},
    {encrypt_method::kRc4, Family::kStream, "RC4"},
    {encrypt_method::kRc2Ecb, Family::kBlock, "RC2-ECB"},
    {encrypt_method::kCast5Ecb, Family::kBlock, "CAST5-ECB"},
    {encrypt_method::kAes128Ecb, Family::kBlock, "AES-128-ECB"},
    {encrypt_method::kAes192Ecb, Family::kBlock, "AES-192-ECB"},
    {encrypt_method::kAes256Ecb, Family::kBlock, "AES-256-ECB"},
    {encrypt_method::kDesEcb, Family::kBlock, "DES-ECB"},
    {encrypt_method::kAes128Cbc, Family::kBlock, "AES-128-CBC"},
    {encrypt_method::kAes256Cbc, Family::kBlock, "AES-256-CBC"},
    {encrypt_method::kSm4Ecb, Family::kBlock, "SM4-ECB"},
    {encrypt_method::kMd4, Family::kDigest, "MD4"},
    {encrypt_method::kMd5, Family::kDigest, "MD5"},
    {encrypt_method::kSha1, Family::kDigest, "SHA1"},
    // These can be selected, but have no algorithm.
    {103, Family::kDigest, nullptr},
    {105, Family::kDigest, nullptr},
    {106, Family::kDigest, nullptr},
};

const Method* FindMethod(int id) {
  const Method* method = std::ranges::find(kMethods, id, &Method::id);
  return method == std::end(kMethods) ? nullptr : method;
}

// Fetching searches the providers under their locks, which is too slow for every packet.
template <typename Algorithm>
const Algorithm* FetchOnce(int id, Algorithm* (*fetch)(OSSL_LIB_CTX*, const char*, const char*)) {
  struct Slot {
    std::once_flag fetched;
    Algorithm* algorithm = nullptr;
  };
  static std::array<Slot, std::size(kMethods)> slots;

  const Method* method = FindMethod(id);
  if (!method || !method->algorithm) return nullptr;
  Slot& slot = slots[static_cast<size_t>(method - kMethods)];
  // Threads that ask for the same algorithm meanwhile wait here. A failed fetch counts as done
  // too: the null stays for the life of the process.
  std::call_once(slot.fetched, [&] {
    OSSL_LIB_CTX* context = GetOpenSslContext();
    // The context has to come first: its making asks OpenSSL for no exit handler, which works only
    // before OpenSSL is initialised, and the guard's own call can initialise it.
    const ErrorQueueGuard guard;
    slot.algorithm = fetch(context, method->algorithm, nullptr);
  });
  return slot.algorithm;
}

}  // namespace

const EVP_CIPHER* CipherOfMethod(int id) { return FetchOnce(id, EVP_CIPHER_fetch); }

const EVP_MD* DigestOfMethod(int id) { return FetchOnce(id, EVP_MD_fetch); }

// For a 32-byte key, "abc" becomes the 32 digits of its MD5, while a text of 20 bytes becomes 40
// digits and is cut to 32.
void PrepareEncryptKey(size_t key_length, std::string& key) {
  constexpr size_t kShortestUnhashedKey = 16;
  // Should the digest fail, the key is empty from here on; the loop tests for that because the hex
  // of nothing never gets longer.
  if (key.size() < kShortestUnhashedKey) key = GetStringMd5(key);
  while (!key.empty() && key.size() < key_length) key = BinaryToHexString(key);
  if (key.size() > key_length) key.resize(key_length);
}

// Moves the text out first, because the three-argument form does not allow its input to lie in its
// output. After a failure the input is therefore gone.
bool EncryptMethodInterface::Encrypt(std::string* in_out) {
  return Encrypt(std::exchange(*in_out, {}), in_out);
}

bool EncryptMethodInterface::Decrypt(std::string* in_out) {
  return Decrypt(std::exchange(*in_out, {}), in_out);
}

bool Encrypt_Impl::SetEncryptKey(std::string_view key) {
  return current_ && current_->SetEncryptKey(key);
}

bool Encrypt_Impl::SetDecryptKey(std::string_view key) {
  return current_ && current_->SetDecryptKey(key);
}

bool Encrypt_Impl::SetEncryptIV(std::string_view iv) {
  return current_ && current_->SetEncryptIV(iv);
}

bool Encrypt_Impl::SetDecryptIV(std::string_view iv) {
  return current_ && current_->SetDecryptIV(iv);
}

bool Encrypt_Impl::SetEncryptPadding(bool set, int padding) {
  return current_ && current_->SetEncryptPadding(set, padding);
}

bool Encrypt_Impl::SetDecryptPadding(bool set, int padding) {
  return current_ && current_->SetDecryptPadding(set, padding);
}

bool Encrypt_Impl::Encrypt(const void* data, size_t length, std::string* out) {
  return current_ && current_->Encrypt(data, length, out);
}

// Goes to the method's own in-place form. Without a current method the text stays as it was,
// whereas the inherited form would have emptied it.
bool Encrypt_Impl::Encrypt(std::string* in_out) { return current_ && current_->Encrypt(in_out); }

bool Encrypt_Impl::Decrypt(const void* data, size_t length, std::string* out) {
  return current_ && current_->Decrypt(data, length, out);
}

bool Encrypt_Impl::Decrypt(std::string* in_out) { return current_ && current_->Decrypt(in_out); }

bool Encrypt_Impl::CreateKey(std::string* key, std::string* iv) {
  return current_ && current_->CreateKey(key, iv);
}

bool Encrypt_Impl::ReservedOperation() { return current_ && current_->ReservedOperation(); }

int Encrypt_Impl::GetMethodType() const {
  return current_ ? current_->GetMethodType() : encrypt_method::kNone;
}

// Going back to an earlier id finds the same object, with its keys and stream position. Id 103 can
// be selected as well, though its Encrypt then fails for want of an algorithm.
bool Encrypt_Impl::SetMethod(int id) {
  if (!methods_.contains(id) && !AddMethod(CreateMethod(id))) return false;
  current_ = methods_.at(id);
  return true;
}

void Encrypt_Impl::GetLoadedMethods(std::list<int>* ids) const {
  for (const auto& [id, method] : methods_) ids->push_back(id);
}

bool Encrypt_Impl::AddMethod(std::shared_ptr<EncryptMethodInterface> method) {
  if (!method) return false;
  const int id = method->GetMethodType();
  // Replaces a kept method of the same id, but current_ holds on to the old object until SetMethod
  // is called again.
  methods_[id] = std::move(method);
  return true;
}

bool Encrypt_Impl::RemoveMethod(int id) {
  // current_ shares ownership, so a current method survives this. Selecting the id again later
  // builds a new object without keys.
  methods_.erase(id);
  return true;
}

std::unique_ptr<EncryptMethodInterface> Encrypt_Impl::CreateMethod(int id) const {
  const Method* method = FindMethod(id);
  if (!method) return nullptr;
  switch (method->family) {
    case Family::kCopy:
      return std::make_unique<Dummy_Encrypt>(id);
    case Family::kStream:
      return std::make_unique<Openssl_Encrypt_Stream>(id);
    case Family::kBlock:
      return std::make_unique<Openssl_Encrypt_Symmetry_Key>(id);
    case Family::kDigest:
      return std::make_unique<Openssl_Encrypt_Hash>(id);
  }
  return nullptr;
}

}  // namespace kbase
