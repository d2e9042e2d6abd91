// Target lines and target vectors of restrictions: what the restriction
// editor shows for a restriction in the current posture.  A target line runs
// from the restricted body point to the point of the target measured
// against; a target vector pairs a body part's axis with the direction a
// direction restriction demands.  Nothing is stored: every call computes
// from the facades it is given.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RES_H

#include <utility>

#include "base/vector.h"
#include "ngkernel/flat_interface/kvs_records.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/restrictions.h"

class KvsRes {
 public:
  // The two distance points of a restriction, body point first.
  using Pair = std::pair<Point3d, Point3d>;

  static const KvsRes& getInstance();
  KvsRes(const KvsRes&) = delete;
  KvsRes& operator=(const KvsRes&) = delete;

  // The line type of a restriction (TLT_, 20767 for a force coupling);
  // target and limit-surface restrictions by their restriction type (RT_).
  long getTargetLineType(const NSKorvel::NSInterface::IFixedPointRestriction&) const;
  long getTargetLineType(const NSKorvel::NSInterface::IForceCouplingRestriction&) const;
  long getTargetLineType(const NSKorvel::NSInterface::ITargetRestriction&, long type) const;
  long getTargetLineType(const NSKorvel::NSInterface::ILimitSurfaceRestriction&, long type) const;

  // Point restrictions: the pair and its length, fulfilment now.
  tTargetLine calcTargetLine(const NSKorvel::NSInterface::IFixedPointRestriction& restriction,
                             const Pair& pair) const;
  // A coupling without geometry object has no points (status
  // TLS_UNDEF_DIST_POINTS, not fulfilled); the pair is then not read.
  tTargetLine calcTargetLine(const NSKorvel::NSInterface::IForceCouplingRestriction& restriction,
                             const Pair& pair) const;
  tTargetLine calcTargetLine(const NSKorvel::NSInterface::ITargetRestriction& restriction,
                             const Pair& pair, long type) const;
  // Signed: (body point - target point) · the surface's direction, the one
  // computed now unless the direction is fixed.
  tTargetLine calcTargetLine(NSKorvel::NSInterface::ILimitSurfaceRestriction& restriction,
                             const Pair& pair, long type) const;
  // A limit surface whose distance points the kernel cannot give.
  tTargetLine calcTargetLine(const NSKorvel::NSInterface::ILimitSurfaceRestriction& restriction,
                             long type) const;
  // The line of a link chain: identifier 0, TLT_TARGET_POINT.
  tTargetLine calcTargetLine(const Pair& pair, bool fulfilled) const;

  // The body part's axis chosen by the restriction's axis type (x, y, z);
  // 90008 for any other axis type.
  tTargetVector calcTargetVector(NSKorvel::NSInterface::IDirectionRestriction& restriction,
                                 NSKorvel::NSInterface::BodyPart& part) const;

 private:
  KvsRes() = default;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RES_H
