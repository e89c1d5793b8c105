/*
 * Checks how a library that tracks its handles agrees on a verifier with the program that loads
 * it. This program exports GetHandleVerifier, whose answer decides whether the library adopts the
 * host's verifier or enables its own. The tests then have the library own a descriptor and watch
 * the calls or the failed checks that result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>

#include "tests/base/win/verifier/guest.h"

// The library installs its verifier once in a process, so each scenario runs in a child.

namespace {

// Set in the child process alone, so the parent and the other test's children still answer null.
base::win::HandleVerifier* g_hosts_verifier = nullptr;

struct ReportingVerifier final : base::win::HandleVerifier {
  bool CloseHandle(int handle) override {
    std::cerr << "close";
    return close(handle) == 0;
  }
  void StartTracking(int, const void*, const void*, const void*) override { std::cerr << "start,"; }
  void StopTracking(int, const void*, const void*, const void*) override { std::cerr << "stop,"; }
  void Disable() override {}
  void OnHandleBeingClosed(int) override {}
};

TEST(ExportingHostDeathTest, TheLibraryAdoptsTheHostsVerifier) {
  ReportingVerifier verifier;
  EXPECT_EXIT(
      {
        g_hosts_verifier = &verifier;
        _exit(guest::OwnDuring([](int) {}) && guest::Verifier() == &verifier ? 0 : 1);
      },
      testing::ExitedWithCode(0), "start,stop,close");
}

TEST(ExportingHostDeathTest, AHostWithoutAVerifierEnablesTheLibrarys) {
  // Each runs while the library owns the descriptor: tracking it twice, stopping with the wrong
  // owner, stopping an untracked handle, announcing the close of a tracked one, and closing it
  // behind its owner's back.
  void (*const misuses[])(int) = {
      [](int owned) { guest::Verifier()->StartTracking(owned, nullptr, nullptr, nullptr); },
      [](int owned) { guest::Verifier()->StopTracking(owned, nullptr, nullptr, nullptr); },
      [](int owned) { guest::Verifier()->StopTracking(owned + 1, nullptr, nullptr, nullptr); },
      [](int owned) { guest::Verifier()->OnHandleBeingClosed(owned); },
      [](int owned) { close(owned); },
  };
  for (const auto misuse : misuses) EXPECT_DEATH(guest::OwnDuring(misuse), "Check failed: ");

  // Announcing the close of an untracked handle is allowed. The second round shows that tracking
  // ended with the first, since open can hand out the same number again.
  const auto proper_use = [](int owned) { guest::Verifier()->OnHandleBeingClosed(owned + 1); };
  EXPECT_EXIT(_exit(guest::OwnDuring(proper_use) && guest::OwnDuring(proper_use) ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

}  // namespace

void* GetHandleVerifier() { return g_hosts_verifier; }
