// The animation arcs of a joint: for each rotational degree of freedom the
// circle on which the next body point of the limb below the joint travels.
// Stateless.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ANIM_ARC_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ANIM_ARC_H

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/flat_interface/kvs_func_animarcs.h"
#include "ngkernel/flat_interface/kvs_man.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"

class KvsAnimArc {
 public:
  // The radius of the display arc, and the length the scaled arcs are
  // brought to.
  static constexpr double kReferenceLength = 400.0;
  // A point this close to an axis lies on it (radians, and mm for radii).
  static constexpr double kOnAxis = 0.000017453293;

  static const KvsAnimArc& getInstance();
  KvsAnimArc(const KvsAnimArc&) = delete;
  KvsAnimArc& operator=(const KvsAnimArc&) = delete;

  // All six arcs of the joint in the manikin's current posture.  90070 when
  // the joint's successor body part carries no point (`arcs` unchanged).
  void calcAnimArcs(KvsMan& manikin, NSKorvel::NSInterface::IJoint& joint,
                    tManAnimArcs& arcs) const;
  // The joint's angles and arcs on standard output.
  void printAnimArcs(const NSKorvel::NSInterface::IJoint& joint, const tManAnimArcs& arcs) const;

  // length / |v|.
  double lengthFactor(double length, const Vector3d& v) const;
  // Components with 0 < |c| < 1e-10 become exactly 0.
  void snapToZero(Vector3d& v) const;
  // Stores the arc at `index` as computed (angles in radians, stored in
  // degrees) and marks it valid.
  void setArc(tManAnimArcs& arcs, int index, tAnimArc arc, double offset) const;
  // An arc of zeros.
  tAnimArc clearArc() const;
  void setInvalidArc(tManAnimArcs& arcs, int index) const;

 private:
  KvsAnimArc() = default;

  // The indices of the joint's x, y and z degrees of freedom, -1 for none.
  void getJointDoFs(const NSKorvel::NSInterface::IJoint& joint, int& px, int& py, int& pz) const;
  // The rotation of the joint's axis (0 x, 1 y, 2 z) by the current value
  // of its degree of freedom; the identity without one.
  Matrix3d axisRotation(const NSKorvel::NSInterface::IJoint& joint, int axis, int dof) const;
  // The body point of the part chosen to show the arcs, and its coordinates
  // in `system`.  90070 when the part carries none.
  void getNextBodypoint(KvsMan& manikin, const NSKorvel::NSInterface::BodyPart& part,
                        NSKorvel::NSInterface::ICoordSys& system, long& id, Point3d& local) const;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ANIM_ARC_H
