// Bytes as a key-frame animation file (any text version, or a document),
// read by TW_LoadKeyFrames into the store of a standard Man holding one key
// frame.  The result must be 0 or one of the loader's codes; a refused file
// leaves the key frames and the time information as they were; an accepted
// one is interpolated, written as V1.5 and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/inbetween_store.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
long g_manikin = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("keyframe_text");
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
  const std::string& dir = fuzz_support::TempDir("keyframe_text");
  const std::string file = dir + "/input.kfr";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  TwStore* store = TwFindStore(g_manikin);
  if (!store) std::abort();
  TW_SetTimeInformation(g_manikin, 3, 2, 0);
  static const std::set<long> allowed{0, 2, 8, 23, 195, 241};
  const long rc = TW_LoadKeyFrames(g_manikin, file.c_str(), -1);
  if (!allowed.count(rc)) std::abort();
  if (rc != 0) {
    double start = 0;
    TW_GetTimeInformation(g_manikin, &start, nullptr, nullptr);
    if (TW_GetNumOfKeyFrames(g_manikin) != 1 || start != 3) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  for (long f = 1; f <= TW_GetNumOfFrames(g_manikin) && f <= 6; ++f) {
    const long code = TW_CalcPosture(g_manikin, f);
    if (code != 0 && code != 23 && code != 180) std::abort();
  }
  const std::string copy = dir + "/copy.kfr";
  if (TW_SaveKeyFramesV15(g_manikin, copy.c_str(), 1) == 0 &&
      TW_LoadKeyFrames(g_manikin, copy.c_str(), -1) != 0)
    std::abort();
  store->keyFrames.resize(1);
  store->initialized = false;
  return 0;
}
