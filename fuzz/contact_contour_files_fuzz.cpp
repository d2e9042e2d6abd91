// Arbitrary bytes as one of the contact contour's data files (the first byte
// chooses): the joints file (posture check), a scale-factor file, the grids
// file or the trim-parameter file, read by their readers on the standard Man
// in the contour's seated posture, with the contour group of KTCONT.SAT in
// the store.  Every read gives one of its readers' codes, a refused grids
// file leaves no list behind, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include "app/vehicle/korvel_sitzt_geom_process.h"
#include "app/vehicle/korvel_sitzt_init_process.h"
#include "base/env.h"
#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Set once by SetUp; Write builds its paths from it, so SetUp must have succeeded before Write is
// called.
std::string g_dir;

bool SetUp() {
  // The initialiser runs once per process and its result is kept: after a failure every later
  // input returns at once, and after a success all inputs share one manikin and store.
  static bool ready = [] {
    g_dir = fuzz_support::TempDir("contactcontour");
    const std::string data = g_dir + "/tambercontour/data";
    std::error_code error;
    std::filesystem::create_directories(data, error);
    if (error) return false;
    // The joints and scale-factor readers are called without a path, so the directory set here has
    // to be the one Write fills.
    if (EnvSet("KORVEL_SITZT", g_dir.c_str()) != 0) return false;
    if (KTCont_process_TamberContourInitDirs() != 0) return false;
    // The posture and geometry come from the source tree, while the fuzzed files go to the
    // temporary directory.
    const std::string root = std::string(KORVEL_SOURCE_DIR) + "/runtime/korvel_sitzt/tambercontour";
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams typology{};
    typology.mode = MDT_TYPOLOGY;
    typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    typology.typologyCorpulence = TC_MEDIUM_WAIST;
    typology.typologyProportion = TP_MEDIUM_TORSO;
    typology.ageGroup = AGE_ALL;
    typology.nation = NATION_USA;
    typology.accelerationYear = 2012;
    long man = 0;
    // The order matters: both kernels start first, and the manikin's number from the creation is
    // needed by the two calls after it.
    if (KVS_Init() != KVSERR_OK || KGS_Init() != 0 ||
        KVS_CreateManikin("Fuzz", &definition, &typology, &man) != KVSERR_OK ||
        KVS_SetActiveManikin(man) != KVSERR_OK ||
        KVS_LoadDataSet(man, (root + "/model/KTCont.pos").c_str(), DST_POSTURE) != KVSERR_OK)
      return false;
    tGeoIDList objects{};
    tIDList groups{};
    // The result is held back so that the four lists are freed whether or not the load succeeded.
    const bool loaded =
        KGS_LoadFromFile((root + "/geometry/KTCONT.SAT").c_str(), &objects, &groups, nullptr) == 0;
    MemFreeF2(&objects.types, nullptr, 0);
    MemFreeF2(&objects.localIDs, nullptr, 0);
    MemFreeF2(&objects.globalIDs, nullptr, 0);
    MemFreeF2(&groups.ids, nullptr, 0);
    return loaded;
  }();
  return ready;
}

std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string file = g_dir + "/tambercontour/data/" + name;
  // Opening with "wb" empties the file, so a short input keeps no bytes of a longer one before it.
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return file;
}

bool OneOf(int rc, std::initializer_list<int> codes) {
  for (int c : codes)
    if (rc == c) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!SetUp() || size == 0) return 0;
  // A first byte of 6 gives 6 % 4 = 2, the grids file.
  const int kind = data[0] % 4;
  // The size is at least 1 here, so it cannot wrap; a one-byte input leaves an empty file.
  ++data, --size;
  if (kind == 0) {
    Write(KTCONT_JOINTS_FILE, data, size);
    const int rc = KTCont_process_CheckPosture();
    if (!OneOf(rc, {0, 3, 6, 7})) std::abort();
    // Code 3 is accepted but does not count as reaching the check.
    if (rc != 3) fuzz_floor::Reached();
  } else if (kind == 1) {
    Write(KTCONT_SCALEF_MAN_FILE, data, size);
    TamberContourAxisScale x{}, y{}, z{};
    int rc = 0;
    for (const char* name : {"BEC", "UHW", "VL1", "T12", "OSR"}) {
      rc = KTCont_ReadScaleFactors(name, &x, &y, &z);
      if (!OneOf(rc, {0, 5})) std::abort();
      if (rc == 0) fuzz_floor::Reached();
    }
  } else if (kind == 2) {
    const std::string file = Write(KTCONT_GRIDS_FILE, data, size);
    TamberContourGridList list{};
    const int rc = KTCont_ReadGridsFile(file.c_str(), &list);
    if (!OneOf(rc, {0, 11})) std::abort();
    // Failure and an empty list must go together: rc 11 with records left aborts, and so does rc 0
    // with no records and a count of 0.
    if ((rc != 0) != (list.count == 0 && list.records == nullptr)) std::abort();
    if (rc == 0) {
      fuzz_floor::Reached();
      KTCont_StitchGrids(&list);
    }
    // Runs after a refusal too, when the list is empty.
    DestroyTamberContourGridListCont(&list);
  } else {
    const std::string file = Write("ktcont_trimmparams.txt", data, size);
    std::vector<std::vector<tParamPoint>> curves;
    if (KTCont_ReadTrimParams(file.c_str(), &curves)) {
      fuzz_floor::Reached();
      if (curves.size() > KTCONT_MAX_TRIM_CURVES) std::abort();
      for (const auto& c : curves) {
        // Zeroed for each curve, since it is destroyed whatever KTCont_MakeTrimCurve returned.
        kvs_geometry_object r{};
        KTCont_MakeTrimCurve(c, 0, 1, 0, 1, &r);
        DestroyGeoObjCont(&r);
      }
    } else if (!curves.empty()) {
      // A refused file must not hand back curves read before the error.
      std::abort();
    }
  }
  return 0;
}
