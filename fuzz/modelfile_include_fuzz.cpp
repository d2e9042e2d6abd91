// A model file read from disk with the files it includes: the input holds
// up to three files separated by zero bytes, written as main.xml, part.xml
// and sub/part2.xml of one directory (the first is read; it and the others
// may include each other).  The stored object is created and deleted as in
// modelfile_fuzz.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_model_reading.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_temp_dir.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"

namespace {

using namespace NSModelFoundation;

const std::string& Dir() { return fuzz_support::TempDir("modelfile-include-fuzz"); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("modelfile-include-fuzz");
  std::filesystem::create_directories(Dir() + "/models/sub");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const char* names[] = {"/models/main.xml", "/models/part.xml", "/models/sub/part2.xml"};
  std::size_t start = 0;
  for (const char* name : names) {
    const std::size_t cut = start > in.size() ? std::string::npos : in.find('\0', start);
    fuzz_support::WriteFile(Dir() + name, start > in.size() ? "" : in.substr(start, cut - start));
    start = cut == std::string::npos ? in.size() + 1 : cut + 1;
  }
  try {
    ModelFile file(Dir() + names[0]);
    fuzz_support::CreateAndDelete(file);
    fuzz_floor::Reached();
  } catch (const BaseException&) {
  }
  return 0;
}
