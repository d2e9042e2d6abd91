// Joint animation arcs and the standard link chain.
#include <string>

#include "ngkernel/flat_interface/kvs_anim_arc.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_animarcs.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_point_lookup.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_shared.h"

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsMan& manikinOf(long id) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(id);
}

// The body point of the identifier: 90028 when it is another manikin's,
// else 90064 when it names none.
IBodyPoint bodyPoint(KvsMan& manikin, long id) {
  return kvs_own_body_point(manikin, id, InterfaceException::CHAIN_TRANSFORMATION_FAILED);
}

}  // namespace

extern "C" long KVS_CalcJointAnimArcs(long manikinId, long jointId, tManAnimArcs* arcs) {
  return kvsFrame("KVS_CalcJointAnimArcs", [&] {
    kvsCheckPointers(arcs);
    KvsMan& manikin = manikinOf(manikinId);
    IJoint joint = kvs_joint(manikin, jointId, true);
    KvsAnimArc::getInstance().calcAnimArcs(manikin, joint, *arcs);
  });
}

extern "C" long KVS_AnimLinkChain(long manikinId, long jointId, long bodyPointId,
                                  const kvs_geometry_object* target) {
  return kvsFrame("KVS_AnimLinkChain", [&] {
    kvsCheckPointers(target);
    KvsMan& manikin = manikinOf(manikinId);
    kvs_joint(manikin, jointId, true);
    bodyPoint(manikin, bodyPointId);
    bool healed = false;
    KvsGeoObjects::getInstance().createObject(target, healed);
    manikin.setLinkChain(jointId, bodyPointId, target->name ? target->name : "");
    if (healed) RAISE(TARGET_OBJECT_HEALED);
  });
}
