// Directions and point pairs of geometry objects.
#include "app/toolkit/geodir.h"

#include "geom/evalbyid.h"
#include "geom/kgs.h"
#include "geom/offsets.h"
#include "geomkvs/CreateConeFromPolygons.h"

namespace {

void Diff(const t3DPoint& a, const t3DPoint& b, double* out) {
  out[0] = b.x - a.x;
  out[1] = b.y - a.y;
  out[2] = b.z - a.z;
}
void Set(const t3DPoint& a, double* out) {
  out[0] = a.x;
  out[1] = a.y;
  out[2] = a.z;
}

// The store's identifier of the record's curve when the store judges it
// straight.
bool StraightCurve(const kvs_geometry_object* record, unsigned long* id) {
  unsigned long local = 0;
  long type = 0, notFound = 1;
  if (!record->name || KGS_GetTypeAndIdsByName(record->name, &local, &type, id, &notFound) != 0 ||
      notFound)
    return false;
  int flag = 0;
  return KGS_CheckIfCurveIsStraight(*id, &flag, 10.0) == 0 && flag == 1;
}

}  // namespace

extern "C" {

int KV_ObjectSpecifiesDirection(const kvs_geometry_object* record, double* direction) {
  if (!record || !direction) return 0;
  switch (record->type) {
    case GT_LINE:
      Set(record->data.line.p2, direction);
      return 1;
    case GT_LINE_SEGMENT:
      Diff(record->data.line.p1, record->data.line.p2, direction);
      return 1;
    case GT_POLYLINE:
      if (record->data.polyline.numOfPoints != 2 || !record->data.polyline.points) return 0;
      Diff(record->data.polyline.points[0], record->data.polyline.points[1], direction);
      return 1;
    case GT_PLANE:
      Set(record->data.planePV.normal, direction);
      return 1;
    case GT_POLYNOMIAL_CURVE: {
      unsigned long id = 0;
      const tPolyCurve& c = record->data.polyCurve;
      if (c.numOfSegments < 1 || !c.limits || !StraightCurve(record, &id)) return 0;
      t3DPoint a{}, b{};
      if (EvalPolyCurve(record, c.limits[0], &a) != 0 ||
          EvalPolyCurve(record, c.limits[c.numOfSegments], &b) != 0)
        return 0;
      Diff(a, b, direction);
      return 1;
    }
    case GT_BSPLINE_CURVE: {
      unsigned long id = 0;
      if (!StraightCurve(record, &id)) return 0;
      t3DPoint a{}, b{};
      const tBSplineCurve& c = record->data.bsplineCurve;
      if (EvalBSplineCurveById(id, c.tmin, &a) != 0 || EvalBSplineCurveById(id, c.tmax, &b) != 0)
        return 0;
      Diff(a, b, direction);
      return 1;
    }
    case GT_CONS: {
      unsigned long id = 0;
      const tCurveOnSurface& c = record->data.cons;
      if (c.numKnots < 1 || !c.knots || !StraightCurve(record, &id)) return 0;
      t3DPoint a{}, b{};
      if (EvalConS3DById(id, c.knots[0], &a) != 0 ||
          EvalConS3DById(id, c.knots[c.numKnots - 1], &b) != 0)
        return 0;
      Diff(a, b, direction);
      return 1;
    }
    default:
      return 0;
  }
}

int KV_ObjectSpecifiesDistance(const kvs_geometry_object* record, double* first, double* second) {
  if (!record || !first || !second) return 0;
  if (record->type == GT_LINE_SEGMENT) {
    Set(record->data.line.p1, first);
    Set(record->data.line.p2, second);
    return 1;
  }
  if (record->type == GT_POLYLINE && record->data.polyline.numOfPoints == 2 &&
      record->data.polyline.points) {
    Set(record->data.polyline.points[0], first);
    Set(record->data.polyline.points[1], second);
    return 1;
  }
  return 0;
}

}  // extern "C"
