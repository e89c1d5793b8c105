/*
 * Runs RegKey and RegistryKeyIterator against a temporary folder that takes the place of the file
 * system root. The tests write etc/resolv.conf and other files below it and expect matching
 * values, subkeys and change reports. The fixture redirects the platform before a test body opens
 * a key and resets it afterwards, since the root is a setting shared by the process.
 */
#include "base/win/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "base/message_loop/message_loop.h"
#include "base/message_loop/run_loop.h"
#include "tests/support/files.h"

namespace base::win {
namespace {

using kiv_test::WriteFile;
using platform::kTcpipKey;

class RegistryTest : public testing::Test {
 protected:
  RegistryTest() {
    platform::SetRegistryRootForTesting(root_.path());
    WriteFile(root_ / "etc/hosts", "");
  }
  ~RegistryTest() override { platform::SetRegistryRootForTesting(""); }

  kiv_test::TempDir root_;
  // Initialised from root_, so it has to be declared after it.
  const std::string resolver_file_ = root_ / "etc/resolv.conf";
};

TEST_F(RegistryTest, ReadsTheResolversSettings) {
  const RegKey key(HKEY_LOCAL_MACHINE, kTcpipKey, KEY_QUERY_VALUE);
  std::string text = "untouched";
  uint32_t number = 0;
  EXPECT_EQ(key.ReadValue("SearchList", &text), ERROR_FILE_NOT_FOUND);
  // A value that is too long has an error of its own and leaves the output alone, which the
  // initial "untouched" makes visible.
  WriteFile(resolver_file_, "domain " + std::string(1025, 'x'));
  EXPECT_EQ(key.ReadValue("Domain", &text), ERROR_MORE_DATA);
  EXPECT_EQ(text, "untouched");

  // The later search line replaces the earlier one, a tab or several spaces separate names, and #
  // ends a line. The last line is read although no newline follows it.
  WriteFile(resolver_file_,
            "search old.test\nnameserver 10.0.0.1\nsearch\ta.test  b.test # note\n"
            "#nameserver 10.0.0.9\nnameserver ::1\noptions rotate ndots:2");
  EXPECT_EQ(key.ReadValue("searchlist", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "a.test,b.test");
  EXPECT_EQ(key.ReadValue("NameServer", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "10.0.0.1,::1");
  EXPECT_EQ(key.ReadValueDW("Dots", &number), ERROR_SUCCESS);
  // Text does not convert to a number, and the failed read leaves the 2 from the read before.
  EXPECT_EQ(key.ReadValueDW("SearchList", &number), ERROR_CANTREAD);
  EXPECT_EQ(number, 2u);
}

TEST_F(RegistryTest, OpensOnlyWhatExistsAndOnlyForReading) {
  RegKey key(HKEY_LOCAL_MACHINE, kTcpipKey, KEY_READ);
  // A failed Open keeps the key that was open before, so the key is still valid after these three
  // refusals.
  EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Policies", KEY_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, platform::kBiosKey, KEY_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, kTcpipKey, KEY_SET_VALUE), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(key.Valid());
  key.Close();
  EXPECT_FALSE(key.StartWatching([] {}));
}

TEST_F(RegistryTest, VisitsSubkeysFromTheLast) {
  // With this file in place the root lists HARDWARE besides SYSTEM.
  WriteFile(root_ / "sys/class/dmi/id/sys_vendor", "");
  std::string names;
  for (RegistryKeyIterator it(HKEY_LOCAL_MACHINE, ""); it.Valid(); ++it) names += it.Name() + " ";
  EXPECT_EQ(names, "SYSTEM HARDWARE ");
  EXPECT_EQ(RegistryKeyIterator(HKEY_LOCAL_MACHINE, "SYSTEM").Name(), "CurrentControlSet");
  EXPECT_EQ(RegistryKeyIterator(HKEY_LOCAL_MACHINE, kTcpipKey).SubkeyCount(), 0u);
}

TEST_F(RegistryTest, ReportsEachKindOfChangeOncePerArming) {
  MessageLoop loop(MessageLoop::TYPE_IO);
  const std::string target = root_ / "run/resolv.conf";
  WriteFile(target, "");
  // The order matters, as each change builds on the one before: a link appears, its target in
  // another folder is rewritten, a rename puts a plain file in the link's place, and that file is
  // removed.
  const Closure changes[] = {
      [&] { ASSERT_EQ(symlink(target.c_str(), resolver_file_.c_str()), 0); },
      [&] { WriteFile(target, "domain rewritten.test"); },
      [&] {
        WriteFile(root_ / "new", "domain replaced.test");
        std::rename((root_ / "new").c_str(), resolver_file_.c_str());
      },
      [&] { unlink(resolver_file_.c_str()); },
  };
  RegKey key(HKEY_LOCAL_MACHINE, kTcpipKey, KEY_NOTIFY);
  int calls = 0;
  for (const Closure& change : changes) {
    RunLoop run;
    const int before = calls;
    // Arming again before a report replaces the callback, so this one must not run.
    ASSERT_TRUE(key.StartWatching([] { ADD_FAILURE() << "This callback was replaced"; }));
    ASSERT_TRUE(key.StartWatching([&] {
      ++calls;
      run.Quit();
    }));
    // A change to a neighbour of the watched file is no report. Running the loop until it is idle
    // gives a wrong one the chance to arrive.
    WriteFile(root_ / "etc/hosts", "another file");
    RunLoop().RunUntilIdle();
    ASSERT_EQ(calls, before);
    change();
    run.Run();
  }
  // The last report used up its arming, so this write is not counted.
  WriteFile(resolver_file_, "not armed");
  RunLoop().RunUntilIdle();
  EXPECT_EQ(calls, std::ssize(changes));
}

}  // namespace
}  // namespace base::win
