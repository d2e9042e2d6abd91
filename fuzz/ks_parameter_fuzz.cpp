// Arbitrary bytes as the seat interaction's parameter file (first byte even)
// or the seat calibration parameter file (odd) through their readers: every
// read gives 0, 13 or 23, no net holds more than the bound, and a file that
// reads leaves scans that end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/vehicle/korvel_sitzt_param.h"
#include "app/vehicle/seatstiffness.h"
#include "base/env.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

bool Ends(double a, double b, double step) {
  return step > 0 && std::isfinite(a) && std::isfinite(b) && std::fabs(b - a) / step <= 1000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string dir = fuzz_support::TempDir("ksparameter");
  const bool calibration = data[0] & 1;
  const std::string file = dir + (calibration ? "/CalibrationParameter.txt" : "/KSParameter.txt");
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  } else {
    return 0;
  }
  int rc = 0;
  if (calibration) {
    if (EnvSet("LOCAL_DIR", dir.c_str()) != 0) return 0;
    SeatCalibrationParameters p;
    rc = KV_ReadCalibrationParameters(&p);
  } else {
    KinematicSimulationParameter p;
    rc = KV_ReadKinematicSimulationParameterFile(file.c_str(), &p);
    for (const SurfaceReferenceNet& net : p.nets) {
      if (static_cast<long long>(net.rows) * net.cols > KS_NET_MAX_POINTS) std::abort();
      if (net.points.size() != static_cast<size_t>(net.rows)) std::abort();
    }
    if (rc == 0 && (!Ends(p.hipIntervalX[0], p.hipIntervalX[1], p.epsGrid) ||
                    !Ends(p.deltaDx[0], p.deltaDx[1], p.increment) ||
                    !Ends(p.deltaTorsoAngle[0], p.deltaTorsoAngle[1], p.deltaTorsoAngle[2]) ||
                    !Ends(p.lumbarCurvature[0], p.lumbarCurvature[1], p.lumbarCurvature[2]) ||
                    p.buttockMaxIterations < 1 || p.originMaxIterations < 1))
      std::abort();
  }
  if (rc != 0 && rc != 13 && rc != 23) std::abort();
  fuzz_floor::Reached();
  return 0;
}
