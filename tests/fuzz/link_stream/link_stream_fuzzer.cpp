// A link's received bytes, from the socket to the packets' headers: the cipher's framing, the
// cipher, the stream parser and the frame reader, as a link socket drives them.
//
// The first byte chooses RC4, AES-128 or SM4, and whether the rest arrives as it stands (damaged
// cipher text) or is a list of plain units that the target enciphers first with the session's own
// key (so that the parser sees whatever the peer chose to send). The second byte is the size of
// the reads that the stream arrives in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/handshake/socket_data_wrapper.h"
#include "core/handshake/symmetric_algorithm.h"
#include "core/link/stream_parser.h"
#include "core_basics/link_frame.h"
#include "extension/exception.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

using base::core::SymmetricEncryptAlgorithmIndex;

constexpr SymmetricEncryptAlgorithmIndex kCiphers[] = {
    SymmetricEncryptAlgorithmIndex::kRc4,
    SymmetricEncryptAlgorithmIndex::kAes128,
    SymmetricEncryptAlgorithmIndex::kSm4,
};
constexpr uint8_t kRawStream = 0x80;

// Reads each packet's header as the core does, and the rest of it as a tag map.
class FrameReader final : public base::core::ILinkSocketCallback {
 public:
  void OnLinkAttempt(const std::string&, const std::string&, uint16_t, int32_t, uint32_t, uint32_t,
                     bool, const std::string&) override {}
  void OnConnect(uint32_t) override {}
  void OnDisconnect(uint32_t, const std::string&, bool) override {}
  void OnReceivePacket(const kbase::Unpack& packet) override {
    base::core::LinkFrame frame;
    frame.unmarshal(packet);
    if (frame.tag & base::core::LinkFrame::kCompressed) (void)packet.pop_uint32();
    while (!packet.empty()) (void)packet.pop_varstr_view();
  }
  void OnParseError() override {}
  bool IsHeartbeatAllowed() override { return false; }
  void OnPingTimeout(const std::string&, uint16_t, uint32_t, uint32_t) override {}
  bool ShouldReportDisconnectOnClose() override { return false; }
  std::string GetTraceId() override { return {}; }
  bool SkipLinkKeepReport() override { return true; }
};

// A unit: a two-byte size, little end first, then that many bytes or what is left.
std::string Seed(uint8_t mode, uint8_t read_size, const std::string& unit) {
  std::string seed{static_cast<char>(mode), static_cast<char>(read_size)};
  seed += static_cast<char>(unit.size() & 0xFF);
  seed += static_cast<char>(unit.size() >> 8);
  return seed + unit;
}

// Packets as the service sends them: a push, a refusal, a reply, and a deflated body, each
// whole and twice in small reads.
std::vector<std::string> Seeds() {
  const std::string packets[] = {
      kiv_fuzz::Packet(13, 7, 0, kiv_fuzz::Tags({{1, "hi"}, {4, "text"}})),
      kiv_fuzz::Packet(13, 8, 2, {}, 404),
      kiv_fuzz::Packet(6, 3, 1, std::string("\x05\x00\x00\x00\x00\x00\x00\x00", 8)),
      kiv_fuzz::Packet(13, 7, 0, std::string("\x10\x00\x00\x00\x78\x9c\x03\x00", 8)),
  };
  std::vector<std::string> seeds;
  for (uint8_t cipher = 0; cipher < 3; ++cipher) {
    for (const std::string& packet : packets) {
      seeds.push_back(Seed(cipher, 0, packet));
      seeds.push_back(Seed(cipher, 3, packet + packet));
    }
  }
  seeds.push_back(std::string("\x80\x07") + std::string(40, 'x'));
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kiv_fuzz::PrepareProcess();
  kiv_fuzz::OfferSeeds(Seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto cipher = base::core::SymmetricEncryptAlgorithm::Create(kCiphers[data[0] % 3]);
  if (!cipher) abort();
  const bool raw = data[0] & kRawStream;
  const size_t read_size = data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

  const auto sender = base::core::MakeSocketDataWrapper(cipher->IsBlockCipher());
  std::string stream;
  if (raw) {
    stream = rest;
  } else {
    base::core::ByteQueue wrapped;
    for (std::string_view units = rest; !units.empty();) {
      size_t unit_size = static_cast<uint8_t>(units[0]);
      if (units.size() > 1) unit_size |= static_cast<size_t>(static_cast<uint8_t>(units[1])) << 8;
      units.remove_prefix(std::min<size_t>(2, units.size()));
      const std::string_view unit = units.substr(0, unit_size);
      units.remove_prefix(unit.size());
      std::string sealed;
      if (!cipher->Encrypt(unit, &sealed)) abort();
      sender->Wrap(sealed, wrapped);
    }
    stream = wrapped.bytes();
  }

  // As the link socket receives: each read is fed, and every whole unit goes to the parser.
  const auto reader = std::make_shared<FrameReader>();
  base::core::StreamParser parser("[fuzz]", [&] { return reader; });
  const auto receiver = base::core::MakeSocketDataWrapper(cipher->IsBlockCipher());
  try {
    for (std::string_view left = stream; !left.empty();) {
      const std::string_view read = left.substr(0, read_size == 0 ? left.size() : read_size);
      left.remove_prefix(read.size());
      receiver->Feed(std::string(read));
      while (const auto unit = receiver->Next()) {
        std::string plain;
        if (!cipher->Decrypt(*unit, &plain)) return 0;  // The link would end here.
        if (!parser.Feed(plain)) return 0;
      }
    }
  } catch (const kbase::KException&) {
    // A damaged stream ends the link.
  }
  return 0;
}
