/*
 * Does the arithmetic behind positions, vectors, matrices and transforms, which are plain values
 * without shared state. A transform keeps a matrix, a translation and a separate scale factor, and
 * a point passes through the matrix, then the scale, then the translation; composition and
 * inversion are worked out so that their results keep this form. The rotate, reflect and shear
 * flags travel beside the numbers: the builders set them, composition merges them, and the shear
 * flag picks how a unit vector is transformed.
 */
#include "platform/modeller/spa_math.h"

#include <cmath>
#include <limits>

namespace {
const double kInf = std::numeric_limits<double>::infinity();
}

SPAposition& SPAposition::operator*=(const SPAtransf& t) { return *this = *this * t; }
SPAposition& SPAposition::operator+=(const SPAvector& v) { return *this = *this + v; }

double SPAvector::len_sq() const { return c_[0] * c_[0] + c_[1] * c_[1] + c_[2] * c_[2]; }
double SPAvector::len() const { return std::sqrt(len_sq()); }
// The comparison is strict, so with a tolerance of 0 not even the zero vector passes; same_point,
// in contrast, accepts a distance equal to its tolerance.
bool SPAvector::is_zero(double tol) const { return len() < tol; }
SPAvector& SPAvector::operator*=(const SPAtransf& t) { return *this = *this * t; }

SPAunit_vector::SPAunit_vector(double x, double y, double z) : SPAvector(x, y, z) {
  const double l = len();
  // Without the guard a zero vector would turn into NaN through 0 / 0.
  if (l > 0.0) {
    component(0) = x / l;
    component(1) = y / l;
    component(2) = z / l;
  }
}

SPAinterval::SPAinterval() : lo_(-kInf), hi_(kInf) {}
bool SPAinterval::finite_below() const { return std::isfinite(lo_); }
bool SPAinterval::finite_above() const { return std::isfinite(hi_); }

SPAmatrix::SPAmatrix() : m_{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}

SPAmatrix::SPAmatrix(const SPAvector& c1, const SPAvector& c2, const SPAvector& c3) {
  for (int r = 0; r < 3; ++r) {
    m_[r][0] = c1.component(r);
    m_[r][1] = c2.component(r);
    m_[r][2] = c3.component(r);
  }
}

SPAmatrix SPAmatrix::transpose() const {
  SPAmatrix t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.m_[r][c] = m_[c][r];
  return t;
}

double SPAmatrix::determinant() const {
  return m_[0][0] * (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) -
         m_[0][1] * (m_[1][0] * m_[2][2] - m_[1][2] * m_[2][0]) +
         m_[0][2] * (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]);
}

SPAmatrix SPAmatrix::inverse() const {
  const double d = determinant();
  SPAmatrix inv;
  // Only an exact zero is caught: such a matrix yields the identity and no error, while a nearly
  // singular one is still divided by its tiny determinant.
  if (d == 0.0) return inv;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Taking the indices cyclically builds the cofactor's sign in, so no separate sign factor is
      // needed. For r = 0, c = 1 they are r1 = 2, r2 = 0, c1 = 1, c2 = 2, giving (m21 * m02 - m22
      // * m01) / d.
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv.m_[r][c] = (m_[r1][c1] * m_[r2][c2] - m_[r1][c2] * m_[r2][c1]) / d;
    }
  }
  return inv;
}

SPAmatrix operator*(const SPAmatrix& a, const SPAmatrix& b) {
  SPAmatrix p;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += a.element(r, k) * b.element(k, c);
      p.element(r, c) = s;
    }
  }
  return p;
}

SPAvector operator*(const SPAmatrix& m, const SPAvector& v) {
  return SPAvector(m.row(0) % v, m.row(1) % v, m.row(2) % v);
}

// The flags are stored as passed and not checked against the matrix, so the caller must keep the
// two consistent. Replacing a scaling of 0 by 1 lets inverse() divide by it.
SPAtransf::SPAtransf(const SPAmatrix& affine, const SPAvector& translation, double scaling,
                     bool rotate, bool reflect, bool shear)
    : affine_(affine),
      translation_(translation),
      scaling_(scaling == 0.0 ? 1.0 : scaling),
      rotate_(rotate),
      reflect_(reflect),
      shear_(shear) {}

// Compares exactly, without a tolerance, and ignores the flags: a rotation by angle 0 is an
// identity although its rotate flag is set.
bool SPAtransf::identity() const {
  const SPAmatrix id;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (affine_.element(r, c) != id.element(r, c)) return false;
  return scaling_ == 1.0 && translation_.len_sq() == 0.0;
}

SPAtransf SPAtransf::inverse() const {
  // p' = s A p + t  =>  p = (1/s) A^-1 p' - (1/s) A^-1 t
  const SPAmatrix ai = affine_.inverse();
  const double si = 1.0 / scaling_;
  const SPAvector ti = -(si * (ai * translation_));
  return SPAtransf(ai, ti, si, rotate_, reflect_, shear_);
}

SPAtransf& SPAtransf::operator*=(const SPAtransf& then) { return *this = *this * then; }

SPAtransf operator*(const SPAtransf& a, const SPAtransf& b) {
  // b(a(p)) = sb Ab (sa Aa p + ta) + tb
  const SPAmatrix affine = b.affine() * a.affine();
  // The first translation goes through the second transform, so order matters: moving by (1, 0, 0)
  // and then scaling by 2 gives the translation (2, 0, 0), the other order (1, 0, 0).
  const SPAvector translation = b.scaling() * (b.affine() * a.translation()) + b.translation();
  // Two reflections cancel, hence the inequality; rotate and shear stay set once either factor has
  // them, even if the matrices cancel.
  return SPAtransf(affine, translation, a.scaling() * b.scaling(), a.rotate() || b.rotate(),
                   a.reflect() != b.reflect(), a.shear() || b.shear());
}

SPAtransf rotate_transf(double angle, const SPAvector& axis) {
  const SPAunit_vector u(axis);
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  const double x = u.x(), y = u.y(), z = u.z();
  // The columns are the images of the axes, turning by the right-hand rule: 90 degrees about z has
  // c = 0, s = 1, t = 1, so c1 is (0, 1, 0) and x goes to y.
  const SPAvector c1(t * x * x + c, t * x * y + s * z, t * x * z - s * y);
  const SPAvector c2(t * x * y - s * z, t * y * y + c, t * y * z + s * x);
  const SPAvector c3(t * x * z + s * y, t * y * z - s * x, t * z * z + c);
  return SPAtransf(SPAmatrix(c1, c2, c3), SPAvector(), 1.0, true, false, false);
}

SPAtransf reflect_transf(const SPAvector& normal) {
  const SPAunit_vector n(normal);
  SPAmatrix m;
  // Builds I - 2 n n^T, which is a reflection only for a unit n, hence the normalising above. The
  // normal (0, 0, 2) gives the diagonal 1, 1, -1.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m.element(r, c) = (r == c ? 1.0 : 0.0) - 2.0 * n.component(r) * n.component(c);
  return SPAtransf(m, SPAvector(), 1.0, false, true, false);
}

SPAtransf scale_transf(double factor) {
  // A negative factor flips all three axes, which reverses handedness, so it also counts as a
  // reflection.
  return SPAtransf(SPAmatrix(), SPAvector(), factor, false, factor < 0.0, false);
}

SPAtransf scale_transf(double sx, double sy, double sz) {
  // Equal factors stay in the scaling and leave the shear flag off; unequal ones go into the
  // matrix with a scaling of 1. Factors (1, -2, 3) have the determinant -6 and so also set
  // reflect.
  if (sx == sy && sy == sz) return scale_transf(sx);
  const SPAmatrix m(SPAvector(sx, 0, 0), SPAvector(0, sy, 0), SPAvector(0, 0, sz));
  return SPAtransf(m, SPAvector(), 1.0, false, m.determinant() < 0.0, true);
}

SPAtransf translate_transf(const SPAvector& v) {
  return SPAtransf(SPAmatrix(), v, 1.0, false, false, false);
}

SPAtransf restore_transf(const SPAmatrix& affine, const SPAvector& translation, double scaling,
                         bool rotate, bool reflect, bool shear) {
  return SPAtransf(affine, translation, scaling, rotate, reflect, shear);
}

SPAposition operator*(const SPAposition& p, const SPAtransf& t) {
  const SPAvector v = t.scaling() * (t.affine() * SPAvector(p.x(), p.y(), p.z())) + t.translation();
  return SPAposition(v.x(), v.y(), v.z());
}

SPAvector operator*(const SPAvector& v, const SPAtransf& t) {
  // The translation is left out because a vector has no location.
  return t.scaling() * (t.affine() * v);
}

SPAunit_vector operator*(const SPAunit_vector& v, const SPAtransf& t) {
  // Directions of normals follow the inverse transpose under shear.
  const SPAvector w = t.shear() ? t.affine().inverse().transpose() * v : t.affine() * v;
  // Normalising drops the size of the scaling but not its sign, so a negative one has to flip the
  // direction here.
  return SPAunit_vector(t.scaling() < 0.0 ? -w : w);
}

SPAvector operator-(const SPAposition& a, const SPAposition& b) {
  return SPAvector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}
SPAposition operator+(const SPAposition& p, const SPAvector& v) {
  return SPAposition(p.x() + v.x(), p.y() + v.y(), p.z() + v.z());
}
SPAposition operator-(const SPAposition& p, const SPAvector& v) { return p + (-v); }
SPAvector operator+(const SPAvector& a, const SPAvector& b) {
  return SPAvector(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}
SPAvector operator-(const SPAvector& a, const SPAvector& b) { return a + (-b); }
SPAvector operator-(const SPAvector& a) { return SPAvector(-a.x(), -a.y(), -a.z()); }
SPAvector operator*(double s, const SPAvector& v) {
  return SPAvector(s * v.x(), s * v.y(), s * v.z());
}
SPAvector operator*(const SPAvector& a, const SPAvector& b) {
  return SPAvector(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                   a.x() * b.y() - a.y() * b.x());
}
double operator%(const SPAvector& a, const SPAvector& b) {
  return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

double angle_between(const SPAvector& a, const SPAvector& b, const SPAvector& normal) {
  const double len = std::sqrt(normal % normal);
  if (!(len > 0.0)) return 0.0;
  // For a and b perpendicular to the normal, both arguments carry the factor |a||b|, so neither
  // needs normalising. From (1, 0, 0) to (0, -1, 0) about z, atan2(-1, 0) is -π/2, which the next
  // step turns into 3π/2.
  double angle = std::atan2(((a * b) % normal) / len, a % b);
  if (angle < 0.0) angle += 2.0 * 3.14159265358979323846;
  return angle;
}
SPAunit_vector normalise(const SPAvector& v) { return SPAunit_vector(v); }
bool same_point(const SPAposition& a, const SPAposition& b, double tol) {
  return (a - b).len() <= tol;
}
double distance_to_point(const SPAposition& a, const SPAposition& b) { return (a - b).len(); }
