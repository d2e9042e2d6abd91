// Feeds arbitrary bytes as the cells of a raster of up to 64 x 64 cells
// with a chosen flag plane, then traces its outlines, removes isolated
// cells and builds the mesh of the plane.  Tracing and thinning must end;
// nothing may crash or leak.
#include <cstddef>
#include <cstdint>

#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "misc/iso5006/ScanLineAlgPoly.h"
#include "ngkernel/flat_interface/kvs_types.h"

namespace {
class FuzzRaster : public ScanLineAlgPoly {
 public:
  FuzzRaster() : ScanLineAlgPoly(1.0) {}
  void put(int ix, int iy, unsigned char value) {
    setInternal(ix, iy, false, 0xFF);
    setInternal(ix, iy, true, value);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int sx = 1 + data[0] % 64;
  const int sy = 1 + data[1] % 64;
  const int bit = data[2] % 8;
  data += 3;
  size -= 3;
  FuzzRaster r;
  r.init(0, sx - 1, 0, sy - 1);
  int x = 0, y = 0;
  r.getInternalSize(x, y);
  if (x != sx || y != sy) __builtin_trap();
  for (std::size_t i = 0; i < size && i < static_cast<std::size_t>(sx * sy); ++i)
    r.put(static_cast<int>(i) / sy, static_cast<int>(i) % sy, data[i]);
  fuzz_floor::Reached();
  const auto polygons = r.calculatePolygons(COORD_X, COORD_Y, 0.0, bit);
  for (const auto& p : polygons)
    for (const t3DPoint& q : p)
      if (!(q.x >= 0 && q.x <= sx - 1 && q.y >= 0 && q.y <= sy - 1)) __builtin_trap();
  r.removeIsolatedPoints(bit);
  t3DTriangleList mesh = r.createTriangleList(COORD_X, COORD_Z, 1.0, bit);
  MemFreeF2(&mesh.listOfPoints, __FILE__, __LINE__);
  MemFreeF2(&mesh.listOfTriangles, __FILE__, __LINE__);
  return 0;
}
