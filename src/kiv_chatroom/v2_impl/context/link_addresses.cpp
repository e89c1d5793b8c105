#include "kiv_chatroom/v2_impl/context/link_addresses.h"

#include <cstdlib>
#include <utility>

#include "kiv_chatroom/v2_impl/context/callback_dispatcher.h"
#include "kiv_chatroom/v2_impl/protocol/protocol_json.h"
#include "kiv_chatroom/v2_impl/utilities/errors.h"

namespace v2 {

std::optional<LinkAddress> LinkAddress::parse(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == 0 || colon == std::string::npos) return std::nullopt;
  const long port = std::strtol(text.c_str() + colon + 1, nullptr, 10);
  if (port < 1 || port > UINT16_MAX) return std::nullopt;
  return LinkAddress{text, text.substr(0, colon), static_cast<uint16_t>(port)};
}

kstd::optional<V2KIVError> getLinkAddresses(uint32_t instanceId, const kstd::string& roomId,
                                            const V2KIVChatroomEnterParams& params,
                                            std::vector<LinkAddress>& addresses) {
  if (!params.linkProvider) {
    return makeError(V2KIV_ERROR_CODE_INVALID_PARAMETER, {"linkProvider", "null"});
  }
  kstd::vector<kstd::string> texts;
  if (!runApplicationCode(instanceId, "linkProvider",
                          [&] { texts = params.linkProvider(roomId, params.accountId); })) {
    return makeError(V2KIV_ERROR_CODE_CALLBACK_FAILED, {"callback", "linkProvider"});
  }
  if (texts.empty()) return makeError(V2KIV_ERROR_CODE_CALLBACK_FAILED, {"linkAddresses", "empty"});

  std::vector<LinkAddress> parsed;
  for (const kstd::string& text : texts) {
    auto address = LinkAddress::parse(kstd::toStdString(text));
    if (!address) {
      return makeError(V2KIV_ERROR_CODE_CALLBACK_FAILED,
                       {"linkAddresses", toJsonArrayString(texts)});
    }
    parsed.push_back(std::move(*address));
  }
  addresses = std::move(parsed);
  return kstd::nullopt;
}

}  // namespace v2
