// Arbitrary bytes as a model file holding a saved manikin, read back as the
// system manikin on the fixture installation (testsupport/installation,
// gender "Fixture"), then asked for its gender, its seat and a body measure,
// and saved again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/mass_test_doubles.h"

namespace {

std::string g_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& temp = fuzz_support::UseQuietTempDir("manikin_fuzz");
  setenv("KORVEL_ROOT", fuzz_support::RepositoryRoot().c_str(), 1);
  setenv("KORVELNG_INI_FILE",
         (fuzz_support::RepositoryRoot() + "/testsupport/installation/korvelng.ini").c_str(), 1);
  setenv("KORVEL_MODEL_KEY", "FuzzKey4567", 1);
  setenv("KORVEL_MODEL_IV", "0123456789abcdef", 1);
  g_file = temp + "/manikin.xml";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile(g_file, std::string(reinterpret_cast<const char*>(data), size));
  NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
  try {
    NSModelFoundation::ModelFile file(g_file);
    NSKorvel::KorvelManikin manikin(file.getTopNode());
    // A manikin that was built has a gender.
    manikin.getGender();
    fuzz_floor::Reached();
    manikin.getSeat();
    try {
      manikin.getBMAdmin().getBodyMeasureValue("KPH", true);
    } catch (const NSModelFoundation::BaseException&) {
    }
    std::string text;
    NSModelFoundation::ModelFile(text, NSModelFoundation::ModelFile::StringIO)
        .save(manikin, NSModelFoundation::ModelFile::Plain);
  } catch (const NSModelFoundation::BaseException&) {
    // Rejected input.
  }
  return 0;
}
