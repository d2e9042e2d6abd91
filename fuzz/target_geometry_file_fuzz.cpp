// Arbitrary bytes as the target geometry exchange file "KorvelTargetGeometry.dat",
// read in the target's private working directory for a standard Man of the
// repository's installation (KV_ExImRead).  Nothing may crash or leak; the
// reader allocates no more than a fixed multiple of the file's size; one
// progress line per record read; every abandoned record has its lines (one
// or two), and no line is printed for anything else; the geometry store
// holds nothing afterwards.  The kernel's target objects are deleted after
// each input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/posture/kvexim.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

long g_manikin = 0;
long g_progress = 0;
long g_other = 0;

void Count(const char* line) {
  if (std::string(line).rfind("************** now importing geom: ", 0) == 0) {
    ++g_progress;
  } else {
    ++g_other;
  }
}

long StoreObjects() {
  long count = 0;
  if (KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &count) != 0) std::abort();
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("target_geometry_file");
  if (chdir(fuzz_support::TempDirPath().c_str()) != 0) std::abort();
  if (KVS_Init() != KVSERR_OK || KGS_Init() != 0) std::abort();
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.accelerationYear = 2012;
  if (KVS_CreateManikin("Man", &definition, &params, &g_manikin) != KVSERR_OK ||
      KVS_SetActiveManikin(g_manikin) != KVSERR_OK)
    std::abort();
  KV_ExImSetLineFunc(Count);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile("KorvelTargetGeometry.dat",
                          std::string(reinterpret_cast<const char*>(data), size));
  g_progress = g_other = 0;
  const KvExImSummary s = KV_ExImRead(g_manikin);
  if (!s.opened || s.fileSize != size) std::abort();
  if (s.allocated > 64 * size + 4096) std::abort();
  if (g_progress != s.records) std::abort();
  if (g_other < s.abandoned || g_other > 2 * s.abandoned) std::abort();
  if (StoreObjects() != 0) std::abort();
  if (s.handedOver > 0) fuzz_floor::Reached();
  KVS_DelAllTargetRestriObject();
  return 0;
}
