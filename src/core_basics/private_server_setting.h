#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core_basics/guarded.h"
#include "extension/memory/singleton.h"

namespace base::core {

// What an application says about its own deployment of the service.
struct PrivateServerValues {
  bool enabled = false;

  // The server's public key for the handshake, in hexadecimal: modulus and exponent for RSA, x and
  // y for SM2. While `key1` is empty a built-in key is used. Never logged.
  std::string key1;
  std::string key2;
  uint32_t key_version = 0;
  bool use_test_server = false;  // Chooses between the two sets of built-in keys.

  bool use_httpdns = true;
  std::string lbs_address;
  std::vector<std::string> lbs_backup_addresses;
  std::string default_link_address;
  std::string default_link_address_ipv6;
  std::string probe_ipv4_url;
  std::string probe_ipv6_url;

  // Object storage.
  std::string vlt_lbs_address;
  std::string default_vlt_upload_address;
  std::string default_vlt_upload_host;
  std::string vlt_download_address;  // With "{bucket}" and "{object}" placeholders.
  std::vector<std::string> vlt_accelerate_hosts;
  std::string vlt_accelerate_address;
};

// The process-wide private-server values. From any thread, load() answers a copy and
// Update([](PrivateServerValues&) {...}) changes them, each under the record's lock.
class PrivateServerSetting : public kbase::Singleton<PrivateServerSetting>,
                             public Guarded<PrivateServerValues> {};

}  // namespace base::core
