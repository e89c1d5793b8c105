// What the fuzz targets share: a private data folder, seeds for the corpus, and the few encoders
// that turn a readable input into what the library expects on the wire.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core_basics/link_frame.h"
#include "core_basics/property.h"
#include "extension/encrypt/encrypt.h"
#include "extension/file/app_data.h"
#include "extension/file/file_util.h"

namespace kiv_fuzz {

// Gives the process a data folder of its own, so that nothing touches the user's, and takes the
// proxies out of its environment. Call once, from LLVMFuzzerInitialize.
inline void PrepareProcess() {
  char folder[] = "/tmp/kiv_fuzz_XXXXXX";
  if (mkdtemp(folder) == nullptr) abort();
  setenv("XDG_DATA_HOME", folder, 1);
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    unsetenv(name);
  }
  kbase::SetAppDataBaseDir(folder);
  kbase::CreateDirectory(kbase::GetAppDataPath());
}

// Writes the seeds into the folder that KIV_FUZZ_SEEDS names, if any, for the corpus to start
// from. Call from LLVMFuzzerInitialize.
inline void OfferSeeds(const std::vector<std::string>& seeds) {
  const char* folder = getenv("KIV_FUZZ_SEEDS");
  if (folder == nullptr || *folder == '\0') return;
  kbase::CreateDirectory(folder);
  for (size_t index = 0; index < seeds.size(); ++index) {
    std::ofstream(std::string(folder) + "/seed_" + std::to_string(index), std::ios::binary)
        << seeds[index];
  }
}

inline std::string Base64(std::string_view bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                   reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(size));
  return text;
}

// One padded ECB message under `key`, as the service's peers make it.
inline std::string Encipher(int method, std::string_view key, std::string_view plain) {
  kbase::Encrypt_Impl cipher;
  std::string sealed;
  if (!cipher.SetMethod(method) || !cipher.SetEncryptKey(key) ||
      !cipher.Encrypt(plain.data(), plain.size(), &sealed)) {
    abort();
  }
  return sealed;
}

// One whole packet as it comes off the link, length prefix first. A code other than success is
// on the wire.
inline std::string Packet(uint8_t service, uint8_t command, uint16_t serial, std::string_view body,
                          uint32_t code = base::core::LinkFrame::kSuccess) {
  base::core::LinkFrame frame(service, command);
  frame.serial = serial;
  frame.result_code = code;
  if (code != base::core::LinkFrame::kSuccess) frame.tag |= base::core::LinkFrame::kHasResultCode;
  kbase::PackBuffer buffer;
  base::core::LinkPacker packer(buffer);
  frame.marshal(packer);
  kbase::Rawmable(body).marshal(packer);
  return std::string(packer.RewriteLength());
}

// A tag map's bytes.
inline std::string Tags(std::initializer_list<std::pair<const uint32_t, std::string>> tags) {
  base::core::Property property;
  for (const auto& [tag, value] : tags) property.put_string(tag, value);
  return kbase::MarshalToString(property);
}

}  // namespace kiv_fuzz
