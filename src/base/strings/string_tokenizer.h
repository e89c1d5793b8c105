#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Walks over the tokens of a text, which must outlive it.
//
//   StringTokenizer tokens(text, ",");
//   while (tokens.GetNext()) Use(tokens.token());
template <typename String>
class StringTokenizerT {
 public:
  using Char = typename String::value_type;
  using Piece = std::basic_string_view<Char>;

  // Each delimiter is a token of its own.
  static constexpr int RETURN_DELIMS = 1;

  StringTokenizerT(Piece text, Piece delimiters) : text_(text), delimiters_(delimiters) {}

  void set_options(int options) { options_ = options; }

  // Between two equal quote characters a delimiter is ordinary text, and a backslash makes the next
  // character plain. Tokens keep their quotes.
  void set_quote_chars(Piece quotes) { quotes_ = quotes; }

  // False when no token is left.
  bool GetNext() {
    token_is_delim_ = false;
    for (begin_ = end_; begin_ < text_.size(); begin_ = end_) {
      if (!IsDelimiter(text_[begin_])) {
        while (end_ < text_.size() && !IsDelimiter(text_[end_])) Advance();
        return true;
      }
      ++end_;
      token_is_delim_ = options_ & RETURN_DELIMS;
      if (token_is_delim_) return true;
    }
    return false;
  }

  Piece token_piece() const { return text_.substr(begin_, end_ - begin_); }
  String token() const { return String(token_piece()); }
  bool token_is_delim() const { return token_is_delim_; }

 private:
  bool IsDelimiter(Char c) const { return delimiters_.find(c) != String::npos; }

  // Takes one character, or one quoted stretch, into the token.
  void Advance() {
    const Char first = text_[end_++];
    if (quotes_.find(first) == String::npos) return;
    while (end_ < text_.size()) {
      const Char c = text_[end_++];
      if (c == first) return;
      if (c == '\\' && end_ < text_.size()) ++end_;
    }
  }

  Piece text_;
  String delimiters_;
  String quotes_;
  size_t begin_ = 0;
  size_t end_ = 0;
  int options_ = 0;
  bool token_is_delim_ = false;
};

using StringTokenizer = StringTokenizerT<std::string>;

}  // namespace base
