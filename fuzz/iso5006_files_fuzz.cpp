// Feeds arbitrary bytes as an ISO 5006 configuration file (into a fresh
// configuration and into one that already holds values) and as a
// simulation file.  A read either succeeds or reports its code or false;
// whatever reads writes, and what that wrote reads back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/iso5006/Iso5006ConfigParam.h"
#include "misc/iso5006/Iso5006Error.h"
#include "misc/iso5006/Iso5006SimulParams.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const char kHeld[] =
    "KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\n"
    "DESCRIPTION = \"held\"\nSECTION \"ISO_5006_STANDARD\"\nRADIUS_OF_TEST_CIRCLE_VTC = 12000\n"
    "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\nSECTOR \"A\"\nIDENTICAL_SECTOR \"B\"\n"
    "BEGINALTERNATIVE\nMAX_SHADOW_WIDTH = 300\nENDALTERNATIVE\nENDSECTOR\nENDSECTION\n";

// Reads `path` into `config`; true when it read.  Writing what was read and
// reading that again must give the same file.
bool CheckConfig(Iso5006ConfigParam& config, const std::string& path, const std::string& dir) {
  try {
    config.readParameters(path);
  } catch (const Iso5006Error&) {
    return false;
  }
  const std::string first = dir + "/first.cfg";
  const std::string second = dir + "/second.cfg";
  try {
    config.writeParameters(first);
    Iso5006ConfigParam again;
    again.readParameters(first);
    again.writeParameters(second);
  } catch (const Iso5006Error&) {
    std::abort();
  }
  if (Slurp(first) != Slurp(second)) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("iso5006");
  const std::string path = dir + "/input";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Iso5006ConfigParam fresh;
  bool reached = CheckConfig(fresh, path, dir);

  Iso5006ConfigParam held;
  const std::string heldPath = dir + "/held.cfg";
  {
    std::ofstream out(heldPath, std::ios::binary | std::ios::trunc);
    out << kHeld;
  }
  held.readParameters(heldPath);
  reached = CheckConfig(held, path, dir) || reached;

  Iso5006SimulParams simulation;
  std::string error;
  if (simulation.readParameters(path, error)) {
    reached = true;
    const std::string first = dir + "/first.sim";
    const std::string second = dir + "/second.sim";
    if (!simulation.writeParameters(first)) std::abort();
    Iso5006SimulParams again;
    if (!again.readParameters(first, error) || !again.writeParameters(second)) std::abort();
    if (Slurp(first) != Slurp(second)) std::abort();
  } else if (error != "Parameter file is corrupted.") {
    std::abort();
  }
  if (reached) fuzz_floor::Reached();
  return 0;
}
