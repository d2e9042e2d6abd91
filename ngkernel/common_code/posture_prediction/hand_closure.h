// Closes a hand round the object it holds.  A posture computed for a hand
// whose point the task puts on a curved surface (a wheel's rim, a handle, a
// bar) holds that point on the surface, but nothing in the solve keeps the
// rest of the hand out of the object: the fingers stay as the hand posture
// has them and the palm lies as the wrist happens to turn it.  After the
// computation the hand is opened, seated and closed:
//   1. the palm is lifted out of the object: the arm's degrees of freedom
//      (shoulder, forearm, elbow, wrist) move as little as they can while the
//      grasp point stays in place and no skin point of the palm, of a
//      finger's first segment (the fingers open) or of a segment that
//      carries the grasp point lies inside the object.  Where that leaves
//      the palm in a tube, the hand is turned first to lie on it as a hand
//      round a tube does (the palm's face along the surface's normal at the
//      grasp point, the hand's length across the tube's axis) and lifted
//      out again with the grasp point free to roll round the tube, in place
//      along its axis; the target's parameters follow the grasp point.
//      The arm keeps the body's coupled limits as it turns (the wrist's
//      deviation against the forearm among them);
//   2. each finger and the thumb close from the open hand joint by joint, from
//      the base outwards, each joint until a skin point it moves touches the
//      object (or the joint reaches its limit); a joint whose skin is still
//      inside then turns, about any of its axes, the nearer way out.  Joints
//      that move the grasp point stay.
// The object is the solid the held face belongs to: every surface of the
// group that has it as a member (an imported solid arrives as the group of
// its faces), each taken as its whole underlying surface.  Inside is the
// side of a surface away from the hand's wrist.  Only the skin points are
// held out of the object.  Flat targets (a floor, a table) are not closed
// round.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_HAND_CLOSURE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_HAND_CLOSURE_H

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/manikin/coupled_limits.h"

namespace NSModelFoundation {
class BasicManikin;
class BodyPoint;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSPosturePrediction {

class BSplineSurface;
class GeometryObject;
class ParametrizedGeometryObject;
class Restriction;

// Closes every hand whose point one of `restrictions` (a computation's
// restrictions) puts on a curved surface round that surface.  A closing
// after which a restriction fulfilled before is no longer fulfilled, or
// that passes one of the body's coupled limits, is taken back.
void CloseHandsRoundHeldObjects(NSModelFoundation::BasicManikin& manikin,
                                const std::vector<Restriction*>& restrictions);

class HandClosure {
 public:
  // `side` 'R' or 'L'; `grasp` a point of that hand, `held` its target.
  HandClosure(NSModelFoundation::BasicManikin& manikin, char side,
              const NSModelFoundation::BodyPoint& grasp, const GeometryObject& held);

  // Whether the hand can be closed round the object: a curved surface, the
  // hand's skin and joints found.
  bool usable() const { return usable_; }
  // Seats the palm and closes the fingers (see above).
  void close();

  // The parameters of `held` (one of the object's surfaces) at the grasp
  // point's foot on it; false when it has none there.
  bool graspParameters(const GeometryObject& held, double& u, double& v) const;

  // Signed distance of p from the object's surface, mm, negative inside.
  double signedDistance(const Point3d& p) const;
  // The least signed distance over the hand's skin points.
  double deepestSkin() const;

  // Whether the point lies on the hand of `side`: its name starts with the
  // palm "HA<side>" or a phalanx "<finger>G<1-3><side>".
  static bool onHand(const std::string& name, char side);

 private:
  struct Surface {
    const ParametrizedGeometryObject* object = nullptr;
    // The B-spline behind it, continued beyond its domain; null for another
    // kind of surface, evaluated within its domain.
    const BSplineSurface* spline = nullptr;
    // Its control points and weights row after row (rows of `columns`),
    // when its nets are whole rectangles; no weights for a polynomial one.
    std::vector<Point3d> net;
    std::vector<double> weights;
    int columns = 0;
    // The first and last spans of non-zero length of its u and v knots, and
    // whether all its knots are finite and never decrease.
    int uSpans[2] = {0, 0}, vSpans[2] = {0, 0};
    bool sortedKnots = false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    int nu = 0, nv = 0;
    // Closed round that parameter (a tube round its axis).
    bool closedU = false, closedV = false;
    std::vector<Point3d> samples;
    std::vector<Vector3d> normals;
    // derivative() at each sample.
    std::vector<Vector3d> tangentsU, tangentsV;
    // The samples in tiles of a few rows and columns, each with a sphere
    // round them: the search for the sample nearest a point passes over a
    // tile that lies wholly farther away than the nearest one found.
    struct Tile {
      Point3d centre;
      double radius = 0.0;
      std::vector<std::size_t> samples;
    };
    std::vector<Tile> tiles;
    double spacing = 0.0;
    // +1 when the surface's u x v normal points away from the inside.
    double orientation = 1.0;
  };
  struct Nearest {
    Point3d point;
    Vector3d normal;  // unit, u x v
    double u = 0, v = 0;
    bool interior = false;
  };
  // Lays s's control and weight nets out flat (Surface::net).
  static void flattenNets(Surface& s);
  static Point3d at(const Surface& s, double u, double v);
  // The central difference along u (index 0) or v (1).
  static Vector3d derivative(const Surface& s, double u, double v, int index);
  // at(s, u, v) with derivative(s, u, v, 0) and (..., 1): the same figures,
  // bit for bit, for less work.
  static void atWithDerivatives(const Surface& s, double u, double v, Point3d& point,
                                Vector3d& su, Vector3d& sv);
  // The tests reach the surfaces' evaluation through it.
  friend class HandClosureSurfaceProbe;
  Nearest nearestOn(const Surface& s, const Point3d& p) const;
  // The same from the sample nearest p (`best`, at squared distance `least`).
  Nearest nearestOn(const Surface& s, const Point3d& p, std::size_t best, double least) const;
  // Tiles s's samples (Surface::tiles).
  static void tileSamples(Surface& s);
  // The index of the sample nearest p, with its squared distance.
  static std::size_t nearestSample(const Surface& s, const Point3d& p, double& least);
  // A point's signed distance from the object, with the unit direction in
  // which it grows.
  struct Contact {
    double distance = std::numeric_limits<double>::infinity();
    Vector3d outward;
  };
  Contact contactWith(const Surface& s, const Point3d& p) const;
  Contact contact(const Point3d& p) const;
  // The contacts measured, by the bits of the point's coordinates.
  using PointKey = std::array<std::uint64_t, 3>;
  struct PointHash {
    std::size_t operator()(const PointKey& k) const;
  };
  mutable std::unordered_map<PointKey, Contact, PointHash> contacts_;
  // The sum of squared depths of `points` under the surface.
  double depthSquares(const std::vector<const NSModelFoundation::BodyPoint*>& points) const;
  void seatPalm();
  bool seatPalmFrom(const std::vector<double>& start, bool);
  bool alignPalm();
  const Surface* heldSurface(const Point3d& p) const;
  bool heldFrame(const Point3d& p, Vector3d& axis, Vector3d& roll) const;
  void anchorResiduals(const Point3d& anchor, const Vector3d* axis, const Vector3d& roll,
                       std::vector<double>& r) const;
  std::vector<double> armValues() const;
  void setArm(const std::vector<double>& x) const;
  Point3d ringCentre() const;
  double leastSquares(
      const std::function<void(std::vector<double>&)>& evaluate,
      const std::function<void(const std::vector<double>& x, std::vector<double>& jac)>& jacobian)
      const;
  // Turns `dof` from where it is the nearer way until none of `carried` is
  // inside the object (or leaves it where none is free).
  void freeJoint(const NSModelFoundation::DegreeOfFreedom& dof,
                 const std::vector<const NSModelFoundation::BodyPoint*>& carried) const;
  // Opens each finger and the thumb, then (unless `openOnly`) closes them.
  void closeFingers(bool openOnly);
  // Closes `dof` in `sense` from where it is until one of `carried` touches.
  void closeJoint(const NSModelFoundation::DegreeOfFreedom& dof, double sense,
                  const std::vector<const NSModelFoundation::BodyPoint*>& carried) const;

  NSModelFoundation::BasicManikin& manikin_;
  char side_;
  const NSModelFoundation::BodyPoint& grasp_;
  std::vector<Surface> surfaces_;
  // The face the grasp point is put on, where it is among them.
  const GeometryObject* held_ = nullptr;
  // The palm's skin, with the skin of the segments carrying the grasp point.
  std::vector<const NSModelFoundation::BodyPoint*> palm_;
  std::vector<const NSModelFoundation::BodyPoint*> skin_;
  // The body parts (simple parts' names) the grasp point's position hangs on
  // within the hand.
  std::vector<std::string> carriers_;
  std::vector<NSModelFoundation::DegreeOfFreedom> arm_;
  // The body's coupled limits that the arm's degrees of freedom change.
  std::vector<NSModelFoundation::BoundCoupledLimit> coupled_;
  // The skin ring the grasp point belongs to, and the wrist.
  std::vector<const NSModelFoundation::BodyPoint*> ring_;
  const NSModelFoundation::BodyPoint* wrist_ = nullptr;
  bool usable_ = false;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_HAND_CLOSURE_H
