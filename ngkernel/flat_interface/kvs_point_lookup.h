// Identifiers of body points as the KVS_ functions take them back: a point
// of the manikin asked about, one of another manikin (refused with
// KVSERR_NOT_THAT_MANIKIN), or none (refused with the caller's code).
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_POINT_LOOKUP_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_POINT_LOOKUP_H

#include "ngkernel/flat_interface/kvs_man.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/interface_exception.h"

// The manikin's body point of the identifier (any kind).  90028 when it is
// a live point of another manikin, `missing` when it names none.
NSKorvel::NSInterface::IBodyPoint kvs_own_body_point(
    KvsMan& manikin, long id, NSKorvel::NSInterface::InterfaceException::Errorcode missing);
// The same for reference points: a body point that is no reference point
// counts as none.
NSKorvel::NSInterface::IRefPoint kvs_own_ref_point(
    KvsMan& manikin, long id, NSKorvel::NSInterface::InterfaceException::Errorcode missing);

// The identifier of the first manikin (in ascending order) to which the
// body part belongs; 0 when none does.
long kvs_manikin_of_body_part(const NSKorvel::NSInterface::BodyPart& bodyPart);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_POINT_LOOKUP_H
