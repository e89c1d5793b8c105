#include "base/debug/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace base::debug {
namespace {

ptrdiff_t Offset(const void* address, const void* start) {
  return static_cast<const char*>(address) - static_cast<const char*>(start);
}

void OutputFrame(const void* address, std::ostream& stream) {
  Dl_info info{};
  const bool in_module = dladdr(address, &info) != 0;
  stream << '\t';
  if (in_module && info.dli_sname) {
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, nullptr), free);
    stream << (readable ? readable.get() : info.dli_sname) << " [" << address << '+'
           << Offset(address, info.dli_saddr) << ']';
  } else {
    stream << "(No symbol) [" << address << ']';
  }
  if (in_module && info.dli_fname) {
    stream << " (" << info.dli_fname << "+0x" << std::hex << Offset(address, info.dli_fbase)
           << std::dec << ')';
  }
  stream << '\n';
}

}  // namespace

StackTrace::StackTrace() : count_(backtrace(frames_.data(), kMaxFrames)) {}

void StackTrace::OutputToStream(std::ostream* stream) const {
  *stream << "Backtrace:\n";
  for (size_t i = 0; i < count_ && stream->good(); ++i) OutputFrame(frames_[i], *stream);
}

}  // namespace base::debug
