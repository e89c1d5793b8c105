#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// Log statements, usable on any thread:
//
//   KLOG_APP("[api]chatroom.call enter, room:{0}", room_id);
//   KLOG_ERR("login failed, code: {0}, token: {1}", code, kbase::MaskSecret(token));
//
// Arguments are texts, booleans, numbers or enumerators. A statement that would not be written
// costs one atomic read: its arguments are not evaluated. To open the log, see logger.h.
#define KLOG(level, ...)                                                               \
  do {                                                                                 \
    if (::kbase::IsLogLevelOn(level)) ::kbase::internal::WriteLog(level, __VA_ARGS__); \
  } while (false)

#define KLOG_ERR(...) KLOG(::kbase::LV_ERR, __VA_ARGS__)
#define KLOG_WAR(...) KLOG(::kbase::LV_WAR, __VA_ARGS__)
#define KLOG_APP(...) KLOG(::kbase::LV_APP, __VA_ARGS__)
#define KLOG_PRO(...) KLOG(::kbase::LV_PRO, __VA_ARGS__)

namespace kbase {

// Smaller is more severe. Any other number is a level too, one without a name.
enum LogLevel : int { LV_ERR = 2, LV_WAR = 3, LV_APP = 5, LV_PRO = 6 };

// What stands in the log for a token, key or password: "***", or nothing for an empty one.
inline const char* MaskSecret(std::string_view secret) { return secret.empty() ? "" : "***"; }

// As many asterisks as the secret has bytes.
inline std::string MaskSecretKeepingLength(std::string_view secret) {
  return std::string(secret.size(), '*');
}

// `text` (a URL, a request body) with every occurrence of `secret` masked.
std::string MaskSecretIn(std::string text, std::string_view secret);

// Takes finished lines in place of the logger.
class IZLlogWriter {
 public:
  virtual ~IZLlogWriter() = default;
  virtual void Write(int /*level*/, const std::string& /*line*/) {}
};

// One statement. It notes the time when it is made and hands its line over when it is destroyed.
// Argument k replaces the first "{k}" after the previous replacement, and is lost if there is none.
class ZLLogHelper {
 public:
  // Without a writer the line goes to the logger.
  explicit ZLLogHelper(IZLlogWriter* writer = nullptr) noexcept;
  ~ZLLogHelper();
  ZLLogHelper(const ZLLogHelper&) = delete;
  ZLLogHelper& operator=(const ZLLogHelper&) = delete;

  // Comes before the arguments.
  ZLLogHelper& SetLevelFormat(int level, std::string_view format);

  ZLLogHelper& operator<<(std::string_view text);
  ZLLogHelper& operator<<(const char* text);

  template <typename T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T> ZLLogHelper& operator<<(T value) {
    if constexpr (std::is_enum_v<T>) {
      return *this << static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::same_as<T, bool>) {
      return *this << (value ? "true" : "false");
    } else if constexpr (std::floating_point<T>) {
      return AddNumber(static_cast<double>(value));
    } else if constexpr (std::is_signed_v<T>) {
      return AddNumber(static_cast<int64_t>(value));
    } else {
      return AddNumber(static_cast<uint64_t>(value));
    }
  }

 private:
  ZLLogHelper& AddNumber(int64_t value);
  ZLLogHelper& AddNumber(uint64_t value);
  ZLLogHelper& AddNumber(double value);

  IZLlogWriter* const writer_;
  const int64_t start_ms_;
  int level_ = LV_PRO;
  unsigned next_argument_ = 0;
  // The prefix and the format, whose placeholders are filled in place from `unfilled_` on.
  std::string line_;
  size_t unfilled_ = 0;
};

namespace internal {

// The open logger's maximum level; below every level while no log is open.
extern std::atomic<int64_t> g_written_log_level;

template <typename... Arguments>
void WriteLog(int level, std::string_view format, const Arguments&... arguments) {
  ZLLogHelper statement;
  statement.SetLevelFormat(level, format);
  ((statement << arguments), ...);
}

}  // namespace internal

// Whether a statement of this level would be written. Guards work that only a log line needs.
inline bool IsLogLevelOn(int level) {
  return level <= internal::g_written_log_level.load(std::memory_order_relaxed);
}

}  // namespace kbase
