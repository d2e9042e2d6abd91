#include "ngkernel/flat_interface/kvs_id.h"

#include <cstdint>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/task.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

using namespace NSKorvel::NSInterface;

namespace {

long address(const void* object) {
  return static_cast<long>(reinterpret_cast<std::intptr_t>(object));
}

}  // namespace

long KvsId::getId(const BodyPart& part) { return address(part.getObject()); }
long KvsId::getId(const IBodyPoint& point) { return address(point.getObject()); }

// A restriction's identifier is its creation number (Restriction::getSerial,
// from 1 on, never reused in the process), not its address: an address
// comes back for the next object the allocator puts there, so a deleted
// restriction's identifier could name a new one, and the numbers would
// depend on the allocator.
long KvsId::getId(const IRestriction& restriction) {
  const auto* object = restriction.getObject();
  return object ? static_cast<long>(object->getSerial()) : 0;
}
long KvsId::getId(const ITargetObject& object) { return address(object.getObject()); }
long KvsId::getId(const IManSurf& surface) { return address(surface.getObject()); }

ITargetObject KvsId::getGeometryObject(long id) {
  if (id != 0) {
    for (auto& object : NSCommonCode::NSPosturePrediction::GeometryArchive::getInstance()) {
      if (address(&object) == id) return ITargetObject(&object, false);
    }
  }
  return ITargetObject(nullptr, false);
}

BodyPart KvsId::getBodyPart(KvsMan& kvs_manikin, long id) {
  if (id != 0) {
    Manikin manikin = kvs_manikin.getManikin();
    std::vector<BodyPart> parts;
    manikin.getListOfSimpleBodyParts(parts);
    for (const BodyPart& part : parts) {
      if (getId(part) == id) return part;
    }
  }
  return BodyPart(nullptr, false);
}

IBodyPoint KvsId::getBodyPoint(KvsMan& manikin, long id) {
  return IBodyPoint(manikin.findBodyPoint(id), false);
}

IJoint KvsId::getJoint(KvsMan& manikin, long id) { return IJoint(getBodyPoint(manikin, id)); }
ISkinPoint KvsId::getSkinPoint(KvsMan& manikin, long id) {
  return ISkinPoint(getBodyPoint(manikin, id));
}
IRefPoint KvsId::getRefPoint(KvsMan& manikin, long id) {
  return IRefPoint(getBodyPoint(manikin, id));
}

IManSurf KvsId::getManSurf(KvsMan& kvs_manikin, long id) {
  if (id != 0) {
    auto& manikin = *kvs_manikin.getManikin().getObject();
    for (auto it = manikin.begin<NSModelFoundation::SurfDescr>();
         it != manikin.end<NSModelFoundation::SurfDescr>(); ++it) {
      if (address(&*it) == id) return IManSurf(&*it, false);
    }
  }
  return IManSurf(nullptr, false);
}

IRestriction KvsId::getRestriction(KvsMan& kvs_manikin, long id) {
  if (id != 0) {
    NSCommonCode::NSPosturePrediction::RestrSet* set =
        kvs_manikin.getManikin().getTask().getObject();
    if (set) {
      for (auto& restriction : *set) {
        if (static_cast<long>(restriction.getSerial()) == id)
          return IRestriction(&restriction, false);
      }
    }
  }
  return IRestriction(nullptr, false);
}

IRestriction KvsId::getRestriction(long id) {
  if (id != 0 && id != -1) {
    KvsInterf& registry = KvsInterf::getInstance();
    for (long manikin_id : registry.getAllManikinIds()) {
      try {
        IRestriction found = getRestriction(registry.getKvsManikin(manikin_id), id);
        if (found.isValid()) return found;
      } catch (const InterfaceException&) {
        // a manikin without task holds no restriction
      }
    }
  }
  return IRestriction(nullptr, false);
}

#define KVS_TYPED_RESTRICTION(Facade, getter) \
  Facade KvsId::getter(KvsMan& manikin, long id) { return Facade(getRestriction(manikin, id)); }
KVS_TYPED_RESTRICTION(ITargetRestriction, getTargetRestriction)
KVS_TYPED_RESTRICTION(IFixedPointRestriction, getFixedPointRestriction)
KVS_TYPED_RESTRICTION(IStiffJointRestriction, getStiffJointRestriction)
KVS_TYPED_RESTRICTION(ILimitSurfaceRestriction, getLimitSurfaceRestriction)
KVS_TYPED_RESTRICTION(IGraspRestriction, getGraspRestriction)
KVS_TYPED_RESTRICTION(IDirectionRestriction, getDirectionRestriction)
KVS_TYPED_RESTRICTION(IExtendedGraspRestriction, getExtendedGraspRestriction)
KVS_TYPED_RESTRICTION(IBalanceRestriction, getBalanceRestriction)
KVS_TYPED_RESTRICTION(ITorsoAngleRestriction, getTorsoAngleRestriction)
KVS_TYPED_RESTRICTION(ILumbarCurvatureRestriction, getLumbarCurvatureRestriction)
KVS_TYPED_RESTRICTION(IStiffLumbarSpineRestriction, getStiffLumbarSpineRestriction)
KVS_TYPED_RESTRICTION(IForceCouplingRestriction, getForceCouplingRestriction)
#undef KVS_TYPED_RESTRICTION
