/*
 * Builds the message stream and times the plain alternatives that the library is compared with.
 * The server pushes the same kind of stream that the reference loop works through, so both handle
 * messages of equal size and content. The loop runs on one thread in memory, without a network,
 * whereas the round trip measures the loopback network and little else. Input is prepared outside
 * the timed parts.
 */
#include "bench/references.h"

#include <json/json.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>
#include <unordered_set>

#include "bench/timing.h"
#include "tests/server/crypto.h"
#include "tests/server/protocol.h"
#include "tests/server/wire.h"

namespace kiv_bench {
namespace {

using namespace kiv_test;

// The size of a whole packet, its length prefix included. BareRoundTrip sends as many bytes, to
// stay comparable with a real message.
constexpr size_t kMessageBytes = 176;
constexpr size_t kTextBytes = 100;
// What lies between the length prefix and the tag map in a packet.
constexpr size_t kHeaderBytes = 5;
constexpr size_t kRememberedIds = 5000;
constexpr char kSessionKey[] = "1234567890123456";

// Besides the room number's digits, only the id varies in length, so MessageStream can use it to
// set the packet's size.
std::string Message(uint64_t room, std::string id) {
  const Tags message{{message_tag::kClientId, std::move(id)},
                     {message_tag::kType, "0"},
                     {message_tag::kAttachment, std::string(kTextBytes, 'x')},
                     {message_tag::kSenderNick, "Bobby"},
                     {message_tag::kTime, "1800000000000"},
                     {message_tag::kSender, "bob"},
                     {message_tag::kRoomId, std::to_string(room)},
                     {message_tag::kClientType, "4"}};
  return Encode(
      {.service = kRoomService, .command = room_command::kMessage, .body = Writer().Map(message)});
}

std::string ToJson(const Tags& message) {
  Json::Value json;
  json["client_msg_id"] = message.at(message_tag::kClientId);
  json["msg_type"] = TagNumber(message, message_tag::kType);
  json["msg_attach"] = message.at(message_tag::kAttachment);
  json["from_nick"] = message.at(message_tag::kSenderNick);
  json["time"] = TagNumber(message, message_tag::kTime);
  json["from_id"] = message.at(message_tag::kSender);
  json["room_id"] = TagNumber(message, message_tag::kRoomId);
  json["from_client_type"] = TagNumber(message, message_tag::kClientType);
  return json.toStyledString();
}

}  // namespace

std::string MessageStream(uint64_t room, uint64_t first, uint64_t count) {
  // The id fills what the other fields leave: if a packet without one took 150 bytes, ids would
  // have 26 digits. This holds while the length prefixes stay as wide as they were with an empty
  // id.
  const size_t id_bytes = kMessageBytes - Message(room, "").size();
  std::string stream;
  for (uint64_t number = first; number < first + count; ++number) {
    std::string id = std::to_string(number);
    // With 26 digits, number 42 becomes 24 zeros and then 42. A number must not have more digits
    // than id_bytes, or the subtraction would wrap around.
    stream += Message(room, id.insert(0, id_bytes - id.size(), '0'));
  }
  return stream;
}

double ReferenceLoopRate(uint64_t room, uint64_t count) {
  // Enciphered before the clock starts, as the server does for the library.
  const std::string sealed = Encipher(Cipher::kRc4, kSessionKey, MessageStream(room, 0, count));
  uint64_t written = 0;
  const double seconds = Seconds([&] {
    CipherState cipher(Cipher::kRc4, kSessionKey, CipherState::Direction::kDecipher);
    const std::string plain = cipher.Apply(sealed);
    std::unordered_set<std::string> seen;
    std::deque<std::string> oldest_first;
    for (Reader stream(plain); !stream.done();) {
      // The length prefix is read first and says how many bytes to take. The header is then
      // skipped to reach the map.
      const Tags message = Reader(stream.Raw(stream.Varint()).substr(kHeaderBytes)).Map();
      const std::string& id = message.at(message_tag::kClientId);
      // MessageStream's ids are distinct, so nothing is skipped here, but the lookup is part of
      // the work being timed.
      if (!seen.insert(id).second) continue;
      oldest_first.push_back(id);
      // The set and the queue hold the same ids. The 5001st message pushes out the first one,
      // which must leave the set before the queue drops the string that names it.
      if (oldest_first.size() > kRememberedIds) {
        seen.erase(oldest_first.front());
        oldest_first.pop_front();
      }
      // Adds one for a message whose JSON is not empty, which also makes the result depend on the
      // conversion.
      written += !ToJson(message).empty();
    }
  });
  return static_cast<double>(written) / seconds;
}

double BareRoundTrip(uint16_t echo_port, size_t count) {
  const sockaddr_in address{
      .sin_family = AF_INET, .sin_port = htons(echo_port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // Without this, TCP could hold back a small packet while earlier data is unacknowledged, and the
  // delay would be measured too.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("the echo port cannot be reached");
  }
  char bytes[kMessageBytes] = {};
  const double median = Median(TimeEach(count, [&] {
    send(fd, bytes, sizeof bytes, MSG_NOSIGNAL);
    // The echo may arrive in pieces, so this waits for all 176 bytes before the round trip counts
    // as over.
    recv(fd, bytes, sizeof bytes, MSG_WAITALL);
  }));
  close(fd);
  return median;
}

}  // namespace kiv_bench
