// Whole-body motion and kinematic chains of the inner model.
#include <cmath>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"

namespace NSModelFoundation {

namespace {

// 0.00999 degrees in radians: below it a sine counts as zero.
constexpr double kEpsilon = 0.00017435839227423355;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void fail(int line, InnerModelException::Errorcode code) {
  throw InnerModelException("InnerModel", line, code, "");
}

// Rotations of a vector about the world axes (sine s, cosine c).
Vector3d rotX(const Vector3d& v, double s, double c) {
  return Vector3d(v.x(), v.y() * c - v.z() * s, v.y() * s + v.z() * c);
}
Vector3d rotY(const Vector3d& v, double s, double c) {
  return Vector3d(v.x() * c + v.z() * s, v.y(), v.z() * c - v.x() * s);
}
Vector3d rotZ(const Vector3d& v, double s, double c) {
  return Vector3d(v.x() * c - v.y() * s, v.x() * s + v.y() * c, v.z());
}

// M times the rotation about one of its own axes: columns i and j turn.
void turnColumns(Matrix3d& m, int i, int j, double s, double c) {
  const Vector3d a = m.getCol(i);
  const Vector3d b = m.getCol(j);
  m.setCol(i, a * c + b * s);
  m.setCol(j, b * c - a * s);
}
void mrotX(Matrix3d& m, double s, double c) { turnColumns(m, 1, 2, s, c); }
void mrotY(Matrix3d& m, double s, double c) { turnColumns(m, 2, 0, s, c); }
void mrotZ(Matrix3d& m, double s, double c) { turnColumns(m, 0, 1, s, c); }

Vector3d turn(int axis, const Vector3d& v, double s, double c) {
  switch (axis) {
    case InnerModel::GLOBAL_X:
      return rotX(v, s, c);
    case InnerModel::GLOBAL_Y:
      return rotY(v, s, c);
    default:
      return rotZ(v, s, c);
  }
}

}  // namespace

InnerModel::ETranslateFactor InnerModel::getTransEnum(const std::string& name) {
  if (name == "Translation-x") return TRANSLATE_X;
  if (name == "Translation-y") return TRANSLATE_Y;
  if (name == "Translation-z") return TRANSLATE_Z;
  return NO_TRANSLATION;
}

void InnerModel::translate(const Vector3d& offset) {
  SimpleBodyPart* ste = find<SimpleBodyPart>(kStartBodyPartName);
  if (!ste) fail(__LINE__, InnerModelException::INVALID_OPERATION);
  for (int i = 0; i < ste->getNumDOFs(); ++i) {
    double delta = 0.0;
    switch (getTransEnum(ste->getDOFName(i))) {
      case TRANSLATE_X:
        delta = offset.x();
        break;
      case TRANSLATE_Y:
        delta = offset.y();
        break;
      case TRANSLATE_Z:
        delta = offset.z();
        break;
      case NO_TRANSLATION:
        fail(__LINE__, InnerModelException::NOT_A_TRANSLATION);
    }
    ste->setCurrentValue(i, ste->getCurrentValue(i) + delta);
  }
}

void InnerModel::rotate(AxisType axis, double angle) {
  SimpleBodyPart* bec = find<SimpleBodyPart>("BEC");
  SimpleBodyPart* ste = find<SimpleBodyPart>(kStartBodyPartName);
  SimpleReverseJoint* ghz = find<SimpleReverseJoint>("GHZ");
  if (!bec || !ste || !ghz) fail(__LINE__, InnerModelException::INVALID_OPERATION);
  const int code = static_cast<int>(axis);
  if (code < GLOBAL_X || code > LOCAL_TRANSVERSAL)
    fail(__LINE__, InnerModelException::INVALID_AXIS);

  const double s = std::sin(angle);
  const double c = std::cos(angle);
  const CoordSys& pelvis = bec->getCoordSys();
  Vector3d x = pelvis.getXAxis();
  Vector3d y = pelvis.getYAxis();
  Vector3d z = pelvis.getZAxis();
  Matrix3d wanted;
  if (code <= GLOBAL_Z) {
    wanted = Matrix3d(turn(code, x, s, c), turn(code, y, s, c), turn(code, z, s, c));
  } else {
    wanted = Matrix3d(x, y, z);
    if (code == LOCAL_LONGITUDINAL) mrotX(wanted, s, c);
    if (code == LOCAL_FRONTAL) mrotY(wanted, s, c);
    if (code == LOCAL_TRANSVERSAL) mrotZ(wanted, s, c);
  }

  // The joint rotation that gives the pelvis the wanted axes:
  // pelvis axes = STE axes · In · R(angles) · Out.
  const Matrix3x4 p = Matrix3x4(ghz->getInFrame().inverse()) * ste->getCoordSys().inverse() *
                      wanted * ghz->getOutFrame().inverse();
  double a0 = 0.0, a1 = 0.0, a2 = 0.0;
  getAnglesFromMat(ghz, p, a0, a1, a2);
  ghz->setCurrentValue(0, a0);
  ghz->setCurrentValue(1, a1);
  ghz->setCurrentValue(2, a2);

  if (code <= GLOBAL_Z) {
    const Vector3d t = turn(
        code, Vector3d(ste->getCurrentValue(0), ste->getCurrentValue(1), ste->getCurrentValue(2)),
        s, c);
    ste->setCurrentValue(0, t.x());
    ste->setCurrentValue(1, t.y());
    ste->setCurrentValue(2, t.z());
  }
}

double InnerModel::calcAngle(double x, double y, double scale) {
  if (std::isnan(x) || std::isnan(y)) fail(__LINE__, InnerModelException::INVALID_OPERATION);
  if (std::fabs(scale) * kEpsilon > std::fabs(y)) return x >= 0.0 ? 0.0 : kPi;
  if (y > 0.0) {
    if (std::fabs(y) < x) return std::atan(y / x);
    if (std::fabs(x) <= y) return kPi / 2.0 - std::atan(x / y);
    return std::atan(y / x) + kPi;
  }
  if (y < 0.0) {
    if (std::fabs(y) < x) return std::atan(y / x);
    if (std::fabs(x) <= -y) return -(std::atan(x / y) + kPi / 2.0);
    return std::atan(y / x) - kPi;
  }
  // y is zero and so is the scale: the direction is undefined.
  fail(__LINE__, InnerModelException::INVALID_OPERATION);
}

void InnerModel::getAnglesFromMat(const SimpleReverseJoint* joint, const Matrix3x4& m, double& a0,
                                  double& a1, double& a2) {
  // Rounding may carry the sine a hair beyond ±1.
  const double sb = std::fmax(-1.0, std::fmin(1.0, m.getElem(0, 2)));
  a1 = std::asin(sb);
  const double cb = std::cos(a1);
  const double sign = cb >= 0.0 ? 1.0 : -1.0;
  if (std::fabs(cb) >= kEpsilon) {
    a2 = calcAngle(sign * m.getElem(0, 0), -sign * m.getElem(0, 1), cb);
    a0 = calcAngle(sign * m.getElem(2, 2), -sign * m.getElem(1, 2), cb);
    return;
  }
  // Gimbal lock: only a0 + a2 (or a0 - a2) is defined; a0 keeps its value.
  const double sign2 = m.getElem(0, 2) >= 0.0 ? 1.0 : -1.0;
  a1 = sign2 * kPi / 2.0;
  const double t = calcAngle(m.getElem(1, 1), m.getElem(2, 1), 1.0);
  a0 = joint ? joint->getCurrentValue(0) : 0.0;
  const double x = sign2 * (t - a0);
  a2 = x - 2.0 * kPi * std::trunc(x / (2.0 * kPi));
}

// ------------------------------------------------------------------- chains

void InnerModel::getBodyPartChainToStart(const BodyPoint& point, PartChain& chain) const {
  const SimpleBodyPart* part = point.getParentPtr();
  while (part) {
    chain.push_back(part);
    const Joint* start = part->getStartJoint();
    part = start ? start->getParentPtr() : nullptr;
  }
}

InnerModel::PartChain InnerModel::getChainBetweenBodyPoints(const BodyPoint& a,
                                                            const BodyPoint& b) const {
  PartChain up, down;
  getBodyPartChainToStart(a, up);
  getBodyPartChainToStart(b, down);
  while (!up.empty() && !down.empty() && up.back() == down.back()) {
    up.pop_back();
    down.pop_back();
  }
  PartChain result = up;
  down.reverse();
  if (!down.empty()) {
    const Joint* meeting = down.front()->getStartJoint();
    if (meeting && meeting->getParentPtr()) down.push_front(meeting->getParentPtr());
  }
  result.splice(result.end(), down);
  return result;
}

bool InnerModel::isPartOfMoveableChain(const Joint& joint, const BodyPoint& point) const {
  const BodyPoint* target = &joint;
  if (&point == target) return false;
  const BodyPoint* q = &point;
  while (q) {
    if (q == target) return true;
    const SimpleBodyPart* holder = q->getParentPtr();
    q = holder ? holder->getStartJoint() : nullptr;
  }
  return false;
}

}  // namespace NSModelFoundation
