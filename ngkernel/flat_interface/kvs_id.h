// Identifiers of the kernel objects that the flat interface hands out: for
// restrictions their creation number (never reused within the process),
// for the other kinds the address of the object behind the facade, as a
// long.  An identifier is
// taken back only when it names a live object of the asked kind of that
// manikin; any other number (a deleted object, another manikin's, another
// kind's, a random one) gives an invalid facade, which the callers turn
// into their codes.  Nothing is dereferenced before it is found among the
// manikin's live objects.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ID_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ID_H

#include "ngkernel/flat_interface/kvs_man.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/restrictions.h"
#include "ngkernel/interface/surfaces.h"
#include "ngkernel/interface/target_geometry.h"

class KvsId {
 public:
  static long getId(const NSKorvel::NSInterface::BodyPart& part);
  static long getId(const NSKorvel::NSInterface::IBodyPoint& point);
  static long getId(const NSKorvel::NSInterface::IRestriction& restriction);
  static long getId(const NSKorvel::NSInterface::ITargetObject& object);
  static long getId(const NSKorvel::NSInterface::IManSurf& surface);

  // The target object of the geometry archive whose address is `id`, or an
  // invalid facade (0 and every number that names no archived object).
  static NSKorvel::NSInterface::ITargetObject getGeometryObject(long id);

  static NSKorvel::NSInterface::BodyPart getBodyPart(KvsMan& manikin, long id);
  // Any body point of the manikin: the inner model's skeleton points and the
  // points of every attached object.
  static NSKorvel::NSInterface::IBodyPoint getBodyPoint(KvsMan& manikin, long id);
  // The body point narrowed to its kind: invalid when it is of another.
  static NSKorvel::NSInterface::IJoint getJoint(KvsMan& manikin, long id);
  static NSKorvel::NSInterface::ISkinPoint getSkinPoint(KvsMan& manikin, long id);
  static NSKorvel::NSInterface::IRefPoint getRefPoint(KvsMan& manikin, long id);
  // A skin surface of one of the manikin's body parts; invalid for any
  // other number.
  static NSKorvel::NSInterface::IManSurf getManSurf(KvsMan& manikin, long id);

  // A restriction of the manikin's task; invalid for any other number (a
  // deleted restriction, another manikin's, 0).  The typed getters narrow
  // it: a restriction of another kind gives an invalid facade too.
  static NSKorvel::NSInterface::IRestriction getRestriction(KvsMan& manikin, long id);
  static NSKorvel::NSInterface::ITargetRestriction getTargetRestriction(KvsMan& manikin, long id);
  static NSKorvel::NSInterface::IFixedPointRestriction getFixedPointRestriction(KvsMan& manikin,
                                                                                long id);
  static NSKorvel::NSInterface::IStiffJointRestriction getStiffJointRestriction(KvsMan& manikin,
                                                                                long id);
  static NSKorvel::NSInterface::ILimitSurfaceRestriction getLimitSurfaceRestriction(KvsMan& manikin,
                                                                                    long id);
  static NSKorvel::NSInterface::IGraspRestriction getGraspRestriction(KvsMan& manikin, long id);
  static NSKorvel::NSInterface::IDirectionRestriction getDirectionRestriction(KvsMan& manikin,
                                                                              long id);
  static NSKorvel::NSInterface::IExtendedGraspRestriction getExtendedGraspRestriction(
      KvsMan& manikin, long id);
  static NSKorvel::NSInterface::IBalanceRestriction getBalanceRestriction(KvsMan& manikin, long id);
  static NSKorvel::NSInterface::ITorsoAngleRestriction getTorsoAngleRestriction(KvsMan& manikin,
                                                                                long id);
  static NSKorvel::NSInterface::ILumbarCurvatureRestriction getLumbarCurvatureRestriction(
      KvsMan& manikin, long id);
  static NSKorvel::NSInterface::IStiffLumbarSpineRestriction getStiffLumbarSpineRestriction(
      KvsMan& manikin, long id);
  static NSKorvel::NSInterface::IForceCouplingRestriction getForceCouplingRestriction(
      KvsMan& manikin, long id);
  // The restriction of any manikin of the interface whose identifier is
  // `id`: looked for in the tasks of the registered manikins, so that a
  // deleted or never issued number gives an invalid facade.
  static NSKorvel::NSInterface::IRestriction getRestriction(long id);
  // The restriction narrowed to the facade's kind (IBalanceRestriction
  // ...): invalid for a restriction of another kind.
  template <class Facade>
  static Facade getRestrictionOf(long id) {
    return Facade(getRestriction(id));
  }
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ID_H
