#include "base/matfunc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "base/matrix.h"

namespace KORVEL_UNITY_ID {

void Expect3(const double* v, double x, double y, double z, double tol = 1e-14) {
  EXPECT_NEAR(v[0], x, tol);
  EXPECT_NEAR(v[1], y, tol);
  EXPECT_NEAR(v[2], z, tol);
}

void ExpectMat(const double* a, const double* b, double tol = 1e-14) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

// Copies a Matrix4d into the row-by-row array form.
void ToArray(const Matrix4d& m, double* a) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[4 * r + c] = m.getElem(r, c);
}

TEST(MatVectors, BasicOperationsAllowAliasing) {
  double a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, r[3];
  Expect3(MAT_CrossProduct(r, a, b), -3, 6, -3);
  MAT_CrossProduct(a, a, b);  // output is an input
  Expect3(a, -3, 6, -3);
  double c[3] = {0, 0, 1};
  EXPECT_DOUBLE_EQ(MAT_SpatProduct(b, c, b), 0);
  double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  EXPECT_DOUBLE_EQ(MAT_SpatProduct(x, y, c), 1);
  Expect3(MAT_VectorFromPoints(r, x, y), -1, 1, 0);
  EXPECT_DOUBLE_EQ(MAT_DistancePointPoint(x, y), std::sqrt(2.0));
  Expect3(MAT_MiddlePoint(r, x, y), 0.5, 0.5, 0);
  double v[3] = {1, 2, 3};
  Expect3(MAT_VecNeg(v), -1, -2, -3);
  Expect3(MAT_ScalarTimesVector(v, -2, v), 2, 4, 6);
  EXPECT_DOUBLE_EQ(MAT_VectorLen(c), 1);
  EXPECT_DOUBLE_EQ(MAT_NormOfVector(v), MAT_VectorLen(v));
}

TEST(MatVectors, NormalizeCollinearAngle) {
  double z[3] = {0, 0, 0}, v[3] = {0, 0, 2};
  Expect3(MAT_NormalizeVector(z), 0, 0, 0);
  Expect3(MAT_NormalizeVector(v), 0, 0, 1);
  // No tolerance here, unlike Vector3d::collinear.
  double a[3] = {1, 0, 0}, b[3] = {1, 1e-12, 0}, c[3] = {-3, 0, 0};
  EXPECT_EQ(MAT_Collinear(a, b), 0);
  EXPECT_TRUE(Vector3d(1, 0, 0).collinear(Vector3d(1, 1e-12, 0)));
  EXPECT_EQ(MAT_Collinear(a, c), 1);
  EXPECT_DOUBLE_EQ(MAT_Angle(a, c), M_PI);
  EXPECT_DOUBLE_EQ(MAT_Angle(a, a), 0);
  // Orthogonalisation removes the component along d, unless d is tiny.
  double w[3] = {1, 2, 3}, d[3] = {0, 0, 5}, tiny[3] = {0, 0, 1e-5};
  Expect3(MAT_OrthogonalizeVector(w, tiny), 1, 2, 3);
  Expect3(MAT_OrthogonalizeVector(w, d), 1, 2, 0);
}

TEST(MatVectors, SpanningVectorsFromNormal) {
  struct Case {
    double n[3], u[3], v[3];
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    double u[3], v[3];
    MAT_SpanningVectorsFromNormal(u, v, c.n);
    Expect3(u, c.u[0], c.u[1], c.u[2]);
    Expect3(v, c.v[0], c.v[1], c.v[2]);
  }
  // A general normal: u, v unit, orthogonal to n, and (u, v, n) right-handed.
  double n[3] = {0.3, -0.5, 0.8};
  MAT_NormalizeVector(n);
  double u[3], v[3], uxv[3];
  MAT_SpanningVectorsFromNormal(u, v, n);
  EXPECT_NEAR(MAT_VectorLen(u), 1, 1e-15);
  EXPECT_NEAR(MAT_VectorLen(v), 1, 1e-15);
  EXPECT_NEAR(MAT_ScalarProduct(u, n), 0, 1e-15);
  EXPECT_NEAR(MAT_ScalarProduct(v, n), 0, 1e-15);
  MAT_CrossProduct(uxv, u, v);
  Expect3(uxv, n[0], n[1], n[2]);
}

TEST(MatPlanesLines, ProjectionsAndDistances) {
  const double section[6] = {0, 0, 0, 2, 0, 0};
  struct Case {
    double p[3], projected[3], distance;
  } cases[] = {
      {{5, 1, 0}, {2, 0, 0}, std::sqrt(10.0)},
      {{1, 1, 0}, {1, 0, 0}, 1},
      {{-1, 1, 0}, {0, 0, 0}, std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    double p[3] = {c.p[0], c.p[1], c.p[2]};
    MAT_ProjectPointToLineSection(p, section);
    Expect3(p, c.projected[0], c.projected[1], c.projected[2]);
    EXPECT_DOUBLE_EQ(MAT_DistancePointLineSection(c.p, section), c.distance);
  }
  const double shortSection[6] = {1, 1, 1, 1, 1, 1 + 1e-6};
  double p[3] = {7, 8, 9};
  Expect3(MAT_ProjectPointToLineSection(p, shortSection), 1, 1, 1);

  const double line[6] = {0, 0, 1, 2, 0, 0};  // through (0,0,1) along x
  double q[3] = {5, 3, 1};
  EXPECT_DOUBLE_EQ(MAT_DistancePointLine(q, line), 3);
  Expect3(MAT_ProjectPointToLine(q, line, line + 3), 5, 0, 1);
  const double degenerate[6] = {0, 0, 0, 1e-6, 0, 0};
  EXPECT_EQ(MAT_DistancePointLine(q, degenerate), 0);

  // Plane z = 2 with a non-unit normal: the signed distance uses n as stored,
  // the projection moves along the unit normal.
  CPlane plane = {0, 0, 2, 4};
  double r[3] = {1, 1, 5};
  EXPECT_DOUBLE_EQ(MAT_SignedDistancePointPlane(&plane, r), 6);
  CPlane unit = {0, 0, 1, 2};
  Expect3(MAT_ProjectPointToPlane(r, &unit), 1, 1, 2);
  CPlanePV pv = {{0, 0, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double s[3] = {3, 4, -1};
  EXPECT_DOUBLE_EQ(MAT_SignedDistancePointPlanePV(&pv, s), -3);
  Expect3(MAT_ProjectPointToPlanePV(s, &pv), 3, 4, 2);
}

// Random points against random lines and sections, a share of the sections
// degenerate (shorter than 1e-5, or of length zero): the closest points that
// the projections give are checked against dense sampling.
TEST(MatPlanesLines, PointLineAndSectionAgainstSampling) {
  std::mt19937 gen(2024);
  std::uniform_real_distribution<double> u(-2, 2), pick(0, 1);
  auto dist = [](const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  };
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const double p[3] = {u(gen), u(gen), u(gen)};
    double sec[6] = {u(gen), u(gen), u(gen), u(gen), u(gen), u(gen)};
    const double k = pick(gen);
    if (k < 0.1) {
      for (int c = 0; c < 3; ++c) sec[3 + c] = sec[c];  // a point
    } else if (k < 0.2) {
      for (int c = 0; c < 3; ++c) sec[3 + c] = sec[c] + 3e-6 * u(gen);  // below 1e-5
    }
    const double* a = sec;
    const double* b = sec + 3;
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);

    // Section: the closest point lies on it, no sample is nearer, and the
    // distance function agrees with it.
    double q[3] = {p[0], p[1], p[2]};
    MAT_ProjectPointToLineSection(q, sec);
    double sampled = 1e300;
    for (int j = 0; j <= 2000; ++j) {
      const double t = j / 2000.0;
      const double s[3] = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
      sampled = std::min(sampled, dist(p, s));
    }
    const double dq = dist(p, q);
    // A section shorter than 1e-5 is taken as its first point.
    EXPECT_LE(dq, sampled + (len < 1e-5 ? 1e-5 : 1e-9));
    EXPECT_GE(dq, sampled - 2e-3 * len - 1e-9);       // the sampling step bounds the gap
    EXPECT_NEAR(dist(a, q) + dist(q, b), len, 1e-9);  // q on the section
    EXPECT_NEAR(MAT_DistancePointLineSection(p, sec), dq, 1e-5);

    // Line through a along d (skipped when d is too short to be a line).
    if (len < 1e-5) continue;
    double f[3] = {p[0], p[1], p[2]};
    MAT_ProjectPointToLine(f, a, d);
    const double pf[3] = {p[0] - f[0], p[1] - f[1], p[2] - f[2]};
    EXPECT_NEAR(pf[0] * d[0] + pf[1] * d[1] + pf[2] * d[2], 0, 1e-12);  // perpendicular foot
    double line_sampled = 1e300;
    for (int j = -4000; j <= 4000; ++j) {
      const double t = j / 400.0;
      const double s[3] = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
      line_sampled = std::min(line_sampled, dist(p, s));
    }
    EXPECT_LE(dist(p, f), line_sampled + 1e-9);
    const double line[6] = {a[0], a[1], a[2], d[0], d[1], d[2]};
    EXPECT_NEAR(MAT_DistancePointLine(p, line), dist(p, f), 1e-12);
  }
}

TEST(MatVectors, PolygonMiddlePoint) {
  double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 3, 0}, m[3];
  Expect3(MAT_PolygonMiddlePoint(m, a, b, c), 1, 1, 0);
  double d[3] = {4, 0, 0}, e[3] = {4, 2, 0};  // the middle lies on the first leg
  Expect3(MAT_PolygonMiddlePoint(m, a, d, e), 3, 0, 0);
}

TEST(MatMatrices, MakersMatchTheMatrixClasses) {
  double m[16], ref[16];
  MAT_MakeRotx(m, 0.3);
  ToArray(Matrix4d::rotX(0.3), ref);
  ExpectMat(m, ref);
  MAT_MakeRoty(m, 0.3);
  ToArray(Matrix4d::rotY(0.3), ref);
  ExpectMat(m, ref);
  MAT_MakeRotz(m, 0.3);
  ToArray(Matrix4d::rotZ(0.3), ref);
  ExpectMat(m, ref);
  const double axis[3] = {0, 0, 1};
  MAT_MakeRot(m, axis, 0.3);
  ExpectMat(m, ref);
  // A general axis: the axis is fixed, and the rotation equals the Rodrigues form.
  double ax[3] = {1, 2, -2};
  MAT_NormalizeVector(ax);
  MAT_MakeRot(m, ax, 1.1);
  double r[3];
  Expect3(MAT_MulMDirV(r, m, ax), ax[0], ax[1], ax[2]);
  double x[3] = {1, 0, 0}, k[3], kx[3];
  MAT_CrossProduct(kx, ax, x);
  double c = std::cos(1.1), s = std::sin(1.1), kd = MAT_ScalarProduct(ax, x);
  for (int i = 0; i < 3; ++i) k[i] = x[i] * c + kx[i] * s + ax[i] * kd * (1 - c);
  Expect3(MAT_MulMDirV(r, m, x), k[0], k[1], k[2]);

  const double t[3] = {1, 2, 3};
  MAT_MakeTranslation(m, t);
  ToArray(Matrix4d::translate(Vector3d(1, 2, 3)), ref);
  ExpectMat(m, ref);
  MAT_MakeScale(m, 2, 3, 4);
  ToArray(Matrix4d::scale(2, 3, 4, 1), ref);
  ExpectMat(m, ref);
  MAT_FillMatrixByColumns(m, nullptr, nullptr, nullptr, nullptr);
  MAT_MakeIdentity(ref);
  ExpectMat(m, ref);
}

TEST(MatMatrices, ProductsAgreeWithMatrix4d) {
  Matrix4d ma = Matrix4d::translate(Vector3d(1, -2, 0.5)) * Matrix4d::rotZYX(0.2, 0.4, -0.3);
  Matrix4d mb = Matrix4d::rotX(1.2) * Matrix4d::scale(1, 2, 3, 1);
  double a[16], b[16], ref[16];
  ToArray(ma, a);
  ToArray(mb, b);
  MAT_MulMat(a, b);
  ToArray(ma * mb, ref);
  ExpectMat(a, ref);
  // Squaring in place.
  ToArray(ma, a);
  MAT_MulMat(a, a);
  ToArray(ma * ma, ref);
  ExpectMat(a, ref, 1e-13);

  ToArray(ma, a);
  double p[3] = {0.3, -1, 2}, r[3];
  Point3d q = ma * Point3d(0.3, -1, 2);
  Expect3(MAT_MulMV(r, a, p), q.x(), q.y(), q.z());
  Vector3d d = ma * Vector3d(0.3, -1, 2);
  Expect3(MAT_MulMDirV(r, a, p), d.x(), d.y(), d.z());
  // Row vector times matrix equals the transposed matrix times the column.
  double at[16];
  MAT_Transpose(at, a);
  double rv[3], rc[3];
  Matrix4d mt = ma;
  mt.transpose();
  MAT_MulVM(rv, p, at);
  Expect3(rv, q.x(), q.y(), q.z());
  MAT_MulMV(rc, a, p);
  Expect3(rc, rv[0], rv[1], rv[2]);
  MAT_Transpose(at, at);  // in place, back
  ExpectMat(at, a, 0);
}

TEST(MatMatrices, ZeroFourthRowSkipsDivision) {
  double m[16];
  MAT_MakeIdentity(m);
  m[15] = 0;  // row 3 all zero
  m[3] = 1;
  double p[3] = {1, 2, 3}, r[3] = {9, 9, 9};
  Expect3(MAT_MulMV(r, m, p), 2, 2, 3);
  double untouched[3] = {9, 9, 9};
  m[3] = 0;  // column 3 all zero: the row-vector product has w = 0
  MAT_MulVM(untouched, p, m);
  Expect3(untouched, 9, 9, 9);
  double s[16];
  MAT_MakeScale(s, 1, 1, 1);
  s[15] = 2;
  Expect3(MAT_MulMV(r, s, p), 0.5, 1, 1.5);
}

TEST(MatMatrices, FourVectorsStoredWFirst) {
  double m[16], q[4] = {1, 2, 3, 4}, r[4];
  MAT_MakeIdentity(m);
  MAT_MulMV4(r, m, q);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], q[i]);
  const double t[3] = {1, 0, 0};
  MAT_MakeTranslation(m, t);
  MAT_MulMV4(q, m, q);  // in place
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], 3);
  EXPECT_EQ(q[2], 3);
  EXPECT_EQ(q[3], 4);
  // Row vector form: (x, y, z, w)·T adds w·t to nothing but the w component.
  double q2[4] = {1, 2, 3, 4};
  MAT_MulV4M(r, q2, m);
  EXPECT_EQ(r[0], 1 + 2 * 1);
  EXPECT_EQ(r[1], 2);
}

TEST(MatMatrices, InvertTransRotMatrix) {
  double rot[16], tr[16], m[16], inv[16], prod[16], id[16];
  const double t[3] = {3, -1, 2};
  MAT_MakeTranslation(m, t);
  MAT_MakeRotz(rot, 0.8);
  MAT_MulMat(m, rot);  // rotate, then translate
  EXPECT_EQ(MAT_InvertTransRotMatrix(inv, m), 1);
  MAT_CopyMatrix(prod, inv);
  MAT_MulMat(prod, m);
  ExpectMat(prod, MAT_MakeIdentity(id));
  MAT_CopyMatrix(tr, m);
  MAT_InvertTransRotMatrix(tr, tr);  // in place
  ExpectMat(tr, inv, 0);
  double bad[16];
  MAT_MakeIdentity(bad);
  bad[15] = 2;
  double keep[16];
  MAT_MakeScale(keep, 7, 7, 7);
  double before[16];
  MAT_CopyMatrix(before, keep);
  EXPECT_EQ(MAT_InvertTransRotMatrix(keep, bad), 0);
  ExpectMat(keep, before, 0);
}

TEST(MatMatrices, CoordSystemsToRotation) {
  // Frame a is the unit frame rotated by R; the map from a to the unit frame
  // is Rᵀ.
  double r[16];
  MAT_MakeRot(r, std::array<double, 3>{0.6, 0.0, 0.8}.data(), 0.9);
  double a1[3], a2[3], a3[3], m[16];
  MAT_GetColumn(r, 0, a1);
  MAT_GetColumn(r, 1, a2);
  MAT_GetColumn(r, 2, a3);
  MAT_CoordSystems2RotMat(m, a1, a2, a3, nullptr, nullptr, nullptr);
  double out[3];
  Expect3(MAT_MulMDirV(out, m, a2), 0, 1, 0);
  Expect3(MAT_MulMDirV(out, m, a3), 0, 0, 1);
  double row[3];
  Expect3(MAT_GetRow(m, 0, row), a1[0], a1[1], a1[2]);
}

TEST(MatMatrices, ElementwiseHelpers) {
  double a[16], b[16];
  MAT_MakeIdentity(a);
  MAT_MakeIdentity(b);
  MAT_AddMat(a, b);
  EXPECT_EQ(a[15], 2);
  MAT_ScaleSubMatrix(a, 3);
  EXPECT_EQ(a[0], 6);
  EXPECT_EQ(a[15], 2);
  MAT_ScaleMatrix(a, 0.5);
  EXPECT_EQ(a[15], 1);
  MAT_SubMat(a, b);
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(a[15], 0);
}

TEST(MatPrint, FixedFormat) {
  double m[16];
  MAT_MakeScale(m, 1.5, -2, 100);
  testing::internal::CaptureStdout();
  MAT_Print(m);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  1.50   0.00   0.00   0.00\n"
            "  0.00  -2.00   0.00   0.00\n"
            "  0.00   0.00 100.00   0.00\n"
            "  0.00   0.00   0.00   1.00\n");
}

TEST(MatByValue, VectorFunctions) {
  t3DPoint a = {1, 2, 3}, b = {4, 6, 8}, r;
  VectorSubtraction(&r, b, a);  // first minus second
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.z, 5);
  ConstructVector2Points(&r, a, b);
  EXPECT_EQ(r.x, -3);
  EXPECT_DOUBLE_EQ(VectorDotProduct(a, b), 40);
  VectorCrossProduct(&r, a, b);
  EXPECT_EQ(r.x, 2 * 8 - 3 * 6);
  EXPECT_DOUBLE_EQ(VectorSquaredLength(a), 14);
  EXPECT_DOUBLE_EQ(VectorLength(a), std::sqrt(14.0));
  EXPECT_EQ(VectorScalarProduct(&r, a, 2)->y, 4);
  EXPECT_EQ(VectorSummation(&r, a, b)->z, 11);
  EXPECT_EQ(ConstructVector1Point(&r, a)->y, 2);
  double c[3];
  int status = 5;
  dxpr3(&a.x, &b.x, c, &status);
  EXPECT_EQ(status, 0);
  Expect3(c, -2, 4, -2);
}

}  // namespace KORVEL_UNITY_ID
