/*
 * Fills, measures and prints single trace events. Initialize stores the facts and arguments, then
 * CopyTexts gathers the texts that may not be borrowed into one string and points the event at the
 * copies. SetEndTimes adds the durations later. An argument's type decides how its 64-bit value is
 * read, both for copying and for JSON.
 */
#include "base/trace_event/trace_event_record.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/json/string_escape.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/stringprintf.h"
#include "base/trace_event/category_table.h"

namespace base::trace_event {
namespace {

const char* AsText(uint64_t value) { return reinterpret_cast<const char*>(value); }

// JSON has no numbers for what is not finite, so those become strings.
std::string DoubleAsJson(double value) {
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
  return DoubleToString(value);
}

}  // namespace

void AppendArgAsJson(uint8_t type, uint64_t value, std::string* out) {
  switch (type) {
    case kValueTypeBool:
      *out += value ? "true" : "false";
      break;
    case kValueTypeUint:
      *out += std::to_string(value);
      break;
    case kValueTypeInt:
      *out += std::to_string(static_cast<int64_t>(value));
      break;
    case kValueTypeDouble:
      *out += DoubleAsJson(std::bit_cast<double>(value));
      break;
    case kValueTypePointer:
      StringAppendF(out, "\"0x%" PRIx64 "\"", value);
      break;
    case kValueTypeString:
    case kValueTypeCopyString:
      // A null text is written as the quoted word "NULL".
      EscapeJSONString(value ? AsText(value) : "NULL", /*put_in_quotes=*/true, out);
      break;
    // Convertable arguments would write nothing here, so AppendReadable deals with them before it
    // calls this.
    default:
      break;
  }
}

void TraceEvent::Initialize(const TraceEventFacts& facts, const TraceArguments& arguments) {
  Reset();
  facts_ = facts;
  // Arguments beyond the places in the event are dropped without notice.
  for (int i = 0; i < arguments.count && i < std::ssize(arguments_); ++i) {
    Argument& argument = arguments_[i];
    argument.name = arguments.names[i];
    argument.type = arguments.types[i];
    if (argument.type == kValueTypeConvertable) {
      argument.convertable = arguments.convertables[i];
    } else {
      argument.value = arguments.values[i];
    }
    // Must happen before CopyTexts, which picks values by the copy type alone. The names are
    // copied only under the flag, but a value that came with the copy type is copied either way.
    if (argument.type == kValueTypeString && (facts.flags & kFlagCopy)) {
      argument.type = kValueTypeCopyString;
    }
  }
  CopyTexts();
}

void TraceEvent::CopyTexts() {
  // Replaces each text that is to be copied by what `visit` answers for it.
  const auto for_each_text = [this](auto visit) {
    if (facts_.flags & kFlagCopy) {
      facts_.name = visit(facts_.name);
      for (Argument& argument : arguments_) argument.name = visit(argument.name);
    }
    for (Argument& argument : arguments_) {
      if (argument.type != kValueTypeCopyString) continue;
      argument.value = reinterpret_cast<uintptr_t>(visit(AsText(argument.value)));
    }
  };

  // The first pass only measures and hands each text back unchanged. "Run" and "x" need 4 + 2 = 6
  // bytes with their terminators.
  size_t size = 0;
  for_each_text([&size](const char* text) {
    if (text) size += std::strlen(text) + 1;
    return text;
  });
  if (size == 0) return;

  // Held by a shared pointer, so that copies of it keep alive the texts that the event points to.
  copy_storage_ = std::make_shared<RefCountedString>();
  std::string& storage = copy_storage_->data();
  storage.reserve(size);  // So the copies never move.
  for_each_text([&storage](const char* text) -> const char* {
    if (!text) return nullptr;
    const size_t start = storage.size();
    storage.append(text).push_back('\0');
    return &storage[start];
  });
}

void TraceEvent::TakeCopyOf(const TraceEvent& other) {
  *this = other;
  facts_.bind_id = 0;
  thread_duration_ = TimeDelta();
}

void TraceEvent::SetEndTimes(TimeTicks now, ThreadTicks thread_now) {
  duration_ = now - facts_.timestamp;
  // Without a thread time at the start there is nothing to subtract from, so the thread duration
  // is left as it was.
  if (!facts_.thread_timestamp.is_null()) thread_duration_ = thread_now - facts_.thread_timestamp;
}

// An event Run of category toplevel with the arguments n = 1 and s = x gives Run[toplevel], {n:1,
// s:"x"}. One without arguments ends after the bracket.
void TraceEvent::AppendReadable(std::string* out) const {
  StringAppendF(out, "%s[%s]", facts_.name, CategoryTable::GetInstance()->NameOf(facts_.category));
  if (!arguments_[0].name) return;
  const char* separator = ", {";
  for (const Argument& argument : arguments_) {
    if (!argument.name) break;
    // The exchange yields the opening brace for the first argument and a plain comma for later
    // ones.
    StringAppendF(out, "%s%s:", std::exchange(separator, ", "), argument.name);
    if (argument.convertable) {
      argument.convertable->AppendJson(out);
    } else {
      AppendArgAsJson(argument.type, argument.value, out);
    }
  }
  *out += '}';
}

void TraceEvent::EstimateMemory(TraceEventMemoryOverhead* overhead) const {
  // TraceBufferChunk::EstimateMemory reads the count under this name as the number of events it
  // has measured, so each event must add exactly one.
  overhead->Add(kOverheadName, sizeof *this);
  if (copy_storage_) overhead->AddSharedString(*copy_storage_);
  for (const Argument& argument : arguments_) {
    if (argument.convertable) argument.convertable->EstimateMemory(overhead);
  }
}

}  // namespace base::trace_event
