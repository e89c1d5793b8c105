/*
 * Books calls in an array sized once, so that a call never moves and the reference from Open stays
 * good. Open takes the next slot by a counter and fills it before raising `opened`; Find and
 * Select pass over slots whose flag is down. The reports and counts are filters run through
 * Select.
 */
#include "tests/e2e/chaos/ledger.h"

#include <utility>

namespace kiv_test {

using std::memory_order_relaxed;

void Ledger::Call::Answer(bool success) {
  if (success) succeeded.store(true, memory_order_relaxed);
  answers.fetch_add(1, memory_order_relaxed);
}

bool Ledger::IsFull() const {
  // With 70,000 slots this turns true at 69,000 calls, which leaves 1000 for those under way.
  constexpr size_t kReserve = 1000;
  return size_.load(memory_order_relaxed) + kReserve >= calls_.size();
}

Ledger::Call& Ledger::Open(std::string name, std::function<bool()> excused, bool may_answer_again) {
  const size_t number = size_.fetch_add(1, memory_order_relaxed);
  // Throws once the slots have run out.
  Call& call = calls_.at(number);
  call.number = number;
  call.name = std::move(name);
  call.excused = std::move(excused);
  call.may_answer_again = may_answer_again;
  // Last, as a thread that sees the flag reads the plain fields above.
  call.opened = true;
  return call;
}

Ledger::Call* Ledger::Find(size_t number) {
  return number < calls_.size() && calls_[number].opened ? &calls_[number] : nullptr;
}

size_t Ledger::CountSuccesses() const {
  return Count([](const Call& call) { return call.succeeded.load(); });
}

std::map<std::string, int> Ledger::Unanswered() const {
  // The excuse is asked for now, so it may have arisen after the call.
  return Select([](const Call& call) { return call.answers == 0 && !call.excused(); });
}

std::map<std::string, int> Ledger::AnsweredTwice() const {
  return Select([](const Call& call) { return call.answers > 1 && !call.may_answer_again; });
}

std::string Ledger::Summary() const {
  const size_t silent = Count([](const Call& call) { return call.answers == 0; });
  return std::to_string(size_) + " calls, " + std::to_string(CountSuccesses()) + " succeeded, " +
         std::to_string(silent) + " without an answer of their own";
}

std::map<std::string, int> Ledger::Select(const std::function<bool(const Call&)>& wanted) const {
  std::map<std::string, int> names;
  for (size_t number = 0, size = size_; number < size; ++number) {
    if (const Call& call = calls_[number]; call.opened && wanted(call)) ++names[call.name];
  }
  return names;
}

size_t Ledger::Count(const std::function<bool(const Call&)>& wanted) const {
  size_t total = 0;
  for (const auto& [name, count] : Select(wanted)) total += static_cast<size_t>(count);
  return total;
}

}  // namespace kiv_test
