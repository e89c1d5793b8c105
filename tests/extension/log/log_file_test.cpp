/*
 * Checks LogFile, which gathers text in a buffer file beside the log and moves it to the log when
 * the buffer fills, on Flush or on Close. The buffer file survives a killed process, and the next
 * Init replays its content into the log between two marker lines. Other tests cover trimming at
 * the size limit and failures, which go to the error callback while logging continues. Several run
 * in a forked child, because they kill the process or change its limits or mounts.
 */
#include "extension/log/log_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/fork.h"

namespace kbase {
namespace {

using kiv_test::ReadFile;
using testing::ElementsAre;
using testing::FieldsAre;
using namespace std::string_literals;

std::string Replayed(const std::string& text) {
  const std::string dashes(23, '-');
  return "\r\n " + dashes + "load from mmap file begin" + dashes + "\r\n" + text + "\r\n " +
         dashes + "load from mmap file end" + dashes + "\r\n";
}

class LogFileTest : public testing::Test {
 protected:
  LogFileTest() {
    log_.SetErrorCallback([this](const LogFile::Error& error) { errors_.push_back(error); });
  }

  kiv_test::TempDir folder_;
  const std::string path_ = folder_ / "a.log";
  const std::string buffer_path_ = path_ + ".kiv_mmap";
  std::vector<LogFile::Error> errors_;
  // Declared last and so destroyed first, while the folder and the error list that its callback
  // fills still exist.
  LogFile log_;
};

TEST_F(LogFileTest, CollectsLinesUntilOneWouldFillTheBuffer) {
  ASSERT_TRUE(log_.Init(path_, 0, 16));
  log_.Write("12345678901");
  // The buffer starts with the text length in four bytes, lowest first. 4 + 11 = 15 of the 16
  // bytes are used, so one more character would fill it and sends everything to the log.
  EXPECT_EQ(ReadFile(buffer_path_), "\x0b\0\0\0"s + "12345678901" + '\0');
  EXPECT_EQ(ReadFile(path_), "");

  log_.Write("x");
  EXPECT_EQ(ReadFile(path_), "12345678901x");
  EXPECT_EQ(ReadFile(buffer_path_), std::string(16, '\0'));

  log_.Write("a");
  // Longer than the whole buffer; it must still land behind the "a" that is waiting there.
  log_.Write(std::string(40, 'b'));
  log_.Write("c");
  log_.Close();
  log_.Write("dropped");
  EXPECT_EQ(ReadFile(path_), "12345678901xa" + std::string(40, 'b') + "c");
  EXPECT_THAT(kiv_test::ListFiles(folder_.path()), ElementsAre(path_));
}

TEST_F(LogFileTest, ReplaysWhatAKilledProcessHadBuffered) {
  kiv_test::ForkedChild([this] {
    log_.Init(path_, 0, 0);
    log_.Write("before the crash\r\n");
    // SIGKILL cannot be caught, so neither a destructor nor an exit handler gets to flush.
    raise(SIGKILL);
    return "";
  }).Result();
  ASSERT_EQ(ReadFile(path_), "");

  ASSERT_TRUE(log_.Init(path_, 0, 0));
  log_.Write("after\r\n");
  EXPECT_TRUE(log_.Flush());
  EXPECT_EQ(ReadFile(path_), Replayed("before the crash\r\n") + "after\r\n");
}

TEST_F(LogFileTest, TakesOverAnyLeftoverBufferFile) {
  // Each pair is a leftover file and the log expected from it. Two bytes are too short for a
  // length and give nothing. A length beyond the end, as ff ff ff ff, is cut to the text present,
  // and a length of 3 takes three of the hundred characters.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\x05\0"s, ""},
      {"\x02\0\0\0wxyz"s, Replayed("wx")},
      {"\xff\xff\xff\xffwxyz"s, Replayed("wxyz")},
      {"\x02\0\0\0stuvwxyz"s, Replayed("st")},
      {"\xff\xff\xff\xffstuvwxyz"s, Replayed("stuvwxyz")},
      {"\x03\0\0\0"s + std::string(100, 'x'), Replayed("xxx")},
  };
  for (const auto& [leftover, expected] : cases) {
    kiv_test::WriteFile(path_, "");
    kiv_test::WriteFile(buffer_path_, leftover);
    ASSERT_TRUE(log_.Init(path_, 0, 12));
    EXPECT_EQ(ReadFile(buffer_path_), std::string(12, '\0'));
    log_.Close();
    EXPECT_EQ(ReadFile(path_), expected);
  }
}

TEST_F(LogFileTest, CutsTheFileAtHalfTheLimitOnceItIsReached) {
  const std::string text = kiv_test::RandomBytes(40000);
  ASSERT_TRUE(log_.Init(path_, 40000, 0));
  log_.Write(text.substr(0, 39999));
  log_.Flush();
  EXPECT_EQ(ReadFile(path_).size(), 39999u);
  // Byte 40000 reaches the limit, and the newest half, 20000 bytes, remains.
  log_.Write(text.substr(39999));
  log_.Close();
  EXPECT_EQ(ReadFile(path_), text.substr(20000));
  EXPECT_THAT(kiv_test::ListFiles(folder_.path()), ElementsAre(path_));
}

TEST_F(LogFileTest, KeepsTheLogWhenTheTrimmedCopyCannotBeWritten) {
  // The trimmed copy is written to this name first. Writing to /dev/full fails with ENOSPC, and
  // the log must then not be replaced.
  ASSERT_EQ(symlink("/dev/full", (path_ + ".tmp").c_str()), 0);
  ASSERT_TRUE(log_.Init(path_, 4, 0));
  log_.Write("precious");
  log_.Flush();
  ASSERT_THAT(errors_, ElementsAre(FieldsAre(path_, LogFile::Error::kLogFile, ENOSPC)));
  EXPECT_EQ(ReadFile(path_), "precious");
}

TEST_F(LogFileTest, ReportsFailuresAndGoesOn) {
  EXPECT_FALSE(log_.Init(folder_ / "missing/a.log", 0, 0));
  log_.Write("dropped");
  log_.Close();

  ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
  // Init succeeds although a folder has the log's name, because the log is first opened when text
  // is moved to it. The failed text is lost, but the next flush opens the path again.
  ASSERT_TRUE(log_.Init(path_, 0, 0));
  log_.Write("lost");
  log_.Flush();
  rmdir(path_.c_str());
  log_.Write("kept");
  log_.Flush();
  EXPECT_EQ(ReadFile(path_), "kept");
  EXPECT_THAT(errors_, ElementsAre(FieldsAre(folder_ / "missing/a.log.kiv_mmap",
                                             LogFile::Error::kBufferFile, ENOENT),
                                   FieldsAre(path_, LogFile::Error::kLogFile, EISDIR)));
}

TEST_F(LogFileTest, ABufferFileWhoseOpeningFailedIsGoneAfterClose) {
  kiv_test::ForkedChild child([this] {
    // The buffer file is made, and then cannot be given its size.
    const rlimit small_files{4096, 4096};
    // Going over the limit raises SIGXFSZ, which would end the process; ignored, it lets the call
    // return an error.
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &small_files) != 0) {
      return "no limit";
    }
    if (log_.Init(path_, 0, 0)) return "opened";
    if (!kiv_test::Exists(buffer_path_)) return "never made";
    log_.Close();
    return kiv_test::Exists(buffer_path_) ? "left" : "gone";
  });
  EXPECT_EQ(child.Result(), "gone");
}

TEST_F(LogFileTest, AFullDiskRaisesNoSignal) {
  kiv_test::ForkedChild child([this] {
    // A private mount namespace hides the small volume from the rest of the system, and it
    // vanishes with the child.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", folder_.path().c_str(), "tmpfs", 0, "size=8k") != 0) {
      return "cannot mount";
    }
    log_.Init(path_, 0, 0);
    // 60000 bytes cannot fit into 8k. Touching a mapped page that has no disk space behind it
    // would raise SIGBUS and kill the child before it could answer.
    log_.Write(std::string(60000, 'x'));
    return errors_.size() == 1 ? "reported" : "unnoticed";
  });
  const std::string outcome = child.Result();
  if (outcome == "cannot mount") GTEST_SKIP() << "Mounting a small volume takes a privilege";
  EXPECT_EQ(outcome, "reported");
}

}  // namespace
}  // namespace kbase
