// Bytes as a motion phase definition file (".mpd"), loaded by MPK_Load for a
// standard Man with an in-between motion of 5 key frames.  The answer is 0
// (13 cannot happen: the file exists); every loaded definition has known
// texts, a unique identifier and its rank; the list recomputes, is saved and
// reads back to no more definitions.  The same bytes are read as a
// parameter description, as the key-frame table's parameter column does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "app/motion/motionphaseeditor.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
long g_manikin = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("motion_phase_file");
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
  if (TW_InitInBetweening(g_manikin) != 0) std::abort();
  for (int k = 0; k < 5; ++k)
    if (TW_DefineKeyFrame(g_manikin, -1, 1) != 0) std::abort();
  std::atexit([] {
    TW_DeInitInBetweening(g_manikin);
    KVS_End();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("motion_phase_file");
  const std::string file = dir + "/input.mpd";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The input's text also as a parameter description typed into the table:
  // refused ones leave the parameter as it was.
  {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MotionPhaseParameter p;
    p.name = "unchanged";
    if (!MPP_ParseDescription(g_manikin, text.c_str(), &p) && p.name != "unchanged") std::abort();
    if (p.name.size() > MPP_NAME_MAX) std::abort();
  }
  MPK_Reset();
  MPK_SetManikin(g_manikin);
  if (MPK_Load(file) != 0) std::abort();
  std::set<int> ids;
  int rank = 0;
  for (const MotionPhaseKeyFrame& d : MPK_List()) {
    if (!ids.insert(d.id).second || d.rank != ++rank) std::abort();
    if (d.formula < MPK_EXPLICIT || d.formula > MPK_MAX || d.parameter.type < 1 ||
        d.parameter.type > 4 || d.parameter.dof < 1 || d.parameter.dof > 4 ||
        d.parameter.dynamics < 1 || d.parameter.dynamics > 3)
      std::abort();
  }
  if (!MPK_List().empty()) fuzz_floor::Reached();
  // New definitions never take a loaded identifier.
  const MotionPhaseKeyFrame fresh = MPK_NewDefinition(2, MotionPhaseParameter());
  if (ids.count(fresh.id)) std::abort();
  MPK_RecomputeAll();
  const std::size_t count = MPK_List().size();
  const std::string copy = dir + "/copy.mpd";
  if (MPK_Save(copy, 5) == 0) {
    if (MPK_Load(copy) != 0) std::abort();
    // A name holding the separator splits into more fields on reading: the
    // line may then be left out, never added.
    if (MPK_List().size() > count) std::abort();
  }
  return 0;
}
