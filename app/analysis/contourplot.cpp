// The contour plot's face builder.
#include "app/analysis/contourplot.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/analysis/compskin.h"
#include "app/core/kvmessage.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/motionsil.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/faceboundaries.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"

namespace {

constexpr const char* kTmpPlane = "CTRPLT_TMP_PLANE";
constexpr const char* kTmpCurve = "CTRPLT_TMP_BSP_CRV";
constexpr const char* kTmpSupport = "CTRPLT_TMP_SUPPORT_SURFACE";

// Adds up the distances between consecutive points: (0,0,0), (3,0,0), (3,4,0) give 7. The way from
// the last point back to the first is not added, and fewer than two points give 0.
double Length(const t3DPolygon& p) {
  double s = 0;
  for (int k = 1; k < p.numOfPoints; ++k)
    s += std::sqrt((p.points[k].x - p.points[k - 1].x) * (p.points[k].x - p.points[k - 1].x) +
                   (p.points[k].y - p.points[k - 1].y) * (p.points[k].y - p.points[k - 1].y) +
                   (p.points[k].z - p.points[k - 1].z) * (p.points[k].z - p.points[k - 1].z));
  return s;
}

// A store object (no display object) holding the record, and its name for
// the deletion; 0 on failure.
struct Temp {
  unsigned long id = 0;
  std::string name;
  // Has to be called by hand: a Temp is copied by value, so a destructor would delete the object
  // along with the first copy. A second call does nothing, because id is 0 by then.
  void Drop() {
    if (id) KGS_DeleteByName(name.c_str());
    id = 0;
  }
};
Temp Temporary(const char* name, const kvs_geometry_object& record) {
  Temp t;
  unsigned long local = 0;
  long changed = 0;
  char* unique = nullptr;
  if (KGS_Create(record.type, 0, name, &changed, &local, &t.id, &unique) != 0 || !unique) t.id = 0;
  if (unique) t.name = unique;
  StrFreeF2(&unique, __FILE__, __LINE__);
  if (t.id && KGS_SetData(t.id, &record) != 0) t.Drop();
  return t;
}

}  // namespace

extern "C" {

// The plane, the curves and the support surface enter the store only as temporary objects, because
// the boundary builder takes store ids; they are dropped again before the return.
int KV_ContourPlotCreateFace(int count, const t3DPolygon* lines, const CPlanePV* plane, int counter,
                             long* face) {
  if (face) *face = 0;
  if (count < 1 || !lines || !plane) return 1;
  int outer = 0;
  // The strict comparison keeps the first of equal lines: lengths 4, 9, 9 give outer = 1.
  for (int k = 1; k < count; ++k)
    if (Length(lines[k]) > Length(lines[outer])) outer = k;
  kvs_geometry_object planeRecord{};
  planeRecord.type = GT_PLANE;
  planeRecord.data.planePV = *plane;
  Temp tmpPlane = Temporary(kTmpPlane, planeRecord);
  if (!tmpPlane.id) return 23;
  std::vector<kvs_geometry_object> cons;
  kvs_geometry_object support{};
  Temp supportObj;
  for (int i = 0; i < count; ++i) {
    // Starts at the outer line and wraps round, so with four lines and outer = 2 the order is 2,
    // 3, 0, 1, and cons[0] is the outer boundary.
    const t3DPolygon& line = lines[(outer + i) % count];
    kvs_geometry_object curve{};
    curve.type = GT_BSPLINE_CURVE;
    if (KGSU_CreateBSplineCurveFromPolygonOrd2(&line, &curve.data.bsplineCurve) != 0) {
      // Without the outer boundary there is no support surface for the holes, so the loop ends and
      // the result stays 23. A hole that fails is only skipped.
      if (i == 0) break;
      continue;
    }
    Temp curveObj = Temporary(kTmpCurve, curve);
    DestroyGeoObjCont(&curve);
    if (!curveObj.id) {
      if (i == 0) break;
      continue;
    }
    kvs_geometry_object c{};
    int rc = 0;
    if (i == 0) {
      // The outer curve is laid on the plane and also yields the support surface; the holes are
      // then laid on that surface, so it needs a store object of its own.
      rc = KGSU_CreateSingleCons(curveObj.id, tmpPlane.id, &c, &support);
      if (rc == 0) supportObj = Temporary(kTmpSupport, support);
    } else {
      rc = supportObj.id ? KGSU_CreateSingleCons(curveObj.id, supportObj.id, &c, nullptr) : 23;
    }
    curveObj.Drop();
    if (rc == 0) {
      cons.push_back(c);
    } else {
      DestroyGeoObjCont(&c);
      if (i == 0) break;
    }
  }
  int result = 23;
  // cons can hold the outer boundary although storing the support surface failed, so both are
  // tested.
  if (supportObj.id && !cons.empty()) {
    char name[64];
    std::snprintf(name, sizeof name, "CONTOUR_FACE_%02d", counter);
    long global = 0, local = 0;
    // cons[0] bounds the face and the rest are holes: three boundaries pass 2 and &cons[1], a
    // single one passes 0 and null.
    result = KV_UtilCreateFaceWithNameOnAnyLayer(
        &support, 1, cons.data(), static_cast<int>(cons.size()) - 1,
        cons.size() > 1 ? &cons[1] : nullptr, KV_GetDefaultLayer(2), &global, &local, name, 0,
        KV_GeoUndoIsOpen() ? 1 : 0);
    if (result == 0 || result == 1102) {
      if (face) *face = global;
    } else {
      KV_Message("", KV_SEV_ERROR, KV_MB_OK, 54, nullptr, MSG_PAR_END);
    }
  }
  for (kvs_geometry_object& c : cons) DestroyGeoObjCont(&c);
  DestroyGeoObjCont(&support);
  supportObj.Drop();
  tmpPlane.Drop();
  return result;
}

}  // extern "C"

namespace {
// The motion silhouette builds its faces and skins through these.
struct InstallMotionSilhouetteHooks {
  // Runs during static initialisation, so the hooks are in place without a call from elsewhere.
  InstallMotionSilhouetteHooks() {
    KV_MotionSilhouetteSetAnalysisHooks(KV_ContourPlotCreateFace, KV_ComputeSkin);
  }
} g_installMotionSilhouetteHooks;
}  // namespace
