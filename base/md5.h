// MD5 message digest (RFC 1321), computed by OpenSSL.
#ifndef KORVEL_BASE_MD5_H
#define KORVEL_BASE_MD5_H

#include <cstdio>
#include <istream>

typedef struct evp_md_ctx_st EVP_MD_CTX;

class MD5 {
 public:
  // A fresh digest.
  MD5();
  // Digests the whole stream from its current position and finalises.
  explicit MD5(FILE* stream);
  explicit MD5(std::istream& stream);
  ~MD5();
  MD5(const MD5&) = delete;
  MD5& operator=(const MD5&) = delete;

  // Adds bytes.  After finalisation writes a message to standard error and
  // changes nothing.
  void update(const unsigned char* input, unsigned int length);
  // Adds everything up to the end of the stream, in blocks of 1024 bytes.
  void update(FILE* stream);
  void update(std::istream& stream);
  // Closes the digest; a second call writes a message and changes nothing.
  void finalize();
  // 32 lower-case hexadecimal digits in a new array that the caller releases
  // with delete[]; null (and a message) before finalisation.
  char* hex_digest() const;

 private:
  EVP_MD_CTX* context_;
  unsigned char digest_[16];
  bool finalized_ = false;
};

#endif  // KORVEL_BASE_MD5_H
