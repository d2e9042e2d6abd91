// The bytes under a model input stream: a file read in binary, or a copy of
// a model file's content held in memory.  Shared by the plain, compressed and
// enciphered input streams.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_BYTE_SOURCE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_BYTE_SOURCE_H

#include <cstddef>
#include <memory>
#include <string>

namespace NSModelFoundation {

class ModelByteSource {
 public:
  // `text` is a file name, or with `is_content` the bytes themselves.
  // ModelBaseException 2 (text: the name or content) when the source is
  // empty or cannot be read.
  ModelByteSource(std::shared_ptr<const std::string> text, bool is_content);
  ~ModelByteSource();
  ModelByteSource(const ModelByteSource&) = delete;
  ModelByteSource& operator=(const ModelByteSource&) = delete;

  // Up to `max` bytes; 0 only at the end.  Error 23 when reading fails.
  std::size_t read(char* buffer, std::size_t max);
  bool atEnd() const { return at_end_; }
  // Bytes of the content, or of the file when it was opened.
  std::size_t size() const { return size_; }
  void close();

 private:
  std::shared_ptr<const std::string> text_;
  bool is_content_;
  std::size_t offset_ = 0;
  std::size_t size_ = 0;
  int fd_ = -1;
  bool at_end_ = false;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_BYTE_SOURCE_H
