/*
 * Checks paths as plain text, without touching the disk: how they are split, joined, compared with
 * a parent folder and searched for parent references.
 */
#include "base/files/file_path.h"

#include <gtest/gtest.h>

namespace base {
namespace {

using namespace std::string_literals;

TEST(FilePathTest, TakesPathsApart) {
  // Exactly two leading slashes form a root of their own, while three shrink to "/". A leading "."
  // is missing from the components but one further in stays, and a backslash does not separate
  // here.
  const struct {
    const char *path, *dir_name, *base_name;
    std::vector<std::string> components;
  } cases[] = {
      {"", ".", "", {}},
      {".", ".", ".", {}},
      {"a", ".", "a", {"a"}},
      {"./a/./b", "./a/.", "b", {"a", ".", "b"}},
      {"a/b//", "a", "b", {"a", "b"}},
      {"a//b", "a", "b", {"a", "b"}},
      {"/", "/", "/", {"/"}},
      {"/a", "/", "a", {"/", "a"}},
      {"//", "//", "//", {"//"}},
      {"//a", "//", "a", {"//", "a"}},
      {"///", "/", "/", {"/"}},
      {"///a/b", "///a", "b", {"/", "a", "b"}},
      {"C:a\\b", ".", "C:a\\b", {"C:a\\b"}},
      {"\xFF/\xFE", "\xFF", "\xFE", {"\xFF", "\xFE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FilePath path = FilePath::FromUTF8Unsafe(c.path);
    EXPECT_EQ(path.DirName().AsUTF8Unsafe(), c.dir_name);
    EXPECT_EQ(path.BaseName().AsUTF8Unsafe(), c.base_name);
    // GetComponents must replace what the vector holds, not add to it.
    std::vector<std::string> components = {"stale"};
    path.GetComponents(&components);
    EXPECT_EQ(components, c.components);
  }
}

TEST(FilePathTest, AppendsWithOneSeparator) {
  // The `s` literals keep their embedded NUL, at which both parts are cut: "a\0z" and "b\0c" join
  // to "a/b", and "\0c" counts as empty. Only the path's own trailing slashes are dropped, so "a"
  // and "/b" give "a//b".
  const std::string cases[][3] = {
      {".", "a", "a"}, {"", "a", "a"},      {"a//", "b", "a/b"},       {"/", "b", "/b"},
      {"a/", "", "a"}, {"a", "/b", "a//b"}, {"a\0z"s, "b\0c"s, "a/b"}, {"a", "\0c"s, "a"},
  };
  for (const auto& [path, component, joined] : cases)
    EXPECT_EQ(FilePath(path).Append(component).value(), joined);
  EXPECT_EQ(FilePath().AsEndingWithSeparator().value(), "");
  EXPECT_EQ(FilePath("a\\b").NormalizePathSeparators().AsEndingWithSeparator().value(), "a/b/");
}

TEST(FilePathTest, KnowsWhatLiesBelowIt) {
  FilePath moved("new");
  // What follows "/a/" is "b/c", and that is appended to the path already in `moved`.
  EXPECT_TRUE(FilePath("/a/").AppendRelativePath(FilePath("/a/b/c"), &moved));
  EXPECT_EQ(moved.value(), "new/b/c");
  // Near misses: the folder itself, a name that merely starts alike, another case, and a relative
  // path.
  for (const char* other : {"/a", "/ab/c", "/A/b", "a/b/c"}) {
    EXPECT_FALSE(FilePath("/a").AppendRelativePath(FilePath(other), nullptr)) << other;
  }
  EXPECT_FALSE(FilePath().AppendRelativePath(FilePath("a"), nullptr));
}

TEST(FilePathTest, SpotsReferencesToTheParent) {
  // Parts of dots and spaces count too if two dots stand side by side, so ". ." does not. Here a
  // backslash does separate.
  for (const char* path : {"..", "a/../b", "a/.../b", "a/ ../b", "a\\..\\b"})
    EXPECT_TRUE(FilePath(path).ReferencesParent()) << path;
  for (const char* path : {"", "a/..b/c", "a/. ./b"})
    EXPECT_FALSE(FilePath(path).ReferencesParent()) << path;
}

}  // namespace
}  // namespace base
