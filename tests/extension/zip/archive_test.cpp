/*
 * Packs files with the library and lets the gzip, unzip and diff commands judge the result, so
 * that an error shared by a writer and a reader of the same code cannot hide. The zip tests build
 * a source tree in a temporary folder and write the archive next to it, outside the tree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "extension/zip/gzip.h"
#include "extension/zip/zip.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace kbase {
namespace {

using kiv_test::RandomBytes;
using kiv_test::RunCommand;
using kiv_test::WriteFile;

TEST(GzipTest, TheGzipCommandReadsAlsoWhatDoesNotShrink) {
  const kiv_test::TempDir folder;
  for (const std::string& input :
       {RandomBytes(10), RandomBytes(300000), std::string(102400, 'a')}) {
    WriteFile(folder / "a.gz", GzipCompress(input));
    const auto result = RunCommand("gzip -dc " + folder / "a.gz");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.output == input) << input.size();
  }
  // Empty input gives empty output, not a gzip stream without content.
  EXPECT_EQ(GzipCompress(""), "");
}

class ZipTest : public testing::Test {
 protected:
  std::string Add(const std::string& name, const std::string& content = "text") {
    WriteFile(base_ + name, content);
    return base_ + name;
  }
  // The locale keeps names outside ASCII readable in the listing.
  std::string Names() const { return RunCommand("LC_ALL=C.UTF-8 unzip -Z1 " + zip_).output; }

  // The two paths below are built from this folder, so it has to be declared first.
  kiv_test::TempDir folder_;
  const std::string base_ = folder_ / "base/";
  const std::string zip_ = folder_ / "out.zip";
};

TEST_F(ZipTest, TheUnzipCommandRestoresTheFilesAtEveryLevel) {
  const std::string large = RandomBytes(200000) + std::string(200000, 'a');
  const std::vector<std::string> files = {Add("log/large.log", large), Add("ten", RandomBytes(10)),
                                          Add("empty", ""), Add("日志.log")};
  // 10 is the highest level accepted; a later test shows 11 refused.
  for (const int level : {-1, 0, 6, 10}) {
    const kiv_test::TempDir out;
    ASSERT_TRUE(CompressFilesToZip(zip_, base_, files, level));
    ASSERT_EQ(RunCommand("LC_ALL=C.UTF-8 unzip -q " + zip_ + " -d " + out.path()).exit_code, 0);
    EXPECT_EQ(RunCommand("diff -r " + base_ + " " + out.path()).exit_code, 0) << level;
    // Level 0 stores the bytes as they are, so the headers make the archive larger than its input.
    // The other levels shrink the 200000 equal letters.
    EXPECT_EQ(kiv_test::ReadFile(zip_).size() > large.size(), level == 0);
  }
}

TEST_F(ZipTest, LeavesNoEntryForWhatItCannotPack) {
  const std::string good = Add("log/good");
  WriteFile(folder_ / "base2/outside", "text");
  // Opens, but fails at the first read, whoever runs the test.
  ASSERT_EQ(symlink("/proc/self/mem", (base_ + "unreadable").c_str()), 0);
  // Skipped paths do not fail the call. "base2/outside" begins with the same letters as the base
  // folder but is not inside it, and the last path leaves the folder through "..".
  EXPECT_TRUE(CompressFilesToZip(zip_, folder_ / "base",
                                 {base_ + "missing", base_ + "log", base_ + "unreadable", good,
                                  folder_ / "base2/outside", base_ + "../base2/outside"}));
  EXPECT_EQ(Names(), "log/good\n");

  EXPECT_TRUE(CompressFilesToZip(zip_, "", {good}));
  // An archive without entries is just its 22-byte end record: a 4-byte signature and 18 zero
  // bytes.
  EXPECT_EQ(kiv_test::ReadFile(zip_), "PK\5\6" + std::string(18, '\0'));
}

TEST_F(ZipTest, CutsOnlyTheLeadingBaseFolderAndAppends) {
  // The base path occurs twice in this file's path. The entry name loses the leading one and keeps
  // the one behind "copy".
  ASSERT_TRUE(CompressFilesToZip(zip_, base_, {Add("copy" + base_ + "a")}));
  ASSERT_TRUE(CompressFilesToZip(zip_, base_, {Add("b")}, 6, kZipAppend));
  EXPECT_EQ(Names(), "copy" + base_ + "a\nb\n");
  EXPECT_EQ(RunCommand("unzip -tq " + zip_).exit_code, 0);
}

TEST_F(ZipTest, FailsWhenTheArchiveCannotBeOpenedOrWritten) {
  const std::string small = Add("small");
  EXPECT_FALSE(CompressFilesToZip(folder_ / "missing/out.zip", base_, {small}));
  EXPECT_FALSE(CompressFilesToZip(zip_, base_, {small}, 11));
  // This file holds plain text, so there is no archive to append to.
  EXPECT_FALSE(CompressFilesToZip(small, base_, {}, 6, kZipAppend));
  // Each write to this device fails for lack of space. The three calls meet that with an end
  // record alone, with a small entry, and with more random data than is likely to wait in a
  // buffer.
  EXPECT_FALSE(CompressFilesToZip("/dev/full", base_, {}));
  EXPECT_FALSE(CompressFilesToZip("/dev/full", base_, {small}));
  EXPECT_FALSE(CompressFilesToZip("/dev/full", base_, {Add("large", RandomBytes(300000))}));
}

}  // namespace
}  // namespace kbase
