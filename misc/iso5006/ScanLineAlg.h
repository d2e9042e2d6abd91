// A rectangular raster over a region of a plane with eight flag planes (bits
// 0 to 7) per cell.  The ISO 5006 kernel draws shadow triangles into it row
// by row, combines and crops planes, and asks which points lie in shadow;
// the set cells turn back into a triangle mesh (OBJ, STL) or a PGM image.
//
// Cell (ix, iy) stands for the sample point (minX + ix·realResolutionX,
// minY + iy·realResolutionY); the samples include both edges.  Errors are
// thrown as plain texts ("Invalid Raster Size" …).
#ifndef KORVEL_MISC_ISO5006_SCANLINEALG_H
#define KORVEL_MISC_ISO5006_SCANLINEALG_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/baseutils.h"
#include "base/geomtypes.h"
#include "misc/iso5006/Iso5006Utils.h"

// A global axis: COORD_X (21601), COORD_Y (21602) or COORD_Z (21603) of the
// kernel's constants.
typedef int tCoord;

class ScanLineAlg {
 public:
  struct tIndices {
    int ix;
    int iy;
  };
  struct tMinMax {
    int min;
    int max;
  };
  // Decides which sample points a crop clears.
  class IgnorePoint {
   public:
    virtual ~IgnorePoint() = default;
    virtual bool ignorePoint(double /*x*/, double /*y*/) const { return false; }
  };

  explicit ScanLineAlg(double resolution);
  ScanLineAlg(const ScanLineAlg& other);
  ScanLineAlg& operator=(const ScanLineAlg& other);
  ~ScanLineAlg();

  // A raster over [x0, x1] × [y0, y1], every cell 0.  "Invalid Raster Size"
  // (nothing allocated, the raster empty) for a cell size that is not a
  // positive finite number, extents that are not finite, more than 2^31
  // cells, or memory that cannot be had.
  void init(double x0, double x1, double y0, double y1);
  void getInternalSize(int& sizeX, int& sizeY) const {
    sizeX = sizeX_;
    sizeY = sizeY_;
  }
  double getRealResolutionX() const { return realResolutionX_; }
  double getRealResolutionY() const { return realResolutionY_; }
  double getMinX() const { return minX_; }
  double getMinY() const { return minY_; }
  std::pair<double, double> getExternalCoords(int ix, int iy) const;

  // Indices clamped to the raster.
  bool isSet(int ix, int iy, int bit) const;
  // False outside the extents (the edges count as inside).
  bool isSet(double x, double y, int bit) const;

  void clearRaster(unsigned char mask, bool on);
  void conjunct(int target, int a, int b);
  void disjunct(int target, int a, int b);
  void copy(int target, int source);
  // Bit 0 only: cells set here take the other's bit 0 (conjunct), cells
  // clear here take it (disjunct).  False, nothing changed, for rasters of
  // other sizes.
  bool conjunct(const ScanLineAlg& other);
  bool disjunct(const ScanLineAlg& other);
  void cropRaster(const IgnorePoint& ignore, int bit);

  // Fills (or with erase clears) the triangle's cells in plane bit; false,
  // nothing drawn, when it lies wholly outside or a corner is not finite.
  bool addTriangle(t2DPoint p1, t2DPoint p2, t2DPoint p3, int bit, bool erase);

  // Two triangles per run of set cells of a row (the tracked allocator's
  // arrays, the caller's).  Throws "identical coords in
  // ScanLineAlg::createTriangleList()" for first == second.
  t3DTriangleList createTriangleList(tCoord first, tCoord second, double third, int bit) const;
  bool writeTrianglesAsOBJ(const std::string& name, tCoord first, tCoord second, double third,
                           int bit) const;
  bool writeTrianglesAsSTL(const std::string& name, tCoord first, tCoord second, double third,
                           int bit) const;
  // Plain PGM, one pixel per cell for width < 1, else width pixels wide.
  bool writeAsPGM(const std::string& name, int width, int bit) const;

 protected:
  typedef std::vector<unsigned char> Cells;  // sizeX·sizeY, row ix at ix·sizeY

  bool isSetInternal(int ix, int iy, unsigned char mask) const {
    return (raster_[cell(ix, iy)] & mask) != 0;
  }
  void setInternal(int ix, int iy, bool on, unsigned char mask) {
    unsigned char& c = raster_[cell(ix, iy)];
    c = on ? static_cast<unsigned char>(c | mask) : static_cast<unsigned char>(c & ~mask);
  }
  unsigned char cellByte(int ix, int iy) const { return raster_[cell(ix, iy)]; }
  std::size_t cell(int ix, int iy) const {
    return static_cast<std::size_t>(ix) * static_cast<std::size_t>(sizeY_) +
           static_cast<std::size_t>(iy);
  }
  // The PGM writer over another cell array of this raster's sizes (one
  // byte per cell, bit `bit` tested).
  bool writeAsPGM(const std::string& name, const Cells& cells, int width, int bit) const;
  tCoord getMissingCoordinateForZ(tCoord a, tCoord b) const;
  t3DPoint createPoint(double u, double v, double w, tCoord a, tCoord b, tCoord c) const;

  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  int sizeX_ = 0, sizeY_ = 0;
  double resolution_;
  double realResolutionX_ = 0, realResolutionY_ = 0;
  Cells raster_;
  mutable bool polygonsValid_ = false;

 private:
  typedef std::map<int, tMinMax> RowMap;

  void deleteRaster();
  tIndices getIndices(const t2DPoint& p) const;
  bool pointOutsideArea(double x, double y) const;
  bool triangleOutsideArea(const t2DPoint& p1, const t2DPoint& p2, const t2DPoint& p3) const;
  void addLine(RowMap& rows, const tIndices& a, const tIndices& b) const;
  void addMinMax(RowMap& rows, int ix, int iy) const;
  void fillTriangle(const RowMap& rows, int bit, bool erase);
};

#endif  // KORVEL_MISC_ISO5006_SCANLINEALG_H
