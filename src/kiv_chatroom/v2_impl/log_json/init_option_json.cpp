#include "kiv_chatroom/v2_impl/log_json/log_json.h"

namespace v2 {

void toJson(JsonWriter& writer, const V2KIVBasicOption& option) {
  writer.write("useHttps", option.useHttps);
  writer.write("useHttpdns", option.useHttpdns);
  writer.write("enableCloudConversation", option.enableCloudConversation);
  writer.write("enableCloudFriendAddApplication", option.enableCloudFriendAddApplication);
  writer.write("enableCloudTeamJoinActionInfo", option.enableCloudTeamJoinActionInfo);
  writer.write("enableConversationIncrementalSyncNotify",
               option.enableConversationIncrementalSyncNotify);
  writer.write("customClientType", option.customClientType);
  writer.write("customTag", option.customTag);
  writer.write("logMaxSize", option.logMaxSize);
  writer.write("logReserveDays", option.logReserveDays);
  writer.write("sdkLogLevel", option.sdkLogLevel);
  writer.write("customizeLogCollectionDirectory", option.customizeLogCollectionDirectory);
  writer.write("disableAppNap", option.disableAppNap);
  writer.write("enableOrvex", option.enableOrvex);
  writer.write("teamNotificationBadge", option.teamNotificationBadge);
  writer.write("reduceUnreadOnMessageRecall", option.reduceUnreadOnMessageRecall);
  writer.write("conversationSnapshot", option.conversationSnapshot);
  writer.write("orvexDataEndpoint", option.orvexDataEndpoint);
  writer.write("sdkType", option.sdkType);
  writer.write("logCallback", option.logCallback);
}

void toJson(JsonWriter& writer, const V2KIVLinkArrangementRule& rule) {
  writer.write("type", rule.type);
  writer.write("count", rule.count);
}

void toJson(JsonWriter& writer, const V2KIVTlsOption& option) {
  writer.write("sslConnection", option.sslConnection);
  writer.write("allowSelfSignedCert", option.allowSelfSignedCert);
  writer.write("skipHostCertCheck", option.skipHostCertCheck);
  writer.write("clientCAFilePath", option.clientCAFilePath);
}

void toJson(JsonWriter& writer, const V2KIVLinkOption& option) {
  writer.write("linkTimeout", option.linkTimeout);
  writer.write("protocolTimeout", option.protocolTimeout);
  writer.write("handShakeType", option.handShakeType);
  writer.write("asymmetricEncryptionAlgorithm", option.asymmetricEncryptionAlgorithm);
  writer.write("symmetricEncryptionAlgorithm", option.symmetricEncryptionAlgorithm);
  writer.write("linkArrangementRules", option.linkArrangementRules);
  writer.write("tlsOption", option.tlsOption);
}

void toJson(JsonWriter& writer, const V2KIVDatabaseOption& option) {
  writer.writeMasked("encryptionKey", option.encryptionKey);
  writer.write("enableBackup", option.enableBackup);
  writer.write("enableRestore", option.enableRestore);
  writer.write("backupFolder", option.backupFolder);
  writer.write("sqlcipherVersion", option.sqlcipherVersion);
  writer.write("backupIntervalTimeInSeconds", option.backupIntervalTimeInSeconds);
}

void toJson(JsonWriter& writer, const V2KIVFcsOption& option) {
  writer.write("fcsAuthType", option.fcsAuthType);
  writer.write("customAuthRefer", option.customAuthRefer);
  writer.write("customAuthUA", option.customAuthUA);
  writer.write("sslVerify", option.sslVerify);
}

void toJson(JsonWriter& writer, const V2KIVPrivateServerOption& option) {
  writer.write("ipProtocolVersion", option.ipProtocolVersion);
  writer.write("lbsAddresses", option.lbsAddresses);
  writer.write("vltLbsAddress", option.vltLbsAddress);
  writer.write("defaultLinkAddress", option.defaultLinkAddress);
  writer.write("defaultLinkAddressIpv6", option.defaultLinkAddressIpv6);
  writer.write("defaultVltUploadAddress", option.defaultVltUploadAddress);
  writer.write("defaultVltUploadHost", option.defaultVltUploadHost);
  writer.write("vltDownloadAddress", option.vltDownloadAddress);
  writer.write("vltAccelerateHosts", option.vltAccelerateHosts);
  writer.write("vltAccelerateAddress", option.vltAccelerateAddress);
  writer.write("vltMaxUploadPartSize", option.vltMaxUploadPartSize);
  writer.write("probeIpv4Url", option.probeIpv4Url);
  writer.write("probeIpv6Url", option.probeIpv6Url);
  writer.writeMasked("asymmetricEncryptionKeyA", option.asymmetricEncryptionKeyA);
  writer.writeMasked("asymmetricEncryptionKeyB", option.asymmetricEncryptionKeyB);
  writer.write("asymmetricEncryptionKeyVersion", option.asymmetricEncryptionKeyVersion);
}

void toJson(JsonWriter& writer, const V2KIVInitOption& option) {
  writer.writeMasked("appkey", option.appkey);
  writer.write("appDataPath", option.appDataPath);
  writer.write("basicOption", option.basicOption);
  writer.write("linkOption", option.linkOption);
  writer.write("databaseOption", option.databaseOption);
  writer.write("fcsOption", option.fcsOption);
  writer.write("privateServerOption", option.privateServerOption);
}

}  // namespace v2
