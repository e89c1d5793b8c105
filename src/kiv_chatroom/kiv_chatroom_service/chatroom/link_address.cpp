#include "kiv_chatroom/kiv_chatroom_service/chatroom/link_address.h"

#include <cstdint>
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
  const long number = std::strtol(pieces.back().c_str(), nullptr, 10);
  // A number that no port has would wrap round to another port; port 0 cannot be connected to.
  if (number < 0 || number > UINT16_MAX) KLOG_ERR("[chatroom]Parse Link Failed : {0}", address);
  port = number < 0 || number > UINT16_MAX ? 0 : static_cast<uint16_t>(number);
  if (pieces.size() == 2) {
    host = pieces.front();
    return;
  }
  host = address;
  kbase::StringReplaceAll("]:" + pieces.back(), "", host);
  kbase::StringReplaceAll("[", "", host);
}

}  // namespace kiv_chatroom::service
