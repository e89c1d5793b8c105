#include "base/logging.h"

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <locale>
#include <sstream>
#include <string_view>

#include "base/debug/debugger.h"
#include "base/debug/stack_trace.h"
#include "base/strings/string_util.h"
#include "base/strings/stringprintf.h"
#include "base/strings/utf_string_conversions.h"
#include "base/time/time.h"
#include "platform/signal_mask.h"

namespace logging {
namespace {

constexpr size_t kCrashDumpTextSize = 1024;

std::string SeverityName(LogSeverity severity) {
  constexpr const char* kNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};
  if (severity < 0) return "VERBOSE" + std::to_string(-int64_t{severity});
  return severity < std::ssize(kNames) ? kNames[severity] : "UNKNOWN";
}

std::string_view BaseName(const char* file) {
  const std::string_view path = file ? file : "";
  return path.substr(path.find_last_of("\\/") + 1);
}

}  // namespace

namespace internal {

std::unique_ptr<std::ostream> MakeTextStream() {
  auto stream = std::make_unique<std::ostringstream>();
  stream->imbue(std::locale::classic());
  return stream;
}

std::string TextOf(const std::ostream& text_stream) {
  return static_cast<const std::ostringstream&>(text_stream).str();
}

}  // namespace internal

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : saved_errno_(errno), severity_(severity), stream_(internal::MakeTextStream()) {
  base::Time::Exploded now;
  base::Time::Now().Explode(/*is_local=*/true, &now);
  stream() << base::StringPrintf("[%02d%02d/%02d%02d%02d:", now.month, now.day_of_month, now.hour,
                                 now.minute, now.second)
           << SeverityName(severity) << ':' << BaseName(file) << '(' << line << ")] ";
  // The statement's own arguments may read it.
  errno = saved_errno_;
}

LogMessage::LogMessage(const char* file, int line, const char* condition)
    : LogMessage(file, line, LOGGING_FATAL) {
  stream() << "Check failed: " << condition << ". ";
}

LogMessage::LogMessage(const char* file, int line, std::unique_ptr<std::string> result)
    : LogMessage(file, line, LOGGING_FATAL) {
  stream() << "Check failed: " << *result;
}

LogMessage::~LogMessage() {
  const bool fatal = severity_ == LOGGING_FATAL;
  if (fatal && !base::debug::BeingDebugged()) {
    stream() << '\n';
    base::debug::StackTrace().OutputToStream(&stream());
  }
  const std::string text = internal::TextOf(stream()) + '\n';
  if (ShouldCreateLogMessage(severity_)) {
    const platform::ScopedDiscardSigpipe no_sigpipe;
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
  }
  if (fatal) {
    char for_crash_dump[kCrashDumpTextSize + 1];
    base::strlcpy(for_crash_dump, text.c_str(), sizeof for_crash_dump);
    base::debug::Alias(for_crash_dump);
    base::debug::BreakDebugger();
  }
  errno = saved_errno_;
}

}  // namespace logging

std::ostream& operator<<(std::ostream& stream, const char16_t* text) {
  return text ? stream << base::UTF16ToUTF8(text) : stream;
}
