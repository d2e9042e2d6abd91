// Arbitrary bytes as a range-of-motion file (first byte even: the bytes after
// it as the file, read by KV_MotionRangesLoadFile for the active standard
// Man) or as the body of the configuration section "USER_RANGE_OF_MOTION"
// (first byte odd: the section of a configuration file of version 3, its
// revision the first byte / 2 mod 12, loaded through CFG_LoadConfiguration),
// on the program's dialog.  A refused file or section leaves the user's list
// as it was; a list taken holds only valid, named records whose limits lie
// in [-180, 180] (less 90 for the feet's corrected Z), and, written in the
// file format, reads back to the same list.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include "app/core/appcntxt.h"
#include "app/posture/motionranges.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "graphic/bdm.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

bool Same(const std::vector<JointRange>& a, const std::vector<JointRange>& b, double tolerance) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].generic != b[i].generic || a[i].valid != b[i].valid) return false;
    for (int k = 0; k < 3; ++k) {
      if (a[i].limits.dofExists[k] != b[i].limits.dofExists[k]) return false;
      for (int e = 0; e < 2; ++e)
        if (std::fabs(a[i].limits.dofLimits[k][e] - b[i].limits.dofLimits[k][e]) > tolerance)
          return false;
    }
  }
  return true;
}

// Every record valid and named, its limits finite and in range.
bool Sound(const std::vector<JointRange>& list, bool* inRange) {
  *inRange = true;
  for (const JointRange& r : list) {
    if (!r.valid || r.generic.empty()) return false;
    for (int k = 0; k < 3; ++k)
      for (int e = 0; e < 2; ++e) {
        const double v = r.limits.dofLimits[k][e];
        if (!std::isfinite(v) || v < -270 || v > 180) return false;
        if (v < -180) *inRange = false;
      }
  }
  return true;
}

// The section reader's own result (-1: not called).
int g_sectionResult = -1;
int ReadSection(int early) {
  g_sectionResult = KV_MotionRangesReadSection(early);
  return g_sectionResult;
}

void Write(const std::string& path, const std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("range_of_motion_file");
  DM_Initialize(nullptr, nullptr, 0);
  const std::string dialog = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
  if (!DM_LoadDialog(dialog.c_str(), 0) || KV_InitEventHandling() != 0) std::abort();
  if (KVS_Init() != KVSERR_OK) std::abort();
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.accelerationYear = 2012;
  long manikin = 0;
  if (KVS_CreateManikin("Man", &definition, &params, &manikin) != KVSERR_OK ||
      KVS_SetActiveManikin(manikin) != KVSERR_OK)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string dir = fuzz_support::TempDirPath();
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<JointRange> before = KV_MotionRangesList();
  int result = 0;
  if (data[0] % 2 == 0) {
    const std::string file = dir + "/in.rom";
    Write(file, body);
    result = KV_MotionRangesLoadFile(file.c_str());
    // 10 and other apply failures come after the list was taken.
    if (result != 0 && result != 13 && result != 83 && result != 913 && result != 1 && result != 10)
      std::abort();
  } else {
    cfg_detail::reset();
    g_sectionResult = -1;
    if (CFG_RegisterCfgHandler("USER_RANGE_OF_MOTION", CFG_KIND_BOTH, KV_MotionRangesWriteSection,
                               ReadSection) != 0)
      std::abort();
    const std::string file = dir + "/in.cfg";
    Write(file,
          "KORVEL_CONFIGURATION_FILE\nVERSION = 3 REVISION = " + std::to_string(data[0] / 2 % 12) +
              " PUBLIC = 0\nSECTION \"USER_RANGE_OF_MOTION\"\n" + body + "\nENDSECTION\n");
    result = CFG_LoadConfiguration(file.c_str(), 0);
  }
  fuzz_floor::Reached();
  const std::vector<JointRange>& after = KV_MotionRangesList();
  const bool refused =
      data[0] % 2 == 0 ? (result == 13 || result == 83 || result == 913) : g_sectionResult != 0;
  if (refused && !Same(before, after, 0)) std::abort();
  bool inRange = true;
  if (!Sound(after, &inRange)) std::abort();
  if (!refused && inRange && !after.empty()) {
    const std::vector<JointRange> taken = after;
    const std::string again = dir + "/again.rom";
    Write(again, "RANGE_OF_MOTION_1_1\r\n" + KV_MotionRangesRecordLines(taken, "\r\n") + "EOF");
    const int rc = KV_MotionRangesLoadFile(again.c_str());
    if (rc == 13 || rc == 83 || rc == 913) std::abort();
    if (!Same(taken, KV_MotionRangesList(), 1e-6)) std::abort();
  }
  return 0;
}
