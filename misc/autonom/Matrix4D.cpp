/*
 * Rotations are put together here from 3 x 3 blocks: Rx, Ry and Rz (or their derivatives) are
 * multiplied by Mul, and Store copies the product into the 4 x 4 member m. Because vectors are
 * columns, the rightmost factor of a product acts first, and the order tables rest on that. The
 * inverse is the adjugate divided by the determinant, both built on Minor. Angles are radians
 * inside the builders; the CAngle3D overload converts from degrees first.
 */
#include "misc/autonom/Matrix4D.h"

#include <cmath>
#include <cstdlib>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/Angle3D.h"
#include "misc/autonom/Quaternion.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// A plain M3 starts with undefined entries, so each path must fill all nine before Store reads
// them.
struct M3 {
  double a[3][3];
};

// The product p * q, in which q acts first on a column vector. The result is built in r, so p and
// q may be the same matrix.
M3 Mul(const M3& p, const M3& q) {
  M3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.a[i][j] = p.a[i][0] * q.a[0][j] + p.a[i][1] * q.a[1][j] + p.a[i][2] * q.a[2][j];
    }
  }
  return r;
}

// Right-handed turn about X: at 90 degrees the column (0, 1, 0) goes to (0, 0, 1).
M3 Rx(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return M3{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// The signs of s are mirrored against Rx and Rz; this keeps the turn right-handed, so 90 degrees
// takes (0, 0, 1) to (1, 0, 0).
M3 Ry(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return M3{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
M3 Rz(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return M3{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// Element-wise derivatives (the constant entries become 0).
M3 DRx(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return M3{{{0, 0, 0}, {0, -s, -c}, {0, c, -s}}};
}
M3 DRy(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return M3{{{-s, 0, c}, {0, 0, 0}, {-c, 0, -s}}};
}
M3 DRz(double t) {
  const double c = std::cos(t), s = std::sin(t);
  return M3{{{-s, -c, 0}, {c, -s, 0}, {0, 0, 0}}};
}

M3 Eye() { return M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Writes the block into m with the fourth row and column from `corner`
// (1 for a rotation, 0 for a derivative).
void Store(double (&m)[4][4], const M3& r, double corner) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = r.a[i][j];
    m[i][3] = 0.0;
    m[3][i] = 0.0;
  }
  m[3][3] = corner;
}

// Zero counts as negative here, but both callers skip an index of 0 before they use the sign.
int Sign(int n) { return n > 0 ? 1 : -1; }

// Determinant of the 3 x 3 minor of m without row r and column c.
double Minor(const double (&m)[4][4], int r, int c) {
  // The indices that remain once r and c are dropped: r = 0, c = 1 gives rows 1, 2, 3 and columns
  // 0, 2, 3.
  int rows[3], cols[3];
  for (int i = 0, k = 0; i < 4; ++i) {
    if (i != r) rows[k++] = i;
  }
  for (int j = 0, k = 0; j < 4; ++j) {
    if (j != c) cols[k++] = j;
  }
  auto e = [&](int i, int j) { return m[rows[i]][cols[j]]; };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
         e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

CMatrix4D::CMatrix4D(double m00, double m01, double m02, double m03, double m10, double m11,
                     double m12, double m13, double m20, double m21, double m22, double m23,
                     double m30, double m31, double m32, double m33) {
  const double v[16] = {m00, m01, m02, m03, m10, m11, m12, m13,
                        m20, m21, m22, m23, m30, m31, m32, m33};
  // Row by row: i = 6 lands in m[1][2].
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = v[i];
}

CMatrix4D CMatrix4D::identity() {
  CMatrix4D r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0;
  return r;
}

// Only the angles whose axes occur in the type are used, so VHC_XZ ignores beta. The order
// matters: with alpha and beta both at 90 degrees, VHC_XY takes (0, 1, 0) to (0, 0, 1) and on to
// (1, 0, 0), while VHC_YX ends at (0, 0, 1).
void CMatrix4D::createRotationMatrix(double alpha, double beta, double gamma, ERotationType type) {
  M3 r;
  switch (type) {
    case VHC_UNDEFINED:
      r = Eye();
      break;
    case VHC_X:
      r = Rx(alpha);
      break;
    case VHC_Y:
      r = Ry(beta);
      break;
    case VHC_Z:
      r = Rz(gamma);
      break;
    case VHC_XY:
      r = Mul(Ry(beta), Rx(alpha));
      break;
    case VHC_YX:
      r = Mul(Rx(alpha), Ry(beta));
      break;
    case VHC_XZ:
      r = Mul(Rz(gamma), Rx(alpha));
      break;
    case VHC_ZX:
      r = Mul(Rx(alpha), Rz(gamma));
      break;
    case VHC_YZ:
      r = Mul(Rz(gamma), Ry(beta));
      break;
    case VHC_ZY:
      r = Mul(Ry(beta), Rz(gamma));
      break;
    case VHC_XYZ:
      r = Mul(Rz(gamma), Mul(Ry(beta), Rx(alpha)));
      break;
    case VHC_XZY:
      r = Mul(Ry(beta), Mul(Rz(gamma), Rx(alpha)));
      break;
    case VHC_YXZ:
      r = Mul(Rz(gamma), Mul(Rx(alpha), Ry(beta)));
      break;
    case VHC_YZX:
      r = Mul(Rx(alpha), Mul(Rz(gamma), Ry(beta)));
      break;
    case VHC_ZXY:
      r = Mul(Ry(beta), Mul(Rx(alpha), Rz(gamma)));
      break;
    case VHC_ZYX:
      r = Mul(Rx(alpha), Mul(Ry(beta), Rz(gamma)));
      break;
    default:
      // Returning before Store is what leaves m untouched, and r is still unset at this point.
      return;
  }
  Store(m, r, 1.0);
}

void CMatrix4D::createRotationMatrix(const CAngle3D& angles, ERotationType type) {
  createRotationMatrix(angles.getGx() * kDegToRad, angles.getGy() * kDegToRad,
                       angles.getGz() * kDegToRad, type);
}

// Bit 1 stands for Z, 2 for Y and 4 for X, so mask 7 equals VHC_XYZ and mask 5 equals VHC_XZ. An
// ERotationType argument selects the other overload and is not taken for a mask.
void CMatrix4D::createRotationMatrix(double alpha, double beta, double gamma, unsigned axes) {
  if (axes == 0 || axes > 7) return;
  M3 r = Eye();
  if (axes & 1u) r = Rz(gamma);
  if (axes & 2u) r = Mul(r, Ry(beta));
  if (axes & 4u) r = Mul(r, Rx(alpha));
  Store(m, r, 1.0);
}

void CMatrix4D::createRotationMatrixDerivation(double alpha, double beta, double gamma,
                                               unsigned axes, int index) {
  if (axes == 0 || axes > 7) return;
  // Which angle: 0 alpha, 1 beta, 2 gamma.
  int by;
  // An index that names no angle of the mask falls to the mask's last one: mask 5 holds alpha and
  // gamma, so index 1 means gamma.
  switch (axes) {
    case 7:
      by = index == 0 ? 0 : index == 1 ? 1 : 2;
      break;
    case 3:
      by = index == 1 ? 1 : 2;
      break;
    case 5:
      by = index == 0 ? 0 : 2;
      break;
    case 6:
      by = index == 0 ? 0 : 1;
      break;
    case 4:
      by = 0;
      break;
    case 2:
      by = 1;
      break;
    default:
      by = 2;
      break;
  }
  // Each angle occurs in one factor only, so the derivative of the product is the same product
  // with that single factor differentiated.
  M3 r = Eye();
  if (axes & 1u) r = by == 2 ? DRz(gamma) : Rz(gamma);
  if (axes & 2u) r = Mul(r, by == 1 ? DRy(beta) : Ry(beta));
  if (axes & 4u) r = Mul(r, by == 0 ? DRx(alpha) : Rx(alpha));
  Store(m, r, 0.0);
}

// For example (2, -1, 3) gives the rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1), which take (x, y, z)
// to (y, -x, z). A magnitude outside 1 to 3 leaves its row at 0.
void CMatrix4D::createShuffleMatrix(int i, int j, int k) {
  *this = CMatrix4D();
  const int idx[3] = {i, j, k};
  for (int r = 0; r < 3; ++r) {
    const int c = std::abs(idx[r]) - 1;
    if (c >= 0 && c < 3) m[r][c] = Sign(idx[r]);
  }
}

void CMatrix4D::shuffleRotationMatrix(int i, int j, int k) {
  // The rows are overwritten one after another, so the sources must come from a copy.
  double old[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) old[r][c] = m[r][c];
  }
  const int idx[3] = {i, j, k};
  for (int r = 0; r < 3; ++r) {
    const int from = std::abs(idx[r]) - 1;
    // An index out of range keeps the old row, unlike createShuffleMatrix, where it stays 0.
    if (from < 0 || from > 2) continue;
    for (int c = 0; c < 3; ++c) m[r][c] = Sign(idx[r]) * old[from][c];
  }
}

CMatrix4D CMatrix4D::operator*(const CMatrix4D& o) const {
  CMatrix4D r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] =
          m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
    }
  }
  return r;
}

CVector3D CMatrix4D::operator*(const CVector3D& v) const {
  return CVector3D(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                   m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

double CMatrix4D::determinant() const {
  // Expansion along row 0 with alternating signs.
  double d = 0.0;
  for (int c = 0; c < 4; ++c) d += ((c % 2) ? -1.0 : 1.0) * m[0][c] * Minor(m, 0, c);
  return d;
}

CMatrix4D& CMatrix4D::setAdjoint() {
  // Minor still reads m for later entries, so the results are collected here and copied at the
  // end. Writing to adj[c][r] does the transposition that turns cofactors into the adjugate.
  double adj[4][4];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) adj[c][r] = (((r + c) % 2) ? -1.0 : 1.0) * Minor(m, r, c);
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m[r][c] = adj[r][c];
  }
  return *this;
}

CMatrix4D& CMatrix4D::invert() {
  // Must be taken before setAdjoint, which overwrites m.
  const double d = determinant();
  setAdjoint();
  for (auto& row : m) {
    for (double& e : row) e /= d;
  }
  return *this;
}

void CMatrix4D::quaternionToMatrix(const CQuaternion& q) {
  const double w = q.w, x = q.v.x, y = q.v.y, z = q.v.z;
  M3 r{{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
  Store(m, r, 1.0);
}

void CMatrix4D::matrixToQuaternion(CVector3D& v, double& w) const {
  // For a rotation this is 4w², so s is 2w. A quarter turn about Z gives t = 2, and w and v.z both
  // come out near 0.707.
  const double t = m[0][0] + m[1][1] + m[2][2] + 1.0;
  if (t > 1e-15) {
    const double s = std::sqrt(t);
    w = s / 2;
    v.set((m[2][1] - m[1][2]) * 0.5 / s, (m[0][2] - m[2][0]) * 0.5 / s,
          (m[1][0] - m[0][1]) * 0.5 / s);
    return;
  }
  // Near a half turn w is about 0 and cannot serve as divisor, so the largest diagonal entry picks
  // the component to solve first, which keeps s well away from 0. The diagonal (-1, -1, 1) gives i
  // = 2, s = 2, v[2] = 1 and w = 0.
  int i = m[0][0] < m[1][1] ? 1 : 0;
  if (m[2][2] > m[i][i]) i = 2;
  // The cyclic successor keeps i, j, k in right-handed order, on which the sign of w depends.
  static const int next[3] = {1, 2, 0};
  const int j = next[i];
  const int k = next[j];
  const double s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0);
  v[i] = s / 2;
  v[j] = (m[j][i] + m[i][j]) * 0.5 / s;
  v[k] = (m[k][i] + m[i][k]) * 0.5 / s;
  w = (m[k][j] - m[j][k]) * 0.5 / s;
}

ErrorData CMatrix4D::read(FILE* file) {
  for (auto& row : m) {
    for (double& e : row) e = gReadDOUBLE(file);
  }
  return ED_TRUE;
}

ErrorData CMatrix4D::readP(FILE* file, const char* keyword) {
  if (keyword == nullptr || gReadParameter(file, keyword) != ED_TRUE) return ED_FALSE;
  return read(file);
}

double CMatrix4D::atan3(double a, double b) {
  // The axis cases come first, so the division below does not meet an a near 0.
  if (std::fabs(a) < 1e-5) return b > 0 ? 90.0 : 270.0;
  if (std::fabs(b) < 1e-5) return a > 0 ? 0.0 : 180.0;
  // atan covers only -90 to 90 degrees, so the quadrant is restored below: (-1, 1) gives -45 + 180
  // = 135, and (1, -1) gives -45 + 360 = 315.
  double t = std::atan(b / a) * 57.29577951308232;
  if (a < 0) {
    t += 180.0;
  } else if (b < 0) {
    t += 360.0;
  }
  return t;
}
