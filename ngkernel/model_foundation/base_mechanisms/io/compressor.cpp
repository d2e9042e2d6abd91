#include "ngkernel/model_foundation/base_mechanisms/io/compressor.h"

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

namespace {
// zlib takes its input in pieces of at most this size.
constexpr std::size_t kInSize = 15000;
}  // namespace

Compressor::Compressor() = default;

Compressor::~Compressor() {
  if (mode_ == kDeflate) deflateEnd(&stream_);
  if (mode_ == kInflate) inflateEnd(&stream_);
}

void Compressor::handleRetCode(int code) const {
  switch (code) {
    case Z_OK:
    case Z_STREAM_END:
      return;
    case Z_DATA_ERROR:
      throw ModelBaseException(__FILE__, __LINE__, 53, "");
    case Z_NEED_DICT:
      throw ModelBaseException(__FILE__, __LINE__, 52, "ZIPError: Z_NEED_DICT");
    case Z_ERRNO:
      throw ModelBaseException(__FILE__, __LINE__, 52, "ZIPError: Z_ERRNO");
    case Z_STREAM_ERROR:
      throw ModelBaseException(__FILE__, __LINE__, 52, "ZIPError: Z_STREAM_ERROR");
    case Z_MEM_ERROR:
      throw ModelBaseException(__FILE__, __LINE__, 52, "ZIPError: Z_MEM_ERROR");
    case Z_BUF_ERROR:
      throw ModelBaseException(__FILE__, __LINE__, 52, "ZIPError: Z_BUF_ERROR");
    case Z_VERSION_ERROR:
      throw ModelBaseException(__FILE__, __LINE__, 52, "ZIPError: Z_VERSION_ERROR");
    default:
      throw ModelBaseException(__FILE__, __LINE__, 52, "ZIPError: ");
  }
}

void Compressor::initCompression() {
  handleRetCode(deflateInit(&stream_, Z_DEFAULT_COMPRESSION));
  mode_ = kDeflate;
}

void Compressor::initDeCompression() {
  handleRetCode(inflateInit(&stream_));
  mode_ = kInflate;
}

void Compressor::drain(std::string* out) {
  out->append(reinterpret_cast<const char*>(out_), kOutSize - stream_.avail_out);
  stream_.next_out = out_;
  stream_.avail_out = kOutSize;
}

std::string Compressor::compress(const char* data, std::size_t size) {
  if (mode_ != kDeflate) handleRetCode(Z_STREAM_ERROR);
  std::string out;
  while (size > 0) {
    std::size_t piece = std::min(size, kInSize);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(piece);
    do {
      stream_.next_out = out_;
      stream_.avail_out = kOutSize;
      handleRetCode(deflate(&stream_, Z_NO_FLUSH));
      drain(&out);
    } while (stream_.avail_in > 0);
    data += piece;
    size -= piece;
  }
  return out;
}

std::string Compressor::finishCompression() {
  if (mode_ != kDeflate) handleRetCode(Z_STREAM_ERROR);
  std::string out;
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  int code;
  do {
    stream_.next_out = out_;
    stream_.avail_out = kOutSize;
    code = deflate(&stream_, Z_FINISH);
    handleRetCode(code);
    drain(&out);
  } while (code != Z_STREAM_END);
  deflateEnd(&stream_);
  mode_ = kNone;
  out.push_back('\0');
  return out;
}

std::string Compressor::decompress(const char* data, std::size_t size) {
  if (mode_ != kInflate) handleRetCode(Z_STREAM_ERROR);
  std::string out;
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream_.avail_in = static_cast<uInt>(size);
  // Runs on while input is left or the last call filled the whole output
  // buffer (zlib may hold more output).
  bool more = stream_.avail_in > 0;
  while (more && !stream_end_) {
    stream_.next_out = out_;
    stream_.avail_out = kOutSize;
    int code = inflate(&stream_, Z_SYNC_FLUSH);
    if (code == Z_BUF_ERROR && stream_.avail_in == 0) break;  // needs more input
    handleRetCode(code);
    bool full = stream_.avail_out == 0;
    if (stream_.total_out > limit_) throw ModelBaseException(__FILE__, __LINE__, 53, limit_text_);
    drain(&out);
    if (code == Z_STREAM_END) stream_end_ = true;
    more = stream_.avail_in > 0 || full;
  }
  stream_.avail_in = 0;  // bytes after the end of the stream are ignored
  return out;
}

std::string Compressor::finishDeCompression() {
  if (mode_ != kInflate) handleRetCode(Z_STREAM_ERROR);
  inflateEnd(&stream_);
  mode_ = kNone;
  // A stream cut before its end (and its check value) is damaged data.
  if (!stream_end_) handleRetCode(Z_DATA_ERROR);
  return std::string();
}

}  // namespace NSModelFoundation
