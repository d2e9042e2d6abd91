// Small geometry of the display.
#include "graphic/kdsmath.h"

#include <algorithm>
#include <cmath>

#include "base/matfunc.h"
#include "geom/evalbyid.h"
#include "graphic/kdserror.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

int32_t normalize(float* v, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += static_cast<double>(v[i]) * v[i];
  const double length = std::sqrt(sum);
  if (length < 1e-6) return KDS_ERR_VECTOR_INVALID;
  if (length < 0.999999 || length > 1.000001) {
    for (int i = 0; i < n; ++i) v[i] = static_cast<float>(v[i] / length);
  }
  return KDS_OK;
}

bool hasPoints(const KDS_Polyline* line) {
  return line != nullptr && line->count > 0 && line->points != nullptr;
}

double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

extern "C" {

int32_t KDS_Normalize_Vector3D(float* v) { return v ? normalize(v, 3) : KDS_NULL_POINTER_ASSIGNED; }

int32_t KDS_Normalize_Vector2D(float* v) { return v ? normalize(v, 2) : KDS_NULL_POINTER_ASSIGNED; }

int32_t KDS_CrossProduct(const float* a, const float* b, float* r) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  r[0] = x;
  r[1] = y;
  r[2] = z;
  return KDS_OK;
}

double KDS_VectorNorm_2D(const float* v) {
  return std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1]);
}

double KDS_VectorNorm_3D(const float* v) {
  return std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                   static_cast<double>(v[2]) * v[2]);
}

double KDS_Polynomauswert_Horner(uint32_t n, const double* c, double x) {
  double result = c[n];
  for (uint32_t i = n; i > 0; --i) result = result * x + c[i - 1];
  return result;
}

float KDS_Laenge_Polygonzug(const KDS_Polyline* line) {
  if (!hasPoints(line) || line->count < 2) return 0.0f;
  float sum = 0.0f;
  for (int32_t i = 1; i < line->count; ++i) {
    const KDS_Float3& a = line->points[i - 1];
    const KDS_Float3& b = line->points[i];
    const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    sum += static_cast<float>(KDS_VectorNorm_3D(d));
  }
  return sum;
}

int32_t KDS_MinMaxBox_Polygonzug(const KDS_Polyline* line, float* xmin, float* xmax, float* ymin,
                                 float* ymax, float* zmin, float* zmax) {
  if (!hasPoints(line)) return 1;
  KDS_MinMaxBox box{1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f};
  KDS_IntUtil_ExtendMinMaxBox(&box, line);
  *xmin = box.xmin;
  *xmax = box.xmax;
  *ymin = box.ymin;
  *ymax = box.ymax;
  *zmin = box.zmin;
  *zmax = box.zmax;
  return KDS_OK;
}

float KDS_MaxKoordDiff_Polygonzug(const KDS_Polyline* line) {
  KDS_MinMaxBox b{};
  if (KDS_MinMaxBox_Polygonzug(line, &b.xmin, &b.xmax, &b.ymin, &b.ymax, &b.zmin, &b.zmax) != 0) {
    return 0.0f;
  }
  return std::max({b.xmax - b.xmin, b.ymax - b.ymin, b.zmax - b.zmin});
}

int32_t KDS_IntUtil_ExtendMinMaxBox(KDS_MinMaxBox* box, const KDS_Polyline* line) {
  if (box == nullptr || !hasPoints(line)) return KDS_OK;
  for (int32_t i = 0; i < line->count; ++i) {
    const KDS_Float3& p = line->points[i];
    // Each coordinate against both ends: a single point sets minimum and maximum.
    if (p.x < box->xmin) box->xmin = p.x;
    if (p.x > box->xmax) box->xmax = p.x;
    if (p.y < box->ymin) box->ymin = p.y;
    if (p.y > box->ymax) box->ymax = p.y;
    if (p.z < box->zmin) box->zmin = p.z;
    if (p.z > box->zmax) box->zmax = p.z;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_NumPointsOfCircle(const KDS_CircleDef* c) {
  double sweep = c->end - c->start;
  if (sweep < 0.0) sweep += kTwoPi;
  const bool large = sweep >= kTwoPi / 2.0;
  const double r = c->radius;
  if (r < 50.0) return large ? 25 : 13;
  if (r < 200.0) return large ? 41 : 21;
  if (r < 500.0) return large ? 61 : 31;
  if (r < 1000.0) return large ? 81 : 41;
  return large ? 121 : 61;
}

int32_t KDS_IntUtil_CirclePoints(const KDS_CircleDef* c, int32_t n, KDS_Float3* points) {
  if (n == 0) return KDS_OK;
  if (n < 0) return KDS_ERR_INVALID_NUMBER;
  double a1[3] = {c->axis1[0], c->axis1[1], c->axis1[2]};
  double a2[3] = {c->axis2[0], c->axis2[1], c->axis2[2]};
  const double l1 = length3(a1), l2 = length3(a2);
  if (l1 < 1e-6 || l2 < 1e-6) return KDS_ERR_VECTOR_INVALID;
  for (int i = 0; i < 3; ++i) {
    a1[i] /= l1;
    a2[i] /= l2;
  }
  const double end = c->start > c->end ? c->end + kTwoPi : c->end;
  const double step = n == 1 ? 0.0 : (end - c->start) / (n - 1);
  double t = c->start;
  for (int32_t i = 0; i < n; ++i) {
    const double ct = c->radius * std::cos(t), st = c->radius * std::sin(t);
    points[i].x = static_cast<float>(c->centre[0] + ct * a1[0] + st * a2[0]);
    points[i].y = static_cast<float>(c->centre[1] + ct * a1[1] + st * a2[1]);
    points[i].z = static_cast<float>(c->centre[2] + ct * a1[2] + st * a2[2]);
    t += step;
    if (t > kTwoPi) t -= kTwoPi;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_NumPointsOfCurve(float length, float extent) {
  if (!(length >= 10.0f)) return 6;
  const float q = extent / length;
  const int column = q > 0.8f ? 0 : q > 0.6f ? 1 : q > 0.4f ? 2 : 3;
  static const int32_t kTable[3][4] = {{11, 16, 21, 26}, {11, 21, 31, 41}, {21, 41, 51, 76}};
  const int row = length < 100.0f ? 0 : length < 500.0f ? 1 : 2;
  return kTable[row][column];
}

int32_t KDS_IntUtil_ProjectionSetup(KDS_Projector* p, const double* origin, const double* direction,
                                    const double* up, double first, double second, double third,
                                    double fourth, int32_t flag) {
  for (int i = 0; i < 3; ++i) {
    p->origin[i] = origin[i];
    p->direction[i] = direction[i];
    p->up[i] = up[i];
  }
  p->values[0] = fourth;
  p->values[1] = third;
  p->values[2] = first;
  p->values[3] = second;
  p->flag = flag;
  MAT_NormalizeVector(p->direction);
  // An up vector that leans along D would make the frame oblique and the
  // projection skew: only its part across D counts.
  const double along = MAT_ScalarProduct(p->up, p->direction);
  for (int i = 0; i < 3; ++i) p->up[i] -= along * p->direction[i];
  MAT_NormalizeVector(p->up);
  MAT_CrossProduct(p->side, p->direction, p->up);
  if (length3(p->direction) < 1e-12 || length3(p->up) < 1e-12 || length3(p->side) < 1e-12) {
    return KDS_ERR_VECTOR_INVALID;
  }
  MAT_NormalizeVector(p->side);
  // V = R · T: rows S, U, D; T translates by -O.
  double rotation[16];
  MAT_MakeIdentity(rotation);
  for (int c = 0; c < 3; ++c) {
    rotation[c] = p->side[c];
    rotation[4 + c] = p->up[c];
    rotation[8 + c] = p->direction[c];
  }
  double translation[16];
  const double minusOrigin[3] = {-p->origin[0], -p->origin[1], -p->origin[2]};
  MAT_MakeTranslation(translation, minusOrigin);
  MAT_CopyMatrix(p->view, rotation);
  MAT_MulMat(p->view, translation);
  MAT_InvertTransRotMatrix(p->inverseView, p->view);
  // P = V⁻¹ · F · V with F dropping the depth along D.
  double flatten[16];
  MAT_MakeScale(flatten, 1.0, 1.0, 0.0);
  MAT_CopyMatrix(p->projection, p->inverseView);
  MAT_MulMat(p->projection, flatten);
  MAT_MulMat(p->projection, p->view);
  return KDS_OK;
}

int32_t KDS_IntUtil_SampleBSplineCurve(KDS_Polyline* line, unsigned long curve, double t0,
                                       double t1) {
  if (line == nullptr || line->points == nullptr || line->count < 1) return KDS_OK;
  const int32_t n = line->count;
  KDS_Float3* p = line->points;
  auto store = [&](int32_t i, double t) {
    t3DPoint q;
    if (EvalBSplineCurveById(curve, t, &q) == 0) {
      p[i] = KDS_Float3{static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)};
    } else {
      p[i] = i == 0 ? KDS_Float3{0.0f, 0.0f, 0.0f} : p[i - 1];
    }
  };
  KDS_IntUtil_ForEachParameter(n, t0, t1, store);
  return KDS_OK;
}

}  // extern "C"
