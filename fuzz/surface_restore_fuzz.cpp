// Arbitrary bytes as the surface descriptions of an object attached to a
// fixture manikin (body-point based, blending, trimmed surfaces and proxies,
// whose directory is an empty temporary directory), then every surface read
// is evaluated, differentiated and asked for its control points at fuzzed
// parameters.  Only kernel exceptions may come out, and nothing may leak.
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

using namespace NSModelFoundation;
using namespace NSModelFoundation::manikin_testing;

BasicManikin& TheManikin() {
  static std::unique_ptr<BasicManikin> manikin = MakeManikin();
  return *manikin;
}

// The parameter of 4 bytes, spread over [-0.25, 1.25].
double Parameter(const uint8_t* bytes) {
  uint32_t raw;
  std::memcpy(&raw, bytes, sizeof raw);
  return -0.25 + 1.5 * (raw / 4294967295.0);
}

void Exercise(const SurfDescr& surface, double u, double v) {
  for (const auto& [s, t] :
       {std::make_pair(u, v), std::make_pair(0.0, 1.0), std::make_pair(std::nan(""), 0.5)}) {
    try {
      surface.eval(s, t);
    } catch (const BaseException&) {
    }
    try {
      surface.evalDer(s, t);
    } catch (const BaseException&) {
    }
  }
  try {
    surface.getCtrlPoints();
    surface.getUKnots();
    surface.getVKnots();
    surface.getInfluencingDOFs();
    surface.isPrimary();
  } catch (const BaseException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string source = __FILE__;
  const std::string root = source.substr(0, source.rfind("/fuzz/"));
  setenv("KORVEL_ROOT", root.c_str(), 1);
  // The private directory, removed when the run ends.
  const std::string& temp = fuzz_support::TempDir("surface-restore-fuzz");
  {
    setenv("TEMP", temp.c_str(), 1);
    std::ofstream(temp + "/LogLevels") << "Errors NO\n";
    // The master file of the installation with SURFACES on an empty
    // directory of its own.
    const std::string surfaces = temp + "/surfaces";
    mkdir(surfaces.c_str(), 0700);
    std::ifstream master(root + "/runtime/korvelng.ini");
    std::stringstream text;
    text << master.rdbuf() << "SURFACES \"" << surfaces << "\"\n";
    const std::string ini = temp + "/korvelng.ini";
    std::ofstream(ini) << text.str();
    setenv("KORVELNG_INI_FILE", ini.c_str(), 1);
  }
  TheManikin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const double u = Parameter(data + size - 8);
  const double v = Parameter(data + size - 4);
  const std::string xml(reinterpret_cast<const char*>(data), size - 8);
  auto* bag = new SurfaceBag("Fuzz", TheManikin());
  AddGrid(*bag, 4, 6);
  try {
    bag->readSurfaces(xml);
    fuzz_floor::Reached();
  } catch (const BaseException&) {
  } catch (const std::runtime_error&) {
    // Not XML, or a member that is no surface description (the holder's
    // own refusal).
  }
  for (const SurfDescr* surface : bag->surfaces()) Exercise(*surface, u, v);
  delete bag;
  return 0;
}
