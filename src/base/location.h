#pragma once

#include <string>

namespace tracked_objects {

// The address to which this call returns.
const void* GetProgramCounter();

// The place from which a task was posted. The texts are literals and are not copied.
class Location {
 public:
  constexpr Location() = default;
  constexpr Location(const char* function_name, const char* file_name, int line_number,
                     const void* program_counter)
      : function_name_(function_name),
        file_name_(file_name),
        line_number_(line_number),
        program_counter_(program_counter) {}

  // The caller's place; as a default argument, the place of the call that omits the argument.
  static Location Current(const char* function_name = __builtin_FUNCTION(),
                          const char* file_name = __builtin_FILE(),
                          int line_number = __builtin_LINE(),
                          const void* program_counter = GetProgramCounter()) {
    return Location(function_name, file_name, line_number, program_counter);
  }

  const char* function_name() const { return function_name_; }
  const char* file_name() const { return file_name_; }
  int line_number() const { return line_number_; }
  const void* program_counter() const { return program_counter_; }

  // "function@file:line"
  std::string ToString() const;

 private:
  const char* function_name_ = "Unknown";
  const char* file_name_ = "Unknown";
  int line_number_ = -1;
  const void* program_counter_ = nullptr;
};

}  // namespace tracked_objects

namespace base {
using tracked_objects::Location;
}  // namespace base

#define FROM_HERE ::tracked_objects::Location::Current()
#define FROM_HERE_WITH_EXPLICIT_FUNCTION(name) ::tracked_objects::Location::Current(name)
