#pragma once

// The base layer's diagnostics, which go to standard error and never to the application's log.
//
//   LOG(ERROR) << "Cannot watch " << name;     // INFO and WARNING print nothing.
//   CHECK(delegate) << "optional detail";      // A failed check ends the process,
//   CHECK_LT(slot, kSize);                     // so checks are for our own invariants only.

#include <memory>
#include <ostream>
#include <string>

namespace logging {

// Negative severities are verbosity levels.
using LogSeverity = int;
inline constexpr LogSeverity LOGGING_INFO = 0;
inline constexpr LogSeverity LOGGING_WARNING = 1;
inline constexpr LogSeverity LOGGING_ERROR = 2;
inline constexpr LogSeverity LOGGING_FATAL = 3;

constexpr bool ShouldCreateLogMessage(LogSeverity severity) { return severity >= LOGGING_ERROR; }

// Gathers the text of one statement and emits it when destroyed, leaving errno as it found it. A
// fatal message carries a backtrace and ends the process, unless a debugger lets it continue.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  // The fatal message of a failed CHECK.
  LogMessage(const char* file, int line, const char* condition);
  // The fatal message of a failed comparison; `result` comes from MakeCheckOpString.
  LogMessage(const char* file, int line, std::unique_ptr<std::string> result);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return *stream_; }

 private:
  const int saved_errno_;
  const LogSeverity severity_;
  const std::unique_ptr<std::ostream> stream_;
};

namespace internal {

// A stream that collects text whatever the host's locale, and the text that it has collected.
std::unique_ptr<std::ostream> MakeTextStream();
std::string TextOf(const std::ostream& text_stream);

// Gives both arms of a statement's conditional the type void.
struct Discard {
  void operator&(std::ostream&) const {}
};

}  // namespace internal

// "names (a vs. b)"
template <typename A, typename B>
std::unique_ptr<std::string> MakeCheckOpString(const A& a, const B& b, const char* names) {
  const auto text = internal::MakeTextStream();
  *text << names << " (" << a << " vs. " << b << ")";
  return std::make_unique<std::string>(internal::TextOf(*text));
}

}  // namespace logging

// Writes NUL-terminated UTF-16 text as UTF-8.
std::ostream& operator<<(std::ostream& stream, const char16_t* text);

#define LOG(severity)                                               \
  !::logging::ShouldCreateLogMessage(::logging::LOGGING_##severity) \
      ? (void)0                                                     \
      : ::logging::internal::Discard() &                            \
            ::logging::LogMessage(__FILE__, __LINE__, ::logging::LOGGING_##severity).stream()

#define CHECK(condition)                         \
  (condition) ? (void)0                          \
              : ::logging::internal::Discard() & \
                    ::logging::LogMessage(__FILE__, __LINE__, #condition).stream()

#define KIV_CHECK_OP(op, a, b)                                                                    \
  for (auto kiv_check_failure =                                                                   \
           [](const auto&left, const auto&right) {                                                \
             return left op right ? nullptr                                                       \
                                  : ::logging::MakeCheckOpString(left, right, #a " " #op " " #b); \
           }((a), (b));                                                                           \
       kiv_check_failure;)                                                                        \
  ::logging::LogMessage(__FILE__, __LINE__, std::move(kiv_check_failure)).stream()

#define CHECK_EQ(a, b) KIV_CHECK_OP(==, a, b)
#define CHECK_NE(a, b) KIV_CHECK_OP(!=, a, b)
#define CHECK_LT(a, b) KIV_CHECK_OP(<, a, b)
#define CHECK_LE(a, b) KIV_CHECK_OP(<=, a, b)
#define CHECK_GT(a, b) KIV_CHECK_OP(>, a, b)
#define CHECK_GE(a, b) KIV_CHECK_OP(>=, a, b)
