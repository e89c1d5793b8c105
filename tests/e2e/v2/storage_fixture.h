// An application whose files go to a local object storage.
#pragma once

#include <optional>
#include <string>

#include "tests/e2e/v2/service_fixture.h"
#include "tests/server/object_storage.h"

namespace kiv_test {

// A test may change `option` before it calls Start or Enter.
class V2StorageTest : public V2SdkTest {
 protected:
  V2StorageTest() {
    storage.IssueTokensThrough(server);
    option.privateServerOption->defaultVltUploadAddress = storage.Url();
    option.basicOption.useHttps = false;
  }

  // A second answer to any call of the test would be left over.
  void TearDown() override {
    sdk.destroyAll();
    EXPECT_THAT(answers.Drain(), testing::IsEmpty());
    EXPECT_EQ(errors.size(), 0u);
  }

  void Start() {
    Init();
    alice.emplace();
  }
  void Enter() {
    if (!alice) Start();
    alice->Enter(Params());
  }

  v2::V2KIVStorageService& files() { return alice->storage(); }

  std::string MakeFile(const std::string& name, const std::string& content) {
    WriteFile(folder / name, content);
    return folder / name;
  }

  // The text of the next answer, which must be a success.
  std::string NextValue() {
    const std::string answer = answers.Pop();
    if (!answer.starts_with("ok ")) throw std::runtime_error("The answer is " + answer);
    return answer.substr(3);
  }

  // From now on the storage takes a part of each upload, gives a part of each download, and then
  // says no more. `stalled` hears of each.
  void StallTransfers() {
    storage.Intercept([this](HttpExchange& exchange) {
      if (exchange.request().method == "GET") {
        exchange.SendHead(200, 1000);
        exchange.SendBody("a part");
      } else {
        exchange.ReadBodyPiece();
      }
      stalled.Push(true);
      exchange.Stall();
      return true;
    });
  }

  const TempDir folder;
  Inbox<bool> stalled;
  ObjectStorage storage;
  Inbox<std::string> answers;
  Inbox<v2::V2KIVError> errors;
  Inbox<uint32_t> percentages;
  const Recorder record{&answers};
  const v2::V2KIVFailureCallback keep_error = [this](const auto& error) { errors.Push(error); };
  const v2::V2KIVProgressCallback progress = [this](uint32_t done) { percentages.Push(done); };
  std::optional<Instance> alice;
};

}  // namespace kiv_test
