// Joint angles and joint limits.
#include <Eigen/Geometry>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_joints.h"
#include "ngkernel/flat_interface/kvs_func_posture.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/manikin/coupled_limits.h"

using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPostureModel;
using NSKorvel::NSInterface::IProbabilityBasedPostureModel;
using NSKorvel::NSInterface::IUserDefinedPostureModel;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

constexpr double kPi = 3.141592653589793;
constexpr double kToRad = kPi / 180;
constexpr double kToDeg = 180 / kPi;

KvsInterf& registry() { return KvsInterf::getInstance(); }

// The manikin's record after the frame's init check.
KvsMan& manikinOf(long id) {
  registry().checkInitFlag(true);
  return registry().getKvsManikin(id);
}

// The joint's angles in degrees, 0 for what it lacks.
void readAngles(const IJoint& joint, t3DAngle& angles) {
  angles[0] = angles[1] = angles[2] = 0;
  for (int i = 0; i < joint.getNumDOFs(); ++i) {
    const int k = KvsJointAngle::getAngleIndex(joint, i);
    if (k != 0) angles[k - 1] = joint.getCurrentValue(i) * kToDeg;
  }
}

// Sets every x, y, z of the joint to the angle given for it (the kernel
// keeps it within the limits).
void writeAngles(IJoint& joint, const t3DAngle& angles) {
  for (int i = 0; i < joint.getNumDOFs(); ++i) {
    const int k = KvsJointAngle::getAngleIndex(joint, i);
    if (k != 0) kvs_set_current_value(joint, i, angles[k - 1] * kToRad, false);
  }
}

Eigen::Vector3d toEigen(const Vector3d& v) { return Eigen::Vector3d(v.x(), v.y(), v.z()); }
Eigen::Vector3d toEigen(const Point3d& p) { return Eigen::Vector3d(p.x(), p.y(), p.z()); }

// What the blend reads of a joint: the world frame of the body part that
// begins at it, and the direction of that body part (from the joint to the
// mean of the joints where its successors begin), both at the values given.
struct Limb {
  IJoint joint;
  NSKorvel::NSInterface::BodyPart part;
  std::vector<IJoint> ends;
  std::array<int, 3> dofs{};

  void set(const std::array<double, 3>& values) {
    for (std::size_t k = 0; k < 3; ++k) joint.setCurrentValue(dofs[k], values[k]);
  }
  Eigen::Matrix3d frame() {
    NSKorvel::NSInterface::ICoordSys f = part.getCoordSys();
    Eigen::Matrix3d m;
    m.col(0) = toEigen(f.getXAxis());
    m.col(1) = toEigen(f.getYAxis());
    m.col(2) = toEigen(f.getZAxis());
    return m;
  }
  Eigen::Vector3d direction() {
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    for (IJoint& end : ends) mean += toEigen(end.getWorldCoordinates());
    mean /= static_cast<double>(ends.size());
    const Eigen::Vector3d d = mean - toEigen(joint.getWorldCoordinates());
    return d.norm() > 1e-9 ? Eigen::Vector3d(d.normalized()) : Eigen::Vector3d::Zero();
  }
};

// The rotation vector of r.
Eigen::Vector3d rotationVector(const Eigen::Matrix3d& r) {
  const Eigen::AngleAxisd aa(r);
  return aa.angle() * aa.axis();
}

// The rotation that turns the unit vector a onto b about their common
// normal; for opposite vectors about a normal of a.
Eigen::Quaterniond swing(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
  return Eigen::Quaterniond::FromTwoVectors(a, b);
}

// Values of the limb's three degrees of freedom whose frame is `target`,
// found from `start` by damped Gauss-Newton steps (damping keeps the steps
// small where two axes line up, so the values stay near the start) within
// the joint's limits: a value that reaches a limit stays there while the
// step pushes it further out, and the others make up for it as well as
// they can.  Values the kernel clamps afterwards would turn the limb
// elsewhere, and a blend would jump there.
std::array<double, 3> solveFrame(Limb& limb, const Eigen::Matrix3d& target,
                                 std::array<double, 3> x) {
  constexpr double kStep = 1e-7;
  std::array<double, 3> lower{}, upper{};
  for (std::size_t k = 0; k < 3; ++k) {
    limb.joint.getLimits(limb.dofs[k], lower[k], upper[k]);
    if (lower[k] > upper[k]) std::swap(lower[k], upper[k]);
    x[k] = std::max(lower[k], std::min(upper[k], x[k]));
  }
  for (int iteration = 0; iteration < 40; ++iteration) {
    limb.set(x);
    const Eigen::Matrix3d now = limb.frame();
    const Eigen::Vector3d residual = rotationVector(now.transpose() * target);
    if (residual.norm() < 1e-12) break;
    Eigen::Matrix3d jacobian;
    for (std::size_t k = 0; k < 3; ++k) {
      std::array<double, 3> moved = x;
      // Within the limits: from an upper limit the step goes inwards.
      moved[k] += x[k] + kStep <= upper[k] ? kStep : -kStep;
      limb.set(moved);
      jacobian.col(static_cast<int>(k)) =
          rotationVector(now.transpose() * limb.frame()) / (moved[k] - x[k]);
    }
    // The values at a limit that the step would take out are left out of
    // it, one after the other, until the step keeps the rest within.
    std::array<bool, 3> held{};
    Eigen::Vector3d step = Eigen::Vector3d::Zero();
    for (int round = 0; round < 3; ++round) {
      Eigen::Matrix3d j = jacobian;
      for (std::size_t k = 0; k < 3; ++k)
        if (held[k]) j.col(static_cast<int>(k)).setZero();
      const Eigen::Matrix3d normal = j.transpose() * j + 1e-10 * Eigen::Matrix3d::Identity();
      step = normal.ldlt().solve(j.transpose() * residual);
      bool more = false;
      for (std::size_t k = 0; k < 3; ++k) {
        const double v = step(static_cast<int>(k));
        if (!held[k] && ((x[k] <= lower[k] && v < 0) || (x[k] >= upper[k] && v > 0))) {
          held[k] = true;
          more = true;
        }
      }
      if (!more) break;
    }
    double moved = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const double next = std::max(lower[k], std::min(upper[k], x[k] + step(static_cast<int>(k))));
      moved += std::fabs(next - x[k]);
      x[k] = next;
    }
    if (moved < 1e-13) break;
  }
  return x;
}

}  // namespace

extern "C" long KVS_BlendJointRotation(long manikinId, long jointId, const t3DAngle* a,
                                       const t3DAngle* b, double u, t3DAngle* out) {
  return kvsFrame("KVS_BlendJointRotation", [&] {
    kvsCheckPointers(a, b, out);
    KvsMan& manikin = manikinOf(manikinId);
    Limb limb{kvs_joint(manikin, jointId, true), NSKorvel::NSInterface::BodyPart(nullptr, false),
              {}, {}};
    if (!std::isfinite(u)) RAISE(INVALID_PARAMETER);
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite((*a)[k]) || !std::isfinite((*b)[k])) RAISE(INVALID_PARAMETER);
      (*out)[k] = (1 - u) * (*a)[k] + u * (*b)[k];
    }
    // The joint's degrees of freedom by x, y and z.
    int count = 0;
    for (int i = 0; i < limb.joint.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(limb.joint, i);
      if (k != 0 && count < 3) limb.dofs[static_cast<std::size_t>(count++)] = i;
    }
    if (count < 3) return;
    limb.part = limb.joint.getSuccessorBodyPart();
    if (!limb.part.isValid()) return;
    // Only the parts that begin on this one: the joints of parts further
    // down would make the direction, and so the blend, follow whatever
    // angles the joints beyond (an elbow, a hand) have at the moment.
    for (NSKorvel::NSInterface::BodyPart& next : limb.part.getDirectSuccessors()) {
      IJoint start = next.getStartJoint();
      if (start.isValid()) limb.ends.push_back(start);
    }
    std::array<double, 3> held{}, va{}, vb{}, linear{};
    std::array<int, 3> index{};
    for (std::size_t k = 0; k < 3; ++k) {
      index[k] = KvsJointAngle::getAngleIndex(limb.joint, limb.dofs[k]) - 1;
      held[k] = limb.joint.getCurrentValue(limb.dofs[k]);
      va[k] = (*a)[index[k]] * kToRad;
      vb[k] = (*b)[index[k]] * kToRad;
      linear[k] = (*out)[index[k]] * kToRad;
    }
    limb.set(va);
    const Eigen::Matrix3d fa = limb.frame();
    const Eigen::Vector3d da = limb.ends.empty() ? Eigen::Vector3d::Zero() : limb.direction();
    limb.set(vb);
    const Eigen::Matrix3d fb = limb.frame();
    const Eigen::Vector3d db = limb.ends.empty() ? Eigen::Vector3d::Zero() : limb.direction();
    const Eigen::Quaterniond qa(fa), qb(fb);
    Eigen::Matrix3d target;
    if (da.isZero() || db.isZero()) {
      // No direction of its own (a leaf): the shortest rotation.
      target = qa.slerp(u, qb).toRotationMatrix();
    } else {
      // The body part's direction goes along the great circle from its
      // direction at a to that at b, and its turn about itself changes
      // evenly: the way a limb is lowered or raised, not swung round.
      const Eigen::Quaterniond whole = swing(da, db);
      const Eigen::Quaterniond part = Eigen::Quaterniond::Identity().slerp(u, whole);
      const Eigen::Quaterniond twist = qb * (whole * qa).inverse();  // about db
      const Eigen::AngleAxisd turn(twist);
      double angle = turn.angle();
      if (turn.axis().dot(db) < 0) angle = -angle;
      if (angle > kPi) angle -= 2 * kPi;
      if (angle < -kPi) angle += 2 * kPi;
      const Eigen::Vector3d along = part * da;
      target = (Eigen::AngleAxisd(u * angle, along) * part * qa).toRotationMatrix();
    }
    const std::array<double, 3> x = solveFrame(limb, target, linear);
    limb.set(held);
    for (std::size_t k = 0; k < 3; ++k) (*out)[index[k]] = x[k] * kToDeg;
  });
}

extern "C" long KVS_MoveJoint(long manikinId, long jointId, const t3DAngle* angles, long mode) {
  return kvsFrame("KVS_MoveJoint", [&] {
    kvsCheckPointers(angles);
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    std::vector<std::pair<int, double>> values;
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(joint, i);
      if (k == 0) continue;
      const double v = (*angles)[k - 1] * kToRad;
      if (mode == AM_ABSOLUTE) {
        values.emplace_back(i, v);
      } else if (mode == AM_INCREMENTAL) {
        values.emplace_back(i, joint.getCurrentValue(i) + v);
      } else {
        RAISE(INVALID_APPL_MODE);
      }
    }
    for (const auto& value : values) kvs_set_current_value(joint, value.first, value.second, false);
  });
}

extern "C" long KVS_KeepJointWithinCoupledLimits(long manikinId, long jointId, long* moved) {
  return kvsFrame("KVS_KeepJointWithinCoupledLimits", [&] {
    kvsCheckPointers(moved);
    *moved = 0;
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    NSModelFoundation::BasicManikin* body = manikin.getManikin().getObject();
    if (body == nullptr || joint.getObject() == nullptr) return;
    std::vector<NSModelFoundation::DegreeOfFreedom> dofs;
    std::vector<double> before;
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      if (KvsJointAngle::getAngleIndex(joint, i) == 0) continue;
      dofs.emplace_back(joint.getObject(), i);
      before.push_back(dofs.back().getCurrentValue());
    }
    NSModelFoundation::CoupledLimits::keepWithin(*body, dofs);
    for (std::size_t k = 0; k < dofs.size(); ++k)
      if (dofs[k].getCurrentValue() != before[k]) *moved = 1;
  });
}

extern "C" long KVS_GetJointAngles(long manikinId, long jointId, t3DAngle* angles) {
  return kvsFrame("KVS_GetJointAngles", [&] {
    kvsCheckPointers(angles);
    (*angles)[0] = (*angles)[1] = (*angles)[2] = 0;
    KvsMan& manikin = manikinOf(manikinId);
    readAngles(kvs_joint(manikin, jointId, true), *angles);
  });
}

extern "C" long KVS_SetJointAngles(long manikinId, const tJointAngleList* list, long checkLimits,
                                   long* inLimits) {
  return kvsFrame("KVS_SetJointAngles", [&] {
    kvsCheckPointers(list);
    if (checkLimits != 0) kvsCheckPointers(inLimits);
    KvsMan& manikin = manikinOf(manikinId);
    if (list->count > 0 && (!list->ids || !list->angles)) RAISE(NULL_POINTER);
    const int count = list->count > 0 ? list->count : 0;
    if (checkLimits != 0) {
      for (int e = 0; e < count; ++e) {
        long* flags = inLimits + 3 * e;
        flags[0] = flags[1] = flags[2] = 0;
        IJoint joint = KvsId::getJoint(manikin, list->ids[e]);
        if (!joint.isValid()) continue;
        for (int i = 0; i < joint.getNumDOFs(); ++i) {
          const int k = KvsJointAngle::getAngleIndex(joint, i);
          if (k == 0) continue;
          flags[k - 1] = kvs_set_current_value(joint, i, list->angles[e][k - 1] * kToRad, true);
        }
      }
    }
    for (int e = 0; e < count; ++e) {
      IJoint joint = KvsId::getJoint(manikin, list->ids[e]);
      if (joint.isValid()) writeAngles(joint, list->angles[e]);
    }
  });
}

extern "C" long KVS_GetJointAngleList(long manikinId, tJointAngleList* list) {
  return kvsFrame("KVS_GetJointAngleList", [&] {
    kvsCheckPointers(list);
    registry().checkInitFlag(true);
    KvsList::allocJointListContent(*list, 0);
    KvsMan& manikin = registry().getKvsManikin(manikinId);
    std::vector<IJoint> joints;
    manikin.getManikin().getListOfJoints(manikin.getElementNames(KvsMan::EC_INNER_MODEL), joints);
    if (joints.empty()) return;
    tJointAngleList filled{};
    KvsList::allocJointListContent(filled, static_cast<long>(joints.size()));
    for (std::size_t e = 0; e < joints.size(); ++e) {
      filled.ids[e] = KvsId::getId(joints[e]);
      readAngles(joints[e], filled.angles[e]);
    }
    *list = filled;
  });
}

extern "C" long KVS_GetJointAngleLimits(long manikinId, long jointId, t3DDof* limits) {
  return kvsFrame("KVS_GetJointAngleLimits", [&] {
    kvsCheckPointers(limits);
    *limits = t3DDof{};
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      const int k = KvsJointAngle::getAngleIndex(joint, i);
      if (k == 0) continue;
      double lower = 0;
      double upper = 0;
      joint.getLimits(i, lower, upper);
      limits->dofExists[k - 1] = 1;
      limits->dofMovable[k - 1] = upper > lower ? 1 : 0;
      limits->dofLimits[k - 1][0] = lower * kToDeg;
      limits->dofLimits[k - 1][1] = upper * kToDeg;
    }
  });
}

extern "C" long KVS_SetJointAngleLimits(long manikinId, long jointId, long dof, double min,
                                        double max, long* outside) {
  return kvsFrame("KVS_SetJointAngleLimits", [&]() -> long {
    kvsCheckPointers(outside);
    *outside = 0;
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    const int k = KvsJointAngle::getAngleIndex(dof);
    if (k == 0) RAISE(POSTURE_EVALUATION_FAILED);
    if (!(min >= -180) || !(max <= 180) || !(max >= min)) RAISE(INVALID_DEGREE_OF_FREEDOM);
    int index = -1;
    for (int i = 0; i < joint.getNumDOFs() && index < 0; ++i) {
      if (KvsJointAngle::getAngleIndex(joint, i) == k) index = i;
    }
    if (index < 0) return KVSERR_OK;
    const double lo = min * kToRad;
    const double hi = max * kToRad;
    const double current = joint.getCurrentValue(index);
    if (current < lo || current > hi) *outside = 1;
    joint.setLimits(index, lo, hi);

    // The optimal angle follows the limits into the user-defined model.
    Manikin facade = manikin.getManikin();
    const IPostureModel model = IPostureModel::find(facade.getPostureModel());
    const IProbabilityBasedPostureModel probability(model);
    if (!probability.isValid()) return KVSERR_OK;
    const std::string& dof_name = joint.getDOFName(index);
    const double optimal = probability.getOptimalAngle(dof_name);
    if (optimal >= lo && optimal <= hi) return KVSERR_OK;
    const bool below = optimal < lo;
    IUserDefinedPostureModel user(model);
    if (user.isValid()) {
      user.setOptimalAngle(dof_name, below ? lo : hi);
      return KVSERR_OK;
    }
    return KVS_SetOptimalAngle(manikinId, jointId, dof, below ? min : max);
  });
}
