/*
 * Delivers bytes through one read call, either from an open file descriptor or from a string held
 * by shared pointer. The constructor turns down an empty source, and reads then move forward only.
 */
#include "ngkernel/model_foundation/base_mechanisms/io/model_byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

ModelByteSource::ModelByteSource(std::shared_ptr<const std::string> text, bool is_content)
    : text_(std::move(text)), is_content_(is_content) {
  if (is_content_) {
    if (text_->empty()) throw ModelBaseException(__FILE__, __LINE__, 2, *text_);
    size_ = text_->size();
    return;
  }
  fd_ = open(text_->c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    // The destructor does not run when a constructor throws, so the descriptor is released here.
    close();
    throw ModelBaseException(__FILE__, __LINE__, 2, *text_);
  }
  size_ = static_cast<std::size_t>(st.st_size);
}

ModelByteSource::~ModelByteSource() { close(); }

void ModelByteSource::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t ModelByteSource::read(char* buffer, std::size_t max) {
  if (at_end_ || max == 0) return 0;
  if (is_content_) {
    std::size_t n = std::min(max, text_->size() - offset_);
    std::memcpy(buffer, text_->data() + offset_, n);
    offset_ += n;
    // Content reports its end with the last byte; a file does so only once ::read returns 0, so
    // reading 10 bytes with max 10 leaves at_end_ false.
    if (offset_ == text_->size()) at_end_ = true;
    return n;
  }
  if (fd_ < 0) throw ModelBaseException(__FILE__, __LINE__, 23, "");
  std::size_t total = 0;
  // A short read is not the end, so the loop continues until the buffer is full.
  while (total < max) {
    ssize_t n = ::read(fd_, buffer + total, max - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close();
      throw ModelBaseException(__FILE__, __LINE__, 23, "");
    }
    if (n == 0) {
      at_end_ = true;
      break;
    }
    total += static_cast<std::size_t>(n);
  }
  return total;
}

}  // namespace NSModelFoundation
