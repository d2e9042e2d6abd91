// zlib compression of model files (one zlib stream and a closing byte 0):
// the kernel's compressor with its errors as XMLInputOutputException
// (code 0, the kernel's text as additional information).
#ifndef KORVEL_MISC_COMPRESSOR_H
#define KORVEL_MISC_COMPRESSOR_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/compressor.h"

namespace NS_XMLInputOutput {

class Compressor {
 public:
  void initCompression();
  void initDeCompression();
  std::string compressString(const std::string& text);
  std::string finishCompression();
  std::string decompressString(const std::string& bytes);
  std::string finishDeCompression();

 private:
  NSModelFoundation::Compressor compressor_;
};

}  // namespace NS_XMLInputOutput

#endif  // KORVEL_MISC_COMPRESSOR_H
