// Feeds arbitrary bytes as a numerical parameter file and asks for
// parameters by name: the reader answers or refuses with its error, and an
// answered parameter is the same on the second request.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"

namespace {

using NSModelFoundation::ModelBaseException;
using NSModelFoundation::NumericalParamFile;

// A private installation: the parameter files and the (absent) level file
// live in one temporary directory.
const std::string& Dir() {
  static const std::string dir = [] {
    const std::string path = fuzz_support::TempDir("par-fuzz");
    const std::string ini = path + "/korvelng.ini";
    FILE* f = std::fopen(ini.c_str(), "w");
    if (!f) abort();
    std::fprintf(f, "NUMERICAL_PARAMS \"%s\"\nMODEL_DEFINITION \"%s\"\nERR_MSG \"%s\"\n",
                 path.c_str(), path.c_str(), path.c_str());
    std::fclose(f);
    setenv("KORVELNG_INI_FILE", ini.c_str(), 1);
    setenv("TEMP", path.c_str(), 1);
    return path;
  }();
  return dir;
}

void Ask(const std::string& key) {
  for (int round = 0; round < 2; ++round) {
    try {
      const double d = NumericalParamFile::getDoubleParam(key);
      fuzz_floor::Reached();
      if (NumericalParamFile::getDoubleParam(key) != d && d == d) abort();
    } catch (const ModelBaseException& e) {
      if (e.getErrorNum() != 39 && e.getErrorNum() != 40) abort();
    }
    try {
      const int i = NumericalParamFile::getIntParam(key);
      if (NumericalParamFile::getIntParam(key) != i) abort();
    } catch (const ModelBaseException& e) {
      if (e.getErrorNum() != 39 && e.getErrorNum() != 40) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = Dir() + "/f.par";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  NumericalParamFile::resetCache();
  // The first word of the input, and a few fixed names.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string::size_type start = text.find_first_not_of(" \t\r\n");
  std::string word;
  if (start != std::string::npos)
    word = text.substr(start, text.find_first_of(" \t\r\n=", start) - start);
  for (const std::string& name : {word, std::string("MaxIter"), std::string(), std::string("x")})
    Ask("f:" + name);
  return 0;
}
