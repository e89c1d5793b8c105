#pragma once

// Trees of typed values, in which histograms and traced values describe themselves. A container
// owns its elements. A tree is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/strings/string_piece.h"

namespace base {

class DictionaryValue;
class ListValue;
class StringValue;

// By itself, the null value.
class Value {
 public:
  enum class Kind : uint32_t {
    kNull = 0,
    kBoolean = 1,
    kInteger = 2,
    kDouble = 3,
    kString = 4,
    kDictionary = 6,
    kList = 7,
  };

  Value() = default;
  virtual ~Value() = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  Kind kind() const { return kind_; }

  // True when the value is of that kind; it is then written to the output, unless that is null.
  virtual bool GetAsBoolean(bool*) const { return false; }
  virtual bool GetAsInteger(int*) const { return false; }
  // An integer is converted.
  virtual bool GetAsDouble(double*) const { return false; }
  virtual bool GetAsString(const StringValue**) const { return false; }
  virtual bool GetAsString(std::u16string*) const { return false; }
  virtual bool GetAsString(std::string*) const { return false; }
  virtual bool GetAsList(const ListValue**) const { return false; }
  virtual bool GetAsList(ListValue**) { return false; }
  virtual bool GetAsDictionary(const DictionaryValue**) const { return false; }
  virtual bool GetAsDictionary(DictionaryValue**) { return false; }

  virtual std::unique_ptr<Value> DeepCopy() const { return std::make_unique<Value>(); }
  // Values of different kinds are never equal.
  virtual bool Equals(const Value& other) const { return other.kind() == Kind::kNull; }

 protected:
  explicit Value(Kind kind) : kind_(kind) {}

 private:
  const Kind kind_ = Kind::kNull;
};

class FundamentalValue : public Value {
 public:
  explicit FundamentalValue(bool value) : Value(Kind::kBoolean), value_(value) {}
  explicit FundamentalValue(int value) : Value(Kind::kInteger), value_(value) {}
  // What JSON cannot express, infinities and NaN, is stored as 0.
  explicit FundamentalValue(double value);

  bool GetAsBoolean(bool* out) const override;
  bool GetAsInteger(int* out) const override;
  bool GetAsDouble(double* out) const override;
  std::unique_ptr<Value> DeepCopy() const override;
  bool Equals(const Value& other) const override;

 private:
  const std::variant<bool, int, double> value_;
};

class StringValue : public Value {
 public:
  explicit StringValue(std::string utf8) : Value(Kind::kString), text_(std::move(utf8)) {}

  const std::string& text() const { return text_; }

  bool GetAsString(const StringValue** out) const override;
  bool GetAsString(std::u16string* out) const override;
  bool GetAsString(std::string* out) const override;
  std::unique_ptr<Value> DeepCopy() const override;
  bool Equals(const Value& other) const override;

 private:
  const std::string text_;
};

// A path is keys joined by "."; the "WithoutPathExpansion" operations take one literal key. Values
// that are stored must not be null. A removed value goes to `out`, or is destroyed without one.
class DictionaryValue : public Value {
  using Entries = std::map<std::string, std::unique_ptr<Value>, std::less<>>;

 public:
  // Walks the entries in ascending key order.
  class Iterator {
   public:
    explicit Iterator(const DictionaryValue& dictionary)
        : position_(dictionary.entries_.begin()), end_(dictionary.entries_.end()) {}

    bool IsAtEnd() const { return position_ == end_; }
    void Advance() { ++position_; }
    const std::string& key() const { return position_->first; }
    const Value& value() const { return *position_->second; }

   private:
    Entries::const_iterator position_;
    Entries::const_iterator end_;
  };

  DictionaryValue() : Value(Kind::kDictionary) {}

  bool empty() const { return entries_.empty(); }

  // Whatever lies on the path and is not a dictionary is replaced by one.
  void Set(StringPiece path, std::unique_ptr<Value> value);
  void SetInteger(StringPiece path, int value);
  void SetString(StringPiece path, std::string value);

  void SetWithoutPathExpansion(StringPiece key, std::unique_ptr<Value> value);
  void SetBooleanWithoutPathExpansion(StringPiece key, bool value);
  void SetIntegerWithoutPathExpansion(StringPiece key, int value);
  void SetDoubleWithoutPathExpansion(StringPiece key, double value);
  void SetStringWithoutPathExpansion(StringPiece key, std::string value);

  bool Get(StringPiece path, const Value** out) const;

  bool Remove(StringPiece path, std::unique_ptr<Value>* out);
  bool RemoveWithoutPathExpansion(StringPiece key, std::unique_ptr<Value>* out);
  // Also removes the dictionaries on the path that this leaves empty.
  bool RemovePath(StringPiece path, std::unique_ptr<Value>* out);

  void Swap(DictionaryValue* other) { entries_.swap(other->entries_); }

  bool GetAsDictionary(const DictionaryValue** out) const override;
  bool GetAsDictionary(DictionaryValue** out) override;
  std::unique_ptr<Value> DeepCopy() const override;
  bool Equals(const Value& other) const override;

 private:
  // Null when the key is missing or holds something else.
  DictionaryValue* Child(StringPiece key) const;

  Entries entries_;
};

class ListValue : public Value {
 public:
  ListValue() : Value(Kind::kList) {}

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // `value` must not be null.
  void Append(std::unique_ptr<Value> value) { items_.push_back(std::move(value)); }
  void AppendBoolean(bool value) { Append(std::make_unique<FundamentalValue>(value)); }
  void AppendInteger(int value) { Append(std::make_unique<FundamentalValue>(value)); }
  void AppendDouble(double value) { Append(std::make_unique<FundamentalValue>(value)); }
  void AppendString(std::string value) { Append(std::make_unique<StringValue>(std::move(value))); }

  // A gap before `index` is filled with null values. False without a value.
  bool Set(size_t index, std::unique_ptr<Value> value);

  // The removed value goes to `out`, or is destroyed without one.
  bool Remove(size_t index, std::unique_ptr<Value>* out);

  void Swap(ListValue* other) { items_.swap(other->items_); }

  bool GetAsList(const ListValue** out) const override;
  bool GetAsList(ListValue** out) override;
  std::unique_ptr<Value> DeepCopy() const override;
  bool Equals(const Value& other) const override;

 private:
  std::vector<std::unique_ptr<Value>> items_;
};

}  // namespace base
