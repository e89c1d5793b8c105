#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/link/link_timings.h"
#include "core_basics/global_config.h"
#include "extension/file/app_data.h"
#include "extension/memory/singleton.h"
#include "net/base/host_resolver.h"
#include "tests/core/link/stand_in_core.h"
#include "tests/server/link_server.h"
#include "tests/support/files.h"

namespace kiv_test {

// A local server and a stand-in core, with settings and a key store of the test's own.
class LinkTest : public testing::Test {
 protected:
  LinkTest() {
    kbase::SetAppDataBaseDir(data_folder_.path());
    UseCiphers();
    base::core::ClearV2InitializedForTesting();
  }

  ~LinkTest() override {
    base::core::SetLinkTimingsForTesting({});
    net::SetHostResolverForTesting(nullptr);
  }

  const TempDir data_folder_;
  const std::shared_ptr<base::AtExitManager> singletons_ = kbase::GetSharedAtExitManager();
  LinkServer server_;
  std::shared_ptr<StandInCore> core_ = StandInCore::Create();
};

}  // namespace kiv_test
