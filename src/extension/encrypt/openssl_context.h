#pragma once

#include <openssl/types.h>

#include <memory>

namespace kbase {

// The library's own OpenSSL context, with the default and the legacy provider. Pass it to every
// OpenSSL call that takes one: the host's default context is neither relied on nor changed.
// Any thread; never freed.
OSSL_LIB_CTX* GetOpenSslContext();

template <auto Free>
struct OpenSslDeleter {
  template <typename T>
  void operator()(T* object) const {
    Free(object);
  }
};

// Owns an OpenSSL object: OpenSslPtr<EVP_PKEY, EVP_PKEY_free>.
template <typename T, auto Free>
using OpenSslPtr = std::unique_ptr<T, OpenSslDeleter<Free>>;

}  // namespace kbase
