// Reading a model file of the form CodedZipped: every chunk is deciphered,
// then decompressed, on its way to the XML parser.  Errors as for the
// compressed and the enciphered streams.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_ZIP_FILE_INPUT_STREAM_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_ZIP_FILE_INPUT_STREAM_H

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/co_dec.h"
#include "ngkernel/model_foundation/base_mechanisms/io/zip_file_input_stream.h"

namespace NSModelFoundation {

class CodedZipFileInputStream : public ZipFileInputStream {
 public:
  CodedZipFileInputStream(const std::string& text, bool is_content);
  CodedZipFileInputStream(std::shared_ptr<const std::string> text, bool is_content);

 protected:
  void decodeChunk(std::string& chunk) override { codec_.decode(chunk.data(), chunk.size()); }

 private:
  CoDec codec_;
};

using CodedZipFileInputSource = ModelInputSource<CodedZipFileInputStream>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_ZIP_FILE_INPUT_STREAM_H
