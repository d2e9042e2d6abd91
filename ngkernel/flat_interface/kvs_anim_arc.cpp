/*
 * Computes, for the three rotation axes of a joint, the circular arcs that a body point on the
 * joint's successor part sweeps between the joint limits, and prints such a set of arcs as text.
 * The calculation picks one reference point near the part's x axis, then per axis builds the
 * turning frame and the point's position in it, reduces that to a polar angle and radius, and
 * stores two arcs, at indices 2 * axis and 2 * axis + 1. Angles stay in radians until setArc
 * writes them in degrees. Failures surface as a NO_MAPPING exception before the caller's record is
 * touched.
 */
#include "ngkernel/flat_interface/kvs_anim_arc.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/matrix.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::ICoordSys;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kToDeg = 180.0 / kPi;

[[noreturn]] void noMapping() { KVS_RAISE("KvsAnimArc", InterfaceException::NO_MAPPING); }

Vector3d asVector(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }
t3DPoint asRecord(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }
t3DPoint asRecord(const Vector3d& v) { return t3DPoint{v.x(), v.y(), v.z()}; }

// The angle and radius of (u, v) about an axis, the angle moved into the
// range the limits allow.
struct Polar {
  double angle = 0;
  double radius = 0;
  bool onAxis = true;
};

// Works in radians. The limits are only used to choose the turn; they are not added to the
// returned angle. With a point at 170 degrees and limits -30 to 200, the upper end would be 370,
// so the angle becomes -190 and the arc runs from -220 to 10.
Polar polar(double u, double v, double lower, double upper) {
  // NaN compares false with everything, so it would slip past the on-axis test below and end up in
  // the arc.
  if (!std::isfinite(u) || !std::isfinite(v)) noMapping();
  Polar p;
  p.radius = std::sqrt(u * u + v * v);
  // On the axis the direction is undefined; the caller gets angle 0 and radius 0 and decides by
  // onAxis which arcs still make sense.
  if (p.radius <= KvsAnimArc::kOnAxis) {
    p.radius = 0;
    return p;
  }
  p.onAxis = false;
  p.angle = std::atan2(v, u);
  // Rounding noise in v must not decide the sign at the half turn: u = -1 with v = -1e-12 would
  // give about -pi from atan2, while this yields pi. Here kOnAxis acts as a ratio to the radius,
  // above as a length.
  if (std::fabs(v) < p.radius * KvsAnimArc::kOnAxis) p.angle = u >= 0 ? 0.0 : kPi;
  if (p.angle + lower < -2 * kPi) {
    p.angle += 2 * kPi;
  } else if (p.angle + upper > 2 * kPi) {
    p.angle -= 2 * kPi;
  }
  return p;
}

tAnimArc arcOf(double radius, double angle, double lower, double upper, const Point3d& center,
               const Vector3d& v1, const Vector3d& v2) {
  tAnimArc arc;
  arc.radius = radius;
  arc.lowerAngle = angle + lower;
  arc.upperAngle = angle + upper;
  arc.center = asRecord(center);
  arc.vector1 = asRecord(v1);
  arc.vector2 = asRecord(v2);
  return arc;
}

}  // namespace

const KvsAnimArc& KvsAnimArc::getInstance() {
  static const KvsAnimArc instance;
  return instance;
}

// The vector must not have zero length. The caller ensures this by asking only for points off the
// axis.
double KvsAnimArc::lengthFactor(double length, const Vector3d& v) const {
  return length / v.length();
}

void KvsAnimArc::snapToZero(Vector3d& v) const {
  auto snap = [](double c) { return c != 0.0 && c > -1e-10 && c < 1e-10 ? 0.0 : c; };
  v = Vector3d(snap(v.x()), snap(v.y()), snap(v.z()));
}

// Expects radians in both the arc and the offset and converts them here, so values already in
// degrees must not be passed in. The arc is taken by value, which leaves the caller's copy in
// radians.
void KvsAnimArc::setArc(tManAnimArcs& arcs, int index, tAnimArc arc, double offset) const {
  arcs.arcValid[index] = 1;
  arc.lowerAngle = arc.lowerAngle * 180.0 / kPi;
  arc.upperAngle = arc.upperAngle * 180.0 / kPi;
  arcs.arc[index] = arc;
  arcs.arcOffset[index] = offset * 180.0 / kPi;
}

tAnimArc KvsAnimArc::clearArc() const { return tAnimArc{0, 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}; }

void KvsAnimArc::setInvalidArc(tManAnimArcs& arcs, int index) const {
  arcs.arcValid[index] = 0;
  arcs.arcOffset[index] = 0;
  arcs.arc[index] = clearArc();
}

// An axis the joint lacks keeps -1, which the other methods read as no degree of freedom.
void KvsAnimArc::getJointDoFs(const IJoint& joint, int& px, int& py, int& pz) const {
  px = py = pz = -1;
  for (int i = 0; i < joint.getNumDOFs(); ++i) {
    switch (KvsJointAngle::getAngleIndex(joint, i)) {
      case 1:
        px = i;
        break;
      case 2:
        py = i;
        break;
      case 3:
        pz = i;
        break;
      default:
        break;
    }
  }
}

// The angle is the joint's current value, in radians. For a missing axis the default matrix has to
// act as the identity, so that the products it enters stay unchanged.
Matrix3d KvsAnimArc::axisRotation(const IJoint& joint, int axis, int dof) const {
  if (dof == -1) return Matrix3d();
  const double angle = joint.getCurrentValue(dof);
  return axis == 0   ? Matrix3d::rotX(angle)
         : axis == 1 ? Matrix3d::rotY(angle)
                     : Matrix3d::rotZ(angle);
}

void KvsAnimArc::getNextBodypoint(KvsMan& manikin, const BodyPart& part, ICoordSys& system,
                                  long& id, Point3d& local) const {
  std::vector<IBodyPoint> candidates;
  manikin.getManikin().getListOfSkeletonPoints(manikin.getElementNames(1), candidates);
  const Point3d origin = system.getOrigin();
  const Vector3d x = system.getXAxis(), y = system.getYAxis(), z = system.getZAxis();
  // By key: the squared distance from the part's x axis rounded to 0.1,
  // the list position breaking ties.
  std::map<double, std::pair<std::size_t, Vector3d>> ordered;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].getParent() != part) continue;
    const Point3d world = candidates[i].getWorldCoordinates();
    const Vector3d d(world.x() - origin.x(), world.y() - origin.y(), world.z() - origin.z());
    const double dy = d * y, dz = d * z;
    double s = 0;
    if (std::fabs(dy) > 1e-10) s += dy * dy;
    if (std::fabs(dz) > 1e-10) s += dz * dz;
    const double key = std::floor(s * 10 + 0.5) / 10 + static_cast<double>(i) / 1000;
    ordered.emplace(key, std::make_pair(i, d));
  }
  if (ordered.empty()) noMapping();
  auto chosen = ordered.begin();
  // Points whose key lies less than 1.0 above the smallest count as equally near, and the earliest
  // in the list wins. If point 5 has squared distance 4.04 (key 4.005) and point 2 has 4.62 (key
  // 4.602), point 2 is chosen. The limit stays tied to the smallest key and does not move with the
  // choice.
  const double limit = chosen->first + 1.0;
  for (auto it = std::next(ordered.begin()); it != ordered.end() && it->first < limit; ++it) {
    if (it->second.first < chosen->second.first) chosen = it;
  }
  const Vector3d& d = chosen->second.second;
  id = KvsId::getId(candidates[chosen->second.first]);
  // Projecting the offset on the part's axes gives coordinates that no longer depend on the part's
  // current pose.
  local = Point3d(d * x, d * y, d * z);
}

void KvsAnimArc::calcAnimArcs(KvsMan& manikin, IJoint& joint, tManAnimArcs& arcs) const {
  int dofs[3] = {-1, -1, -1};
  getJointDoFs(joint, dofs[0], dofs[1], dofs[2]);
  ICoordSys rotation = joint.getRotationCoordSys();
  BodyPart part = joint.getSuccessorBodyPart();
  ICoordSys system = part.getCoordSys();
  const Point3d origin = system.getOrigin();
  long point_id = 0;
  Point3d local;
  getNextBodypoint(manikin, part, system, point_id, local);

  // The joint turns the successor by entry frame, its axis rotations in
  // its order (the outermost first) and exit frame.  Each degree of
  // freedom turns the point about an axis of the frame its outer rotations
  // leave, and the point it turns is the one its inner rotations and the
  // exit frame make of the point's place in the successor.
  const bool reverse =
      dynamic_cast<const NSModelFoundation::SimpleReverseJoint*>(joint.getObject()) != nullptr;
  // Axis numbers from outermost to innermost: z, y, x normally, and x, y, z for a reverse joint.
  const int order[3] = {reverse ? 0 : 2, 1, reverse ? 2 : 0};
  const Matrix3d frame0(rotation.getXAxis(), rotation.getYAxis(), rotation.getZAxis());

  // Computed into a copy: a failure leaves the caller's record as it was.
  tManAnimArcs out = arcs;
  for (int axis = 0; axis < 3; ++axis) {
    const int first = 2 * axis;
    const int dof = dofs[axis];
    double lower = 0, upper = 0;
    if (dof != -1) joint.getLimits(dof, lower, upper);
    // A degree of freedom with equal limits gets no arcs, yet its current value still turns the
    // frames and points of the other axes.
    if (dof == -1 || lower == upper) {
      setInvalidArc(out, first);
      setInvalidArc(out, first + 1);
      continue;
    }
    // The axis's own rotation enters neither frame nor q, so the polar angle found below is the
    // point's place at joint angle zero and the limits can be added to it directly. For axis 1 in
    // normal order, frame becomes frame0 * Rz and q becomes Rx * exit * local.
    Matrix3d frame = frame0;
    Point3d q = joint.getExitPermutation() * local;
    bool outer = true;
    for (int k : order) {
      if (k == axis) {
        outer = false;
        continue;
      }
      if (outer) frame = frame * axisRotation(joint, k, dofs[k]);
    }
    // Runs from the innermost rotation outwards, since that one acts on the point first, and stops
    // at the axis itself.
    for (int i = 2; i >= 0; --i) {
      if (order[i] == axis) break;
      q = axisRotation(joint, order[i], dofs[order[i]]) * q;
    }
    Vector3d e[3] = {frame.getCol(0), frame.getCol(1), frame.getCol(2)};
    for (Vector3d& v : e) snapToZero(v);
    // The plane of the arc, its first and second direction and the point's
    // coordinates along them.
    Vector3d v1, v2;
    double u = 0, w = 0, along = 0;
    if (axis == 0) {
      v1 = e[1];
      v2 = e[2];
      u = q.y();
      w = q.z();
      along = q.x();
    } else if (axis == 1) {
      v1 = e[0];
      // A positive turn about y carries x towards -z, so both the second direction and its
      // coordinate are negated to let angles grow with the joint value.
      v2 = -e[2];
      u = q.x();
      w = -q.z();
      along = q.y();
    } else {
      v1 = e[0];
      v2 = e[1];
      u = q.x();
      w = q.y();
      along = q.z();
    }
    // The circle's centre is the foot of the perpendicular from the point to the axis, not the
    // joint origin.
    const Point3d center = origin + e[axis] * along;
    const Polar a = polar(u, w, lower, upper);
    if (axis == 0) {
      // The display arc, and the point's own.
      setArc(out, first, arcOf(kReferenceLength, a.angle, lower, upper, center, v1, v2), a.angle);
      if (!a.onAxis) {
        setArc(out, first + 1, arcOf(a.radius, a.angle, lower, upper, center, v1, v2), a.angle);
      } else {
        setInvalidArc(out, first + 1);
      }
      continue;
    }
    // The point's own arc, and the one scaled to the reference length.
    setArc(out, first,
           arcOf(a.onAxis ? kReferenceLength : a.radius, a.angle, lower, upper, center, v1, v2),
           a.angle);
    if (!a.onAxis) {
      // Scaling radius and centre by the same factor moves the point along its ray from the origin
      // until it is kReferenceLength away. For q = (3, 0, 4) about z and a reference length of
      // 100, f is 20, the radius 60 and the centre 80 along the axis.
      const double f = lengthFactor(kReferenceLength, asVector(q));
      setArc(out, first + 1,
             arcOf(f * a.radius, a.angle, lower, upper, origin + e[axis] * (f * along), v1, v2),
             a.angle);
    } else {
      setInvalidArc(out, first + 1);
    }
  }
  arcs = out;
}

// Arc angles and offsets are printed as stored, in degrees; only the joint's current values need
// converting. Stream flags and precision are put back at the end because std::cout is shared by
// the whole process.
void KvsAnimArc::printAnimArcs(const IJoint& joint, const tManAnimArcs& arcs) const {
  std::ostream& out = std::cout;
  const std::ios_base::fmtflags flags = out.flags();
  const std::streamsize precision = out.precision();
  out << std::fixed << std::showpoint;
  out << "\n";
  out << "Gelenk " << joint.getName() << "\n";
  out << std::setprecision(2);
  for (int i = 0; i < joint.getNumDOFs(); ++i) {
    out << "Freiheitsgrad " << joint.getDOFName(i) << " mit Winkel " << std::setw(7)
        << joint.getCurrentValue(i) * kToDeg << "\n";
  }
  auto triple = [&](const t3DPoint& p, int width) {
    out << std::setw(width) << p.x << " , " << std::setw(width) << p.y << " , " << std::setw(width)
        << p.z << "\n";
  };
  for (int i = 0; i < 6; ++i) {
    out << "Bewegungskreis " << i << (arcs.arcValid[i] ? " existiert" : " existiert nicht") << "\n";
    if (!arcs.arcValid[i]) continue;
    const tAnimArc& arc = arcs.arc[i];
    out << std::setprecision(4) << "  Mittelpunkt  : ";
    triple(arc.center, 12);
    out << std::setprecision(6) << "  1. Vektor    : ";
    triple(arc.vector1, 9);
    out << "  2. Vektor    : ";
    triple(arc.vector2, 9);
    out << std::setprecision(2);
    out << "  Radius       : " << std::setw(7) << arc.radius << "\n";
    out << "  Untergrenze  : " << std::setw(7) << arc.lowerAngle << "\n";
    out << "  Obergrenze   : " << std::setw(7) << arc.upperAngle << "\n";
    out << "  Offset       : " << std::setw(7) << arcs.arcOffset[i] << "\n";
  }
  out.flags(flags);
  out.precision(precision);
}
