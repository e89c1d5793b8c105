#include "extension/encrypt/openssl_context.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

#include "extension/encrypt/error_queue_guard.h"

namespace kbase {

OSSL_LIB_CTX* GetOpenSslContext() {
  static OSSL_LIB_CTX* const context = [] {
    // Our threads may still be enciphering while a host exits without having cleaned up. This has
    // no effect if the host has initialised OpenSSL already.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    OSSL_LIB_CTX* made = OSSL_LIB_CTX_new();
    if (made) {
      const ErrorQueueGuard guard;
      OSSL_PROVIDER_load(made, "default");
      // If this one is not installed, only the old ciphers fail.
      OSSL_PROVIDER_load(made, "legacy");
    }
    return made;
  }();
  return context;
}

}  // namespace kbase
