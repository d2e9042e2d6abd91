// Bytes as an optimal angle file, read by OAIO_LoadAngles into the active
// standard Man (standing posture model).  The result must be 0 or one of
// the reader's codes; an accepted file is written and read again.  The
// same bytes are then read as the body of the configuration section
// "OPTIMAL_ANGLES" (OAIO_LoadFromCfg).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/cfg_handler.h"
#include "misc/tools/optimal_angles_io.h"
#include "ngkernel/flat_interface/kvs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("optimal_angles");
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
  long id = 0;
  if (KVS_CreateManikin("fuzz", &definition, &params, &id) != KVSERR_OK ||
      KVS_SetActiveManikin(id) != KVSERR_OK || KVS_SetPostureModel(id, PM_STANDING) != KVSERR_OK)
    std::abort();
  std::atexit([] { KVS_End(); });
  if (CFG_RegisterCfgHandler("OPTIMAL_ANGLES", CFG_KIND_BOTH, OAIO_SaveToCfg,
                             [](int) { return OAIO_LoadFromCfg(); }) != 0)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("optimal_angles");
  const std::string file = dir + "/input.opt";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const long rc = OAIO_LoadAngles(file.c_str());
  if (rc != 0 && rc != 2 && rc != 6) std::abort();

  const std::string cfg = dir + "/section.cfg";
  std::ofstream(cfg, std::ios::binary | std::ios::trunc)
      << "KORVEL_CONFIGURATION_FILE VERSION = 3 REVISION = 8 PUBLIC = 1\n"
         "SECTION \"OPTIMAL_ANGLES\"\n"
      << std::string(reinterpret_cast<const char*>(data), size) << "\nENDSECTION\n";
  const int section = CFG_LoadConfiguration(cfg.c_str(), 0);
  if (section != 0 && section != 2 && section != 3 && section != 6) std::abort();
  if (rc != 0) return 0;
  fuzz_floor::Reached();
  const std::string copy = dir + "/copy.opt";
  if (OAIO_SaveAngles(copy.c_str()) != 0 || OAIO_LoadAngles(copy.c_str()) != 0) std::abort();
  return 0;
}
