/*
 * Checks what the logging macros write to standard error, what they leave unevaluated and how a
 * failed check ends the process. The fatal cases run in child processes.
 */
#include "base/logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/debug/debugger.h"
#include "platform/loaded_module.h"

namespace logging {
namespace {

TEST(LoggingTest, OnlyErrorsAreBuiltAndWritten) {
  int evaluated = 0;
  testing::internal::CaptureStderr();
  // Below error level, and in checks that hold, the streamed expressions must not even be
  // evaluated, so the counter stays 0.
  LOG(INFO) << ++evaluated;
  LOG(WARNING) << ++evaluated;
  CHECK(true) << ++evaluated;
  CHECK_LT(1, 2) << ++evaluated;
  // The file name starts after the last separator of either kind. The next message has no file and
  // a level without a name.
  LogMessage("D:/a\\b/name.ext", 7, LOGGING_ERROR).stream() << u"caf\u00E9";
  LogMessage(nullptr, 8, 4).stream() << "odd";
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex("\\[[0-9]{4}/[0-9]{6}:ERROR:name.ext\\(7\\)] caf\xC3\xA9\n"
                                    "\\[[0-9]{4}/[0-9]{6}:UNKNOWN:\\(8\\)] odd\n"));
  EXPECT_EQ(evaluated, 0);
}

TEST(LoggingDeathTest, AFailedCheckPrintsABacktraceAndEndsTheProcess) {
  EXPECT_EXIT(
      CHECK(1 + 1 == 3) << "why", testing::KilledBySignal(SIGTRAP),
      "FATAL:logging_test.cpp\\([0-9]+\\)] Check failed: 1 \\+ 1 == 3. why\nBacktrace:\n\t.*\\[0x");
  EXPECT_DEATH(
      {
        signal(SIGTRAP, SIG_IGN);
        CHECK_NE(4, 2 + 2);
      },
      "Check failed: 4 != 2 \\+ 2 \\(4 vs. 4\\)\nBacktrace:");
}

TEST(LoggingDeathTest, ABrokenStandardErrorRaisesNoSignalAndKeepsErrno) {
  const auto log_into_broken_pipe = [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(1);
    // At its default, SIGPIPE would kill the child and the exit code would be missing.
    signal(SIGPIPE, SIG_DFL);
    close(ends[0]);
    dup2(ends[1], STDERR_FILENO);
    // A value the failed write would not set itself; the exit code then shows whether LOG put it
    // back.
    errno = EXDEV;
    LOG(ERROR) << "lost";
    _exit(errno);
  };
  EXPECT_EXIT(log_into_broken_pipe(), testing::ExitedWithCode(EXDEV), "");
}

[[gnu::used, gnu::retain, gnu::section(".thunks")]] const int kInThunksSection = 1;

TEST(DebuggerTest, OneOfTheTwoSectionsDoesNotMakeAModuleInstrumented) {
  // Case is ignored, but the name must match as a whole.
  EXPECT_TRUE(platform::OwnModuleHasSection(".THUNKS"));
  EXPECT_FALSE(platform::OwnModuleHasSection(".thunk"));
  EXPECT_FALSE(base::debug::IsBinaryInstrumented());
}

}  // namespace
}  // namespace logging
