/*
 * Checks what the library reports about the machine it runs on: paths, shared libraries, time
 * zone, free space and processor. Where it can, it compares the answers with the kernel's own,
 * from /proc, or with fixed settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "base/cpu.h"
#include "base/files/file_util.h"
#include "base/native_library.h"
#include "base/path_service.h"
#include "base/sys_info.h"
#include "base/time_zone.h"
#include "tests/support/files.h"
#include "tests/support/fork.h"

namespace base {
namespace {

TEST(PathServiceTest, AFailedModuleLookUpIsNotTheCurrentFolder) {
  const kiv_test::TempDir empty;
  // A change of root cannot simply be undone, so it happens in a child. Without /proc the program
  // cannot find its own path, and must say so instead of returning some other folder.
  kiv_test::ForkedChild child([&] {
    // The child inherits whatever this process has looked up before.
    PathService::ForgetAnswersForTesting();
    if (chroot(empty.path().c_str()) != 0) return "unprivileged";
    FilePath path;
    return PathService::Get(DIR_MODULE, &path) || PathService::Get(DIR_EXE, &path) ? "found"
                                                                                   : "refused";
  });
  const std::string outcome = child.Result();
  if (outcome == "unprivileged") GTEST_SKIP() << "Hiding /proc takes a privilege";
  EXPECT_EQ(outcome, "refused");
}

TEST(PathServiceTest, FindsTheModuleWhereverTheCurrentFolderIs) {
  const kiv_test::TempDir elsewhere;
  FilePath former, path;
  ASSERT_TRUE(PathService::Get(DIR_CURRENT, &former));
  ASSERT_TRUE(SetCurrentDirectory(FilePath(elsewhere.path())));
  EXPECT_TRUE(PathService::Get(DIR_CURRENT, &path));
  // The temporary folder's path may contain links, while the system reports the current folder
  // without them.
  EXPECT_EQ(path, ResolveLinks(FilePath(elsewhere.path())));
  EXPECT_TRUE(PathService::Get(DIR_MODULE, &path));
  EXPECT_EQ(path, ResolveLinks(FilePath("/proc/self/exe")).DirName());
  // The current folder belongs to the whole process, so later tests need it back.
  SetCurrentDirectory(former);
}

TEST(PathServiceTest, RefusesKeysWithoutAMeaning) {
  FilePath path("untouched");
  for (const int key : {0, 101, 103, 112, 116, 999}) EXPECT_FALSE(PathService::Get(key, &path));
  // A refused key must leave the output as it was.
  EXPECT_EQ(path.value(), "untouched");
}

TEST(NativeLibraryTest, LoadsLibrariesOrSaysWhyNot) {
  const NativeLibrary library = LoadNativeLibrary(FilePath("libm.so.6"), nullptr);
  const auto floor =
      reinterpret_cast<double (*)(double)>(GetFunctionPointerFromNativeLibrary(library, "floor"));
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor(2.5), 2);
  EXPECT_FALSE(GetFunctionPointerFromNativeLibrary(library, "CreateNothing"));
  // On Linux, dlsym takes a null handle to mean a search of everything loaded and would find
  // malloc, so null has to be refused beforehand.
  EXPECT_FALSE(GetFunctionPointerFromNativeLibrary(nullptr, "malloc"));

  const kiv_test::TempDir folder;
  kiv_test::WriteFile(folder / "text.so", "not a library");
  // A file that exists but is no library is told apart from one that is missing; an empty path
  // counts as missing.
  const std::pair<std::string, uint32_t> failures[] = {
      {folder / "text.so", ENOEXEC}, {folder / "missing.so", ENOENT}, {"", ENOENT}};
  for (const auto& [path, code] : failures) {
    NativeLibraryLoadError error;
    EXPECT_FALSE(LoadNativeLibrary(FilePath(path), &error));
    EXPECT_EQ(error.code, code);
  }
}

TEST(TimeZoneTest, NamesStandardTimeInEitherHemisphere) {
  // One of the first two is on summer time whenever this runs.
  const std::pair<const char*, const char*> zones[] = {{"CET-1CEST,M3.5.0,M10.5.0", "CET"},
                                                       {"AEST-10AEDT,M10.1.0,M4.1.0", "AEST"},
                                                       {"CST-8", "CST"}};
  // The rules are spelled out in TZ itself. CET's summer time runs from the last Sunday of March
  // to the last of October, AEST's from the first Sunday of October to the first of April.
  for (const auto& [zone, name] : zones) {
    setenv("TZ", zone, 1);
    EXPECT_EQ(GetLocalTimeZoneName(), name);
  }
}

TEST(SysInfoTest, MeasuresFreeSpace) {
  const kiv_test::TempDir folder;
  EXPECT_GT(SysInfo::AmountOfFreeDiskSpace(FilePath(folder.path())), 0);
  // -1 marks a failure, since 0 could be a full disk.
  EXPECT_EQ(SysInfo::AmountOfFreeDiskSpace(FilePath(folder / "missing")), -1);
}

#if defined(__x86_64__)
TEST(CpuTest, AgreesWithTheKernel) {
  std::string facts;
  ASSERT_TRUE(ReadFileToString(FilePath("/proc/cpuinfo"), &facts));
  EXPECT_THAT(facts, testing::HasSubstr("vendor_id\t: " + CPU().vendor_name() + "\n"));
  // Finds the first "cpu family" line and reads the number after its colon; stoi skips the space
  // in between.
  const int family = std::stoi(facts.substr(facts.find(':', facts.find("cpu family")) + 1));
  // The base family field has four bits, and the kernel adds the extended family once it is full.
  // A kernel value of 25 thus corresponds to 15 here, and 6 stays 6.
  EXPECT_EQ(CPU().family(), std::min(family, 15));
}
#endif

}  // namespace
}  // namespace base
