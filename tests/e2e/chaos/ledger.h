#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kiv_test {

// Every call that promises an answer, and the answers that it has had. Any thread; like the dice,
// it takes no lock.
class Ledger {
 public:
  struct Call {
    void Answer(bool succeeded);

    size_t number = 0;
    std::string name;
    // Whether one of the cases has come about in which the guides promise no answer.
    std::function<bool()> excused;
    // Whether the guides allow answers after the first, as they do for a message.
    bool may_answer_again = false;
    std::atomic<bool> opened = false;
    std::atomic<int> answers = 0;
    std::atomic<bool> succeeded = false;
  };

  explicit Ledger(size_t capacity) : calls_(capacity) {}

  // No more calls may be begun. There is room left for those that have been.
  bool IsFull() const;
  Call& Open(std::string name, std::function<bool()> excused, bool may_answer_again = false);
  // Null for a number that no call has.
  Call* Find(size_t number);

  size_t CountSuccesses() const;
  // The names of the calls that are owed an answer, and of those with more answers than they may
  // have, each with a count.
  std::map<std::string, int> Unanswered() const;
  std::map<std::string, int> AnsweredTwice() const;
  std::string Summary() const;

 private:
  std::map<std::string, int> Select(const std::function<bool(const Call&)>& wanted) const;
  size_t Count(const std::function<bool(const Call&)>& wanted) const;

  std::vector<Call> calls_;
  std::atomic<size_t> size_ = 0;
};

}  // namespace kiv_test
