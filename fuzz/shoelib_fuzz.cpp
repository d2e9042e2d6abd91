// Arbitrary bytes as a shoe library file: loaded, then merged into a
// library that holds the installation's "Standard" model, whose models are
// then listed per gender and saved again.  Only the kernel's exceptions may
// leave the reader.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/anthropometry/shoe_library.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace {

std::string g_file;
std::string g_saved;

NSKorvel::ShoeLibrary::TShoeModel StandardModel() {
  NSKorvel::ShoeLibrary::TShoeModel model;
  model.name = "Standard";
  model.genders = {"Man", "Woman"};
  model.leftFileName = "ManStandardLeft.def";
  model.rightFileName = "ManStandardRight.def";
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& temp = fuzz_support::UseQuietTempDir("shoelib_fuzz");
  setenv("KORVEL_ROOT", fuzz_support::RepositoryRoot().c_str(), 1);
  setenv("KORVELNG_INI_FILE",
         (fuzz_support::RepositoryRoot() + "/testsupport/installation/korvelng.ini").c_str(), 1);
  setenv("KORVEL_MODEL_KEY", "FuzzKey4567", 1);
  setenv("KORVEL_MODEL_IV", "0123456789abcdef", 1);
  g_file = temp + "/input.shoelib";
  g_saved = temp + "/saved.shoelib";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile(g_file, std::string(reinterpret_cast<const char*>(data), size));
  try {
    NSKorvel::ShoeLibrary library;
    library.load(g_file);
    fuzz_floor::Reached();
    for (const char* gender : {"Man", "Woman", "Child", ""}) {
      library.getShoeModelNamesForGender(gender);
    }
    library.save(g_saved);
  } catch (const NSModelFoundation::BaseException&) {
    // Rejected input.
  }
  try {
    NSKorvel::ShoeLibrary library;
    library.setShoeModel(StandardModel());
    library.merge(g_file);
    library.getShoeModelsForGender("Man");
  } catch (const NSModelFoundation::BaseException&) {
  }
  return 0;
}
