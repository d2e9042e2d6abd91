// A scan-line raster that describes the set regions of one flag plane as
// polygons: region borders found by edge detection, thinned to lines one
// cell wide, followed from cell to cell and simplified to the corners that
// matter.  The result is kept until a cell changes.
//
// KORVEL_SCAN_LINE_WRITE_POLYGON_PGMS (set at construction) writes a PGM of
// every stage into the current directory;
// KORVEL_SCAN_LINE_TOLERANCE_FACTOR_FOR_SIMPLIFYING_POLYGONS sets the
// simplification's factor (0 or less: none); KORVEL_SCAN_LINE_EDGE_DETECTION_THRESHOLD
// the edge threshold (read at every computation).
#ifndef KORVEL_MISC_ISO5006_SCANLINEALGPOLY_H
#define KORVEL_MISC_ISO5006_SCANLINEALGPOLY_H

#include <deque>
#include <list>

#include "misc/iso5006/ScanLineAlg.h"

class ScanLineAlgPoly : public ScanLineAlg {
 public:
  typedef std::list<t3DPoint> PointList;
  typedef std::list<PointList> PolygonList;

  explicit ScanLineAlgPoly(double resolution);
  // The cells with their extents; the copy's outlines are computed afresh.
  ScanLineAlgPoly(const ScanLineAlgPoly& other);
  ScanLineAlgPoly& operator=(const ScanLineAlgPoly& other);

  // The outlines of plane bit, raster X on axis first, Y on axis second,
  // third on the remaining one.  Empty for rasters of fewer than 5 cells
  // along either axis.  Throws "identical coords in
  // ScanLineAlgPoly::createTriangleList()" for first == second.
  PolygonList calculatePolygons(tCoord first, tCoord second, double third, int bit) const;
  // Clears every interior cell that is non-zero while its eight neighbours
  // are zero (all planes).
  void removeIsolatedPoints(int bit);

  double toleranceFactor() const { return toleranceFactor_; }

 private:
  typedef std::vector<char> Buffer;  // one entry per cell, as the raster
  struct Cell {
    int ix;
    int iy;
    bool operator==(const Cell& o) const { return ix == o.ix && iy == o.iy; }
  };
  typedef std::deque<Cell> Chain;
  // The direction of the last step of one trace.
  struct TraceState {
    int code = 0;
    int di = 0;
    int dj = 0;
  };

  void doEdgeDetection(Buffer& b, long long threshold2, int bit) const;
  void doThinningStentiford(Buffer& b) const;
  std::pair<long long, long long> calcGradient(int ix, int iy) const;
  static int calcGradientDirection(long long first, long long second);
  static void calcDirection(int code, int& di, int& dj);
  int calcNextPolygonPoint(Buffer& b, Cell& current, const Chain& polygon, int mode,
                           TraceState& state) const;
  std::list<Chain> getPolygons(Buffer& b) const;
  static Chain splitPolygon(Chain& polygon, const Cell& p);
  void writeBuffer(const char* name, const Buffer& b) const;

  bool writePolygonPGMs_ = false;
  double toleranceFactor_ = 1.0;
  mutable bool cacheEmpty_ = true;
  mutable tCoord cachedFirst_ = 0;
  mutable tCoord cachedSecond_ = 0;
  mutable double cachedThird_ = 0.0;
  mutable double cachedBit_ = 0.0;
  mutable PolygonList cachedPolygons_;
};

#endif  // KORVEL_MISC_ISO5006_SCANLINEALGPOLY_H
