/*
 * Turns the set cells of a plane into outline polygons in space. calculatePolygons drives the
 * steps on a scratch buffer: edge detection marks border cells, thinning narrows them to lines,
 * getPolygons walks the lines into chains of cells, and the chains become 3D points, simplified
 * when a tolerance is set. The walk uses up the buffer, while the raster stays as it is. The
 * result is kept and handed out again while polygonsValid_ holds and the arguments are the same.
 */
#include "misc/iso5006/ScanLineAlgPoly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/env.h"
#include "base/memory.h"
#include "base/str.h"
#include "geomkvs/SimplifyPolygon.h"
#include "ngkernel/flat_interface/kvs_types.h"

namespace {

const char kIdenticalCoords[] = "identical coords in ScanLineAlgPoly::createTriangleList()";

// Set when EnvGet finds the variable with a value of at most 9 characters.
bool EnvValue(const char* name, char (&value)[10]) {
  return EnvGet(name, value, sizeof value) == 0;
}

}  // namespace

// The environment is read here, and copies take the values over from their source. For the PGM
// switch only the presence of the variable counts, not its text.
ScanLineAlgPoly::ScanLineAlgPoly(double resolution) : ScanLineAlg(resolution) {
  char value[10];
  writePolygonPGMs_ = EnvValue("KORVEL_SCAN_LINE_WRITE_POLYGON_PGMS", value);
  if (EnvValue("KORVEL_SCAN_LINE_TOLERANCE_FACTOR_FOR_SIMPLIFYING_POLYGONS", value)) {
    // Set first, so that an unreadable text switches simplifying off instead of leaving the
    // default factor.
    toleranceFactor_ = 0.0;
    double factor = 0.0;
    if (StrToDouble(value, &factor) == 0) toleranceFactor_ = factor;
  }
}

ScanLineAlgPoly::ScanLineAlgPoly(const ScanLineAlgPoly& other)
    : ScanLineAlg(other),
      writePolygonPGMs_(other.writePolygonPGMs_),
      toleranceFactor_(other.toleranceFactor_) {}

ScanLineAlgPoly& ScanLineAlgPoly::operator=(const ScanLineAlgPoly& other) {
  if (this == &other) return *this;
  ScanLineAlg::operator=(other);
  writePolygonPGMs_ = other.writePolygonPGMs_;
  toleranceFactor_ = other.toleranceFactor_;
  cacheEmpty_ = true;
  cachedPolygons_.clear();
  return *this;
}

void ScanLineAlgPoly::writeBuffer(const char* name, const Buffer& b) const {
  Cells cells(b.begin(), b.end());
  writeAsPGM(name, cells, 0, 0);
}

// ---------------------------------------------------------------- edges

void ScanLineAlgPoly::doEdgeDetection(Buffer& b, long long threshold2, int bit) const {
  const unsigned char m = bit >= 0 && bit < 8 ? static_cast<unsigned char>(1u << bit) : 0;
  // Row 0, column 0 and everything beyond the last cell count as empty, so
  // a region touching the border still gets a closed border.
  auto v = [&](int i, int j) -> long long {
    if (i < 1 || i > sizeX_ - 1 || j < 1 || j > sizeY_ - 1) return 0;
    return cellByte(i, j) & m;
  };
  for (int ix = 0; ix < sizeX_; ++ix) {
    for (int iy = 0; iy < sizeY_; ++iy) {
      // Compares the two diagonals of the four-cell block starting at (ix, iy). For a tall region
      // in columns 3 to 5 this marks column 2, just outside, and column 5, the last inside;
      // columns 3 and 4 see equal values.
      const long long gx = (v(ix + 1, iy + 1) - v(ix, iy)) * 100;
      const long long gy = (v(ix, iy + 1) - v(ix + 1, iy)) * 100;
      // In plane 0 one differing cell in the block gives 100² = 10000 and two side by side give
      // 20000. Higher planes give more, because v returns the masked bit and not 1.
      b[cell(ix, iy)] = threshold2 < gx * gx + gy * gy;
    }
  }
  if (writePolygonPGMs_) writeBuffer("01 - EdgeDetected.pgm", b);
}

void ScanLineAlgPoly::doThinningStentiford(Buffer& b) const {
  // The neighbours are listed in order around the cell, so the odd positions are the four that
  // share a side with it.
  static const int kNi[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  static const int kNj[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  Buffer mask(b.size(), 1);
  for (int k = 1;; ++k) {
    int deleted = 0;
    for (int i = 1; i <= sizeX_ - 2; ++i) {
      for (int j = 1; j <= sizeY_ - 2; ++j) {
        if (!b[cell(i, j)]) continue;
        int n[8];
        int count = 0;
        for (int q = 0; q < 8; ++q) {
          n[q] = b[cell(i + kNi[q], j + kNj[q])] ? 1 : 0;
          count += n[q];
        }
        int c = 0;
        // Counts how often, going round, an empty side neighbour is followed by a filled cell.
        // Filled cells only at positions 1 and 5 give 2: the cell links two parts and has to stay.
        for (int q = 1; q < 8; q += 2)
          if (n[q] == 0 && (n[(q + 1) % 8] == 1 || n[(q + 2) % 8] == 1)) ++c;
        bool templ = false;
        // Each pass peels one side, in turn low ix, low iy, high ix and high iy. Peeling opposite
        // sides together could wipe out a line two cells thick.
        switch (k % 4) {
          case 1:
            templ = n[1] == 0 && n[5] == 1;
            break;
          case 2:
            templ = n[7] == 0 && n[3] == 1;
            break;
          case 3:
            templ = n[5] == 0 && n[1] == 1;
            break;
          default:
            templ = n[3] == 0 && n[7] == 1;
            break;
        }
        // A count of 1 means an open end, so loose line ends are eaten back pass by pass.
        if (count == 1 || c == 0 || (c == 1 && templ)) {
          mask[cell(i, j)] = 0;
          ++deleted;
        }
      }
    }
    // Deleting waits until the whole buffer has been judged, so the outcome does not depend on the
    // scan order.
    for (int i = 1; i <= sizeX_ - 2; ++i)
      for (int j = 1; j <= sizeY_ - 2; ++j)
        if (b[cell(i, j)] && !mask[cell(i, j)]) b[cell(i, j)] = 0;
    if (writePolygonPGMs_ && (k == 1 || deleted == 0)) {
      char name[64];
      std::snprintf(name, sizeof name, "02 - Thinned Stentiford - %02d.pgm", k);
      writeBuffer(name, b);
    }
    // The first pass without a deletion ends the thinning; 49 passes are the limit.
    if (deleted == 0 || k + 1 >= 50) break;
  }
}

// ---------------------------------------------------------------- tracing

std::pair<long long, long long> ScanLineAlgPoly::calcGradient(int i, int j) const {
  auto n = [&](int r, int c) -> long long {
    if (r < 0 || r > sizeX_ - 1 || c < 0 || c > sizeY_ - 1) return 0;
    return cellByte(r, c);
  };
  const long long s1 = (n(i + 1, j - 1) + 2 * n(i + 1, j) + n(i + 1, j + 1)) -
                       (n(i - 1, j - 1) + 2 * n(i - 1, j) + n(i - 1, j + 1));
  const long long s2 = (n(i - 1, j - 1) - n(i - 1, j + 1)) + 2 * (n(i, j - 1) - n(i, j + 1)) +
                       (n(i + 1, j - 1) - n(i + 1, j + 1));
  // The common factor 25 cancels out in the ratio that calcGradientDirection takes.
  return {25 * s1, 25 * s2};
}

// Gives the step code at right angles to the gradient, so that a walk follows the border with the
// filled side on one hand, or -1 where the gradient is zero.
int ScanLineAlgPoly::calcGradientDirection(long long first, long long second) {
  if (first == 0 && second == 0) return -1;
  double a;
  if (first == 0) {
    a = second > 0 ? 90.0 : 270.0;
  } else {
    a = std::atan(static_cast<double>(second) / static_cast<double>(first)) * 180.0 / M_PI;
    // atan covers only half a turn, so the signs choose the quadrant: first = -100 and second =
    // 100 give -45, then 315, then 135, which is code 1.
    if (a < 0) a += 360.0;
    if (first < 0 && second <= 0) a += 180.0;
    if (first < 0 && second > 0) a -= 180.0;
  }
  if (a >= 337.5 || a < 22.5) return 6;
  if (a < 67.5) return 7;
  if (a < 112.5) return 0;
  if (a < 157.5) return 1;
  if (a < 202.5) return 2;
  if (a < 247.5) return 3;
  if (a < 292.5) return 4;
  return 5;
}

void ScanLineAlgPoly::calcDirection(int code, int& di, int& dj) {
  static const int kDi[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  static const int kDj[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  const int c = ((code % 8) + 8) % 8;
  di = kDi[c];
  dj = kDj[c];
}

// Returns 0 when there is nowhere to go, 1 after a step, 2 after a step in the same direction as
// the last, and 3 on meeting a cell already in the chain.
int ScanLineAlgPoly::calcNextPolygonPoint(Buffer& b, Cell& current, const Chain& polygon, int mode,
                                          TraceState& state) const {
  const auto g = calcGradient(current.ix, current.iy);
  int d = calcGradientDirection(g.first, g.second);
  if (d == -1)
    d = state.code;
  else if (mode == 2)
    d += 4;
  // Straight ahead comes first, then ever wider turns. Offset 4 is left out, so the walk does not
  // step back against its preferred direction.
  static const int kOffsets[7] = {0, 1, -1, 2, -2, 3, -3};
  bool remembered = false;
  Cell inPolygon = {0, 0};
  for (int offset : kOffsets) {
    const int l = (((d + offset) % 8) + 8) % 8;
    int di, dj;
    calcDirection(l, di, dj);
    const Cell candidate = {current.ix + di, current.iy + dj};
    if (candidate.ix < 0 || candidate.ix >= sizeX_ || candidate.iy < 0 || candidate.iy >= sizeY_)
      continue;
    if (b[cell(candidate.ix, candidate.iy)]) {
      // Clearing the cell keeps it from being walked twice or starting another chain.
      b[cell(candidate.ix, candidate.iy)] = 0;
      current = candidate;
      if (di == state.di && dj == state.dj) return 2;
      state.code = l;
      state.di = di;
      state.dj = dj;
      return 1;
    }
    // Only remembered for now: a free cell later in the fan still goes first.
    if (!remembered && polygon.size() > 4 &&
        std::find(polygon.begin(), polygon.end(), candidate) != polygon.end()) {
      remembered = true;
      inPolygon = candidate;
    }
  }
  if (!remembered) return 0;
  current = inPolygon;
  return 3;
}

// Cuts off the loop that ends at p and leaves p in the chain. A B C D E C with p = C gives the
// loop C E D C and the rest A B C.
ScanLineAlgPoly::Chain ScanLineAlgPoly::splitPolygon(Chain& polygon, const Cell& p) {
  Chain loop;
  if (!polygon.empty() && polygon.front() == p) {
    do {
      loop.push_back(polygon.front());
      polygon.pop_front();
    } while (!polygon.empty() && !(polygon.front() == p));
    loop.push_back(p);
  }
  if (!polygon.empty() && polygon.back() == p) {
    do {
      loop.push_back(polygon.back());
      polygon.pop_back();
    } while (!polygon.empty() && !(polygon.back() == p));
    loop.push_back(p);
  }
  return loop;
}

std::list<ScanLineAlgPoly::Chain> ScanLineAlgPoly::getPolygons(Buffer& b) const {
  std::list<Chain> result;
  for (int ix = 0; ix < sizeX_; ++ix) {
    for (int iy = 0; iy < sizeY_; ++iy) {
      if (!b[cell(ix, iy)]) continue;
      b[cell(ix, iy)] = 0;
      Chain polygon = {{ix, iy}};
      // Mode 1 grows the chain at its back; mode 2 returns to the start cell and grows the front
      // the other way, so a start in mid-line still covers both halves.
      for (int mode = 1; mode <= 2; ++mode) {
        TraceState state;
        Cell current = {ix, iy};
        std::size_t added = 0;
        for (;;) {
          const int r = calcNextPolygonPoint(b, current, polygon, mode, state);
          if (r == 0) break;
          // The last point lies inside a straight run and is replaced: (2,2), (2,3), (2,4) shrinks
          // to (2,2), (2,4). The test on added protects the start cell.
          if (r == 2 && added > 0) {
            if (mode == 1)
              polygon.pop_back();
            else
              polygon.pop_front();
            --added;
          }
          const Cell& farEnd = mode == 1 ? polygon.front() : polygon.back();
          if (current == farEnd) break;
          if (mode == 1)
            polygon.push_back(current);
          else
            polygon.push_front(current);
          ++added;
          if (r == 3) {
            if (polygon.size() > 4) {
              Chain loop = splitPolygon(polygon, current);
              if (loop.size() > 3) result.push_back(std::move(loop));
            } else {
              if (mode == 1)
                polygon.pop_back();
              else
                polygon.pop_front();
            }
            break;
          }
          if (polygon.empty()) break;
        }
        if (polygon.empty()) break;
      }
      if (polygon.empty()) continue;
      const Cell& f = polygon.front();
      const Cell& l = polygon.back();
      const int manhattan = std::abs(f.ix - l.ix) + std::abs(f.iy - l.iy);
      // Closes small gaps by repeating the first point: ends at (4,4) and (5,6) are 3 apart and
      // get joined, while ends more than 5 apart stay open.
      if (manhattan >= 1 && manhattan <= 5 && polygon.size() > 2) polygon.push_back(f);
      if (polygon.size() > 1) result.push_back(std::move(polygon));
    }
  }
  return result;
}

// ---------------------------------------------------------------- outlines

ScanLineAlgPoly::PolygonList ScanLineAlgPoly::calculatePolygons(tCoord first, tCoord second,
                                                                double third, int bit) const {
  if (sizeX_ < 5 || sizeY_ < 5) return {};
  if (polygonsValid_ && !cacheEmpty_ && first == cachedFirst_ && second == cachedSecond_ &&
      third == cachedThird_ && static_cast<double>(bit) == cachedBit_)
    return cachedPolygons_;
  cachedFirst_ = first;
  cachedSecond_ = second;
  cachedThird_ = third;
  cachedBit_ = bit;
  cacheEmpty_ = false;
  // Cleared before the work starts, so a throw further down cannot leave old outlines marked as
  // valid for the new arguments.
  polygonsValid_ = false;

  Buffer b(raster_.size(), 1);
  if (writePolygonPGMs_) writeAsPGM("00 - OrigRaster.pgm", 0, bit);
  long long t = 10;
  char value[10];
  int read = 0;
  // An unreadable value keeps 10. The threshold is squared before use: 142 gives 20164, above the
  // 20000 that plane 0 can reach, so no edge would be found there.
  if (EnvValue("KORVEL_SCAN_LINE_EDGE_DETECTION_THRESHOLD", value) && StrToInt(value, &read) == 0)
    t = read;
  doEdgeDetection(b, t * t, bit);
  doThinningStentiford(b);
  if (first == second) throw kIdenticalCoords;
  const tCoord rest = getMissingCoordinateForZ(first, second);

  PolygonList result;
  for (const Chain& chain : getPolygons(b)) {
    t3DPolygon polygon = {};
    polygon.numOfPoints = static_cast<int>(chain.size());
    polygon.points = static_cast<t3DPoint*>(
        MemAllocF2(chain.size() * sizeof(t3DPoint), "ScanLineAlgPoly", __LINE__));
    if (!polygon.points) throw std::bad_alloc();
    int k = 0;
    for (const Cell& c : chain)
      polygon.points[k++] =
          createPoint(minX_ + realResolutionX_ * c.ix, minY_ + realResolutionY_ * c.iy, third,
                      first, second, rest);
    if (toleranceFactor_ > 0)
      KVSU_SimplifyPolygonRamerDouglasPeucker(&polygon, toleranceFactor_ * resolution_);
    // Read back after simplifying, which works on the polygon itself and may change its point
    // count.
    result.emplace_back(polygon.points, polygon.points + polygon.numOfPoints);
    MemFreeF2(&polygon.points, "ScanLineAlgPoly", __LINE__);
  }
  cachedPolygons_ = result;
  polygonsValid_ = true;
  return result;
}

// The planes are not told apart: a neighbour set in any plane keeps a cell, and a lone cell loses
// all eight bits. Border cells count as neighbours but are not removed themselves.
void ScanLineAlgPoly::removeIsolatedPoints(int /*bit*/) {
  if (sizeX_ < 3 || sizeY_ < 3) return;
  std::vector<std::pair<int, int>> isolated;
  for (int ix = 1; ix <= sizeX_ - 2; ++ix) {
    for (int iy = 1; iy <= sizeY_ - 2; ++iy) {
      if (!cellByte(ix, iy)) continue;
      bool alone = true;
      for (int di = -1; di <= 1 && alone; ++di)
        for (int dj = -1; dj <= 1 && alone; ++dj)
          if ((di || dj) && cellByte(ix + di, iy + dj)) alone = false;
      if (alone) isolated.emplace_back(ix, iy);
    }
  }
  for (const auto& c : isolated) setInternal(c.first, c.second, false, 0xFF);
}
