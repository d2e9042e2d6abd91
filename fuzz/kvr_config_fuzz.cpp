// Arbitrary bytes as a KVR configuration (first byte even) and as its
// trajectory file (odd), on the program's dialog with the kernel, the
// geometry store, a manikin and four trajectories.  The configuration
// answers 0, 1, 243 or 293 and leaves a manikin active; the trajectory file
// 0 or 293, and every restriction it makes names a reference point of the
// landmark table and a trajectory of the store, its frame count one of the
// store's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/analysis/kvr.h"
#include "app/core/appcntxt.h"
#include "app/motion/simulator.h"
#include "base/memory.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

std::string g_file;
const char* const kTrajectories[4] = {"STIRN", "HANDRUECKENLINKS", "BECKENMITTE", "KNIELINKS"};

void Trajectory(const char* name, int frames) {
  auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
  t->name = StrNewF2(name, __FILE__, __LINE__);
  t->numSupportPoints = frames;
  if (KV_TrajAdminInsertTrajectory(t) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("kvr_config");
  if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
  const DM_ID dialog =
      DM_LoadDialog((fuzz_support::RepositoryRoot() + "/runtime/dialog/korvel.dlg").c_str(), 0);
  if (!dialog || KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KGS_Init() != 0)
    std::abort();
  long manikin = 0;
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_ALL;
  typology.nation = NATION_USA;
  typology.accelerationYear = 2012;
  if (KVS_CreateManikin("Fuzz", &definition, &typology, &manikin) != KVSERR_OK ||
      KVS_SetActiveManikin(manikin) != KVSERR_OK)
    std::abort();
  for (int k = 0; k < 4; ++k) Trajectory(kTrajectories[k], 10 * (k + 1));
  g_file = fuzz_support::TempDirPath() + "/input.cfg";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) std::abort();
  std::fclose(f);
  KV_KVRClearRestrictions();
  if (data[0] % 2 == 0) {
    const int rc = KV_ApplyKVRConfiguration(g_file.c_str());
    if (rc != 0 && rc != 1 && rc != 243 && rc != 293) std::abort();
    long active = 0;
    if (KVS_GetActiveManikin(&active) != KVSERR_OK || active <= 0) std::abort();
    if (rc == 0) fuzz_floor::Reached();
    return 0;
  }
  long frames = -1;
  const int rc = KV_KVRCreateRestrictions(g_file.c_str(), &frames);
  if (rc != 0 && rc != 293) std::abort();
  if (frames != 0 && frames != 10 && frames != 20 && frames != 30 && frames != 40) std::abort();
  const tAnimRestrictList* list = KV_KVRRestrictions();
  for (long k = 0; k < list->count; ++k) {
    const tAnimRestriction& r = list->restrictions[k];
    if (!r.pointName || std::strncmp(r.pointName, "KVR_", 4) != 0 || !r.trajectoryName)
      std::abort();
    bool known = false;
    for (const char* t : kTrajectories) known |= std::strcmp(t, r.trajectoryName) == 0;
    if (!known || (r.orientationMode != 0 && r.orientationMode != 4)) std::abort();
  }
  if (list->count > 0) fuzz_floor::Reached();
  return 0;
}
