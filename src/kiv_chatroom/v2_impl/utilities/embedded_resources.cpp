/*
 * Serves files compiled into the library from a constant table, looked up by normalized path.
 */
#include "kiv_chatroom/v2_impl/utilities/embedded_resources.h"

#include <algorithm>
#include <system_error>

namespace v2 {
namespace {

constexpr char kCaBundle[] =
#include "ca_bundle.inc"
    ;

// The array ends with the literal's NUL, which the size leaves out. Paths here must already be in
// normalized form, or open() cannot find them.
constexpr EmbeddedFilesystem::Entry kFiles[] = {
    {kCaBundleResource, {kCaBundle, sizeof(kCaBundle) - 1}},
};

// Says no more than the path that was asked for, as the caller wrote it.
class NoSuchResource : public std::system_error {
 public:
  explicit NoSuchResource(const std::string& path)
      : std::system_error(std::make_error_code(std::errc::no_such_file_or_directory)),
        path_(path) {}

  const char* what() const noexcept override { return path_.c_str(); }

 private:
  std::string path_;
};

}  // namespace

EmbeddedFile EmbeddedFilesystem::open(const std::string& path) const {
  const auto file = std::ranges::find(files_, NormalizeResourcePath(path), &Entry::path);
  if (file == files_.end()) {
    // The error keeps the path as given, not the normalized one.
    throw NoSuchResource(path);
  }
  return {file->contents.data(), file->contents.data() + file->contents.size()};
}

EmbeddedFilesystem GetEmbeddedResources() { return EmbeddedFilesystem(kFiles); }

std::string NormalizeResourcePath(std::string_view path) {
  std::string result;
  for (const char c : path) {
    // A slash is kept only after a character other than a slash, so "//a//b/" becomes "a/b/" here.
    if (c != '/' || (!result.empty() && result.back() != '/')) result += c;
  }
  // The loop leaves at most one slash at the end, so one removal is enough.
  if (result.ends_with('/')) result.pop_back();
  return result;
}

}  // namespace v2
