// Bytes as a motion-recorder document, read by TW_LoadKeyFramesXML into
// the store of a standard Man.  The result must be 0 or one of the reader's
// codes; a refused document leaves the store's import list and pending time
// as they were; an accepted one merges and is written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/inbetween_store.h"
#include "misc/motion/motion_recorder.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
long g_manikin = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("motion_recorder");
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
  if (TW_InitInBetweening(g_manikin) != 0 || TW_DefineKeyFrame(g_manikin, -1, 2) != 0) std::abort();
  std::atexit([] {
    TW_DeInitInBetweening(g_manikin);
    KVS_End();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace NSKorvelMisc;
  const std::string& dir = fuzz_support::TempDir("motion_recorder");
  const std::string file = dir + "/input.xml";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  TwStore* store = TwFindStore(g_manikin);
  if (!store) std::abort();
  store->importList.assign(1, store->keyFrames.at(0));
  store->importTime = TwStore::PendingTime{};
  const long mask = size > 0 && data[0] % 2 ? 15 : 0;
  const long rc = TW_LoadKeyFramesXML(file.c_str(), store, mask);
  if (rc != 0) {
    if (rc < 2 || rc > 7) std::abort();
    if (store->importList.size() != 1 || store->importTime.read) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  if (TwMergeImport(*store, 2) != 0) std::abort();
  for (long f = 1; f <= TW_GetNumOfFrames(g_manikin) && f <= 8; ++f) {
    tTWDynamicParameter p;
    TW_InitDynamicParameter(&p);
    const long code = TW_GetDynamicParameter(g_manikin, f, &p);
    if (code != 0 && code != 23) std::abort();
    TW_DeleteDynamicParameter(&p);
  }
  const std::string copy = dir + "/copy.xml";
  const long saved = TW_SaveKeyFramesXML(copy.c_str(), store, 0, 0);
  if (saved != 0 && saved != 2) std::abort();
  // Back to the one key frame of the start and the default time.
  store->keyFrames.resize(1);
  store->initialized = false;
  TW_SetTimeInformation(g_manikin, 0, 1, 1);
  return 0;
}
