#include "extension/encrypt/digest.h"

#include <cstring>

#include "extension/encrypt/encrypt_methods.h"
#include "extension/strings/string_util.h"

namespace kbase {
namespace {

std::string HexDigest(int method, std::string_view input) {
  std::string digest;
  Openssl_Encrypt_Hash(method).Encrypt(input.data(), input.size(), &digest);
  return BinaryToHexString(digest);
}

}  // namespace

std::string GetStringMd5(std::string_view input) { return HexDigest(encrypt_method::kMd5, input); }

std::string GetStringSha1(std::string_view input) {
  return HexDigest(encrypt_method::kSha1, input);
}

uint32_t MD5Sum(const void* data, size_t length, char* out) {
  if (!out) return kMd5SumFailed;
  const std::string digest = GetStringMd5({static_cast<const char*>(data), length});
  if (digest.empty()) return kMd5SumFailed;
  std::memcpy(out, digest.c_str(), kMd5TextSize);
  return 0;
}

}  // namespace kbase
