#include "geomkvs/manipGOData.h"

#include <vector>

#include "geomkvs/gk_alloc.h"

namespace {

// A product that skips trivial factors: 0 with a factor 0, the other factor
// with a factor 1 (most products of a rigid motion).
inline double Mul(double a, double b) {
  if (a == 0.0 || b == 0.0) return 0.0;
  if (a == 1.0) return b;
  if (b == 1.0) return a;
  return a * b;
}

// Four products of one matrix row with (x, y, z, w).
inline double Row(const double* m, double x, double y, double z, double w) {
  return Mul(m[0], x) + Mul(m[1], y) + Mul(m[2], z) + Mul(m[3], w);
}

// Points stored (w, x, y, z) in place.
void TransformPoints(double* q, long long n, const double* m) {
  for (long long i = 0; i < n; ++i, q += 4) {
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    q[1] = Row(m, x, y, z, w);
    q[2] = Row(m + 4, x, y, z, w);
    q[3] = Row(m + 8, x, y, z, w);
    q[0] = Row(m + 12, x, y, z, w);  // computed and dropped
  }
}

// Directions stored (x, y, z, w) in place.
void TransformDirections(double* q, long long n, const double* m) {
  for (long long i = 0; i < n; ++i, q += 4) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    q[0] = Row(m, x, y, z, w);
    q[1] = Row(m + 4, x, y, z, w);
    q[2] = Row(m + 8, x, y, z, w);
    q[3] = Row(m + 12, x, y, z, w);  // computed and dropped
  }
}

void Point(t3DPoint* p, const double* m) {
  double q[4] = {1.0, p->x, p->y, p->z};
  TransformPoints(q, 1, m);
  *p = {q[1], q[2], q[3]};
}

void Direction(double* v, const double* m) {
  double q[4] = {v[0], v[1], v[2], 0.0};
  TransformDirections(q, 1, m);
  v[0] = q[0];
  v[1] = q[1];
  v[2] = q[2];
}

void Direction(t3DVector* v, const double* m) { Direction(&v->x, m); }

// An array of points through one scratch array of homogeneous records.
int PointArray(t3DPoint** rows, const int* rowLengths, int numRows, const double* m) {
  long long total = 0;
  for (int r = 0; r < numRows; ++r) total += rowLengths[r];
  if (total <= 0) return 0;
  double* q = GK_NEW(double, 4 * total);
  if (!q) return KVSERR_OUT_OF_MEM;
  long long k = 0;
  for (int r = 0; r < numRows; ++r)
    for (int j = 0; j < rowLengths[r]; ++j, ++k) {
      const t3DPoint& p = rows[r][j];
      q[4 * k] = 1.0;
      q[4 * k + 1] = p.x;
      q[4 * k + 2] = p.y;
      q[4 * k + 3] = p.z;
    }
  TransformPoints(q, total, m);
  k = 0;
  for (int r = 0; r < numRows; ++r)
    for (int j = 0; j < rowLengths[r]; ++j, ++k)
      rows[r][j] = {q[4 * k + 1], q[4 * k + 2], q[4 * k + 3]};
  geomkvs::FreeArray(&q);
  return 0;
}

int SinglePointArray(t3DPoint* pts, int n, const double* m) { return PointArray(&pts, &n, 1, m); }

// Coefficient 0 as a point, the n further coefficients as directions.
int Coefficients(tCoefficient* first, tCoefficient* const* others, int n, const double* m) {
  Point(reinterpret_cast<t3DPoint*>(first), m);
  if (n <= 0) return 0;
  double* q = GK_NEW(double, 4LL * n);
  if (!q) return KVSERR_OUT_OF_MEM;
  for (int i = 0; i < n; ++i) {
    q[4 * i] = others[i]->u;
    q[4 * i + 1] = others[i]->v;
    q[4 * i + 2] = others[i]->w;
    q[4 * i + 3] = 0.0;
  }
  TransformDirections(q, n, m);
  for (int i = 0; i < n; ++i) *others[i] = {q[4 * i], q[4 * i + 1], q[4 * i + 2]};
  geomkvs::FreeArray(&q);
  return 0;
}

int PolyCurve(tPolyCurve& c, const double* m) {
  for (int s = 0; s < c.numOfSegments; ++s) {
    tPolyCurveSegment& seg = c.segments[s];
    if (seg.order <= 0) continue;
    std::vector<tCoefficient*> list;
    for (int k = 1; k < seg.order; ++k) list.push_back(&seg.weights[k]);
    const int rc = Coefficients(&seg.weights[0], list.data(), seg.order - 1, m);
    if (rc) return rc;
  }
  return 0;
}

int PolySurface(tPolySurface& s, const double* m) {
  for (int i = 0; i < s.numOfSegmentsU; ++i)
    for (int j = 0; j < s.numOfSegmentsV; ++j) {
      tPolySurfacePatch& p = s.segments[i][j];
      if (p.ordU <= 0 || p.ordV <= 0) continue;
      std::vector<tCoefficient*> list;
      for (int a = 0; a < p.ordU; ++a)
        for (int b = 0; b < p.ordV; ++b)
          if (a || b) list.push_back(&p.weights[a][b]);
      const int rc = Coefficients(&p.weights[0][0], list.data(), static_cast<int>(list.size()), m);
      if (rc) return rc;
    }
  return 0;
}

}  // namespace

extern "C" {

int manipulateGeoObjData(kvs_geometry_object* object, const double* m) {
  auto& d = object->data;
  switch (object->type) {
    case GT_POINT:
      Point(&d.point, m);
      return 0;
    case GT_LINE:
      Point(&d.line.p1, m);
      Direction(&d.line.p2, m);
      return 0;
    case GT_LINE_SEGMENT:
      Point(&d.line.p1, m);
      Point(&d.line.p2, m);
      return 0;
    case GT_CIRCLE:
      Point(&d.circle.center, m);
      Direction(&d.circle.majorAxis, m);
      Direction(&d.circle.minorAxis, m);
      return 0;
    case GT_PLANE:
      Point(&d.planePV.point, m);
      Direction(&d.planePV.u, m);
      Direction(&d.planePV.v, m);
      Direction(&d.planePV.normal, m);
      return 0;
    case GT_POLYLINE:
      return SinglePointArray(d.polyline.points, d.polyline.numOfPoints, m);
    case GT_BSPLINE_CURVE:
      return SinglePointArray(d.bsplineCurve.controlPts, d.bsplineCurve.numOfControlPts, m);
    case GT_BSPLINE_SURFACE: {
      tBSplineSurface& s = d.bsplineSurface;
      if (static_cast<long long>(s.numOfControlPtsU) * s.numOfControlPtsV < 1) return 0;
      std::vector<int> lengths(s.numOfControlPtsU, s.numOfControlPtsV);
      return PointArray(s.controlPts, lengths.data(), s.numOfControlPtsU, m);
    }
    case GT_TRIANGLE_LIST:
      return SinglePointArray(d.triangleList.listOfPoints, d.triangleList.numOfPoints, m);
    case GT_POLYNOMIAL_CURVE:
      return PolyCurve(d.polyCurve, m);
    case GT_POLYNOMIAL_SURFACE:
      return PolySurface(d.polySurface, m);
    case GT_CONS:
    case GT_FACE:
      return 0;
    default:
      return KVSERR_NOT_YET_IMPLEMENTED;
  }
}

}  // extern "C"
