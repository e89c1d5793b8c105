#include "kiv_chatroom/kiv_chatroom_service/chatroom/link_address.h"

#include <cstdlib>
#include <list>

#include "extension/log/log.h"
#include "extension/strings/string_util.h"

namespace kiv_chatroom::service {

void ParseLinkAddress(const std::string& address, std::string& host, uint16_t& port) {
  const std::list<std::string> pieces = kbase::StringTokenize(address, ":");
  if (pieces.size() < 2) {
    KLOG_ERR("[chatroom]Parse Link Failed : {0}", address);
    return;
  }
  port = static_cast<uint16_t>(std::strtol(pieces.back().c_str(), nullptr, 10));
  if (pieces.size() == 2) {
    host = pieces.front();
    return;
  }
  host = address;
  kbase::StringReplaceAll("]:" + pieces.back(), "", host);
  kbase::StringReplaceAll("[", "", host);
}

}  // namespace kiv_chatroom::service
