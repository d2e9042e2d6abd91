// Points from selections and closest points along the view.
#include "app/toolkit/pointpick.h"

#include "app/core/appcntxt.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/pickpred.h"
#include "base/baseutils.h"
#include "geom/kgs.h"
#include "geom/measure.h"
#include "graphic/kdsview.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

tWspContext* CurrentWorkspace(tAppCntxt** context) {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0 || !c || !c->workspace) return nullptr;
  if (context) *context = c;
  return KV_WspOfInput(c->workspace);
}

int ClosestPointAlongView(const double* point, KDS_View view, unsigned long object, double* out) {
  float dir[6], planes[3];
  if (KDS_View_InqDirection(view, dir) != 0 || KDS_View_InqPlanes(view, planes) != 0) return 1;
  const double shift = static_cast<double>(planes[2]) - planes[0];
  double start[3], back[3];
  for (int k = 0; k < 3; ++k) {
    start[k] = point[k] + shift * dir[k];
    back[k] = -static_cast<double>(dir[k]);
  }
  return KGSU_CalcClosestPointInDirection(start, back, object, out) == 0 ? 0 : 1;
}

}  // namespace

extern "C" {

int KV_GetPointFromSelection(int useCursor, const KDS_InputList* selection, double* point,
                             int* found) {
  if (!selection || !point || !found) return 3;
  *found = 0;
  const KDS_InputElem* first = selection->count > 0 ? selection->first : nullptr;
  if (!first) {
    if (!useCursor) return 0;
    tAppCntxt* context = nullptr;
    if (!CurrentWorkspace(&context)) return 1;
    if (KV_GetWorldCoordinates(context, &point[0], &point[1], &point[2]) != 0) return 1;
    *found = 1;
    return 0;
  }
  if (KV_Pick_IsEnvSel(first)) {
    const KDS_EnvironSelection& e = first->payload.environ;
    if (e.payloadKind != 0 || e.storeType != GT_POINT) return 0;
    kvs_geometry_object record{};
    const long rc = KGS_GetData(GT_POINT, static_cast<unsigned long>(e.storeId), &record);
    const t3DPoint p = record.data.point;
    DestroyGeoObjCont(&record);
    if (rc != 0) return 56;
    point[0] = p.x, point[1] = p.y, point[2] = p.z;
    *found = 1;
    return 0;
  }
  if (first->kind == KDS_INPUT_MANIKIN && KV_Pick_IsPointSel(&first->payload.manikin)) {
    const KDS_ManikinSelection& m = first->payload.manikin;
    long id = 0;
    t3DPoint p{};
    if (!m.name || KVS_MapName2Id(m.manId, MPM_BODYPOINT, m.name, &id) != 0 ||
        KVS_GetBodyPointCoords(m.manId, id, &p) != 0)
      return 55;
    point[0] = p.x, point[1] = p.y, point[2] = p.z;
    *found = 1;
  }
  return 0;
}

int KV_GetPointClosestPointOnObject(const double* point, unsigned long object, double* out) {
  if (!point || !out) return 3;
  tWspContext* workspace = CurrentWorkspace(nullptr);
  if (!workspace) return 1;
  return ClosestPointAlongView(point, workspace->view, object, out);
}

int KV_GetPointClosestOnObject(long type, unsigned long localIndex, double* out) {
  if (!out) return 3;
  tAppCntxt* context = nullptr;
  tWspContext* workspace = CurrentWorkspace(&context);
  if (!workspace) return 1;
  double p[3];
  unsigned long global = 0;
  if (KV_GetWorldCoordinates(context, &p[0], &p[1], &p[2]) != 0 ||
      KGS_GetGlobalIndex(type, localIndex, &global) != 0)
    return 1;
  return ClosestPointAlongView(p, workspace->view, global, out);
}

}  // extern "C"
