// Sight curves: the cone from the eye through the sight limit, stored for
// the call, cut with the target.
#include "miscgeom/SightLimit.h"

#include <cmath>
#include <cstring>

#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geom/measure.h"
#include "geom/offsets.h"
#include "geomkvs/CreateCone.h"

namespace {

constexpr const char* kModule = "SightLimit.cxx";

using Record = ScopedGeoObject;

}  // namespace

extern "C" int CreateSightCurves(double eyeX, double eyeY, double eyeZ, unsigned long limit,
                                 unsigned long target, int* count, kvs_geometry_object** curves) {
  *count = 0;
  *curves = nullptr;
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(limit, &type, &local) != 0 || type != GT_BSPLINE_CURVE) return 1;
  Record data;
  if (KGS_GetData(GT_BSPLINE_CURVE, limit, &data.r) != 0) return 1;
  const tBSplineCurve& c = data.r.data.bsplineCurve;
  if (c.numOfControlPts < 1 || c.controlPts == nullptr) return 1;

  // The limit's centre: the mean of its control points, weighted for a
  // rational curve.
  const bool weighted = c.bspType != BT_POLYNOMIAL && c.weights != nullptr;
  double centre[3] = {0, 0, 0}, total = 0;
  for (int i = 0; i < c.numOfControlPts; ++i) {
    const double w = weighted ? c.weights[i] : 1.0;
    centre[0] += w * c.controlPts[i].x;
    centre[1] += w * c.controlPts[i].y;
    centre[2] += w * c.controlPts[i].z;
    total += w;
  }
  if (!(std::fabs(total) > 0)) return 2;
  for (double& v : centre) v /= total;

  const double eye[3] = {eyeX, eyeY, eyeZ};
  const double dir[3] = {centre[0] - eyeX, centre[1] - eyeY, centre[2] - eyeZ};
  double seen[3] = {0, 0, 0};
  if (KGSU_CalcClosestPointInDirection(eye, dir, target, seen) != 0) return 2;
  const double reach =
      std::sqrt((seen[0] - eyeX) * (seen[0] - eyeX) + (seen[1] - eyeY) * (seen[1] - eyeY) +
                (seen[2] - eyeZ) * (seen[2] - eyeZ));
  const double length = 2.0 * reach + 2000.0;

  Record cone;
  {
    Record plain;
    if (KGSU_GetData(limit, &plain.r) != 0 || plain.r.type != GT_BSPLINE_CURVE) return 3;
    // Every control point is moved by one factor along its ray from the
    // eye, so the surface is the exact cone through the curve (moving each
    // one by a length of its own bends the rows off the cone).  The factor
    // takes the ray through the centre out to the cone's length; the cone
    // starts right at the eye.
    const double toCentre = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (!(toCentre > 0)) return 3;
    if (KGSU_CreateConeWithClipping(t3DPoint{eyeX, eyeY, eyeZ}, &plain.r.data.bsplineCurve, 0.0,
                                    length / toCentre, 1, &cone.r, 1) != 0)
      return 3;
  }
  long changed = 0;
  unsigned long id = 0;
  char* name = nullptr;
  if (KGS_Create(GT_BSPLINE_SURFACE, 10, "SIGHT_CONE_TMP", &changed, &local, &id, &name) != 0 ||
      name == nullptr) {
    StrFreeF2(&name, kModule, __LINE__);
    return 3;
  }
  if (KGS_SetData(id, &cone.r) != 0) {
    KGS_DeleteByName(name);
    StrFreeF2(&name, kModule, __LINE__);
    return 3;
  }
  KGSU_IntersectObjects(target, id, count, curves);
  const long deleted = KGS_DeleteByName(name);
  StrFreeF2(&name, kModule, __LINE__);
  return deleted != 0 ? 5 : 0;
}
