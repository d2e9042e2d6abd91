// Arbitrary bytes as a Wavefront OBJ file, imported as an external object
// onto the fixture manikin (testsupport/installation, gender "Fixture"),
// whose skin binds every vertex; the object is then saved and deleted.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/matrix.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/mass_test_doubles.h"

namespace {

std::string g_file;
std::unique_ptr<NSKorvel::KorvelManikin> g_manikin;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& temp = fuzz_support::UseQuietTempDir("obj_fuzz");
  setenv("KORVEL_ROOT", fuzz_support::RepositoryRoot().c_str(), 1);
  setenv("KORVELNG_INI_FILE",
         (fuzz_support::RepositoryRoot() + "/testsupport/installation/korvelng.ini").c_str(), 1);
  setenv("KORVEL_MODEL_KEY", "FuzzKey4567", 1);
  setenv("KORVEL_MODEL_IV", "0123456789abcdef", 1);
  g_file = temp + "/input.obj";
  g_manikin = std::make_unique<NSKorvel::KorvelManikin>("M", "Fixture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile(g_file, std::string(reinterpret_cast<const char*>(data), size));
  const std::size_t attached = g_manikin->getAttachedObjects().size();
  try {
    std::string library;
    NSCommonCode::ExternalObject object("Obj", *g_manikin, g_file, library, Matrix4d(), {});
    fuzz_floor::Reached();
    std::string text;
    NSModelFoundation::ModelFile(text, NSModelFoundation::ModelFile::StringIO)
        .save(object, NSModelFoundation::ModelFile::Plain);
  } catch (const NSModelFoundation::BaseException&) {
    // Rejected input.
  }
  // Accepted or refused, the object is gone again.
  if (g_manikin->getAttachedObjects().size() != attached) abort();
  return 0;
}
