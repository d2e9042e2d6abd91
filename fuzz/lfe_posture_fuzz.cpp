// Bytes as an LFE posture file, applied by ngposLoadLFEPostureFile to the
// standard Man.  The result must be 0 or one of the loader's codes; a
// refused file leaves the kept element values as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/tools/lfe_posture.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

long g_manikin = 0;

std::vector<double> Kept() {
  std::vector<double> values;
  const auto table = NGPosMap::getNGPosMapPrivate();
  for (int r = 0; r < table.second; ++r)
    for (double a : table.first[r].angles) values.push_back(a);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("lfe_posture");
  if (KVS_Init() != KVSERR_OK) std::abort();
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = 72;
  params.accelerationYear = 2012;
  if (KVS_CreateManikin("fuzz", &definition, &params, &g_manikin) != KVSERR_OK) std::abort();
  std::atexit([] { KVS_End(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz_support::TempDir("lfe_posture") + "/input.lfe";
  fuzz_support::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<double> before = Kept();
  const double offsets[3] = {0.0, 0.0, 0.0};
  long clamped = -1;
  const long rc = ngposLoadLFEPostureFile(g_manikin, file.c_str(), offsets, size % 2, &clamped);
  if (clamped != 0 && clamped != 1) std::abort();
  switch (rc) {
    case 0:
      fuzz_floor::Reached();
      break;
    case 14:
    case 8:
      // Refused while reading: nothing kept changed.
      if (Kept() != before) std::abort();
      break;
    case 18:
    case 9:
    case 12:
    case 10:
    case 13:
      break;
    default:
      std::abort();
  }
  return 0;
}
