/*
 * Feeds bytes into an OpenSSL digest context and turns the 16-byte result into hexadecimal text. A
 * caller adds data with any number of update calls, then finalize, then hex_digest; the stream
 * constructors run the first two themselves. The finalized_ flag guards this order, since the
 * later steps test it before they act.
 */
#include "base/md5.h"

#include <openssl/evp.h>

#include <cstring>
#include <iostream>

MD5::MD5() : context_(EVP_MD_CTX_new()) {
  std::memset(digest_, 0, sizeof digest_);
  // If OpenSSL cannot start, context_ ends up null; update and finalize then skip their OpenSSL
  // calls and digest_ keeps its zeros.
  if (context_ && EVP_DigestInit_ex(context_, EVP_md5(), nullptr) != 1) {
    EVP_MD_CTX_free(context_);
    context_ = nullptr;
  }
}

MD5::MD5(FILE* stream) : MD5() {
  update(stream);
  finalize();
}

MD5::MD5(std::istream& stream) : MD5() {
  update(stream);
  finalize();
}

MD5::~MD5() { EVP_MD_CTX_free(context_); }

void MD5::update(const unsigned char* input, unsigned int length) {
  if (finalized_) {
    std::cerr << "MD5::update:  Can't update a finalized digest!" << std::endl;
    return;
  }
  if (context_ && input && length) EVP_DigestUpdate(context_, input, length);
}

void MD5::update(FILE* stream) {
  if (!stream) return;
  unsigned char buffer[1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
    update(buffer, static_cast<unsigned int>(n));
}

void MD5::update(std::istream& stream) {
  char buffer[1024];
  while (stream) {
    stream.read(buffer, sizeof buffer);
    // A last short block sets the stream's fail state, yet gcount still gives its bytes, so they
    // are added before the loop ends.
    const std::streamsize n = stream.gcount();
    if (n <= 0) break;
    update(reinterpret_cast<unsigned char*>(buffer), static_cast<unsigned int>(n));
  }
}

void MD5::finalize() {
  if (finalized_) {
    std::cerr << "MD5::finalize:  Already finalized this digest!" << std::endl;
    return;
  }
  unsigned int length = 0;
  if (context_) EVP_DigestFinal_ex(context_, digest_, &length);
  finalized_ = true;
}

char* MD5::hex_digest() const {
  if (!finalized_) {
    std::cerr << "MD5::hex_digest:  Can't get digest if you haven't "
              << "finalized the digest!" << std::endl;
    return nullptr;
  }
  static const char kHex[] = "0123456789abcdef";
  char* text = new char[33];
  for (int i = 0; i < 16; ++i) {
    // High four bits first: a byte 0xA7 becomes 'a', then '7'.
    text[2 * i] = kHex[digest_[i] >> 4];
    text[2 * i + 1] = kHex[digest_[i] & 15];
  }
  text[32] = '\0';
  return text;
}
