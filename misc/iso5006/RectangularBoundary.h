// The rectangular boundary of ISO 5006: four vertical faces at given
// distances in front of, behind, left of and right of the machine, from a
// base height up to a given height.  Each face has a raster (X along the
// face, Y up it); the boundary turns the shadowed columns into shadows along
// its foot line, joins the pieces that meet at the corners, measures their
// length and their effective length as seen from a reference point, and
// marks the ones that stay below the limits.  Errors are plain texts.
#ifndef KORVEL_MISC_ISO5006_RECTANGULARBOUNDARY_H
#define KORVEL_MISC_ISO5006_RECTANGULARBOUNDARY_H

#include <list>
#include <map>
#include <string>

#include "base/baseutils.h"
#include "base/geomtypes.h"
#include "misc/iso5006/Iso5006Utils.h"
#include "misc/iso5006/ScanLineAlgPoly.h"

namespace ISO_5006 {
enum RBSide : int { RB_FRONT = 0, RB_REAR = 1, RB_LEFT = 2, RB_RIGHT = 3 };
}

class RectangularBoundary {
 public:
  typedef ISO_5006::RBSide RBSide;
  typedef std::map<RBSide, ScanLineAlgPoly> Rasters;

  class Shadow {
   public:
    enum ShadowType { RB_SHADOW_VISIBLE = 0, RB_SHADOW_NORMAL = 1, RB_SHADOW_SMALL = 2 };
    explicit Shadow(ShadowType type) : type(type) {}
    // Throws "Invalid Shadow" for a shadow without points.
    t3DPoint calculateCenter() const;

    std::list<t3DPoint> points;
    double length = 0.0;
    double effectiveLength = 0.0;
    bool useEffectiveLength = false;
    ShadowType type;
  };
  typedef std::list<Shadow> ShadowList;

  struct tShadows {
    ShadowList shadows;
    ShadowList gapShadows;
  };

  // Throws "Invalid Height" or "Invalid Distance To Vehicle Front" (Rear,
  // Left, Right).
  RectangularBoundary(t3DPoint front, t3DPoint rear, t3DPoint left, t3DPoint right,
                      ISO_5006::VehicleLongitudinalAxis axis, double baseZ, double distFront,
                      double distRear, double distLeft, double distRight, double height);

  double getFrontCoordinate() const { return frontCoordinate_; }
  double getRearCoordinate() const { return rearCoordinate_; }
  double getLeftCoordinate() const { return leftCoordinate_; }
  double getRightCoordinate() const { return rightCoordinate_; }
  double getTopCoordinate() const { return topCoordinate_; }
  double getBottomCoordinate() const { return bottomCoordinate_; }
  tPlane getPlane(RBSide side) const;
  std::list<t3DPoint> getVehicleBoundary() const;
  std::list<t3DPoint> getRectangularBoundaryBottom() const;
  std::list<t3DPoint> getRectangularBoundary(RBSide side) const;
  // The face pulled in by inset and shortened by it at both ends, as a
  // bilinear surface (arrays of the tracked allocator, the caller's); an
  // all-zero record for a side that names no face.
  tBSplineSurface getSurface(RBSide side, double inset) const;
  static std::string getSideString(RBSide side);

  double calcAngleOfPoint(t3DPoint origin, t3DPoint p) const;
  t3DPoint createPointOnCircle(t3DPoint center, double angleRad, double radius) const;
  bool triangleNotInSector(t3DPoint origin, t3DPoint p1, t3DPoint p2, t3DPoint p3, double startDeg,
                           double endDeg) const;

  // Throws "invalid parameter" when a face has no raster.
  tShadows calcShadows(t3DPoint origin, const Rasters& rasters, int bit,
                       double minVertHeightVisFieldOnTestObj, double maxShadowWidthRB,
                       double minShadowWidthRB) const;
  ShadowList calcVisibleRanges(t3DPoint origin, const Rasters& rasters, int bit) const;
  ShadowList calcRawShadows(t3DPoint origin, const Rasters& rasters, int bit, bool) const;
  ShadowList sortShadows(t3DPoint origin, const ShadowList& shadows) const;

 private:
  enum Corner { FRONT_LEFT = 0, FRONT_RIGHT = 1, REAR_LEFT = 2, REAR_RIGHT = 3 };

  bool isXAxis() const;
  std::map<RBSide, t3DVector> getOffsetVectors(double front, double rear, double left,
                                               double right) const;
  t3DPoint getGlobalCoordinates(double u, double v, RBSide side) const;
  tShadows calcShadows(const Rasters& rasters, RBSide side, int bit, bool visible,
                       double minVisibleHeight) const;
  static ShadowList mergeShadows(const ShadowList& a, const ShadowList& b);
  void calculateShadowLengths(t3DPoint origin, ShadowList& shadows) const;
  static void evaluateShadowLength(ShadowList& shadows, double lengthLimit, double lowerLimit);
  double calcEffectiveShadowLength(t3DPoint origin, t3DPoint first, t3DPoint last) const;
  ShadowList joinFaces(const tShadows faces[4], bool gaps) const;

  ISO_5006::VehicleLongitudinalAxis axis_;
  t2DVector longitudinal_;
  t2DVector side_;
  std::map<RBSide, tPlane> planes_;
  double frontCoordinate_ = 0, rearCoordinate_ = 0, leftCoordinate_ = 0, rightCoordinate_ = 0;
  double topCoordinate_ = 0, bottomCoordinate_ = 0;
  t3DPoint vehicleCorners_[4];
  t3DPoint bottomCorners_[4];
  t3DPoint topCorners_[4];
};

#endif  // KORVEL_MISC_ISO5006_RECTANGULARBOUNDARY_H
