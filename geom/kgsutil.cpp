// Utilities of the geometry interface: reading and deleting an object by
// its identifier alone, and the plane, line and circle through picked
// points.
#include "base/kgsconvutil.h"
#include "base/matfunc.h"
#include "base/refroutines.h"
#include "base/str.h"
#include "geom/kgs.h"

extern "C" {

long KGSU_GetData(unsigned long id, kvs_geometry_object* record) {
  long type = 0;
  unsigned long local = 0;
  KGS_GetLocalIndex(id, &type, &local);
  return KGS_GetData(type, id, record);
}

long KGSU_DeleteByIndex(unsigned long id) {
  char* name = nullptr;
  KGS_GetName(id, &name);
  const long code = name != nullptr && name[0] != '\0' ? KGS_DeleteByName(name) : 0;
  StrFreeF2(&name, "kgsutil", __LINE__);
  return code;
}

long KGSU_ComputePlaneThroughPoints(const tPointList* points, kvs_geometry_object* plane) {
  if (points == nullptr || plane == nullptr) return KVSERR_NULL_POINTER;
  if (plane->type != GT_PLANE || points->count != 3 || points->points == nullptr)
    return KVSERR_INVALID_PARAMETER;
  const t3DPoint* p = points->points;
  CPlanePV pv{};
  int indicator = 0, error = 0;
  rbre3p(&p[0].x, &p[1].x, &p[2].x, &pv.point.x, &pv.u.x, &pv.v.x, &indicator, &error);
  if (error != 0) return error;
  if (indicator == 1 || indicator == 2) return KVSERR_INVALID_PARAMETER;
  MAT_CrossProduct(&pv.normal.x, &pv.u.x, &pv.v.x);
  return KGSPlaneToCPlanePV(&pv, &plane->data.planePV);
}

long KGSU_ComputeLineThroughPoints(const tPointList* points, kvs_geometry_object* line) {
  if (points == nullptr || line == nullptr) return KVSERR_NULL_POINTER;
  if (line->type != GT_LINE || points->count != 2 || points->points == nullptr)
    return KVSERR_INVALID_PARAMETER;
  const t3DPoint* p = points->points;
  CLine l{};
  int indicator = 0, error = 0;
  rbrg2p(&p[0].x, &p[1].x, &l.p1.x, &l.p2.x, &indicator, &error);
  if (error != 0) return error;
  if (indicator == 1) return KVSERR_INVALID_PARAMETER;
  return KGSLineToCLine(&l, &line->data.line);
}

long KGSU_ComputeCircleThroughPoints(const tPointList* points, double* radius, t3DPoint* centre) {
  if (points == nullptr || radius == nullptr || centre == nullptr) return KVSERR_NULL_POINTER;
  if (points->count != 3 || points->points == nullptr) return KVSERR_INVALID_PARAMETER;
  const t3DPoint* p = points->points;
  t3DPoint c{};
  int indicator = 0, error = 0;
  rbrmk3(&p[0].x, &p[1].x, &p[2].x, &c.x, radius, &indicator, &error);
  if (error != 0) return error;
  if (indicator == 1 || indicator == 2) return KVSERR_INVALID_PARAMETER;
  *centre = c;
  return 0;
}

}  // extern "C"
