// Bytes decoded as a small ISO 5006 scene: up to eight triangles of one
// part, a mirror of up to four triangles, one camera, the switches, the
// circle's radius and the accuracies (at least 5 mm).  startCalculation on
// it must give a result, an Iso5006Error or a thrown text: never a crash, a
// non-finite raster index or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/iso5006/Iso5006Error.h"
#include "misc/iso5006/Iso5006Kern.h"
#include "misc/sight/camera.h"
#include "misc/tests/iso5006_client.h"

namespace {
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  int next() { return at < size ? data[at++] : 0; }
  // A coordinate in [-4000, 4000) mm at 31.25 mm steps, height from 0.
  double coord() { return (next() - 128) * 31.25; }
  double height() { return next() * 12.0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  Bytes b{data, size};
  const int flags = b.next();
  const double radius = 2000 + b.next() * 20.0;
  const double accuracy = 5 + b.next() * 2.0;
  const int nTriangles = 1 + b.next() % 8;
  static const std::string& dir = fuzz_support::TempDir("iso5006_kernel");
  Iso5006ConfigParam config = iso5006_client::Config(
      dir, "RADIUS_OF_TEST_CIRCLE_VTC = " + std::to_string(radius) +
               "\nCHORD_LENGTH_OF_SECTOR_A = " + std::to_string(radius * 0.75) + "\n");
  Iso5006SimulParams input;
  std::vector<ISO_5006::VTCSector> sectors;
  for (int s = 0; s < 6; ++s)
    if (flags & (1 << s)) sectors.push_back(static_cast<ISO_5006::VTCSector>(s));
  iso5006_client::StandardInput(input, accuracy + radius / 400.0, sectors, (flags & 64) != 0);
  input.accuracyRB = accuracy;
  input.onlyRawShadows = b.next() & 1;
  input.useAllParts = b.next() & 1;
  input.ignoreDirectView = b.next() % 5 == 0;
  std::vector<t3DPoint> points;
  std::vector<int> corners;
  for (int t = 0; t < nTriangles; ++t)
    for (int k = 0; k < 3; ++k) {
      points.push_back({b.coord(), b.coord(), b.height()});
      corners.push_back(static_cast<int>(points.size()) - 1);
    }
  input.parts["part"].push_back(iso5006_client::MakeList(points, corners));
  if (flags & 128) {
    std::vector<t3DPoint> mp;
    std::vector<int> mc;
    const int nm = b.next() % 5;
    for (int t = 0; t < nm; ++t)
      for (int k = 0; k < 3; ++k) {
        mp.push_back({b.coord() / 4, b.coord() / 4, 800 + b.height() / 2});
        mc.push_back(static_cast<int>(mp.size()) - 1);
      }
    Iso5006SimulParams::TSpiegel m;
    m.name = "M";
    m.triangles = iso5006_client::MakeList(mp, mc, {b.coord(), b.coord(), b.coord()});
    input.mirrors.push_back(std::move(m));
  }
  std::unique_ptr<Camera> camera;
  if (b.next() & 1) {
    try {
      camera.reset(new Camera("C", {b.coord(), b.coord(), 500 + b.height()},
                              {b.coord(), b.coord(), b.coord()}, {0, 0, 1}, {0, 0, 0},
                              10 + b.next() % 100, 10 + b.next() % 100, ""));
      input.cameras.push_back({"C", "", Iso5006SimulParams::ACTIVE, camera.get()});
    } catch (...) {
      // A camera the constructor refuses is no camera.
    }
  }
  fuzz_floor::Reached();
  Iso5006Kern kernel;
  try {
    kernel.startCalculation(input, config, 0, nullptr, nullptr, nullptr);
  } catch (const Iso5006Error&) {
  } catch (const char*) {
  }
  return 0;
}
