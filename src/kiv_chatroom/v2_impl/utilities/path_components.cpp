/*
 * Checks a path by its text alone and reduces it to a list of components. normalize() fills that
 * list through add(), and toString() joins it again, so normalize() has to run first.
 */
#include "kiv_chatroom/v2_impl/utilities/path_components.h"

#include <algorithm>
#include <string_view>

namespace v2 {
namespace {

constexpr std::string_view kForbiddenCharacters = "*?\"<>|:";
constexpr std::string_view kBlankAndDot = " .";

// Keeps empty components, which make a path invalid.
std::vector<std::string> splitAtSlashes(std::string_view path) {
  std::vector<std::string> components(1);
  for (const char c : path) {
    if (c == '/') {
      components.emplace_back();
    } else {
      components.back() += c;
    }
  }
  return components;
}

}  // namespace

PathComponents::Kind PathComponents::normalize() {
  // Cleared first, so that a repeated call starts afresh and an invalid path leaves toString()
  // empty.
  absolute_ = false;
  components_.clear();
  // The colon rules out drive letters, such as "C:/data".
  if (path_.find_first_of(kForbiddenCharacters) != std::string::npos) return kInvalid;

  std::string path = path_;
  std::ranges::replace(path, '\\', '/');
  const bool absolute = path.starts_with('/');
  // A lone "/" is valid and has no components.
  if (path != "/") {
    if (absolute) path.erase(0, 1);
    if (path.ends_with('/')) path.pop_back();

    std::vector<std::string> components = splitAtSlashes(path);
    // Only the last component loses all its trailing blanks and dots: "logs. ." becomes "logs". A
    // final ".." becomes empty, which add() refuses.
    components.back().erase(components.back().find_last_not_of(kBlankAndDot) + 1);
    for (std::string& component : components) {
      if (add(std::move(component))) continue;
      components_.clear();
      return kInvalid;
    }
  }
  absolute_ = absolute;
  return absolute ? kAbsolute : kRelative;
}

bool PathComponents::add(std::string component) {
  if (component == ".") return true;
  if (component == "..") {
    if (components_.empty()) return false;
    components_.pop_back();
    return true;
  }
  if (component.find_first_not_of(kBlankAndDot) == std::string::npos) return false;
  if (component.ends_with(' ')) return false;
  // One final dot is dropped, so "abc." becomes "abc", while "abc.." is refused.
  if (component.size() > 2 && component.ends_with('.')) {
    component.pop_back();
    if (kBlankAndDot.find(component.back()) != std::string_view::npos) return false;
  }
  components_.push_back(std::move(component));
  return true;
}

std::string PathComponents::toString() const {
  std::string text = absolute_ ? "/" : "";
  for (const std::string& component : components_) text += component + '/';
  return text;
}

}  // namespace v2
