// The local server as a program, for trying the library without a deployment.
//
//   kiv_local_server               prints its address and public key, and serves until interrupted
//   kiv_local_server PROGRAM...    runs each PROGRAM with those two as its arguments, then ends

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/server/chat_service.h"
#include "tests/support/process.h"

int main(int argc, char** argv) {
  kiv_test::ChatService server({.record = false});
  const std::string& key = kiv_test::ServerKey::Default().part_a();

  if (argc == 1) {
    std::printf("address %s\nmodulus %s\n", server.address().c_str(), key.c_str());
    std::fflush(stdout);
    pause();
  }
  for (int i = 1; i < argc; ++i) {
    if (kiv_test::ChildProcess({argv[i], server.address(), key}).Wait() != 0) {
      std::fprintf(stderr, "%s failed\n", argv[i]);
      return EXIT_FAILURE;
    }
  }
  return EXIT_SUCCESS;
}
