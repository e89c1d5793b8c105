/*
 * Checks the process-wide Logger behind the KLOG macros. A statement formats its line, stamps it
 * with time, process and thread, and hands it to a callback and to a file named after the day and
 * the process. The fixture fixes the time zone and the log clock so that whole lines can be
 * compared, and its exit manager ends the logger after each test. Open must come before logging,
 * as earlier lines are dropped. The later tests cover threads, midnight, process exit and fork.
 */
#include "extension/log/logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "extension/log/log_clock.h"
#include "extension/strings/string_util.h"
#include "tests/support/files.h"
#include "tests/support/fork.h"
#include "tests/support/wait.h"

namespace kbase {
namespace {

using kiv_test::ListFiles;
using kiv_test::ReadFile;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

// 09:05:03.042 on 1 March 2024, eight hours east of Greenwich.
constexpr int64_t kMorning = 1709255103042;
constexpr int64_t kDay = 24 * 3600 * 1000;

class LoggerTest : public testing::Test {
 protected:
  LoggerTest() {
    // POSIX counts the offset westward, so -8 means eight hours east. The change takes effect
    // through tzset.
    setenv("TZ", "CST-8", 1);
    tzset();
    SetLogClockForTesting(kMorning);
  }
  ~LoggerTest() override { SetLogClockForTesting(0); }

  static std::shared_ptr<Logger> logger() { return Logger::GetInstance(); }
  void Open() { logger()->Init(folder_.path(), "kiv_chatroom"); }

  void Listen() {
    logger()->SetLogCallback([this](std::string line) { heard_.Push(std::move(line)); });
  }

  // For example, "20240301" and process 42 give kiv_chatroom_20240301(42).log.
  std::string FileOf(const char* date, pid_t process = getpid()) const {
    return folder_ / StringPrintf("kiv_chatroom_%s(%d).log", date, process);
  }

  // Returns the text of one line without its prefix. Listen and Open must have been called, or
  // there is no line to pop.
  template <typename... Arguments>
  std::string Message(std::string_view format, const Arguments&... arguments) {
    KLOG_APP(format, arguments...);
    const std::string line = heard_.Pop();
    // 8 is the length of "[LV_APP]"; the 2 below drops the closing line break.
    const size_t begin = line.find("[LV_APP]") + 8;
    return line.substr(begin, line.size() - begin - 2);
  }

  kiv_test::TempDir folder_;
  kiv_test::Inbox<std::string> heard_;
  // Declared last, so the logger is shut down before the inbox and the folder that it uses are
  // destroyed.
  std::shared_ptr<base::AtExitManager> at_exit_ = GetSharedAtExitManager();
};

TEST_F(LoggerTest, WritesExactLinesToTheDaysFileAndTheCallback) {
  Listen();
  Open();
  KLOG_WAR("Post Clean Task");
  KLOG_ERR("code {0}", 415);
  KLOG(4, "unnamed");
  // Letting go of the exit manager ends the logger, which moves the buffered lines to the file and
  // turns all levels off.
  at_exit_.reset();

  const std::string prefix = StringPrintf("[03-01 09:05:03.042 %d-%d]", getpid(), gettid());
  const std::vector<std::string> lines = {prefix + "[LV_WAR]Post Clean Task\r\n",
                                          prefix + "[LV_ERR]code 415\r\n",
                                          prefix + "[]unnamed\r\n"};
  EXPECT_EQ(heard_.Drain(), lines);
  EXPECT_THAT(ListFiles(folder_.path()), ElementsAre(FileOf("20240301")));
  EXPECT_EQ(ReadFile(FileOf("20240301")), lines[0] + lines[1] + lines[2]);
  EXPECT_FALSE(IsLogLevelOn(LV_ERR));
}

// Arguments are filled in one after another, and the search for the next placeholder starts behind
// the last replacement. In "{1} {0}" the first argument lands at the end, so {1} lies behind the
// search and stays. For the same reason a second {0} stays, and a "{1}" brought in by an argument
// is not filled.
TEST_F(LoggerTest, FillsPlaceholdersForwardOnly) {
  Listen();
  Open();
  EXPECT_EQ(Message("SID {0} CID {1} SER {2}", 13, 7), "SID 13 CID 7 SER {2}");
  EXPECT_EQ(Message("{1} {0}", "a", "b"), "{1} a");
  EXPECT_EQ(Message("{0} {0}", "a"), "a {0}");
  EXPECT_EQ(Message("plain", 1, 2), "plain");
  EXPECT_EQ(Message("{0} {1}", "{1}", "b"), "{1} b");
  EXPECT_EQ(Message("{10}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"), "ten");
}

TEST_F(LoggerTest, WritesEachKindOfArgument) {
  Listen();
  Open();
  const char* null_text = nullptr;
  // A uint8_t is written as a number and not as the character A, and a level as its numeric value.
  EXPECT_EQ(Message("{0}|{1}|{2}|{3}|{4}", true, null_text, uint8_t{65}, 1.5f, LV_PRO),
            "true||65|1.500000|6");
  EXPECT_EQ(Message("{0} {1}", INT64_MIN, UINT64_MAX), "-9223372036854775808 18446744073709551615");
  // With %f this number has more than 300 characters, too many for a small fixed buffer.
  EXPECT_EQ(Message("{0}", -1.7e308), StringPrintf("%f", -1.7e308));
  // The first form also hides the length, five characters becoming three stars. The last one
  // replaces every occurrence of the secret inside a longer text.
  EXPECT_EQ(Message("{0}|{1}|{2}|{3}", MaskSecret("token"), MaskSecret(""),
                    MaskSecretKeepingLength("token"), MaskSecretIn("?key=abc&k=abc", "abc")),
            "***||*****|?key=***&k=***");
}

TEST_F(LoggerTest, EvaluatesNothingForALineThatIsDropped) {
  // Counts how often an argument is evaluated. Just the third statement is written, so its line
  // must show 1.
  int evaluations = 0;
  Listen();
  KLOG_ERR("before Init {0}", ++evaluations);
  Open();
  KLOG_PRO("above the level {0}", ++evaluations);
  logger()->SetLevel(LV_PRO);
  KLOG_PRO("written {0}", ++evaluations);
  EXPECT_THAT(heard_.Drain(), ElementsAre(EndsWith("[LV_PRO]written 1\r\n")));
}

TEST_F(LoggerTest, DropsALineWithoutWaitingForTheLock) {
  // The error callback runs under the logger's lock.
  Open();
  bool dropped = false;
  logger()->SetFileErrorCallback([&](const LogFile::Error&) {
    // The join would never return if the statement waited for the lock that the calling thread
    // holds.
    std::thread([] { KLOG_PRO("dropped"); }).join();
    dropped = true;
  });
  logger()->Close();
  // The missing folder makes the buffer file fail to open, which triggers the callback above.
  logger()->Init(folder_ / "missing", "kiv_chatroom");
  EXPECT_TRUE(dropped);
}

TEST_F(LoggerTest, CallsTheCallbackOutsideItsLockAndSurvivesAThrow) {
  Open();
  logger()->SetLogCallback([](const std::string&) {
    // Replacing the callback from a joined thread would hang if the logger still held its lock
    // here. The exception must then end inside the logger and not reach the KLOG statement.
    std::thread([] { logger()->SetLogCallback({}); }).join();
    throw std::runtime_error("from the application");
  });
  KLOG_APP("first");
  KLOG_APP("second");
  logger()->Flush();
  EXPECT_THAT(ReadFile(logger()->GetLogFilePath()), EndsWith("second\r\n"));
}

TEST_F(LoggerTest, AStatementBegunYesterdayLandsInTodaysFile) {
  Open();
  {
    ZLLogHelper statement;
    // The helper took its time when it was constructed. The line therefore keeps yesterday's
    // stamp, while the file is chosen by the clock at writing.
    SetLogClockForTesting(kMorning + kDay);
    statement.SetLevelFormat(LV_APP, "late");
  }
  logger()->Flush();
  EXPECT_THAT(ReadFile(FileOf("20240302")), testing::StartsWith("[03-01 09:05:03.042 "));
}

TEST_F(LoggerTest, EightThreadsLoseAndMixNoLineAcrossMidnight) {
  constexpr int kThreads = 8;
  constexpr int kLines = 3000;
  Open();
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([thread] {
      for (int line = 0; line < kLines; ++line) {
        // One thread moves the clock to the next day half way through while the others keep
        // logging.
        if (thread == 0 && line == kLines / 2) SetLogClockForTesting(kMorning + kDay);
        KLOG_APP("thread {0} line {1} end", thread, line);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  logger()->Close();

  ASSERT_THAT(ListFiles(folder_.path()), ElementsAre(FileOf("20240301"), FileOf("20240302")));
  std::vector<std::string> lines;
  // Joined in the order of the days, so each thread's numbers must run on from the first file into
  // the second.
  SplitString(ReadFile(FileOf("20240301")) + ReadFile(FileOf("20240302")), "\r\n", lines);
  std::vector<int> next(kThreads);
  for (const std::string& text : lines) {
    // The %n at the end of the pattern stores the length only if everything before it matched. A
    // torn or mixed line thus leaves 0 or a length other than that of the text.
    int thread = -1, line = -1, length = 0;
    std::sscanf(text.c_str(), "[03-%*d 09:05:03.042 %*d-%*d][LV_APP]thread %d line %d end%n",
                &thread, &line, &length);
    ASSERT_EQ(length, std::ssize(text)) << text;
    // Lines of different threads may interleave, but those of one thread must count up without a
    // gap.
    ASSERT_EQ(line, next.at(thread)++);
  }
  EXPECT_THAT(next, testing::Each(kLines));
}

TEST_F(LoggerTest, AFolderThatCannotBeWrittenCostsOnlyTheFile) {
  Listen();
  // No file can be created in /proc/self, yet the callback must still receive the line.
  logger()->Init("/proc/self", "kiv_chatroom");
  KLOG_APP("still heard");
  EXPECT_THAT(heard_.Drain(), ElementsAre(EndsWith("still heard\r\n")));
}

TEST_F(LoggerTest, AReleasedLoggerDoesNotSilenceItsSuccessor) {
  Open();
  // This reference keeps the old logger alive past the exit callbacks. It is destroyed after its
  // successor has opened, and must not turn off the levels that now belong to the new one.
  auto former = logger();
  former->Close();
  base::AtExitManager::ProcessCallbacksNow();
  Open();
  former.reset();
  EXPECT_TRUE(IsLogLevelOn(LV_APP));
}

TEST_F(LoggerTest, AHostThatExitsWithoutCleaningUpKeepsItsLog) {
  kiv_test::ForkedChild host([this]() -> std::string {
    Open();
    KLOG_APP("last words");
    // Runs exit handlers but no destructors of local objects, so the buffered line has to be saved
    // by the exit handling.
    std::exit(0);
  });
  host.Result();
  EXPECT_THAT(ListFiles(folder_.path()), ElementsAre(FileOf("20240301", host.pid())));
  EXPECT_THAT(ReadFile(FileOf("20240301", host.pid())), HasSubstr("last words"));
}

TEST_F(LoggerTest, AForkedChildUsesItsOwnIdsAndLeavesTheBufferAlone) {
  struct Writer : IZLlogWriter {
    void Write(int, const std::string& written) override { line = written; }
    std::string line;
  };
  Open();
  KLOG_APP("parent");
  kiv_test::ForkedChild child([] {
    Writer writer;
    // The temporary helper is destroyed at the end of this statement, so the writer has its line
    // before the return.
    ZLLogHelper(&writer).SetLevelFormat(LV_PRO, "child");
    return writer.line;
  });
  // In the main thread on Linux, the thread id equals the process id. Ids remembered from before
  // the fork would show the parent's numbers.
  EXPECT_THAT(child.Result(), HasSubstr(StringPrintf(" %d-%d]", child.pid(), child.pid())));
  // This child exits with a copy of the parent's unsaved line and must not write it to the
  // parent's file.
  kiv_test::ForkedChild([]() -> std::string { std::exit(0); }).Result();
  EXPECT_THAT(ReadFile(FileOf("20240301")), IsEmpty());
}

TEST_F(LoggerTest, AForkedChildLogsToItsOwnFileAndLeavesItsParentsAlone) {
  constexpr int kChildLines = 1000;
  Open();
  // Still buffered when the fork happens. It must appear once in the parent's file and not at all
  // in the child's.
  KLOG_APP("parent {0}", 0);
  kiv_test::ForkedChild child([]() -> std::string {
    for (int line = 0; line < kChildLines; ++line) KLOG_APP("child {0}", line);
    std::exit(0);
  });
  child.Result();
  KLOG_APP("parent {0}", 1);
  logger()->Close();

  const auto expect_lines = [](const std::string& path, pid_t process, const char* who, int count) {
    SCOPED_TRACE(path);
    std::vector<std::string> lines;
    SplitString(ReadFile(path), "\r\n", lines);
    ASSERT_EQ(std::ssize(lines), count);
    for (int number = 0; number < count; ++number) {
      // The process id must match exactly, while any thread id is accepted.
      EXPECT_THAT(lines[number], testing::MatchesRegex(StringPrintf(
                                     "\\[03-01 09:05:03\\.042 %d-[0-9]+\\]\\[LV_APP\\]%s %d",
                                     process, who, number)));
    }
  };
  expect_lines(FileOf("20240301"), getpid(), "parent", 2);
  expect_lines(FileOf("20240301", child.pid()), child.pid(), "child", kChildLines);
  EXPECT_THAT(ListFiles(folder_.path()),
              testing::UnorderedElementsAre(FileOf("20240301"), FileOf("20240301", child.pid())));
}

TEST_F(LoggerTest, AChildForkedWhileAnotherThreadLogsCanLog) {
  Open();
  std::atomic<bool> done = false;
  // A fork copies just the calling thread. If the busy thread holds the lock at that moment,
  // nobody in the child would ever release it, so the fork is repeated 20 times to meet that case.
  std::thread busy([&] {
    while (!done) KLOG_APP("busy");
  });
  for (int round = 0; round < 20; ++round) {
    kiv_test::ForkedChild child([] {
      // A child that cannot take the logger's lock ends here.
      alarm(10);
      KLOG_APP("from the child");
      logger()->Flush();
      return ReadFile(logger()->GetLogFilePath());
    });
    const std::string written = child.Result();
    EXPECT_THAT(written, HasSubstr(StringPrintf(" %d-", child.pid())));
    EXPECT_THAT(written, EndsWith("]from the child\r\n"));
    // The first line break is also the last one, so the child's file holds its own line and
    // nothing that the busy thread had buffered.
    EXPECT_EQ(written.find("\r\n"), written.size() - 2);
  }
  done = true;
  busy.join();
}

}  // namespace
}  // namespace kbase
