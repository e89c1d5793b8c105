/*
 * Runs the file functions on a temporary folder and compares the tree that is left with the
 * expected one. Make and Link build the tree, the function under test changes it, and Walk lists
 * it by way of FileEnumerator, so most tests lean on the enumerator too. Much of it concerns what
 * must stay untouched: link targets, sources of failed copies and names that look like patterns.
 */
#include "base/files/file_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "base/files/file_enumerator.h"
#include "tests/support/files.h"
#include "tests/support/fork.h"

namespace base {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class FileUtilTest : public testing::Test {
 protected:
  FilePath At(std::string_view name) const { return FilePath(folder_ / name); }

  // Each file holds its own name.
  void Make(std::initializer_list<const char*> names) const {
    for (const char* name : names) kiv_test::WriteFile(folder_ / name, name);
  }

  void Link(const char* name, const char* target) const {
    // The target is made absolute, so a link keeps its meaning wherever it is moved. It need not
    // exist.
    ASSERT_EQ(symlink((folder_ / target).c_str(), (folder_ / name).c_str()), 0);
  }

  std::vector<std::string> Walk(int types = FileEnumerator::FILES, const char* pattern = "",
                                bool recursive = true) const {
    std::vector<std::string> names;
    FileEnumerator walk(FilePath(folder_.path()), recursive, types, pattern);
    for (FilePath path = walk.Next(); !path.empty(); path = walk.Next()) {
      // Cuts off the folder and its slash: with "/tmp/x", "/tmp/x/a" loses 6 + 1 characters and
      // leaves "a".
      names.push_back(path.value().substr(folder_.path().size() + 1));
      EXPECT_EQ(walk.GetInfo().IsDirectory(), DirectoryExists(path));
    }
    // The file system lists entries in no particular order.
    std::ranges::sort(names);
    return names;
  }

  kiv_test::TempDir folder_;
};

TEST_F(FileUtilTest, CreatesFoldersOrSaysWhyNot) {
  Make({"file"});
  // A folder that already exists counts as success, a file in its place or on the way does not.
  // The last name is too long for the system to accept.
  const std::pair<FilePath, File::Error> cases[] = {
      {At("a/b/c/"), File::FILE_OK},
      {At("a/b"), File::FILE_OK},
      {At("file"), File::FILE_ERROR_NOT_A_DIRECTORY},
      {At("file/below"), File::FILE_ERROR_NOT_A_DIRECTORY},
      {FilePath(), File::FILE_ERROR_NOT_FOUND},
      {At(std::string(PATH_MAX, 'x')), File::FILE_ERROR_FAILED},
  };
  for (const auto& [path, expected] : cases) {
    File::Error error = File::FILE_OK;
    EXPECT_EQ(CreateDirectoryAndGetError(path, &error), expected == File::FILE_OK);
    EXPECT_EQ(error, expected) << path.value();
    EXPECT_EQ(DirectoryExists(path), expected == File::FILE_OK);
  }
}

TEST_F(FileUtilTest, DeletionLeavesALinkedFolderIntact) {
  Make({"kept/precious", "doomed/deep/file"});
  Link("doomed/deep/link", "kept");
  Link("doomed/dangling", "nowhere");
  Link("link", "kept");
  // Without the recursive flag, a folder with contents must be refused and left as it is.
  EXPECT_FALSE(DeleteFile(At("doomed"), false));
  EXPECT_TRUE(DeleteFile(At("doomed"), true));
  // Even with a trailing slash it is the link that goes, not the folder behind it.
  EXPECT_TRUE(DeleteFile(At("link/"), true));
  EXPECT_THAT(Walk(FileEnumerator::FILES | FileEnumerator::DIRECTORIES),
              ElementsAre("kept", "kept/precious"));
}

TEST_F(FileUtilTest, DeletionTakesNamesLiterally) {
  Make({"*.log", "?.log", "a.log"});
  // Taken as a pattern, "?.log" or "*" would delete a.log as well. As a plain name "*" does not
  // exist, and deleting what is missing succeeds.
  for (const char* name : {"*.log", "?.log", "*", "missing/file"}) {
    EXPECT_TRUE(DeleteFile(At(name), true)) << name;
  }
  EXPECT_TRUE(DeleteFile(FilePath(), true));
  EXPECT_FALSE(DeleteFile(At(std::string(PATH_MAX, 'x')), true));
  EXPECT_THAT(Walk(), ElementsAre("a.log"));
}

TEST_F(FileUtilTest, ReadOnlyThingsAreCopiedWritableAndCanBeDeleted) {
  // The child may give up its user id below and must still be able to create files here.
  chmod(folder_.path().c_str(), 0777);
  // A child process, because a dropped privilege could not be regained for the other tests.
  kiv_test::ForkedChild user([this] {
    // Permissions do not bind the superuser.
    if (geteuid() == 0 && setuid(65534) != 0) return "still privileged";
    Make({"locked/file"});
    chmod(At("locked/file").value().c_str(), 0444);
    // Entries cannot be removed from a folder without write permission, so DeleteFile has to
    // restore that first.
    chmod(At("locked").value().c_str(), 0555);
    if (!CopyFile(At("locked/file"), At("copy"))) return "not copied";
    // Fails if the copy has taken over the source's read-only mode.
    if (WriteFile(At("copy"), "x", 1) != 1) return "not writable";
    return DeleteFile(At("locked"), true) ? "done" : "not deleted";
  });
  EXPECT_EQ(user.Result(), "done");
}

TEST_F(FileUtilTest, ReadsWritesAndCopiesWholeFiles) {
  const std::string bytes = kiv_test::RandomBytes(200000);
  Make({"folder/file"});
  std::string read = "stale";
  EXPECT_EQ(WriteFile(At("a"), bytes.data(), 200000), 200000);
  EXPECT_TRUE(CopyFile(At("a"), At("folder/file")));
  // One file under two spellings: opening it as the target would empty the source. The comparison
  // below shows that the bytes survived.
  EXPECT_FALSE(CopyFile(At("folder/file"), At("folder/./file")));
  EXPECT_FALSE(CopyFile(At("folder"), At("folder/file")));
  EXPECT_TRUE(ReadFileToString(At("folder/file"), &read));
  EXPECT_TRUE(read == bytes);

  // The path leads to an existing file and is refused just for its "..", as it is in the reads
  // below.
  EXPECT_FALSE(CopyFile(At("folder/../a"), At("b")));
  // /dev/full can be opened but fails every write for lack of space, so the error must come from
  // the writing.
  EXPECT_FALSE(CopyFile(At("a"), FilePath("/dev/full")));
  EXPECT_EQ(WriteFile(FilePath("/dev/full"), "x", 1), -1);
  for (const char* name : {"missing", "folder", "folder/../a"}) {
    EXPECT_FALSE(ReadFileToString(At(name), &read)) << name;
    // A failed read must leave the string empty, not with the contents of an earlier one.
    EXPECT_THAT(read, IsEmpty());
  }
  // Writing nothing still empties the file, and returns 0 where a failure returns -1.
  EXPECT_EQ(WriteFile(At("a"), "", 0), 0);
  EXPECT_EQ(kiv_test::ReadFile(folder_ / "a"), "");
}

TEST_F(FileUtilTest, CopiesTreesButNeverIntoThemselves) {
  Make({"log/a", "log/sub/b", "existing/c"});
  Link("alias", "log");
  // "alias/new" lies in log only once the link is resolved, and "." would put the copy on top of
  // log itself.
  for (const char* inside : {"log", "log/sub", "log/new", "alias/new", "."}) {
    EXPECT_FALSE(CopyDirectory(At("log"), At(inside), true)) << inside;
  }
  EXPECT_FALSE(CopyDirectory(At("missing"), At("new"), true));
  // An existing target receives the folder as existing/log, whereas a missing one, log2, becomes
  // the copy itself.
  EXPECT_TRUE(CopyDirectory(At("log"), At("existing"), true));
  EXPECT_TRUE(CopyDirectory(At("log"), At("log2"), true));
  ASSERT_TRUE(CreateDirectory(At("log3")));
  // Without recursion just the files are copied, straight into the existing target and without
  // sub.
  EXPECT_TRUE(CopyDirectory(At("log"), At("log3"), false));
  EXPECT_THAT(Walk(), ElementsAre("existing/c", "existing/log/a", "existing/log/sub/b", "log/a",
                                  "log/sub/b", "log2/a", "log2/sub/b", "log3/a"));
}

TEST_F(FileUtilTest, MovesFilesAndTreesAcrossVolumes) {
  // Usually a memory file system, where a plain rename from elsewhere fails and Move has to copy
  // and delete. The array is writable because mkdtemp fills in the name.
  char other_volume[] = "/dev/shm/kiv_test_XXXXXX";
  if (!mkdtemp(other_volume)) GTEST_SKIP() << "No second volume";
  const FilePath other(other_volume);
  Make({"file", "tree/sub/a", "outside/b"});
  Link("tree/link", "outside");

  EXPECT_TRUE(Move(At("file"), other.Append("file")));
  EXPECT_TRUE(Move(At("tree"), other.Append("tree")));
  // The link was moved as a link, so the folder it leads to kept its file.
  EXPECT_THAT(Walk(), ElementsAre("outside/b"));
  EXPECT_EQ(kiv_test::ReadFile(other.Append("file").value()), "file");
  EXPECT_EQ(kiv_test::ReadFile(other.Append("tree/sub/a").value()), "tree/sub/a");
  EXPECT_EQ(ResolveLinks(other.Append("tree/link")), ResolveLinks(At("outside")));
  EXPECT_TRUE(DeleteFile(other, true));

  EXPECT_FALSE(Move(At("missing"), At("new")));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileUtilTest, WalksByKindAndPatternWithoutFollowingLinks) {
  Make({"a.log", "[a].log", "README", "old.log/b.txt", "sub/c.log"});
  // Leads back to the folder walked, so following it would bring the same files up again below
  // sub/loop.
  Link("sub/loop", ".");
  EXPECT_THAT(Walk(), ElementsAre("README", "[a].log", "a.log", "old.log/b.txt", "sub/c.log"));
  // "*.*" matches names without a dot too, hence README.
  EXPECT_THAT(Walk(FileEnumerator::FILES, "*.*", false), ElementsAre("README", "[a].log", "a.log"));
  // A folder that matches is listed with its contents, so b.txt appears. The folder sub does not
  // match, and its c.log is left out.
  EXPECT_THAT(Walk(FileEnumerator::FILES, "*.log"),
              ElementsAre("[a].log", "a.log", "old.log/b.txt"));
  // Brackets are ordinary characters here, so a.log does not match, while "?" stands for one
  // character.
  EXPECT_THAT(Walk(FileEnumerator::FILES, "[a].lo?"), ElementsAre("[a].log"));
  // Each folder walked adds a "..". The link is listed as a folder but has none, as it was not
  // entered.
  EXPECT_THAT(Walk(FileEnumerator::DIRECTORIES | FileEnumerator::INCLUDE_DOT_DOT),
              ElementsAre("..", "old.log", "old.log/..", "sub", "sub/..", "sub/loop"));
  EXPECT_TRUE(FileEnumerator(At("missing"), true, FileEnumerator::FILES).Next().empty());
}

TEST_F(FileUtilTest, MakesPathsAbsoluteByTheirText) {
  FilePath current;
  ASSERT_TRUE(GetCurrentDirectory(&current));
  // None of these folders need exist: "b/.." cancels out in the text alone, and ".." at the root
  // stays at the root.
  EXPECT_EQ(MakeAbsoluteFilePath(FilePath("a/./b/../c")), current.Append("a/c"));
  EXPECT_EQ(MakeAbsoluteFilePath(FilePath("/../a//b/")).value(), "/a/b");
}

}  // namespace
}  // namespace base
