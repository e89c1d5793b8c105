// Content delivery's answers, as both message pullers read them. The first byte chooses the reader
// and whether the rest is a whole reply or a message list that the target enciphers itself, so
// that the list's reader is reached past the cipher.
#include <cstdint>
#include <string>

#include "core/cdn/cdn_format.h"
#include "kiv_chatroom/kiv_chatroom_service/cdn/cdn_reply.h"
#include "kiv_chatroom/v2_impl/cdn/cdn_reply.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

namespace service = kiv_chatroom::service;

constexpr char kKey[] = "0123456789abcdef";

enum Mode : uint8_t {
  kWholeReply = 0,
  kEncipheredList = 1,
  kPlainList = 2,
};

std::string ReplyWithList(const std::string& list, bool enciphered) {
  const std::string data =
      enciphered
          ? kiv_fuzz::Base64(kiv_fuzz::Encipher(kbase::encrypt_method::kAes128Ecb, kKey, list))
          : list;
  std::string quoted;
  for (const char c : data) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    quoted += c;
  }
  return R"({"code": 200, "c": 3, "pis": 5, "ptm": 900, "e": )" +
         std::string(enciphered ? "true" : "false") + R"(, "data": ")" + quoted + "\"}";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kiv_fuzz::PrepareProcess();
  kiv_fuzz::OfferSeeds({
      std::string(1, kWholeReply) + R"({"code": 404, "timestamp": 1700000000000})",
      std::string(1, kWholeReply) + R"({"code": 200, "data": "[{\"1\": \"a\", \"7\": 5}]"})",
      std::string(1, kEncipheredList) +
          R"([{"1": "m1", "2": 100, "4": "text", "5": 0, "20": "{\"a\":1}"}, {"x": [1]}, 7])",
      std::string(1, kPlainList) + R"([{"1": "m2", "3": "acc", "4": "hello", "26": "1"}])",
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  const bool c_line = data[0] & 0x80;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string body =
      mode == kWholeReply ? rest : ReplyWithList(rest, mode == kEncipheredList);

  if (c_line) {
    service::CDNInfo info;
    info.decrypt_type = service::CDNInfo::kAes128Ecb;
    info.decrypt_key = kiv_fuzz::Base64(kKey);
    (void)service::ReadCDNReply(body, info);
  } else {
    (void)v2::readCdnReply(body, kKey, nullptr);
  }
  return 0;
}
