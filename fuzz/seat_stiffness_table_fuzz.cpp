// Feeds arbitrary bytes as a measurement table through the CSV reader and the
// back, cushion and origin table readers: each gives 0 or its message number,
// a refused table leaves the measurement as it was, an accepted one holds a
// grid that the fit covers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/vehicle/seatstiffness.h"
#include "base/CSVFileReader.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = fuzz_support::TempDir("seatstiff") + "/in.csv";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  if (CSVFileReader_load(file.c_str()) != 1) return 0;
  for (int kind = 1; kind <= 2; ++kind) {
    SeatStiffnessMeasurement m;
    m.identifier = "kept";
    const int rc = KV_ReadSeatStiffnessMeasurement(&m, kind);
    if (rc != 0 && rc != 1041 && rc != 1042 && rc != 1045 && rc != 1054) std::abort();
    if (rc != 0) {
      if (m.identifier != "kept" || m.defined) std::abort();
      continue;
    }
    fuzz_floor::Reached();
    if (m.rows < 0 || m.cols < 1 || static_cast<int>(m.points.size()) != m.rows) std::abort();
    SeatPartStiffness model;
    if (KV_FitSeatPartStiffness(&model, &m) != 0 || model.rows != m.rows) std::abort();
  }
  SeatCushionOriginMeasurement o;
  const int rc = KV_ReadCushionOriginMeasurement(&o);
  if (rc != 0 && rc != 1041 && rc != 1045) std::abort();
  if (rc == 0) {
    fuzz_floor::Reached();
    SeatCushionOriginStiffness model;
    KV_FitCushionOriginStiffness(&o, &model, 2.0, 4.0, 0.1);
  }
  CSVFileReader_unload();
  return 0;
}
