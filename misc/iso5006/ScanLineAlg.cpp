/*
 * Draws filled triangles into a grid of bytes, combines and crops the bit planes held there, and
 * turns a plane back into meshes or images. init has to succeed first, since an empty raster
 * refuses triangles and reads as unset. A triangle goes from its corner points through getIndices
 * to cells, addLine collects the outermost columns of the rows it crosses, and fillTriangle writes
 * the spans. The OBJ and STL writers both start from createTriangleList. Public methods here that
 * change cells also reset polygonsValid_, which tells the derived class that its stored outlines
 * are out of date.
 */
#include "misc/iso5006/ScanLineAlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <new>

#include "base/memory.h"
#include "geomkvs/objfile.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs_types.h"

namespace {

// These texts are thrown as they stand, so a handler has to catch const char*.
const char kInvalidSize[] = "Invalid Raster Size";
const char kIdenticalCoords[] = "identical coords in ScanLineAlg::createTriangleList()";

// The mask of a flag plane; 0 for a number that names none.
unsigned char Mask(int bit) {
  // With mask 0 a read finds the cell unset and a write changes nothing, so callers pass their bit
  // on unchecked. Bit 3 gives 8.
  return bit >= 0 && bit < 8 ? static_cast<unsigned char>(1u << bit) : 0;
}

// trunc(v) as an int, the value first held to ±2^30 so that far-away points
// never overflow the conversion.
int TruncIndex(double v) {
  // NaN passes through std::clamp unchanged, so callers sort it out first: addTriangle with
  // isfinite, isSet through pointOutsideArea.
  const double limit = 1073741824.0;
  return static_cast<int>(std::trunc(std::clamp(v, -limit, limit)));
}

std::string FormatF(const char* format, double a, double b, double c) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

}  // namespace

ScanLineAlg::ScanLineAlg(double resolution) : resolution_(resolution) {}

ScanLineAlg::ScanLineAlg(const ScanLineAlg& other)
    : minX_(other.minX_),
      maxX_(other.maxX_),
      minY_(other.minY_),
      maxY_(other.maxY_),
      sizeX_(other.sizeX_),
      sizeY_(other.sizeY_),
      resolution_(other.resolution_),
      realResolutionX_(other.realResolutionX_),
      realResolutionY_(other.realResolutionY_),
      raster_(other.raster_),
      polygonsValid_(false) {}

ScanLineAlg& ScanLineAlg::operator=(const ScanLineAlg& other) {
  // Without this test deleteRaster would empty the source before it is copied.
  if (this == &other) return *this;
  deleteRaster();
  minX_ = other.minX_;
  maxX_ = other.maxX_;
  minY_ = other.minY_;
  maxY_ = other.maxY_;
  sizeX_ = other.sizeX_;
  sizeY_ = other.sizeY_;
  resolution_ = other.resolution_;
  realResolutionX_ = other.realResolutionX_;
  realResolutionY_ = other.realResolutionY_;
  raster_ = other.raster_;
  polygonsValid_ = false;
  return *this;
}

ScanLineAlg::~ScanLineAlg() = default;

// Keeps resolution_, so init can be called again. The swap gives the memory back, which clear()
// alone would not do.
void ScanLineAlg::deleteRaster() {
  Cells().swap(raster_);
  minX_ = maxX_ = minY_ = maxY_ = 0;
  sizeX_ = sizeY_ = 0;
  realResolutionX_ = realResolutionY_ = 0;
  polygonsValid_ = false;
}

// Shrinks the cell until a whole number of cells fits between the edges. A resolution of 0.3 over
// 0 to 1 gives ceil(3.3332) = 4 widths of 0.25 and 5 samples, both edges included. The members are
// set only after the allocation has worked, so a throw leaves the raster empty.
void ScanLineAlg::init(double x0, double x1, double y0, double y1) {
  deleteRaster();
  if (!(resolution_ > 0.0) || !std::isfinite(resolution_) || !std::isfinite(x0) ||
      !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
    throw kInvalidSize;
  const double dX = x1 - x0;
  const double dY = y1 - y0;
  // The 0.0001 absorbs rounding noise: a quotient of 10.00003 gives 10 widths, not 11, at the
  // price of a cell a trace larger than requested.
  const double widthsX = std::ceil(std::fabs(dX) / resolution_ - 0.0001);
  const double widthsY = std::ceil(std::fabs(dY) / resolution_ - 0.0001);
  // Cell counts are checked as doubles before anything becomes an int.
  const double maxCells = 2147483648.0;
  // Two finite ends can still have an infinite difference, hence the second finiteness test. 50000
  // by 50000 samples make 2.5e9, more than 2^31, and are refused before memory is requested.
  if (!(widthsX >= 0.0) || !(widthsY >= 0.0) || !std::isfinite(dX) || !std::isfinite(dY) ||
      (widthsX + 1.0) * (widthsY + 1.0) > maxCells)
    throw kInvalidSize;
  // An extent shorter than a ten-thousandth of a cell is one cell (of the
  // requested size, so that sample points stay finite).
  const double realX = widthsX > 0.0 ? std::fabs(dX) / widthsX : resolution_;
  const double realY = widthsY > 0.0 ? std::fabs(dY) / widthsY : resolution_;
  const double countX = widthsX > 0.0 ? std::fabs(std::trunc(dX / realX + 0.5) + 1.0) : 1.0;
  const double countY = widthsY > 0.0 ? std::fabs(std::trunc(dY / realY + 0.5) + 1.0) : 1.0;
  if (!(countX >= 1.0) || !(countY >= 1.0) || countX * countY > maxCells) throw kInvalidSize;
  try {
    raster_.assign(static_cast<std::size_t>(countX) * static_cast<std::size_t>(countY), 0);
  } catch (const std::bad_alloc&) {
    throw kInvalidSize;
  } catch (const std::length_error&) {
    throw kInvalidSize;
  }
  minX_ = x0;
  maxX_ = x1;
  minY_ = y0;
  maxY_ = y1;
  realResolutionX_ = realX;
  realResolutionY_ = realY;
  sizeX_ = static_cast<int>(countX);
  sizeY_ = static_cast<int>(countY);
  polygonsValid_ = false;
}

std::pair<double, double> ScanLineAlg::getExternalCoords(int ix, int iy) const {
  return {minX_ + ix * realResolutionX_, minY_ + iy * realResolutionY_};
}

// Finds the nearest sample: with minX_ 0 and cells of 0.25, x = 0.6 gives 2.4 + 0.5 = 2.9, so
// column 2. The result is not clamped to the raster. The cell sizes are divisors and are 0 before
// init, so callers test for an empty raster first.
ScanLineAlg::tIndices ScanLineAlg::getIndices(const t2DPoint& p) const {
  return {TruncIndex((p.x - minX_) / realResolutionX_ + 0.5),
          TruncIndex((p.y - minY_) / realResolutionY_ + 0.5)};
}

// Written as a negation so that NaN counts as outside.
bool ScanLineAlg::pointOutsideArea(double x, double y) const {
  return !(x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_);
}

bool ScanLineAlg::isSet(int ix, int iy, int bit) const {
  // Size 0 would give std::clamp an upper bound of -1 below its lower bound 0, which it does not
  // allow.
  if (raster_.empty()) return false;
  ix = std::clamp(ix, 0, sizeX_ - 1);
  iy = std::clamp(iy, 0, sizeY_ - 1);
  return isSetInternal(ix, iy, Mask(bit));
}

bool ScanLineAlg::isSet(double x, double y, int bit) const {
  if (raster_.empty() || pointOutsideArea(x, y)) return false;
  const tIndices i = getIndices({x, y});
  return isSet(i.ix, i.iy, bit);
}

// Takes a mask, not a plane number: 5 acts on planes 0 and 2, 0xFF on all eight.
void ScanLineAlg::clearRaster(unsigned char mask, bool on) {
  for (unsigned char& c : raster_)
    c = on ? static_cast<unsigned char>(c | mask) : static_cast<unsigned char>(c & ~mask);
  polygonsValid_ = false;
}

void ScanLineAlg::conjunct(int target, int a, int b) {
  const unsigned char t = Mask(target), ma = Mask(a), mb = Mask(b);
  for (unsigned char& c : raster_) {
    // Both sources are read before the target is written, so the target may be one of them. A
    // source number that names no plane reads as unset and so clears the target everywhere.
    const bool v = (c & ma) && (c & mb);
    c = v ? static_cast<unsigned char>(c | t) : static_cast<unsigned char>(c & ~t);
  }
  polygonsValid_ = false;
}

void ScanLineAlg::disjunct(int target, int a, int b) {
  const unsigned char t = Mask(target), ma = Mask(a), mb = Mask(b);
  for (unsigned char& c : raster_) {
    const bool v = (c & ma) || (c & mb);
    c = v ? static_cast<unsigned char>(c | t) : static_cast<unsigned char>(c & ~t);
  }
  polygonsValid_ = false;
}

void ScanLineAlg::copy(int target, int source) {
  const unsigned char t = Mask(target), s = Mask(source);
  for (unsigned char& c : raster_)
    c = (c & s) ? static_cast<unsigned char>(c | t) : static_cast<unsigned char>(c & ~t);
  polygonsValid_ = false;
}

bool ScanLineAlg::conjunct(const ScanLineAlg& other) {
  // Cells are paired by index and only the counts are compared, so the caller has to make sure
  // that both rasters cover the same region.
  if (other.sizeX_ != sizeX_ || other.sizeY_ != sizeY_) return false;
  for (std::size_t i = 0; i < raster_.size(); ++i)
    if (raster_[i] & 1) raster_[i] = other.raster_[i] & 1;
  polygonsValid_ = false;
  return true;
}

bool ScanLineAlg::disjunct(const ScanLineAlg& other) {
  if (other.sizeX_ != sizeX_ || other.sizeY_ != sizeY_) return false;
  for (std::size_t i = 0; i < raster_.size(); ++i)
    if (!(raster_[i] & 1)) raster_[i] = other.raster_[i] & 1;
  polygonsValid_ = false;
  return true;
}

void ScanLineAlg::cropRaster(const IgnorePoint& ignore, int bit) {
  const unsigned char m = Mask(bit);
  for (int ix = 0; ix < sizeX_; ++ix) {
    for (int iy = 0; iy < sizeY_; ++iy) {
      // ignorePoint is asked only about cells that are set in this plane.
      if (!isSetInternal(ix, iy, m)) continue;
      const auto p = getExternalCoords(ix, iy);
      if (ignore.ignorePoint(p.first, p.second)) setInternal(ix, iy, false, m);
    }
  }
  polygonsValid_ = false;
}

// ---------------------------------------------------------------- drawing

bool ScanLineAlg::triangleOutsideArea(const t2DPoint& p1, const t2DPoint& p2,
                                      const t2DPoint& p3) const {
  // A quick rejection: all three corners must lie beyond the same edge. A triangle passing a
  // corner of the raster diagonally can get through, and the clipping in addLine and fillTriangle
  // deals with it.
  return (p1.x < minX_ && p2.x < minX_ && p3.x < minX_) ||
         (p1.x > maxX_ && p2.x > maxX_ && p3.x > maxX_) ||
         (p1.y < minY_ && p2.y < minY_ && p3.y < minY_) ||
         (p1.y > maxY_ && p2.y > maxY_ && p3.y > maxY_);
}

// A triangle is convex, so its cells in one row form a single span, and the lowest and highest
// column of its edges are enough to fill it.
void ScanLineAlg::addMinMax(RowMap& rows, int ix, int iy) const {
  auto it = rows.find(iy);
  if (it == rows.end()) {
    rows.emplace(iy, tMinMax{ix, ix});
    return;
  }
  it->second.min = std::min(it->second.min, ix);
  it->second.max = std::max(it->second.max, ix);
}

// Records the cells of one edge, with separate paths for vertical, horizontal, flat and steep
// ones. The arithmetic is in long long because indices reach ±2^30, and a difference of 2^31 no
// longer fits an int.
void ScanLineAlg::addLine(RowMap& rows, const tIndices& a, const tIndices& b) const {
  // Only rows of the raster are ever filled, and a span is clipped to it,
  // so a cell index is recorded held to [-1, sizeX]: the fill is the same.
  auto record = [&](long long ix, long long iy) {
    if (iy < 0 || iy >= sizeY_) return;
    // Holding to one step outside keeps a missed span recognisable. With 10 columns, 14 to 20
    // becomes 10 to 10, which fillTriangle skips; holding to 9 would paint the last column.
    addMinMax(rows, static_cast<int>(std::clamp<long long>(ix, -1, sizeX_)), static_cast<int>(iy));
  };
  const long long ix1 = a.ix, iy1 = a.iy, ix2 = b.ix, iy2 = b.iy;
  if (ix1 == ix2) {
    for (long long iy = std::max<long long>(std::min(iy1, iy2), -1);
         iy <= std::min<long long>(std::max(iy1, iy2), sizeY_); ++iy)
      record(ix1, iy);
    return;
  }
  if (iy1 == iy2) {
    if (iy1 < 0 || iy1 >= sizeY_) return;
    record(std::min(ix1, ix2), iy1);
    record(std::max(ix1, ix2), iy1);
    return;
  }
  const long long dx = ix2 - ix1, dy = iy2 - iy1;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx > ady) {
    // Stepping along x; the row is monotone in k.  Only the first and the
    // last step of each row of the raster can give its extremes, so each is
    // found by bisection: the walk costs the rows, not the steps.
    const long long sx = dx > 0 ? 1 : -1;
    // On the edge from (0, 0) to (6, 2), steps 0 to 6 give the rows 0, 0, 1, 1, 1, 2, 2. Row 1 is
    // first reached at step 2 and row 2 at step 5, so row 1 gets columns 2 to 4.
    auto rowAt = [&](long long k) {
      return iy1 + static_cast<long long>(std::trunc(static_cast<double>(k) * dy / adx + 0.5));
    };
    // The first k whose row lies at or beyond r in the walk's direction.
    auto firstReaching = [&](long long r) {
      // The bound adx + 1 lies one past the last step and is the answer for a row the walk never
      // reaches.
      long long lo = 0, hi = adx + 1;
      while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (dy > 0 ? rowAt(mid) >= r : rowAt(mid) <= r)
          hi = mid;
        else
          lo = mid + 1;
      }
      return lo;
    };
    const long long rowFrom = std::max<long long>(std::min(iy1, iy2), 0);
    const long long rowTo = std::min<long long>(std::max(iy1, iy2), sizeY_ - 1);
    for (long long r = rowFrom; r <= rowTo; ++r) {
      const long long first = firstReaching(r);
      const long long last = firstReaching(dy > 0 ? r + 1 : r - 1) - 1;
      // Skips rows that no step lands on; otherwise a column past the end of the edge could be
      // recorded.
      if (first > adx || last < first || rowAt(first) != r) continue;
      record(ix1 + first * sx, r);
      record(ix1 + last * sx, r);
    }
  } else {
    const long long sy = dy > 0 ? 1 : -1;
    // Only steps whose row lies in or next to the raster matter.
    long long kFrom = 0, kTo = ady;
    // An edge from row -1000 to row 1000 on a raster of 50 rows is walked only for k from 999 to
    // 1050.
    if (sy > 0) {
      kFrom = std::max<long long>(kFrom, -1 - iy1);
      kTo = std::min<long long>(kTo, sizeY_ - iy1);
    } else {
      kFrom = std::max<long long>(kFrom, iy1 - sizeY_);
      kTo = std::min<long long>(kTo, iy1 + 1);
    }
    for (long long k = kFrom; k <= kTo; ++k)
      record(ix1 + static_cast<long long>(std::trunc(static_cast<double>(k) * dx / ady + 0.5)),
             iy1 + k * sy);
  }
}

// Both ends of a span are included, so a triangle that has shrunk to a line or a point still marks
// cells.
void ScanLineAlg::fillTriangle(const RowMap& rows, int bit, bool erase) {
  const unsigned char m = Mask(bit);
  for (const auto& row : rows) {
    const int iy = row.first;
    if (iy < 0 || iy >= sizeY_) continue;
    if (row.second.max < 0 || row.second.min >= sizeX_) continue;
    const int from = std::max(row.second.min, 0);
    const int to = std::min(row.second.max, sizeX_ - 1);
    for (int ix = from; ix <= to; ++ix) setInternal(ix, iy, !erase, m);
  }
}

// True does not promise that a cell changed: a triangle passing a raster corner diagonally may
// touch none.
bool ScanLineAlg::addTriangle(t2DPoint p1, t2DPoint p2, t2DPoint p3, int bit, bool erase) {
  for (const t2DPoint& p : {p1, p2, p3})
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  if (raster_.empty() || triangleOutsideArea(p1, p2, p3)) return false;
  const tIndices a = getIndices(p1), b = getIndices(p2), c = getIndices(p3);
  RowMap rows;
  addLine(rows, a, b);
  addLine(rows, a, c);
  addLine(rows, b, c);
  fillTriangle(rows, bit, erase);
  polygonsValid_ = false;
  return true;
}

// ---------------------------------------------------------------- export

tCoord ScanLineAlg::getMissingCoordinateForZ(tCoord a, tCoord b) const {
  if (a == COORD_X) return b == COORD_Y ? COORD_Z : COORD_Y;
  if (a == COORD_Y) return b == COORD_X ? COORD_Z : COORD_X;
  if (a == COORD_Z) return b == COORD_X ? COORD_Y : COORD_X;
  return COORD_X;
}

t3DPoint ScanLineAlg::createPoint(double u, double v, double w, tCoord a, tCoord b,
                                  tCoord c) const {
  t3DPoint p = {0.0, 0.0, 0.0};
  auto put = [&p](tCoord axis, double value) {
    if (axis == COORD_X) p.x = value;
    if (axis == COORD_Y) p.y = value;
    if (axis == COORD_Z) p.z = value;
  };
  // The first axis is written last, so u wins should two axes coincide.
  put(c, w);
  put(b, v);
  put(a, u);
  return p;
}

// Turns each run of set cells into a strip reaching up to the next row. The last row therefore
// starts no strip, and a raster with a single row gives an empty list. With minX_ 0 and cells of
// 0.25, a run over columns 1 and 2 of 5 has its corners at x = 0.25 and 0.5.
t3DTriangleList ScanLineAlg::createTriangleList(tCoord first, tCoord second, double third,
                                                int bit) const {
  if (first == second) throw kIdenticalCoords;
  const tCoord rest = getMissingCoordinateForZ(first, second);
  const unsigned char m = Mask(bit);
  std::vector<t3DPoint> points;
  for (int iy = 0; iy + 1 < sizeY_; ++iy) {
    const double y = minY_ + iy * realResolutionY_;
    const double y2 = y + realResolutionY_;
    int start = -1;
    // The loop goes one past the last column; that extra step counts as unset and closes a run
    // that reaches the edge.
    for (int ix = 0; ix <= sizeX_; ++ix) {
      const bool set = ix < sizeX_ && isSetInternal(ix, iy, m);
      if (set && start < 0) start = ix;
      if (set || start < 0) continue;
      const double xq = minX_ + start * realResolutionX_;
      const double xr = ix < sizeX_ ? minX_ + ix * realResolutionX_ - realResolutionX_ : maxX_;
      points.push_back(createPoint(xq, y, third, first, second, rest));
      points.push_back(createPoint(xr, y, third, first, second, rest));
      points.push_back(createPoint(xq, y2, third, first, second, rest));
      points.push_back(createPoint(xr, y2, third, first, second, rest));
      start = -1;
    }
  }
  t3DTriangleList list = {};
  if (points.empty()) return list;
  list.numOfPoints = static_cast<int>(points.size());
  list.listOfPoints = static_cast<t3DPoint*>(
      MemAlloc0F2(points.size() * sizeof(t3DPoint), "ScanLineAlg", __LINE__));
  list.numOfTriangles = list.numOfPoints / 2;
  list.listOfTriangles = static_cast<t3DTriangle*>(
      MemAlloc0F2(static_cast<std::size_t>(list.numOfTriangles) * sizeof(t3DTriangle),
                  "ScanLineAlg", __LINE__));
  if (!list.listOfPoints || !list.listOfTriangles) {
    MemFreeF2(&list.listOfPoints, "ScanLineAlg", __LINE__);
    MemFreeF2(&list.listOfTriangles, "ScanLineAlg", __LINE__);
    throw std::bad_alloc();
  }
  std::copy(points.begin(), points.end(), list.listOfPoints);
  for (int r = 0; r < list.numOfPoints / 4; ++r) {
    t3DPoint* p = list.listOfPoints + 4 * r;
    t3DTriangle* t = list.listOfTriangles + 2 * r;
    // The four points are lower left, lower right, upper left and upper right; both triangles
    // share a diagonal and turn the same way. The vertices point into listOfPoints, so that array
    // has to live as long as the triangles.
    t[0].vertices[0] = p;
    t[0].vertices[1] = p + 1;
    t[0].vertices[2] = p + 3;
    t[1].vertices[0] = p;
    t[1].vertices[1] = p + 3;
    t[1].vertices[2] = p + 2;
  }
  return list;
}

bool ScanLineAlg::writeTrianglesAsOBJ(const std::string& name, tCoord first, tCoord second,
                                      double third, int bit) const {
  kvs_geometry_object object = {};
  object.type = GT_TRIANGLE_LIST;
  object.data.triangleList = createTriangleList(first, second, third, bit);
  tObjObjects list = {1, &object, nullptr};
  const int result = WriteObjFile(name.c_str(), nullptr, &list, nullptr);
  // The mesh hangs on object and is released here whether or not the file was written.
  DestroyGeoObjCont(&object);
  return result == 0;
}

bool ScanLineAlg::writeTrianglesAsSTL(const std::string& name, tCoord first, tCoord second,
                                      double third, int bit) const {
  t3DTriangleList mesh = createTriangleList(first, second, third, bit);
  std::string out = "solid Korvel stl\n";
  for (int i = 0; i < mesh.numOfTriangles; ++i) {
    out += "  facet normal 0.000000 0.000000 1.000000\n    outer loop\n";
    for (const t3DPoint* v : mesh.listOfTriangles[i].vertices)
      out += FormatF("      vertex %lf %lf %lf\n", v->x, v->y, v->z);
    out += "    endloop\n  endfacet\n";
  }
  // The closing line, without which readers take the file for cut short.
  out += "endsolid Korvel stl\n";
  // The text is complete by now, so both arrays go before the write, and a failed write has
  // nothing left to release.
  MemFreeF2(&mesh.listOfPoints, "ScanLineAlg", __LINE__);
  MemFreeF2(&mesh.listOfTriangles, "ScanLineAlg", __LINE__);
  std::cout << "Writing STL-File '" << name << "' for ScanLineAlg." << std::endl;
  if (!NSKorvelMisc::WriteFileBeside(name, out)) return false;
  std::cout << "STL-File '" << name << "' for ScanLineAlg written." << std::endl;
  return true;
}

bool ScanLineAlg::writeAsPGM(const std::string& name, int width, int bit) const {
  return writeAsPGM(name, raster_, width, bit);
}

bool ScanLineAlg::writeAsPGM(const std::string& name, const Cells& cells, int width,
                             int bit) const {
  std::cout << "Writing PGM-File '" << name << "' for ScanLineAlg." << std::endl;
  int w = sizeX_, h = sizeY_;
  double s = 1.0;
  if (width >= 1 && sizeX_ > 0) {
    w = width;
    s = static_cast<double>(width) / sizeX_;
    // The height follows the same scale: 10 by 6 cells at width 20 become 20 by 12 pixels.
    h = static_cast<int>(std::trunc(s * sizeY_ + 0.5));
  }
  const unsigned char m = Mask(bit);
  std::string out =
      "P2\n# Test Scan Line\n" + std::to_string(w) + " " + std::to_string(h) + "\n1\n";
  out.reserve(out.size() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2 + h);
  for (int r = 0; r < h; ++r) {
    // Rounding can point one past the end, hence the clamp. Scaling 10 rows to 20 gives s = 2:
    // pixel row 1 reads cell row 1, while row 19 gives 9.5 + 0.5 = 10 and is held to 9.
    const int iy = std::clamp(static_cast<int>(std::trunc(r / s + 0.5)), 0, sizeY_ - 1);
    for (int c = 0; c < w; ++c) {
      const int ix = std::clamp(static_cast<int>(std::trunc(c / s + 0.5)), 0, sizeX_ - 1);
      out += (cells[cell(ix, iy)] & m) ? "1 " : "0 ";
    }
    out += "\n";
  }
  if (!NSKorvelMisc::WriteFileBeside(name, out)) {
    std::cout << "*** ERROR opening " << name << " for writing!" << std::endl;
    return false;
  }
  std::cout << "PGM-File '" << name << "' for ScanLineAlg written, size = " << w << " x " << h
            << "." << std::endl;
  return true;
}
