/*
 * Implements a tree of values: booleans, numbers, strings, dictionaries and lists. Containers own
 * their children through unique pointers, so setting hands a value over, removing hands it back,
 * and getting lends a pointer that is good while the entry stays. Dictionary methods split a
 * dotted path one key at a time and recurse into the child, except those named
 * WithoutPathExpansion, which take the key whole. Copying and comparing recurse through the same
 * tree.
 */
#include "base/values.h"

#include <algorithm>
#include <cmath>

#include "base/strings/utf_string_conversions.h"

namespace base {
namespace {

// A null `out` is allowed throughout: the caller then learns just whether the value was there or
// of the right type.
template <typename Out, typename Result>
bool Give(Out* out, Result&& result) {
  if (out) *out = std::forward<Result>(result);
  return true;
}

// Matches the held type exactly, with no conversion; on failure `out` is left alone.
template <typename Held, typename Out>
bool GiveIfHeld(const std::variant<bool, int, double>& value, Out* out) {
  const Held* const held = std::get_if<Held>(&value);
  return held && Give(out, *held);
}

// A path's first key and, unless that is its only one, the path that follows.
struct PathStep {
  // "a.b.c" gives the key "a" and the rest "b.c"; "a" has no dot, so the key is the whole path.
  // Both pieces point into the caller's text, which must outlive the step.
  explicit PathStep(StringPiece path) : key(path.substr(0, path.find('.'))) {
    is_last = key.size() == path.size();
    if (!is_last) rest = path.substr(key.size() + 1);
  }

  StringPiece key;
  StringPiece rest;
  bool is_last;
};

}  // namespace

// NaN and the infinities become 0.0. A stored NaN would also make a value unequal to its own copy,
// since Equals compares with ==.
FundamentalValue::FundamentalValue(double value)
    : Value(Kind::kDouble), value_(std::isfinite(value) ? value : 0.0) {}

bool FundamentalValue::GetAsBoolean(bool* out) const { return GiveIfHeld<bool>(value_, out); }

bool FundamentalValue::GetAsInteger(int* out) const { return GiveIfHeld<int>(value_, out); }

// An integer is widened to a double, but GetAsInteger does not go the other way: it fails for 3.0.
bool FundamentalValue::GetAsDouble(double* out) const {
  return GiveIfHeld<double>(value_, out) || GiveIfHeld<int>(value_, out);
}

// The visit passes on the held type, so an integer is copied as an integer and not as a double.
std::unique_ptr<Value> FundamentalValue::DeepCopy() const {
  return std::visit([](auto held) { return std::make_unique<FundamentalValue>(held); }, value_);
}

// The comparison of kinds comes first because it is what makes the cast valid. The integer 1 and
// the double 1.0 are not equal.
bool FundamentalValue::Equals(const Value& other) const {
  return other.kind() == kind() && static_cast<const FundamentalValue&>(other).value_ == value_;
}

bool StringValue::GetAsString(const StringValue** out) const { return Give(out, this); }

bool StringValue::GetAsString(std::u16string* out) const { return Give(out, UTF8ToUTF16(text_)); }

bool StringValue::GetAsString(std::string* out) const { return Give(out, text_); }

std::unique_ptr<Value> StringValue::DeepCopy() const {
  return std::make_unique<StringValue>(text_);
}

bool StringValue::Equals(const Value& other) const {
  const StringValue* string = nullptr;
  return other.GetAsString(&string) && string->text_ == text_;
}

// Missing dictionaries along the path are made. An entry in the way that is not a dictionary is
// replaced: with "a" holding 5, setting "a.b" discards the 5 and makes "a" a dictionary that holds
// "b".
void DictionaryValue::Set(StringPiece path, std::unique_ptr<Value> value) {
  const PathStep step(path);
  if (step.is_last) return SetWithoutPathExpansion(path, std::move(value));
  if (!Child(step.key)) SetWithoutPathExpansion(step.key, std::make_unique<DictionaryValue>());
  Child(step.key)->Set(step.rest, std::move(value));
}

void DictionaryValue::SetInteger(StringPiece path, int value) {
  Set(path, std::make_unique<FundamentalValue>(value));
}

void DictionaryValue::SetString(StringPiece path, std::string value) {
  Set(path, std::make_unique<StringValue>(std::move(value)));
}

// An earlier value under the key is destroyed, so pointers that Get gave out for it end here. The
// value must not be null, since Child, DeepCopy and Equals follow it without a test.
void DictionaryValue::SetWithoutPathExpansion(StringPiece key, std::unique_ptr<Value> value) {
  entries_.insert_or_assign(std::string(key), std::move(value));
}

void DictionaryValue::SetBooleanWithoutPathExpansion(StringPiece key, bool value) {
  SetWithoutPathExpansion(key, std::make_unique<FundamentalValue>(value));
}

void DictionaryValue::SetIntegerWithoutPathExpansion(StringPiece key, int value) {
  SetWithoutPathExpansion(key, std::make_unique<FundamentalValue>(value));
}

void DictionaryValue::SetDoubleWithoutPathExpansion(StringPiece key, double value) {
  SetWithoutPathExpansion(key, std::make_unique<FundamentalValue>(value));
}

void DictionaryValue::SetStringWithoutPathExpansion(StringPiece key, std::string value) {
  SetWithoutPathExpansion(key, std::make_unique<StringValue>(std::move(value)));
}

// Fails, leaving `out` as it was, if a key is missing or if something on the way is not a
// dictionary.
bool DictionaryValue::Get(StringPiece path, const Value** out) const {
  const PathStep step(path);
  if (!step.is_last) {
    const DictionaryValue* const child = Child(step.key);
    return child && child->Get(step.rest, out);
  }
  const auto entry = entries_.find(path);
  return entry != entries_.end() && Give(out, entry->second.get());
}

// Dictionaries that this empties stay in place, unlike with RemovePath.
bool DictionaryValue::Remove(StringPiece path, std::unique_ptr<Value>* out) {
  const PathStep step(path);
  if (step.is_last) return RemoveWithoutPathExpansion(path, out);
  DictionaryValue* const child = Child(step.key);
  return child && child->Remove(step.rest, out);
}

bool DictionaryValue::RemoveWithoutPathExpansion(StringPiece key, std::unique_ptr<Value>* out) {
  const auto entry = entries_.find(key);
  // The entry leaves the map in either case; with a null `out` the value is destroyed along with
  // the extracted node.
  return entry != entries_.end() && Give(out, std::move(entries_.extract(entry).mapped()));
}

// Prunes on the way back up: removing "a.b.c" from {a: {b: {c: 1}}} empties b, then a, and leaves
// {}. A dictionary that has other entries stays, and so do those above it.
bool DictionaryValue::RemovePath(StringPiece path, std::unique_ptr<Value>* out) {
  const PathStep step(path);
  if (step.is_last) return RemoveWithoutPathExpansion(path, out);
  DictionaryValue* const child = Child(step.key);
  if (!child || !child->RemovePath(step.rest, out)) return false;
  // Passes null so that the removed value already in `out` is not overwritten by the empty
  // dictionary.
  if (child->empty()) RemoveWithoutPathExpansion(step.key, nullptr);
  return true;
}

bool DictionaryValue::GetAsDictionary(const DictionaryValue** out) const { return Give(out, this); }

bool DictionaryValue::GetAsDictionary(DictionaryValue** out) { return Give(out, this); }

std::unique_ptr<Value> DictionaryValue::DeepCopy() const {
  auto copy = std::make_unique<DictionaryValue>();
  // Keys are copied whole, since a key that contains a dot would otherwise be split into nested
  // dictionaries.
  for (const auto& [key, value] : entries_) copy->SetWithoutPathExpansion(key, value->DeepCopy());
  return copy;
}

bool DictionaryValue::Equals(const Value& other) const {
  const DictionaryValue* dictionary = nullptr;
  return other.GetAsDictionary(&dictionary) &&
         std::ranges::equal(entries_, dictionary->entries_, [](const auto& a, const auto& b) {
           return a.first == b.first && a.second->Equals(*b.second);
         });
}

// Null both for a missing key and for an entry of another type, which Set relies on to know when
// to put in a new dictionary. The child is mutable although the method is const, so reading and
// writing methods share it.
DictionaryValue* DictionaryValue::Child(StringPiece key) const {
  DictionaryValue* child = nullptr;
  if (const auto entry = entries_.find(key); entry != entries_.end()) {
    entry->second->GetAsDictionary(&child);
  }
  return child;
}

// Setting index 3 of a list with one item appends three default values, then replaces the last,
// leaving fillers at 1 and 2. A null value is refused before the list grows.
bool ListValue::Set(size_t index, std::unique_ptr<Value> value) {
  if (!value) return false;
  while (items_.size() <= index) Append(std::make_unique<Value>());
  items_[index] = std::move(value);
  return true;
}

// Later items move down by one, so indexes held by callers shift. With a null `out` the erase
// destroys the item.
bool ListValue::Remove(size_t index, std::unique_ptr<Value>* out) {
  if (index >= items_.size()) return false;
  Give(out, std::move(items_[index]));
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
  return true;
}

bool ListValue::GetAsList(const ListValue** out) const { return Give(out, this); }

bool ListValue::GetAsList(ListValue** out) { return Give(out, this); }

std::unique_ptr<Value> ListValue::DeepCopy() const {
  auto copy = std::make_unique<ListValue>();
  for (const auto& item : items_) copy->Append(item->DeepCopy());
  return copy;
}

// Order counts: the same items in another order are not equal, nor are lists of different lengths.
bool ListValue::Equals(const Value& other) const {
  const ListValue* list = nullptr;
  return other.GetAsList(&list) &&
         std::ranges::equal(items_, list->items_,
                            [](const auto& a, const auto& b) { return a->Equals(*b); });
}

}  // namespace base
