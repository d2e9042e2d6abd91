// The ISO 5006 visibility test circle on the ground around the machine,
// divided into the sectors A to F and oriented by the machine's forward
// direction.  It reads a raster's flag plane along its circumference into
// shadows (angular runs with their points, angles, chord width and arc),
// applies the standard's joining, small-width and gap rules, and tells the
// kernel which triangles cannot reach given sectors.
//
// Angles are degrees in [0, 360), counter-clockwise from the machine's
// right (forward at 90).  Errors are thrown as plain texts.
#ifndef KORVEL_MISC_ISO5006_VISIBILITYTESTCIRCLE_H
#define KORVEL_MISC_ISO5006_VISIBILITYTESTCIRCLE_H

#include <list>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "base/geomtypes.h"
#include "misc/iso5006/Iso5006Utils.h"
#include "misc/iso5006/ScanLineAlgPoly.h"

// A circular arc in space: angles (radians) run from xAxis towards yAxis.
struct tArc {
  double radius;
  double startAngle;
  double endAngle;
  t3DPoint center;
  t3DVector xAxis;
  t3DVector yAxis;
};

// A sector's arc and its two bounding radii (centre to start, centre to end).
struct tSectorGeometry {
  tArc arc;
  t3DPoint startRadius[2];
  t3DPoint endRadius[2];
};

class VisibilityTestCircle {
 public:
  typedef ISO_5006::VTCSector VTCSector;
  typedef std::set<VTCSector> SectorSet;

  struct tAngleRange {
    double start;
    double end;
  };

  class Shadow {
   public:
    enum ShadowType {
      SHADOW_VISIBLE = 0,
      SHADOW_NORMAL = 1,
      SHADOW_IGNORE_SMALL_WIDTH = 2,
      SHADOW_NEIGHBOUR_SECTOR_BOUNDARY = 3,
      SHADOW_FILLING_CLOSE = 4,
      SHADOW_FILLING_SMALL = 5,
      SHADOW_FILLED = 6,
      SHADOW_IGNORE = 7
    };

    Shadow(ShadowType type, const t3DPoint& startPoint, const t3DPoint& endPoint, double startAngle,
           double endAngle, const tArc& arc);

    ShadowType getShadowType() const { return type_; }
    void setShadowType(ShadowType type) { type_ = type; }
    const t3DPoint& getStartPoint() const { return startPoint_; }
    const t3DPoint& getEndPoint() const { return endPoint_; }
    double getStartAngle() const { return startAngle_; }
    double getEndAngle() const { return endAngle_; }
    double getShadowWidth() const { return width_; }
    const tArc& getArc() const { return arc_; }
    t3DPoint getMiddlePoint() const;
    const std::list<bool>& areCriteriaSatisfied() const { return criteriaSatisfied_; }
    void setCriteriaSatisfied(int index, bool satisfied);

    static const char* typeText(ShadowType type);

   private:
    ShadowType type_;
    t3DPoint startPoint_;
    t3DPoint endPoint_;
    double startAngle_;
    double endAngle_;
    double width_;
    tArc arc_;
    std::list<bool> criteriaSatisfied_ = {false, false};
  };
  typedef std::list<Shadow> ShadowList;
  typedef std::map<VTCSector, ShadowList> SectorShadows;

  // Throws "Invalid Radius", "Invalid Chord Length Sector A", "Invalid Angle
  // Sector D/E" or "Invalid Ratio Radius <-> Chord Length Sector A".
  VisibilityTestCircle(t2DPoint center, t2DVector forward, double groundZ, double radius,
                       double chordLengthA, double angleDE, const SectorSet& active);

  void setDeltaAngle(double deltaAngle) { deltaAngle_ = deltaAngle; }
  double getDeltaAngle() const { return deltaAngle_; }
  double getRadius() const { return radius_; }
  double getGroundZ() const { return groundZ_; }
  t2DPoint getCenter() const { return center_; }
  const SectorSet& getActiveSectors() const { return activeSectors_; }
  const std::map<VTCSector, tAngleRange>& getSectorRanges() const { return sectorRanges_; }

  tArc getCircle() const;
  tArc createArc(double startDeg, double endDeg) const;
  t3DPoint createPointOnVTC(double angleRad) const;
  double calcAngleOfPoint(t2DPoint p) const;
  VTCSector getSectorFromDirection(t2DVector d) const;
  // Throws "Sector not found" for a sector without range.
  tSectorGeometry getSectorGeometry(VTCSector sector) const;
  static std::string getSectorString(VTCSector sector);

  bool pointIsInSectors(t2DPoint p, const SectorSet& sectors, bool ignoreRadius) const;
  bool pointIsInSector(t2DPoint p, VTCSector sector, bool ignoreRadius) const;
  // True when the triangle cannot reach the angle range, sectors or sector.
  bool triangleNotInSector(t2DPoint p1, t2DPoint p2, t2DPoint p3, double startDeg,
                           double endDeg) const;
  bool triangleNotInSectors(t2DPoint p1, t2DPoint p2, t2DPoint p3, const SectorSet& sectors) const;
  bool triangleNotInSector(t2DPoint p1, t2DPoint p2, t2DPoint p3, VTCSector sector) const;

  ShadowList calcRawShadows(const ScanLineAlgPoly& raster, int bit, bool visible) const;
  SectorShadows calcShadows(const SectorSet& sectors, const ScanLineAlgPoly& raster, int bit,
                            bool rawOnly, double minWidth, double closeDistance,
                            double fillWidth) const;
  SectorShadows calcVisibleRanges(const SectorSet& sectors, const ScanLineAlgPoly& raster,
                                  int bit) const;

 private:
  VTCSector getSectorOfAngle(double a) const;
  const tAngleRange& rangeOf(VTCSector sector) const;
  ShadowList calcShadows(double a, double b, const ScanLineAlgPoly& raster, int bit,
                         bool visible) const;
  bool triangleNotInVTCBoundingBox(t2DPoint p1, t2DPoint p2, t2DPoint p3) const;
  void testIgnoreBoundaryShadows(SectorShadows& shadows, VTCSector s1, VTCSector s2) const;
  void addFillingShadows(ShadowList& list, double closeDistance, double fillWidth) const;
  Shadow makeShadow(Shadow::ShadowType type, double startDeg, double endDeg) const;

  t2DPoint center_;
  double groundZ_;
  double radius_;
  double radiusSquared_;
  double deltaAngle_;
  [[maybe_unused]] double chordLengthA_;  // kept as given; the sectors use angleA_
  double angleDE_;
  t2DVector forward_;
  t2DVector side_;
  double angleA_;
  double angleBC_;
  double angleF_;
  SectorSet activeSectors_;
  std::map<VTCSector, tAngleRange> sectorRanges_;
};

std::ostream& operator<<(std::ostream& out, const VisibilityTestCircle::Shadow& shadow);

#endif  // KORVEL_MISC_ISO5006_VISIBILITYTESTCIRCLE_H
