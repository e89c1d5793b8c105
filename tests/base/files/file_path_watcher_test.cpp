/*
 * Watches real files and folders through an IO message loop and counts the reports. Each test
 * makes a change, lets the loop run and asks whether a report came. The changes include folders
 * that appear later, replaced files, links, and watchers that end in awkward places.
 */
#include "base/files/file_path_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/message_loop/run_loop.h"
#include "base/threading/thread.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"

namespace base {
namespace {

namespace fs = std::filesystem;
using kiv_test::WriteFile;

class FileWatch : public testing::Test {
 protected:
  void Watch(const std::string& path, bool recursive = false) {
    // `path` is captured by copy because reports arrive long after this call. They must name the
    // watched path, whatever entry really changed.
    ASSERT_TRUE(
        watcher_->Watch(FilePath(path), recursive, [=, this](const FilePath& at, bool error) {
          EXPECT_EQ(at.value(), path);
          EXPECT_FALSE(error);
          ++reports_;
        }));
  }

  // The kernel queues its events before the call that caused them returns, so one pass over an
  // IO loop sees them all.
  bool Reported() {
    // The delayed quit lets the loop wait for events first; the idle run then finishes the tasks
    // they posted.
    RunLoop run;
    loop_.task_runner()->PostDelayedTask(run.QuitClosure(), TimeDelta::FromMilliseconds(1));
    run.Run();
    RunLoop().RunUntilIdle();
    // Resets the count, so each call answers for the time since the one before.
    return std::exchange(reports_, 0) > 0;
  }

  // For reports that may need more than one pass. A test that expects none calls Reported instead.
  bool ReportedSoon() {
    return kiv_test::WaitUntil([this] { return Reported(); });
  }

  MessageLoop loop_{MessageLoop::TYPE_IO};
  kiv_test::TempDir folder_;
  std::unique_ptr<FilePathWatcher> watcher_ = std::make_unique<FilePathWatcher>();
  int reports_ = 0;
};

TEST_F(FileWatch, ReportsCreationReplacementAndDeletionInFoldersThatComeLater) {
  const std::string target = folder_ / "a/b/file";
  // Neither folder exists yet, so the watch has to start further up and move down as they appear.
  Watch(target);
  // The second round shows that the watch found its way back up after the folders were deleted.
  for (int round = 0; round < 2; ++round) {
    fs::create_directories(folder_ / "a/b");
    WriteFile(folder_ / "a/b/neighbour", "other");
    EXPECT_FALSE(Reported());

    WriteFile(target, "created");
    EXPECT_TRUE(ReportedSoon());
    WriteFile(target, "changed within the same second");
    EXPECT_TRUE(ReportedSoon());
    // Puts a different file under the watched name without writing to the target.
    fs::rename(folder_ / "a/b/neighbour", target);
    EXPECT_TRUE(ReportedSoon());
    fs::remove(target);
    EXPECT_TRUE(ReportedSoon());

    fs::remove_all(folder_ / "a");
    // The target had already gone, so the loss of its folders is no news.
    EXPECT_FALSE(Reported());
  }
}

TEST_F(FileWatch, NeighboursOfAFileThatHasSettledAreNotReported) {
  WriteFile(folder_ / "file", "settled");
  Watch(folder_ / "file");
  // Soon after its own change the file may still be reported for a neighbour's, so this writes
  // until one write passes unnoticed.
  EXPECT_TRUE(kiv_test::WaitUntil([this] {
    WriteFile(folder_ / "neighbour", "busy");
    return !Reported();
  }));
  // A replacement counts even if it has the same modification time.
  fs::last_write_time(folder_ / "neighbour", fs::last_write_time(folder_ / "file"));
  fs::rename(folder_ / "neighbour", folder_ / "file");
  EXPECT_TRUE(ReportedSoon());
}

TEST_F(FileWatch, FollowsALinkToAnotherFolder) {
  fs::create_directory(folder_ / "etc");
  // The link dangles at first: seen from etc, it leads to run/real, and not even the folder run
  // exists. The watch must follow changes there, though nothing in etc changes.
  fs::create_symlink("../run/real", folder_ / "etc/link");
  Watch(folder_ / "etc/link");
  WriteFile(folder_ / "run/real", "created");
  EXPECT_TRUE(ReportedSoon());
  fs::remove(folder_ / "run/real");
  EXPECT_TRUE(ReportedSoon());
}

TEST_F(FileWatch, RecursiveWatchSeesIntoNewFolders) {
  fs::create_directory(folder_ / "tree");
  Watch(folder_ / "tree", /*recursive=*/true);
  // The watch must extend to folders made after it began, or the file written below would go
  // unseen.
  fs::create_directories(folder_ / "tree/a/b");
  EXPECT_TRUE(ReportedSoon());
  WriteFile(folder_ / "tree/a/b/file", "deep");
  EXPECT_TRUE(ReportedSoon());
}

TEST_F(FileWatch, EndsInItsCallbackFromAnotherThreadOrWithItsLoop) {
  const FilePath target(folder_ / "file");
  // Runs the loop once beforehand, so that descriptors it opens on first use are part of the
  // count.
  Reported();
  const size_t descriptors = kiv_test::DescriptorCount();

  ASSERT_TRUE(watcher_->Watch(target, false, [this](const FilePath&, bool) {
    // The callback still uses its captured `this` on the next line, so it must outlive the watcher
    // that holds it.
    watcher_.reset();
    ++reports_;
  }));
  WriteFile(target.value(), "one");
  EXPECT_TRUE(ReportedSoon());

  watcher_ = std::make_unique<FilePathWatcher>();
  Watch(target.value());
  WriteFile(target.value(), "two");
  // The write is already queued for the loop when the watcher ends on another thread, and must not
  // be reported any more.
  std::thread([this] { watcher_.reset(); }).join();
  EXPECT_FALSE(Reported());

  FilePathWatcher outliving;
  Thread thread("watching");
  thread.Start();
  thread.task_runner()->PostTask(
      [&] { EXPECT_TRUE(outliving.Watch(target, false, [](const FilePath&, bool) {})); });
  // Ends the loop while the watcher still exists; the watch's descriptors must be closed all the
  // same.
  thread.Stop();
  EXPECT_EQ(kiv_test::DescriptorCount(), descriptors);
}

}  // namespace
}  // namespace base
