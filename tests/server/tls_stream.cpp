/*
 * Serves TLS over another Stream by keeping the OpenSSL state apart from the transport and
 * carrying records between the two. Read decrypts what has arrived and fetches more when that runs
 * short, Write encrypts, and both send pending records through Flush. The handshake advances
 * inside Read, which must have got through it before a Write can succeed.
 */
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <utility>

#include "tests/server/socket.h"

namespace kiv_test {
namespace {

// OpenSSL works on memory here, so that no thread blocks on the transport while it holds the
// TLS state, and one thread can write while another waits in Read.
class TlsStream final : public Stream {
 public:
  TlsStream(std::shared_ptr<Stream> transport, SSL_CTX* context)
      : transport_(std::move(transport)), ssl_(SSL_new(context), SSL_free) {
    SSL_set_bio(ssl_.get(), BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    SSL_set_accept_state(ssl_.get());
  }

  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      size_t count = 0;
      std::unique_lock lock(state_mutex_);
      // SSL_get_error also looks at this thread's error queue, so an old entry would distort the
      // result.
      ERR_clear_error();
      const int error = SSL_get_error(ssl_.get(), SSL_read_ex(ssl_.get(), buffer, size, &count));
      const bool has_output = BIO_ctrl_pending(SSL_get_wbio(ssl_.get())) > 0;
      lock.unlock();

      // Handshake replies must leave before Fill waits, or both ends would wait for each other.
      if (has_output) Flush();
      if (error == SSL_ERROR_NONE) return count;
      if (error != SSL_ERROR_WANT_READ || !Fill()) return 0;
    }
  }

  bool Write(std::string_view bytes) override {
    if (bytes.empty()) return true;
    {
      std::lock_guard lock(state_mutex_);
      size_t count = 0;
      if (SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &count) != 1) return false;
    }
    return Flush();
  }

  void Close() override { transport_->Close(); }
  void Reset() override { transport_->Reset(); }

 private:
  bool Fill() {
    char records[16384];
    // Waits without state_mutex_, so that a Write can go on meanwhile.
    const size_t count = transport_->Read(records, sizeof records);
    std::lock_guard lock(state_mutex_);
    return count > 0 && BIO_write(SSL_get_rbio(ssl_.get()), records, static_cast<int>(count)) > 0;
  }

  bool Flush() {
    // Held from taking the records until they are sent; otherwise two threads could send them in
    // the wrong order, which TLS rejects.
    std::lock_guard in_order(flush_mutex_);
    std::string records;
    {
      std::lock_guard lock(state_mutex_);
      BIO* output = SSL_get_wbio(ssl_.get());
      records.resize(BIO_ctrl_pending(output));
      BIO_read(output, records.data(), static_cast<int>(records.size()));
    }
    return transport_->Write(records);
  }

  const std::shared_ptr<Stream> transport_;
  std::mutex flush_mutex_;
  std::mutex state_mutex_;
  const std::unique_ptr<SSL, decltype(&SSL_free)> ssl_;
};

}  // namespace

std::shared_ptr<Stream> AcceptTls(std::shared_ptr<Stream> transport, SSL_CTX* context) {
  return std::make_shared<TlsStream>(std::move(transport), context);
}

}  // namespace kiv_test
