// zlib compression of model files: one zlib stream (RFC 1950, default
// level) followed by one byte 0.  One compressor either compresses or
// decompresses, from its first to its last call.
//
// Errors are ModelBaseException: 53 data that is not a valid zlib stream
// (also a stream that ends before its end, and one that inflates beyond the
// output limit), 52 any other zlib error ("ZIPError: " and the code's name).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_COMPRESSOR_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_COMPRESSOR_H

#include <zlib.h>

#include <string>

namespace NSModelFoundation {

class Compressor {
 public:
  Compressor();
  ~Compressor();
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  void initCompression();
  void initDeCompression();
  // Compressed bytes of `text` (any length); more may follow at the finish.
  std::string compressString(const std::string& text) { return compress(text.data(), text.size()); }
  std::string compress(const char* data, std::size_t size);
  // The rest of the compressed stream and the closing byte 0.
  std::string finishCompression();
  // Text of the compressed bytes; input after the end of the stream is
  // ignored.
  std::string decompressString(const std::string& bytes) {
    return decompress(bytes.data(), bytes.size());
  }
  std::string decompress(const char* data, std::size_t size);
  // Decompressing stops with error 53 and `text` as soon as more than
  // `limit` bytes of text came out in all (no limit at the start).  The
  // check runs on every piece of output, so no more than the limit and one
  // output buffer is ever held.
  void setOutputLimit(std::size_t limit, const std::string& text) {
    limit_ = limit;
    limit_text_ = text;
  }
  // The rest of the text; error 53 when the stream never reached its end.
  std::string finishDeCompression();

 private:
  void handleRetCode(int code) const;
  void drain(std::string* out);

  z_stream stream_{};
  enum { kNone, kDeflate, kInflate } mode_ = kNone;
  bool stream_end_ = false;
  std::size_t limit_ = static_cast<std::size_t>(-1);
  std::string limit_text_;
  static constexpr std::size_t kOutSize = 60000;
  unsigned char out_[kOutSize];
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_COMPRESSOR_H
