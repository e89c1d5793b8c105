#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace quicclient {

// A stream's outgoing bytes. They stay where they are until the server has acknowledged them,
// because ngtcp2 reads them again to repair a loss.
class SendBuffer {
 public:
  void Append(std::string bytes) {
    if (!bytes.empty()) pieces_.push_back(std::move(bytes));
  }

  // The next bytes to send; empty when all are on their way.
  std::string_view unsent() const {
    return next_ < pieces_.size() ? std::string_view(pieces_[next_]).substr(sent_) : "";
  }

  // No more than unsent() gave.
  void MarkSent(size_t count) {
    sent_ += count;
    if (next_ < pieces_.size() && sent_ == pieces_[next_].size()) {
      ++next_;
      sent_ = 0;
    }
  }

  void MarkAcknowledged(size_t count) {
    acknowledged_ += count;
    while (next_ > 0 && acknowledged_ >= pieces_.front().size()) {
      acknowledged_ -= pieces_.front().size();
      pieces_.pop_front();
      --next_;
    }
  }

 private:
  std::deque<std::string> pieces_;
  size_t acknowledged_ = 0;  // Of the first piece.
  size_t next_ = 0;          // The piece that is being sent,
  size_t sent_ = 0;          // and how much of it has been.
};

}  // namespace quicclient
