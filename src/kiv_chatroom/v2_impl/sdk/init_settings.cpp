/*
 * Copies a V2KIVInitOption into two process-wide singletons, GlobalConfig and
 * PrivateServerSetting. applyInitOption is the way in: it fills GlobalConfig first, partly through
 * the link and database helpers, and turns to PrivateServerSetting last, if the option carries
 * private server settings. Both singletons are overwritten field by field, so a value that is
 * skipped here keeps what it held before.
 */
#include "kiv_chatroom/v2_impl/sdk/init_settings.h"

#include "core_basics/global_config.h"
#include "core_basics/private_server_setting.h"
#include "kiv_chatroom/v2_impl/utilities/conversions.h"

namespace v2 {
namespace {

using base::core::GlobalConfig;
using kstd::toStdString;

void applyLinkOption(const V2KIVLinkOption& option, GlobalConfig& config) {
  config.handShakeType = option.handShakeType;
  config.asymmetricEncryptionAlgorithm = option.asymmetricEncryptionAlgorithm;
  config.symmetricEncryptionAlgorithm = option.symmetricEncryptionAlgorithm;
  const V2KIVTlsOption& tls = option.tlsOption;
  config.sslConnection = tls.sslConnection;
  config.allowSelfSignedCert = tls.allowSelfSignedCert;
  config.skipHostCertCheck = tls.skipHostCertCheck;
  // An absent path makes no call, so a CA path that the config already holds stays in place.
  if (tls.clientCAFilePath) config.SetClientCAFilePath(toStdString(*tls.clientCAFilePath));
}

void applyDatabaseOption(const V2KIVDatabaseOption& option, GlobalConfig& config) {
  config.encryptionKey = toStdString(option.encryptionKey);
  config.enableBackup = option.enableBackup;
  config.enableRestore = option.enableRestore;
  config.backupFolder = toStdString(option.backupFolder);
  config.sqlcipherVersion = option.sqlcipherVersion;
  config.backupIntervalTimeInSeconds = option.backupIntervalTimeInSeconds;
}

void applyPrivateServerOption(const V2KIVPrivateServerOption& option,
                              base::core::PrivateServerValues& values) {
  values.enabled = true;
  const std::vector<std::string> addresses = toStdStringVector(option.lbsAddresses);
  // The first address becomes the main one and the rest the backups: {a, b, c} gives a, with
  // backups {b, c}. A single address empties the backup list. With no address both fields keep
  // their former values, and front() is not called on an empty vector.
  if (!addresses.empty()) {
    values.lbs_address = addresses.front();
    values.lbs_backup_addresses.assign(addresses.begin() + 1, addresses.end());
  }
  values.vlt_lbs_address = toStdString(option.vltLbsAddress);
  values.default_link_address = toStdString(option.defaultLinkAddress);
  values.default_link_address_ipv6 = toStdString(option.defaultLinkAddressIpv6);
  values.default_vlt_upload_address = toStdString(option.defaultVltUploadAddress);
  values.default_vlt_upload_host = toStdString(option.defaultVltUploadHost);
  values.vlt_download_address = toStdString(option.vltDownloadAddress);
  values.vlt_accelerate_hosts = toStdStringVector(option.vltAccelerateHosts);
  values.vlt_accelerate_address = toStdString(option.vltAccelerateAddress);
  values.probe_ipv4_url = toStdString(option.probeIpv4Url);
  values.probe_ipv6_url = toStdString(option.probeIpv6Url);
  values.key1 = toStdString(option.asymmetricEncryptionKeyA);
  values.key2 = toStdString(option.asymmetricEncryptionKeyB);
  values.key_version = option.asymmetricEncryptionKeyVersion;
}

}  // namespace

void applyInitOption(const V2KIVInitOption& option) {
  const auto config = GlobalConfig::GetInstance();
  config->appkey = toStdString(option.appkey);
  config->sdkLogLevel = option.basicOption.sdkLogLevel;
  config->customClientType = static_cast<int32_t>(option.basicOption.customClientType);
  config->useHttps = option.basicOption.useHttps;
  applyLinkOption(option.linkOption, *config);
  applyDatabaseOption(option.databaseOption, *config);
  config->fcsAuthType = option.fcsOption.fcsAuthType;
  config->customAuthRefer = toStdString(option.fcsOption.customAuthRefer);
  config->customAuthUA = toStdString(option.fcsOption.customAuthUA);

  // useHttpdns is copied along with the private server values, so without them it is not applied
  // here.
  if (!option.privateServerOption) return;
  // The lambda refers to option by reference, so it has to run before this function returns.
  base::core::PrivateServerSetting::GetInstance()->Update([&](auto& values) {
    applyPrivateServerOption(*option.privateServerOption, values);
    values.use_httpdns = option.basicOption.useHttpdns;
  });
}

}  // namespace v2
