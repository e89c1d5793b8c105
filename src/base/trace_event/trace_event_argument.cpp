/*
 * Records nested values as a flat run of coded entries and rebuilds a tree from them on demand. A
 * string is written as code, value and key, while a dictionary's key directly follows its opening
 * code and so comes before its contents. ToValueTree reads the entries back in that order with a
 * stack of open containers, and AppendJson prints the resulting tree. Writer and reader must be
 * changed together, since the codes alone tell what follows.
 */
#include "base/trace_event/trace_event_argument.h"

#include <bit>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "base/json/json_writer.h"
#include "base/logging.h"

namespace base::trace_event {
namespace {

constexpr char kOpenDictionary = '{';
constexpr char kCloseDictionary = '}';
constexpr char kOpenArray = '[';
constexpr char kCloseArray = ']';
constexpr char kBoolean = 'b';
constexpr char kInteger = 'i';
constexpr char kDouble = 'd';
constexpr char kString = 's';
constexpr char kKeyAddress = '*';

constexpr size_t kPageSize = 4096;

class EntryReader : public PickleIterator {
 public:
  using PickleIterator::PickleIterator;

  bool ReadCode(char* code) {
    const char* byte = nullptr;
    if (!ReadBytes(&byte, 1)) return false;
    *code = *byte;
    return true;
  }

  bool ReadDouble(double* value) {
    // The eight bytes are the double's bit pattern, not a number converted to an integer.
    int64_t bits = 0;
    if (!ReadInt64(&bits)) return false;
    *value = std::bit_cast<double>(bits);
    return true;
  }

  // Empty when what follows is not a key.
  std::string ReadKey() {
    char code = 0;
    if (!ReadCode(&code)) return "";
    if (int64_t address = 0; code == kKeyAddress && ReadInt64(&address)) {
      // The text is read from memory at the stored address, so the entries can be decoded only in
      // the process that wrote them.
      return reinterpret_cast<const char*>(address);
    }
    std::string key;
    return code == kString && ReadString(&key) ? key : "";
  }
};

// The value that `code` announces, containers still empty; null when it announces none.
std::unique_ptr<Value> ReadValue(char code, EntryReader& it) {
  switch (code) {
    case kOpenDictionary:
      return std::make_unique<DictionaryValue>();
    case kOpenArray:
      return std::make_unique<ListValue>();
    case kBoolean: {
      bool value = false;
      // A code whose value is absent or cut short stops the program, here and in the cases below.
      CHECK(it.ReadBool(&value));
      return std::make_unique<FundamentalValue>(value);
    }
    case kInteger: {
      int value = 0;
      CHECK(it.ReadInt(&value));
      return std::make_unique<FundamentalValue>(value);
    }
    case kDouble: {
      double value = 0;
      CHECK(it.ReadDouble(&value));
      return std::make_unique<FundamentalValue>(value);
    }
    case kString: {
      std::string value;
      CHECK(it.ReadString(&value));
      return std::make_unique<StringValue>(std::move(value));
    }
    // Closing codes end up here too, and the null tells ToValueTree that there is nothing to
    // insert.
    default:
      return nullptr;
  }
}

}  // namespace

void TracedValue::OpenDictionary(const char* name) {
  WriteCode(kOpenDictionary);
  WriteKey(name);
}

void TracedValue::CloseDictionary() { WriteCode(kCloseDictionary); }

void TracedValue::SetString(const char* name, StringPiece value) {
  WriteCode(kString);
  pickle_.WriteString(value);
  WriteKey(name);
}

// OpenDictionary("d"), SetString("a", "x") and CloseDictionary() come back as {"d":{"a":"x"}}.
std::unique_ptr<DictionaryValue> TracedValue::ToValueTree() const {
  auto root = std::make_unique<DictionaryValue>();
  std::vector<Value*> open_containers = {root.get()};
  EntryReader it(pickle_);
  // A closing code too many pops the root itself, and the loop then ends before back() could be
  // called on an empty stack.
  for (char code = 0; !open_containers.empty() && it.ReadCode(&code);) {
    if (code == kCloseDictionary || code == kCloseArray) open_containers.pop_back();
    std::unique_ptr<Value> value = ReadValue(code, it);
    if (!value) continue;

    // Taken before the push below, so that a new container goes into its parent and not into
    // itself.
    Value* const container = open_containers.back();
    if (code == kOpenDictionary || code == kOpenArray) open_containers.push_back(value.get());
    if (DictionaryValue* dictionary = nullptr; container->GetAsDictionary(&dictionary)) {
      // Inserting a nested dictionary as soon as its key is read, still empty, works because the
      // stack keeps its address while the parent owns it.
      dictionary->SetWithoutPathExpansion(it.ReadKey(), std::move(value));
    } else if (ListValue* list = nullptr; container->GetAsList(&list)) {
      list->Append(std::move(value));
    }
  }
  return root;
}

void TracedValue::AppendJson(std::string* out) const {
  std::string json;
  JSONWriter::Write(*ToValueTree(), &json);
  *out += json;
}

void TracedValue::EstimateMemory(TraceEventMemoryOverhead* overhead) const {
  // Both figures are rounded up to whole pages, so 5000 bytes count as 8192.
  overhead->Add("TracedValue", AlignUp(pickle_.GetTotalAllocatedSize(), kPageSize),
                AlignUp(pickle_.size(), kPageSize));
}

void TracedValue::WriteKey(const char* name) {
  WriteCode(kKeyAddress);
  pickle_.WriteInt64(reinterpret_cast<intptr_t>(name));
}

}  // namespace base::trace_event
