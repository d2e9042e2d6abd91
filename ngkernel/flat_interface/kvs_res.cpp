/*
 * Turns restrictions and their two distance points into the plain records tTargetLine and
 * tTargetVector. The calcTargetLine overloads choose an identifier and a line type and leave the
 * filling to pointLine, or to undefinedLine when there are no points to measure between. Only the
 * limit-surface overload then changes the result, replacing the length by a signed distance.
 * Target vectors take a separate path through the body part's coordinate system. The class has no
 * data members, so calls do not depend on one another or on their order.
 */
#include "ngkernel/flat_interface/kvs_res.h"

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/interface/geometry_values.h"

using namespace NSKorvel::NSInterface;

namespace {

// The line type of a force coupling has no name among the constants.
constexpr long kForceCouplingLine = 20767;

t3DPoint plain(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }
t3DVector plain(const Vector3d& v) { return t3DVector{v.x(), v.y(), v.z()}; }

// A line over the pair with its Euclidean length.
tTargetLine pointLine(long id, long type, const KvsRes::Pair& pair, bool fulfilled) {
  tTargetLine line{};
  line.restrictionId = id;
  line.lineType = type;
  line.status = TLS_OK;
  line.bodyPoint = plain(pair.first);
  line.targetPoint = plain(pair.second);
  // The order of the pair does not matter here: (0,0,0) and (3,4,0) give 5 either way. It does
  // matter for the signed distance of a limit surface.
  line.distance = (pair.first - pair.second).length();
  line.fulfilled = fulfilled ? 1 : 0;
  return line;
}

// A line whose points are undefined: identifier and type only.
tTargetLine undefinedLine(long id, long type) {
  // The empty braces zero both points, the distance and the fulfilled flag, which is what a reader
  // of TLS_UNDEF_DIST_POINTS relies on.
  tTargetLine line{};
  line.restrictionId = id;
  line.lineType = type;
  line.status = TLS_UNDEF_DIST_POINTS;
  return line;
}

}  // namespace

const KvsRes& KvsRes::getInstance() {
  static const KvsRes instance;
  return instance;
}

long KvsRes::getTargetLineType(const IFixedPointRestriction&) const { return TLT_FIXATION; }
long KvsRes::getTargetLineType(const IForceCouplingRestriction&) const {
  return kForceCouplingLine;
}
// Only the type argument decides; the restriction merely selects the overload. A type not tested
// here falls through to the plain point line instead of raising.
long KvsRes::getTargetLineType(const ITargetRestriction&, long type) const {
  if (type == RT_TARGET_SKIN_SURF) return TLT_TARGET_SKIN_SURF;
  if (type == RT_TARGET_LIN_BODYPART) return TLT_TARGET_LIN_BODYPART;
  return TLT_TARGET_POINT;
}
long KvsRes::getTargetLineType(const ILimitSurfaceRestriction&, long type) const {
  if (type == RT_LIMIT_SURF_SKIN_SURF) return TLT_LIMIT_SURF_SKIN_SURF;
  if (type == RT_LIMIT_SURF_LIN_BODYPART) return TLT_LIMIT_SURF_LIN_BODYPART;
  return TLT_LIMIT_SURF_POINT;
}

tTargetLine KvsRes::calcTargetLine(const IFixedPointRestriction& restriction,
                                   const Pair& pair) const {
  return pointLine(KvsId::getId(restriction), getTargetLineType(restriction), pair,
                   restriction.isFulfilled());
}

tTargetLine KvsRes::calcTargetLine(const IForceCouplingRestriction& restriction,
                                   const Pair& pair) const {
  // Checked first because the points mean nothing without an object. The restriction is not asked
  // for its fulfilment on this path, so the flag stays 0.
  if (restriction.getGeomObjName().empty()) {
    return undefinedLine(KvsId::getId(restriction), kForceCouplingLine);
  }
  return pointLine(KvsId::getId(restriction), kForceCouplingLine, pair, restriction.isFulfilled());
}

tTargetLine KvsRes::calcTargetLine(const ITargetRestriction& restriction, const Pair& pair,
                                   long type) const {
  return pointLine(KvsId::getId(restriction), getTargetLineType(restriction, type), pair,
                   restriction.isFulfilled());
}

tTargetLine KvsRes::calcTargetLine(ILimitSurfaceRestriction& restriction, const Pair& pair,
                                   long type) const {
  const Vector3d direction =
      restriction.getOrientationType() != 0 ? restriction.calcDir() : restriction.getDir();
  tTargetLine line = pointLine(KvsId::getId(restriction), getTargetLineType(restriction, type),
                               pair, restriction.isFulfilled());
  // A dot product, so the order body point minus target point sets the sign. With direction
  // (0,0,1) and a target at z = 2, a body point at z = 5 gives 3 and one at z = 0 gives -2. It is
  // a length in millimetre-like terms only as far as the direction is a unit vector.
  line.distance = (pair.first - pair.second) * direction;
  return line;
}

tTargetLine KvsRes::calcTargetLine(const ILimitSurfaceRestriction& restriction, long type) const {
  return undefinedLine(KvsId::getId(restriction), getTargetLineType(restriction, type));
}

// There is no restriction to ask here, so the caller supplies the fulfilment.
tTargetLine KvsRes::calcTargetLine(const Pair& pair, bool fulfilled) const {
  return pointLine(0, TLT_TARGET_POINT, pair, fulfilled);
}

tTargetVector KvsRes::calcTargetVector(IDirectionRestriction& restriction, BodyPart& part) const {
  ICoordSys system = part.getCoordSys();
  Vector3d axis;
  switch (restriction.getAxisType()) {
    case IDirectionRestriction::TANGENT:
      axis = system.getXAxis();
      break;
    case IDirectionRestriction::NORMAL:
      axis = system.getYAxis();
      break;
    case IDirectionRestriction::BINORMAL:
      axis = system.getZAxis();
      break;
    default:
      // Raised before the record is begun, so an unknown axis type never yields a vector with an
      // unset axis.
      KVS_RAISE("KvsRes", InterfaceException::INQUIRE_RESTRICTION);
  }
  tTargetVector vector{};
  vector.restrictionId = KvsId::getId(restriction);
  vector.tolerance = restriction.getTolerance();
  vector.origin = plain(system.getOrigin());
  vector.direction = plain(restriction.getDirection());
  vector.axis = plain(axis);
  vector.fulfilled = restriction.isFulfilled() ? 1 : 0;
  return vector;
}
