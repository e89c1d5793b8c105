/*
 * Checks the user document, which keeps datasets of tagged properties in memory and stores the
 * persistent ones in two files, one enciphered and one plain. The fixture brings up a core for the
 * user "alice" in a temporary folder, and Restart replaces it with a fresh one that has to find
 * its data in the files. Tests reach the data through the core's calls or compare the files byte
 * for byte. Others write damaged files by hand and look at what a restart makes of them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/runtime/core_registry.h"
#include "core/runtime/shared_facilities.h"
#include "core_basics/property.h"
#include "extension/deployment.h"
#include "tests/server/crypto.h"
#include "tests/server/wire.h"
#include "tests/support/files.h"

namespace base::core {
namespace {

using kiv_test::ReadFile;
using kiv_test::WriteFile;
using testing::ElementsAre;

constexpr uint32_t kTag = 1;

class UserDocument : public testing::Test {
 protected:
  UserDocument() { Restart(); }
  ~UserDocument() override { core->Clean(); }

  // Cleans the core, if there is one, and brings up the same user's next.
  void Restart() {
    if (core) core->Clean();
    core = CreateKivCore(CoreLine::kRoom, 1, "test core", {});
    core->Init(false, {});
    // A folder that the application names through its parent works like any other.
    mkdir((folder / "sub").c_str(), 0700);
    core->SetAppDataPath(folder / "sub/..");
    core->SetUid("alice");
    // Comes after the folder and the user are set, because the two decide where the document lies.
    core->PrepareDocument();
  }

  // Answers whether the dataset was already there: false when it is opened for the first time,
  // true after a restart has loaded it.
  bool Open(const std::string& name, bool local = false) {
    return core->OpenDataset(0, name, /*persistent=*/true, /*extra=*/false, local);
  }
  void Set(const std::string& name, const std::string& key, const std::string& value) {
    core->SetStringValue(name, key, kTag, value, false);
  }
  std::vector<std::string> Values(const std::string& name) {
    std::vector<std::string> values;
    core->ForEachProperty(name,
                          [&](const Property& one) { values.push_back(one.get_string(kTag)); });
    return values;
  }
  std::string Path(const std::string& file) { return core->GetUserDirectory() + file; }

  // A stored dataset whose key "a" holds `value`.
  static std::string Record(const std::string& name, bool local, const std::string& value) {
    // The third byte after the name is the local flag. The layout has to match the core's own, as
    // the test compares whole files with it.
    return kiv_test::Writer().Text(name).U8(1).U8(0).U8(local).U32(1).Text("a").Map(
        {{kTag, value}});
  }

  SharedFacilities facilities;
  kiv_test::TempDir folder;
  // Declared after the folder and the facilities, so the core is released before they are.
  std::shared_ptr<IKivCore> core;
};

TEST_F(UserDocument, PersistentDatasetsSurviveInTheirTwoFiles) {
  // The test's own cipher takes keys of 16 bytes.
  kbase::DeploymentSettings settings;
  EXPECT_EQ(settings.document_key.size(), 43u);
  settings.document_key = "0123456789abcdef";
  kbase::SetDeploymentSettingsForTesting(settings);
  EXPECT_FALSE(Open("secret"));
  Open("plain", /*local=*/true);
  Set("secret", "a", "x");
  Set("plain", "a", "y");
  // This dataset is not opened as persistent, so it must be gone after the restart.
  Set("passing", "a", "z");
  // Closing a persistent dataset must not lose its unsaved change.
  core->CloseDataset("plain");

  Restart();
  EXPECT_EQ(ReadFile(Path("core_local_user.dat")), Record("plain", true, "y"));
  EXPECT_EQ(ReadFile(Path("core_user.dat")),
            "@kiv" + kiv_test::Encipher(kiv_test::Cipher::kRc4, settings.document_key,
                                        Record("secret", false, "x")));
  // Just the two files remain, so no temporary file is left behind by the writes.
  EXPECT_EQ(kiv_test::ListFiles(folder.path()).size(), 2u);
  EXPECT_TRUE(Open("secret"));
  EXPECT_TRUE(Open("plain", /*local=*/true));
  EXPECT_FALSE(Open("passing"));
  EXPECT_THAT(Values("secret"), ElementsAre("x"));
  EXPECT_THAT(Values("plain"), ElementsAre("y"));
}

TEST_F(UserDocument, OnlyAChangeOfAPersistentDatasetIsWorthAFlush) {
  Set("passing", "a", "x");
  // The change is in a dataset that is not persistent, so there is nothing to write.
  EXPECT_FALSE(core->FlushDocument());
  Open("kept");
  Set("kept", "a", "flushed");
  EXPECT_TRUE(core->FlushDocument());
  EXPECT_FALSE(core->FlushDocument());

  Set("kept", "a", "discarded by the second open");
  // Opening a dataset again brings back its flushed state. The change made since is dropped, and
  // with it the need for a flush.
  Open("kept");
  EXPECT_FALSE(core->FlushDocument());
  EXPECT_THAT(Values("kept"), ElementsAre("flushed"));
}

TEST_F(UserDocument, AFailedWriteKeepsTheOldFileAndTheChanges) {
  Open("kept");
  Set("kept", "a", "old");
  ASSERT_TRUE(core->FlushDocument());
  const std::string old_file = ReadFile(Path("core_user.dat"));

  // Creates a folder under the name of the temporary file. With a file inside, it cannot simply be
  // replaced, and the flush fails.
  const std::string obstacle = Path("core_user.dat.tmp/obstacle");
  WriteFile(obstacle, "");
  Set("kept", "a", "new");
  EXPECT_FALSE(core->FlushDocument());
  EXPECT_EQ(ReadFile(Path("core_user.dat")), old_file);

  // Removes the obstacle but leaves the empty folder, which the next flush has to cope with.
  unlink(obstacle.c_str());
  EXPECT_TRUE(core->FlushDocument());
  Restart();
  Open("kept");
  EXPECT_THAT(Values("kept"), ElementsAre("new"));
}

TEST_F(UserDocument, EachFileStandsOrFallsByItself) {
  const std::string one = Record("d", false, "one");
  const std::string two = Record("d", true, "two");
  // The local file wins when both hold the dataset. A damaged tail spoils its whole file, so "two"
  // is not taken from the third pair. In the fourth, the magic marks plain text as enciphered,
  // which makes it unreadable. In the last, "@ki" is no full magic and no record either, and the
  // local file does not know the magic at all.
  const struct {
    std::string user_file, local_file;
    std::vector<std::string> values;
  } cases[] = {
      {one, "", {"one"}},  // Without the magic the file is plain.
      {one, two, {"two"}},
      {one,
       two + "\x09"
             "cut",
       {"one"}},
      {"@kiv" + one, two, {"two"}},
      {"@ki", "@kiv" + two, {}},
  };
  for (const auto& [user_file, local_file, values] : cases) {
    WriteFile(Path("core_user.dat"), user_file);
    WriteFile(Path("core_local_user.dat"), local_file);
    // The outgoing core has no unsaved changes, so its Clean leaves the files written above alone.
    Restart();
    Open("d");
    EXPECT_EQ(Values("d"), values);
  }
}

TEST_F(UserDocument, RangesIncludeBothEnds) {
  for (const char* key : {"a", "b", "c", "cz", "d", "da"}) Set("d", key, key);
  // Results are appended: the one property already in the vector and b, c, cz and d make five. The
  // reversed range below adds none.
  std::vector<Property> found(1);
  core->GetPropertiesInRange("d", "b", "d", found);
  core->GetPropertiesInRange("d", "d", "b", found);
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found.back().get_string(kTag), "d");

  // A reversed range removes nothing, so "a" and "da" outlast both calls.
  core->RemovePropertiesInRange("d", "da", "a");
  core->RemovePropertiesInRange("d", "b", "d");
  EXPECT_THAT(Values("d"), ElementsAre("a", "da"));
  // Removing the visited property must not upset the walk. Each value equals its key, so it names
  // the property to remove.
  core->ForEachProperty(
      "d", [&](const Property& one) { core->RemoveProperty("d", one.get_string(kTag)); });
  EXPECT_FALSE(core->HasProperty("d", "da"));
}

TEST_F(UserDocument, PropertiesMergeAndNumbersAreText) {
  // 4294967296 is one more than 32 bits hold, and "12x" is not wholly a number. Both are kept as
  // text but read as 0 below.
  core->SetProperty("d", "k", {{1, "4294967296"}, {2, "12x"}, {3, "old"}});
  core->SetProperty("d", "k", {{3, "7"}});
  core->SetUint32Value("d", "k", 4, 0, false);
  // Reading replaces the contents, so tag 9 must be gone afterwards.
  Property property{{9, "replaced"}};
  core->GetProperty("d", "k", property);
  EXPECT_EQ(property, (Property{{1, "4294967296"}, {2, "12x"}, {3, "7"}, {4, "0"}}));

  for (const uint32_t tag : {1, 2, 3, 4, 5}) {
    uint32_t value = 99;
    // Starts as the opposite of the expected answer, so the call has to write it. A tag whose text
    // is no number still counts as found.
    bool found = tag == 5;
    core->GetUint32Value("d", "k", tag, value, &found);
    EXPECT_EQ(value, tag == 3 ? 7u : 0u);
    EXPECT_EQ(found, tag != 5);
  }
}

TEST_F(UserDocument, ThereIsNoneForAnUnknownUserOrACleanedCore) {
  core->Reset(/*keep=*/true);
  core->ClearUid();
  // Without a user the folder "anonymity" is made, but no document is loaded until LoadDocument
  // asks for one.
  core->PrepareDocument();
  EXPECT_TRUE(kiv_test::Exists(folder / "anonymity"));
  EXPECT_FALSE(core->IsDocumentLoaded());

  EXPECT_TRUE(core->LoadDocument());
  EXPECT_FALSE(core->IsDocumentFlushed());
  core->Clean();
  // A cleaned core ignores the change, and so it has nothing left to flush.
  Set("d", "a", "x");
  EXPECT_FALSE(core->HasProperty("d", "a"));
  EXPECT_TRUE(core->IsDocumentFlushed());
}

}  // namespace
}  // namespace base::core
