// Mass, centre of gravity, joint moments and maximum forces of a manikin.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/matrix_NxM.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_force_debug.h"
#include "ngkernel/flat_interface/kvs_func_mass.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_point_lookup.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/body_points.h"

using NSKorvel::NSInterface::IBodyPartCOG;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IForceAnalysis;
using NSKorvel::NSInterface::IJoint;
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

t3DVector toVector(const Vector3d& v) { return t3DVector{v.x(), v.y(), v.z()}; }

// The manikin's joint of the identifier: 90028 for another manikin's point,
// 90014 for an identifier that names no joint of this one.
IJoint ownJoint(KvsMan& record, long id) {
  const IJoint joint(kvs_own_body_point(record, id, InterfaceException::INVALID_JOINT_ID));
  if (!joint.isValid()) RAISE(INVALID_JOINT_ID);
  return joint;
}

}  // namespace

int kvs_force_analysis_debug_level() {
  char value[64];
  // A value too long for the buffer is no decimal integer either.
  if (EnvGet("KORVEL_FORCE_ANALYSIS_DEBUG_LEVEL", value, sizeof value) != 0) {
    return BsxUtil_EnvIsSet("KORVEL_FORCE_ANALYSIS_DEBUG_LEVEL") ? 1 : 0;
  }
  int level = 1;
  StrToInt(value, &level);  // unchanged unless the value is a number
  return level;
}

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

extern "C" long KVS_GetJointMoments(long id, long jointId, t3DVector* forceMoment,
                                    t3DVector* recedingMoment, tMatrixNxM* grid, double* maxMoment,
                                    double* maxMaxMoment) {
  return kvsFrame("KVS_GetJointMoments", [&] {
    kvsCheckPointers(forceMoment, recedingMoment, grid, maxMoment, maxMaxMoment);
    registry().checkInitFlag(true);
    KvsMan& record = registry().getKvsManikin(id);
    IJoint joint = ownJoint(record, jointId);
    // Negative counts are refused like empty ones, before any cell is read.
    if (grid->n <= 0 || grid->m <= 0 || grid->a == nullptr) RAISE(INVALID_PARAMETER);
    IForceAnalysis analysis(record.getManikin(), 0);
    // Everything is computed before anything is written.
    const Vector3d weight = analysis.getForceBasedMoment(joint);
    const Vector3d receding = analysis.getRecedingMoment(joint, false);
    std::vector<std::vector<double>> table;
    analysis.getMaxMomentsOverGrid(joint, grid->n, grid->m, table);
    const double maximum = analysis.getMaximumMoment(joint, weight);
    const double largest = analysis.getMaxMaxMoment(joint);
    *forceMoment = toVector(weight);
    *recedingMoment = toVector(receding);
    for (int i = 0; i < grid->n; ++i) {
      for (int j = 0; j < grid->m; ++j) grid->a[i][j] = table[i][j];
    }
    *maxMoment = maximum;
    *maxMaxMoment = largest;
  });
}

extern "C" long KVS_GetMaxForce(long id, long jointId, long bodyPointId, const t3DVector* direction,
                                double* passive, double* active, t3DVector* force, long* count,
                                tMaxForceJointMoment** entries) {
  return kvsFrame("KVS_GetMaxForce", [&] {
    kvsCheckPointers(direction, passive, active, force, count, entries);
    registry().checkInitFlag(true);
    KvsMan& record = registry().getKvsManikin(id);
    const IJoint joint = ownJoint(record, jointId);
    const IBodyPoint point =
        kvs_own_body_point(record, bodyPointId, InterfaceException::CHAIN_TRANSFORMATION_FAILED);
    // The analysis takes any finite direction; one with a component that
    // is not a number or infinite has none.  A direction so long that its
    // length overflows is scaled down first (the analysis normalises it).
    Vector3d u = KvsEnum::mapVector(*direction);
    if (!std::isfinite(u.x()) || !std::isfinite(u.y()) || !std::isfinite(u.z())) {
      RAISE(INVALID_DIRECTION_VECTOR);
    }
    if (!std::isfinite(u.length())) {
      u = u / std::max({std::fabs(u.x()), std::fabs(u.y()), std::fabs(u.z())});
    }
    const IForceAnalysis analysis(record.getManikin(), kvs_force_analysis_debug_level());
    double passive_force = 0.0;
    double active_force = 0.0;
    Vector3d difference;
    std::vector<IForceAnalysis::PerJointMoments> rows;
    analysis.computeMaxForce(joint, point, u, passive_force, active_force, difference, rows);
    // A chain without rows gives no array rather than a failed allocation
    // of nothing (the analysis refuses such a chain itself today).
    tMaxForceJointMoment* array = nullptr;
    if (!rows.empty()) {
      array = static_cast<tMaxForceJointMoment*>(
          MemAllocF2(rows.size() * sizeof(tMaxForceJointMoment), kModule, __LINE__));
      if (array == nullptr) RAISE(OUT_OF_MEM);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        array[i].jointId = KvsId::getId(rows[i].joint);
        array[i].moment = toVector(rows[i].moment);
        array[i].maxMoment = rows[i].value;
      }
    }
    *passive = passive_force;
    *active = active_force;
    *force = toVector(difference);
    *count = static_cast<long>(rows.size());
    *entries = array;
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
