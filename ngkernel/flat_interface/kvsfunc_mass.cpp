// Mass, centre of gravity, joint moments and maximum forces of a manikin.
#include <string>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_mass.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/body_points.h"

using NSKorvel::NSInterface::IBodyPartCOG;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IMainBodyCOG;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsInterf& registry() { return KvsInterf::getInstance(); }

t3DPoint toPoint(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

// "STE-COG" of the manikin, checked to be its own.
IBodyPoint wholeBodyCog(Manikin& manikin) {
  IBodyPoint point = manikin.findBodyPoint("STE-COG");
  if (!point.isValid()) RAISE(UNKNOWN_ELEMENT_NAME);
  if (!manikin.belongsToManikin(point)) RAISE(NOT_THAT_MANIKIN);
  return point;
}

[[noreturn]] void obsolete() { RAISE(OBSOLETE_KVS_FUNCTION); }

}  // namespace

extern "C" long KVS_CalcBodyMass(long id, double* mass) {
  return kvsFrame("KVS_CalcBodyMass", [&] {
    kvsCheckPointers(mass);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    const IMainBodyCOG cog(wholeBodyCog(manikin));
    // A whole-body point that is not the main body's centre has no mass to
    // give: refused rather than reported as success with nothing written.
    if (!cog.isValid()) RAISE(UNKNOWN_ELEMENT_NAME);
    *mass = cog.getMass();
  });
}

extern "C" long KVS_CalcCOG(long id, t3DPoint* centre) {
  return kvsFrame("KVS_CalcCOG", [&] {
    kvsCheckPointers(centre);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    IBodyPoint point = wholeBodyCog(manikin);
    *centre = toPoint(point.getWorldCoordinates());
  });
}

extern "C" long KVS_CalcMassAndCOG(long id, long mode, const char* element, long* found,
                                   double* mass, t3DPoint* centre) {
  return kvsFrame("KVS_CalcMassAndCOG", [&] {
    const bool wants_centre = mode == KVS_COG_ONLY || mode == KVS_MASS_AND_COG;
    const bool wants_mass = mode == KVS_MASS_ONLY || mode == KVS_MASS_AND_COG;
    if (wants_centre) kvsCheckPointers(centre);
    if (wants_mass) kvsCheckPointers(mass);
    kvsCheckPointers(element, found);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    // A mode outside the three is refused before anything is written.
    if (!wants_centre && !wants_mass) RAISE(INVALID_PARAMETER);
    // The centres live in the manikin's centre-of-gravity container under
    // the element's own name with "-COG".
    std::string owner;
    std::string local;
    try {
      manikin.mapNameToGenName(manikin.mapNameToGenName(element), owner, local);
    } catch (const InterfaceException&) {
      *found = 0;
      return;
    }
    IBodyPoint point = manikin.findBodyPoint(local + "-COG");
    if (!point.isValid()) {
      *found = 0;
      return;
    }
    if (!manikin.belongsToManikin(point)) RAISE(NOT_THAT_MANIKIN);
    if (wants_mass) {
      const IBodyPartCOG cog(point);
      if (cog.isValid()) {
        *mass = cog.getMass();
        *found = 1;
      } else {
        *found = 0;
      }
    }
    if (wants_centre) {
      *centre = toPoint(point.getWorldCoordinates());
      *found = 1;
    }
  });
}

extern "C" long KVS_DefineExternalForce(long, long, const t3DVector*, long*) {
  return kvsFrame("KVS_DefineExternalForce", [] { obsolete(); });
}
extern "C" long KVS_DelExternalForce(long, long) {
  return kvsFrame("KVS_DelExternalForce", [] { obsolete(); });
}
extern "C" long KVS_GetExternalForces(long, tForceList*) {
  return kvsFrame("KVS_GetExternalForces", [] { obsolete(); });
}
extern "C" long KVS_DefineSupportPoint(long, long, long*) {
  return kvsFrame("KVS_DefineSupportPoint", [] { obsolete(); });
}
extern "C" long KVS_DeleteSupportPoint(long, long) {
  return kvsFrame("KVS_DeleteSupportPoint", [] { obsolete(); });
}
extern "C" long KVS_GetSupportPoints(long, tIDList*) {
  return kvsFrame("KVS_GetSupportPoints", [] { obsolete(); });
}
