/*
 * Checks the functions that cut and join path text and those that create, copy, move, hash and
 * delete files in the application's data folder. The path tests work on strings alone. The folder
 * tests use temporary directories and redirect the base folder or the environment to them, so they
 * must run before any path is asked for.
 */
#include "extension/file/file_util.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "extension/encrypt/digest.h"
#include "extension/file/app_data.h"
#include "tests/support/files.h"

namespace kbase {
namespace {

using testing::ElementsAre;

TEST(PathTextTest, CutsPaths) {
  // "-" stands for a part that is not found. A dot in a folder name starts no extension, and a
  // slash at the very front gives no directory. With mixed separators, a\b/c has its directory cut
  // at the slash but its name after the backslash.
  const struct {
    const char *path, *directory, *name, *extension;
  } cases[] = {
      {"a/b/c.tar.gz", "a/b/", "c.tar.gz", ".gz"},
      {"/abc", "-", "abc", "-"},
      {"a.d/", "a.d/", "-", "-"},
      {"a.d/README", "a.d/", "README", "-"},
      {"dir\\file.log", "dir\\", "file.log", ".log"},
      {"a\\b/c", "a\\b/", "b/c", "-"},
      {"", "-", "-", "-"},
  };
  for (const auto& c : cases) {
    const auto cut = [&c](bool (*function)(std::string_view, std::string*)) {
      // On failure the output must stay untouched, so the marker and the returned flag have to
      // agree.
      std::string part = "-";
      const bool found = function(c.path, &part);
      EXPECT_EQ(found, part != "-") << c.path;
      return part;
    };
    EXPECT_EQ(cut(GetDirectoryOfPath), c.directory);
    EXPECT_EQ(cut(GetFileNameOfPath), c.name);
    EXPECT_EQ(cut(GetFileExtension), c.extension);
  }

  std::string sibling;
  EXPECT_TRUE(ComposeSiblingPath("a/b", "c", &sibling));
  EXPECT_FALSE(ComposeSiblingPath("b", "d", &sibling));
  EXPECT_EQ(sibling, "a/c");
}

TEST(PathTextTest, SplitsIntoComponentsThatJoinToAPath) {
  std::list<std::string> components;
  SplitPathComponents("//a\\b//c", &components);
  // Repeated separators collapse and backslashes become slashes. Each call replaces the former
  // list.
  EXPECT_THAT(components, ElementsAre("/", "a/", "b/", "c"));
  SplitPathComponents("a//", &components);
  EXPECT_THAT(components, ElementsAre("a/"));
  SplitPathComponents(nullptr, &components);
  EXPECT_THAT(components, ElementsAre());
}

TEST(AppDataTest, AFolderWithNonAsciiNamesWorks) {
  const kiv_test::TempDir base;
  // The byte FF is never valid UTF-8, so names must pass through as raw bytes without conversion.
  SetAppDataBaseDir(base / "数据\\ü\xFF");
  SetAppDataFolderName("");
  EXPECT_EQ(GetAppDataPath(), base / "数据/ü\xFF/KIV/");
  SetAppDataFolderName("聊天");
  const std::string folder = GetAppDataPath();
  ASSERT_EQ(folder, base / "数据/ü\xFF/聊天/");

  const std::string bytes = kiv_test::RandomBytes(100000);
  ASSERT_TRUE(CreateDirectory(folder));
  EXPECT_EQ(WriteFile(folder + "é", bytes), 100000);
  EXPECT_TRUE(CopyFile(folder + "é", folder + "è"));
  EXPECT_TRUE(MoveFile(folder + "è", folder + "ê"));
  EXPECT_THAT(kiv_test::ListFiles(base.path()), ElementsAre(folder + "é", folder + "ê"));
  EXPECT_EQ(GetFileSize(folder + "ê"), 100000);
  EXPECT_EQ(GetFileMd5(folder + "ê"), GetStringMd5(bytes));
  EXPECT_EQ(GetFileMd5(folder), "");
  // The folder does exist; with false as second argument it does not count.
  EXPECT_FALSE(FilePathExists(folder, false));

  const ScopedFile file(OpenFileShared(folder + "é", "rb"));
  ASSERT_TRUE(file);
  // Close-on-exec keeps the descriptor out of programs that the host starts.
  EXPECT_EQ(fcntl(fileno(file.get()), F_GETFD), FD_CLOEXEC);
  // Deletes the folder with its contents while one file is still open, which Linux permits.
  EXPECT_TRUE(DeleteFile(folder));
  EXPECT_FALSE(FilePathExists(folder, true));
}

TEST(AppDataTest, TheUsersFolderFollowsTheEnvironment) {
  const kiv_test::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  const std::pair<std::string, std::string> cases[] = {
      {home / "data", home / "data/"},
      {"", home / ".local/share/"},
      {"relative", home / ".local/share/"},
      {"/proc/cannot/be/made", ""},
  };
  // Copied, because setenv may invalidate the text that getenv points to.
  const std::string former = std::getenv("XDG_DATA_HOME");
  for (const auto& [variable, expected] : cases) {
    setenv("XDG_DATA_HOME", variable.c_str(), 1);
    EXPECT_EQ(GetLocalAppDataDir(), expected);
    // Asking for the folder must also create it. A relative XDG_DATA_HOME is ignored in favour of
    // HOME.
    EXPECT_EQ(kiv_test::Exists(expected), !expected.empty());
  }
  setenv("XDG_DATA_HOME", former.c_str(), 1);
}

}  // namespace
}  // namespace kbase
