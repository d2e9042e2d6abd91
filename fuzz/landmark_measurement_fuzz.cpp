// Bytes through the landmark-based creation's constructor in a private
// run-time tree (KORVEL_RT) with an empty local folder.  The first byte
// chooses what the rest is: the subject measurement file (the parameter
// file switches the posture computation off), lbmcParameter.txt or one of
// the three alias maps (both with a small valid measurement).  The
// construction either succeeds or throws an error value of the class or a
// text; it creates at most one manikin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

std::string g_rt;

const char* kParameters =
    "Hip Joint Regression Method = 1\n"
    "Regression Coefficients for HJC 1 = -0.19 -0.30 -0.36\n"
    "Regression Coefficients for HJC 2 = 0 0 0 0 0 0\n"
    "Regression Coefficients for GHJC = 1 0 0 0 0 0\n"
    "Regression Coefficients for SCJC = 1 0 0 0 0 0\n"
    "Fixation Restriction Dispersion = 0\n"
    "Direction Restriction Dispersion = 0\n"
    "Set Measures = 1\n"
    "Scale Skeleton = 1\n"
    "Calculate Posture = 0\n"
    "Save Restrictions = 0\n"
    "Save Body Dimensions = 0\n"
    "Body Dim Test File = []\n"
    "Do Posture Optimization For Calculation On BCS = 1\n";

// A small measurement: a pelvis of four palpated landmarks on three markers.
const char* kMeasurement =
    "SUBJECT_PARAMETER\nGENDER;MALE\nKPH;1780\n\n"
    "MARKERS\nPelvis;A;B;C\n\n"
    "SEGMENT;al;x;y;z;A;;;B;;;C\n"
    "Pelvis;LIAS;0;100;1000;0;0;0;100;0;0;0;100;0\n"
    "Pelvis;RIAS;0;-100;1000;0;0;0;100;0;0;0;100;0\n"
    "Pelvis;LIPS;-150;40;1000;0;0;0;100;0;0;0;100;0\n"
    "Pelvis;RIPS;-150;-40;1000;0;0;0;100;0;0;0;100;0\n\n"
    "POSTURE\n;A;;;B;;;C\nstanding;0;0;0;100;0;0;0;100;0\n";

long ManikinCount() {
  tListObject list{};
  KVS_GetAllManikins(&list.manikins);
  const long count = list.manikins.count;
  DestroyListObjectCont(&list, LT_MANIKINS);
  return count;
}

void Write(const std::string& path, const char* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("landmark_measurement");
  if (KVS_Init() != KVSERR_OK) std::abort();
  std::atexit([] { KVS_End(); });
  g_rt = fuzz_support::TempDir("landmark_measurement") + "/rt";
  std::filesystem::create_directories(g_rt + "/local");
  setenv("KORVEL_RT", g_rt.c_str(), 1);
  setenv("LOCAL_DIR", (g_rt + "/local").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string shipped =
      fuzz_support::RepositoryRoot() + "/runtime/landmarksbasedmanikincreation";
  const std::string dir = g_rt + "/landmarksbasedmanikincreation";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::copy(shipped, dir, std::filesystem::copy_options::recursive, ec);
  Write(dir + "/lbmcParameter.txt", kParameters, std::strlen(kParameters));
  const std::string measurement = g_rt + "/measurement.csv";
  Write(measurement, kMeasurement, std::strlen(kMeasurement));
  const char* rest = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  switch (data[0] % 5) {
    case 0:
      Write(measurement, rest, length);
      break;
    case 1:
      Write(dir + "/lbmcParameter.txt", rest, length);
      break;
    case 2:
      Write(dir + "/subjectParameterMap.csv", rest, length);
      break;
    case 3:
      Write(dir + "/environmentalParameterMap.csv", rest, length);
      break;
    default:
      Write(dir + "/postureIdentifierMap.csv", rest, length);
      break;
  }
  const long before = ManikinCount();
  long created = -1;
  try {
    LandmarksBasedManikinCreation creation(
        measurement, 0, LandmarksBasedManikinCreation::PST_JOINTS,
        LandmarksBasedManikinCreation::CreateRefPoints(data[0] % 3),
        LandmarksBasedManikinCreation::CFP_USER, LandmarksBasedManikinCreation::CFF_LANDMARKS,
        LandmarksBasedManikinCreation::CFT_NONE, g_rt + "/protocol.txt");
    created = creation.getManikinId();
    fuzz_floor::Reached();
  } catch (LandmarksBasedManikinCreation::ExceptionCode code) {
    if (code < 1 || code > 9 || code == 2 || code == 7) std::abort();
    fuzz_floor::Reached();
  } catch (const std::string&) {
    fuzz_floor::Reached();
  }
  const long after = ManikinCount();
  if (after < before || after > before + 1) std::abort();
  if (created > 0 && after != before + 1) std::abort();
  // The kernel keeps the manikins of the process; delete this input's.
  if (after == before + 1) {
    tListObject list{};
    KVS_GetAllManikins(&list.manikins);
    for (int i = 0; i < list.manikins.count; ++i) KVS_DeleteManikin(list.manikins.ids[i]);
    DestroyListObjectCont(&list, LT_MANIKINS);
  }
  return 0;
}
