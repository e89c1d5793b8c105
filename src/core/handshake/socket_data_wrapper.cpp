#include "core/handshake/socket_data_wrapper.h"

#include <utility>

#include "core_basics/link_frame.h"
#include "extension/exception.h"

namespace base::core {
namespace {

// Whatever has arrived is a unit.
class SocketDataWrapper_Stream final : public ISocketDataWarpper {
 public:
  void Feed(std::string received) override {
    waiting_ = waiting_.empty() ? std::move(received) : std::move(waiting_) + received;
  }

  std::optional<std::string_view> Next() override {
    unit_ = std::exchange(waiting_, {});
    if (unit_.empty()) return std::nullopt;
    return unit_;
  }

  void Wrap(std::string_view unit, ByteQueue& out) const override { out.Append(unit); }

 private:
  std::string waiting_;
  std::string unit_;
};

class SocketDataWrapper_Block final : public ISocketDataWarpper {
 public:
  void Feed(std::string received) override { stream_.Append(received); }

  std::optional<std::string_view> Next() override {
    using Status = kbase::VarintPrefix::Status;
    stream_.Consume(std::exchange(handed_out_, 0));

    const auto prefix = kbase::VarintPrefix::Read(stream_.bytes());
    // A length prefix can straddle two reads, so its first bytes wait here for the rest.
    if (prefix.status == Status::kIncomplete) return std::nullopt;
    if (prefix.status == Status::kTooLong) {
      throw kbase::KException("Variable length quantity is too long", kErrorDamagedStream);
    }
    if (prefix.value > kMaxUnitSize) {
      throw kbase::KException("Enciphered unit is too large", kErrorDamagedStream);
    }
    if (prefix.size + prefix.value > stream_.size()) return std::nullopt;

    handed_out_ = prefix.size + prefix.value;
    return stream_.bytes().substr(prefix.size, prefix.value);
  }

  void Wrap(std::string_view unit, ByteQueue& out) const override {
    out.Append(kbase::Varint(static_cast<uint32_t>(unit.size())).bytes());
    out.Append(unit);
  }

 private:
  static constexpr size_t kBlockSize = 16;
  // The largest packet with its own prefix, padded.
  static constexpr size_t kMaxUnitSize =
      ((kbase::kMaxVarintBytes + kMaxPacketLength) / kBlockSize + 1) * kBlockSize;

  ByteQueue stream_;
  size_t handed_out_ = 0;  // The last unit, which stays in the queue while the caller reads it.
};

}  // namespace

std::unique_ptr<ISocketDataWarpper> MakeSocketDataWrapper(bool is_block_cipher) {
  if (is_block_cipher) return std::make_unique<SocketDataWrapper_Block>();
  return std::make_unique<SocketDataWrapper_Stream>();
}

}  // namespace base::core
