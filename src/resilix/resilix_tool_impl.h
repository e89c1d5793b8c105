/*
 * Declares the tool that the environment hands out. Its one field is the communicator, which it
 * passes to each HTTP exchange so that a retry can be dropped when there is no connection.
 */
#pragma once

#include <memory>
#include <utility>

#include "resilix/resilix_environment.h"

namespace qz_resilix {

class ResilixTool final : public IQZResilixTool {
 public:
  explicit ResilixTool(std::shared_ptr<IQZNetworkCommunicator> network)
      : network_(std::move(network)) {}

  void CreateHttpRequest(std::shared_ptr<HttpRequest>& request) override;
  void SendHttpRequest(const std::shared_ptr<HttpRequest>& request) override;
  void UploadFile(const UploadFileParam& param, UploadProgressCallback on_progress,
                  UploadStatusCallback on_status) override;

 private:
  // Shared with running exchanges, which can thus still ask it after the environment has exited.
  const std::shared_ptr<IQZNetworkCommunicator> network_;
};

}  // namespace qz_resilix
