#include "extension/log/log.h"

#include <pthread.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <limits>

#include "extension/log/log_clock.h"
#include "extension/log/logger.h"
#include "extension/strings/string_util.h"

namespace kbase {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Holds the prefix and the usual arguments, so that most lines are allocated once.
constexpr size_t kSpareLineCapacity = 192;

std::string_view LevelName(int level) {
  switch (level) {
    case LV_ERR:
      return "LV_ERR";
    case LV_WAR:
      return "LV_WAR";
    case LV_APP:
      return "LV_APP";
    case LV_PRO:
      return "LV_PRO";
    default:
      return {};
  }
}

// A thread's "[03-01 09:05:03.042 812-96][". Within a second only three digits of it change.
class LinePrefix {
 public:
  std::string_view At(int64_t time_ms) {
    if (length_ == 0 || time_ms / kMsPerSecond != second_) Format(time_ms);
    const int millisecond = static_cast<int>(time_ms % kMsPerSecond);
    text_[kMillisecondOffset] = static_cast<char>('0' + millisecond / 100);
    text_[kMillisecondOffset + 1] = static_cast<char>('0' + millisecond / 10 % 10);
    text_[kMillisecondOffset + 2] = static_cast<char>('0' + millisecond % 10);
    return {text_, length_};
  }

  void Forget() { length_ = 0; }

 private:
  static constexpr size_t kMillisecondOffset = std::string_view("[03-01 09:05:03.").size();

  void Format(int64_t time_ms) {
    const std::tm& time = LocalLogTime(time_ms);
    second_ = time_ms / kMsPerSecond;
    length_ = static_cast<size_t>(
        std::snprintf(text_, sizeof text_, "[%02d-%02d %02d:%02d:%02d.000 %d-%d][", time.tm_mon + 1,
                      time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, getpid(), gettid()));
  }

  int64_t second_ = 0;
  size_t length_ = 0;
  char text_[96] = {};
};

LinePrefix& ThreadLinePrefix() {
  thread_local LinePrefix prefix;
  return prefix;
}

// The thread that forks lives on in the child under other ids. Registered as the library loads: a
// registration made at the first line could be half done in the thread that holds it when another
// thread forks, and the child would wait for it for ever.
[[maybe_unused]] const int g_prefix_fork_handler =
    pthread_atfork(nullptr, nullptr, [] { ThreadLinePrefix().Forget(); });

template <size_t Size, typename... Number>
std::string_view ToChars(char (&buffer)[Size], Number... number) {
  return {buffer, std::to_chars(buffer, buffer + Size, number...).ptr};
}

}  // namespace

std::string MaskSecretIn(std::string text, std::string_view secret) {
  StringReplaceAll(secret, MaskSecret(secret), text);
  return text;
}

ZLLogHelper::ZLLogHelper(IZLlogWriter* writer) noexcept
    : writer_(writer), start_ms_(LogClockMs()) {}

ZLLogHelper::~ZLLogHelper() {
  try {
    if (line_.empty()) SetLevelFormat(level_, {});
    line_ += kLineEnd;
    if (writer_) {
      writer_->Write(level_, line_);
    } else if (IsLogLevelOn(level_)) {
      Logger::GetInstance()->Write(level_, std::move(line_));
    }
  } catch (...) {
    // Neither a lack of memory nor the application's callback may fail the code that logs.
  }
}

ZLLogHelper& ZLLogHelper::SetLevelFormat(int level, std::string_view format) {
  level_ = level;
  line_.reserve(format.size() + kSpareLineCapacity);
  line_.assign(ThreadLinePrefix().At(start_ms_)).append(LevelName(level)).push_back(']');
  unfilled_ = line_.size();
  line_ += format;
  return *this;
}

ZLLogHelper& ZLLogHelper::operator<<(std::string_view text) {
  char buffer[16] = "{";
  char* end = std::to_chars(buffer + 1, std::end(buffer) - 1, next_argument_++).ptr;
  *end++ = '}';
  const std::string_view placeholder(buffer, end);

  const size_t position = line_.find(placeholder, unfilled_);
  if (position != std::string::npos) {
    line_.replace(position, placeholder.size(), text);
    unfilled_ = position + text.size();
  }
  return *this;
}

ZLLogHelper& ZLLogHelper::operator<<(const char* text) {
  return *this << std::string_view(text ? text : "");
}

ZLLogHelper& ZLLogHelper::AddNumber(int64_t value) {
  char buffer[24];
  return *this << ToChars(buffer, value);
}

ZLLogHelper& ZLLogHelper::AddNumber(uint64_t value) {
  char buffer[24];
  return *this << ToChars(buffer, value);
}

ZLLogHelper& ZLLogHelper::AddNumber(double value) {
  constexpr int kDecimals = 6;
  char buffer[std::numeric_limits<double>::max_exponent10 + kDecimals + 4];
  return *this << ToChars(buffer, value, std::chars_format::fixed, kDecimals);
}

}  // namespace kbase
