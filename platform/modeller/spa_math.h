// The modeller's vector algebra: positions, vectors, unit vectors, parameter
// positions, intervals, 3 by 3 matrices and transforms.
//
// Transforms act on column vectors: a position p goes to
// scaling * (affine * p) + translation.  `a * b` is the transform that
// applies a first and then b.
//
// The functions (math): `SPAposition`, `SPAvector`, `SPAunit_vector`,
// `SPApar_pos`, `SPAinterval`, `SPAmatrix`, `SPAtransf`, `rotate_transf`,
// `reflect_transf`, `scale_transf`, `translate_transf`, `restore_transf`.
#ifndef KORVEL_PLATFORM_MODELLER_SPA_MATH_H
#define KORVEL_PLATFORM_MODELLER_SPA_MATH_H

class SPAvector;
class SPAunit_vector;
class SPAmatrix;
class SPAtransf;

class SPAposition {
 public:
  SPAposition() = default;
  SPAposition(double x, double y, double z) : c_{x, y, z} {}
  double x() const { return c_[0]; }
  double y() const { return c_[1]; }
  double z() const { return c_[2]; }
  double coordinate(int i) const { return c_[i]; }
  double& coordinate(int i) { return c_[i]; }
  void set_x(double v) { c_[0] = v; }
  void set_y(double v) { c_[1] = v; }
  void set_z(double v) { c_[2] = v; }
  SPAposition& operator*=(const SPAtransf& t);
  SPAposition& operator+=(const SPAvector& v);

 private:
  double c_[3] = {0.0, 0.0, 0.0};
};

class SPAvector {
 public:
  SPAvector() = default;
  SPAvector(double x, double y, double z) : c_{x, y, z} {}
  double x() const { return c_[0]; }
  double y() const { return c_[1]; }
  double z() const { return c_[2]; }
  double component(int i) const { return c_[i]; }
  double& component(int i) { return c_[i]; }
  double len() const;
  double len_sq() const;
  bool is_zero(double tol = 1e-6) const;
  SPAvector& operator*=(const SPAtransf& t);

 private:
  double c_[3] = {0.0, 0.0, 0.0};
};

// A vector normalised at construction (a zero vector stays zero).
class SPAunit_vector : public SPAvector {
 public:
  SPAunit_vector() : SPAvector(0.0, 0.0, 1.0) {}
  SPAunit_vector(double x, double y, double z);
  explicit SPAunit_vector(const SPAvector& v) : SPAunit_vector(v.x(), v.y(), v.z()) {}
};

class SPApar_pos {
 public:
  SPApar_pos() = default;
  SPApar_pos(double u, double v) : u(u), v(v) {}
  double u = 0.0;
  double v = 0.0;
};

// A parameter interval; an unbounded end is infinite.
class SPAinterval {
 public:
  SPAinterval();  // unbounded on both sides
  SPAinterval(double lo, double hi) : lo_(lo), hi_(hi) {}
  double start_pt() const { return lo_; }
  double end_pt() const { return hi_; }
  bool finite_below() const;
  bool finite_above() const;
  double length() const { return hi_ - lo_; }

 private:
  double lo_;
  double hi_;
};

// A 3 by 3 matrix, built from its three columns.
class SPAmatrix {
 public:
  SPAmatrix();  // identity
  SPAmatrix(const SPAvector& c1, const SPAvector& c2, const SPAvector& c3);
  double element(int row, int col) const { return m_[row][col]; }
  double& element(int row, int col) { return m_[row][col]; }
  SPAvector column(int col) const { return SPAvector(m_[0][col], m_[1][col], m_[2][col]); }
  SPAvector row(int r) const { return SPAvector(m_[r][0], m_[r][1], m_[r][2]); }
  SPAmatrix transpose() const;
  double determinant() const;
  SPAmatrix inverse() const;

 private:
  double m_[3][3];
};

SPAmatrix operator*(const SPAmatrix& a, const SPAmatrix& b);
SPAvector operator*(const SPAmatrix& m, const SPAvector& v);

class SPAtransf {
 public:
  SPAtransf() = default;  // identity
  SPAtransf(const SPAmatrix& affine, const SPAvector& translation, double scaling, bool rotate,
            bool reflect, bool shear);
  const SPAmatrix& affine() const { return affine_; }
  const SPAvector& translation() const { return translation_; }
  double scaling() const { return scaling_; }
  bool rotate() const { return rotate_; }
  bool reflect() const { return reflect_; }
  bool shear() const { return shear_; }
  bool identity() const;
  SPAtransf inverse() const;
  SPAtransf& operator*=(const SPAtransf& then);

 private:
  SPAmatrix affine_;
  SPAvector translation_;
  double scaling_ = 1.0;
  bool rotate_ = false;
  bool reflect_ = false;
  bool shear_ = false;
};

// a then b.
SPAtransf operator*(const SPAtransf& a, const SPAtransf& b);

// Rotation by `angle` (radians) about the axis through the origin.
SPAtransf rotate_transf(double angle, const SPAvector& axis);
// Reflection in the plane through the origin with the normal.
SPAtransf reflect_transf(const SPAvector& normal);
SPAtransf scale_transf(double factor);
// Non-uniform scaling along the axes (a shear transform).
SPAtransf scale_transf(double sx, double sy, double sz);
SPAtransf translate_transf(const SPAvector& v);
// The transform from its parts; a scaling of 0 counts as 1.
SPAtransf restore_transf(const SPAmatrix& affine, const SPAvector& translation, double scaling,
                         bool rotate, bool reflect, bool shear);

SPAposition operator*(const SPAposition& p, const SPAtransf& t);
SPAvector operator*(const SPAvector& v, const SPAtransf& t);
// Transformed and normalised again.
SPAunit_vector operator*(const SPAunit_vector& v, const SPAtransf& t);

SPAvector operator-(const SPAposition& a, const SPAposition& b);
SPAposition operator+(const SPAposition& p, const SPAvector& v);
SPAposition operator-(const SPAposition& p, const SPAvector& v);
SPAvector operator+(const SPAvector& a, const SPAvector& b);
SPAvector operator-(const SPAvector& a, const SPAvector& b);
SPAvector operator-(const SPAvector& a);
SPAvector operator*(double s, const SPAvector& v);
SPAvector operator*(const SPAvector& a, const SPAvector& b);  // cross product
// The angle from a to b turning about the normal, 0 to 2π (a and b are
// taken in the plane normal to it).
double angle_between(const SPAvector& a, const SPAvector& b, const SPAvector& normal);
double operator%(const SPAvector& a, const SPAvector& b);  // dot product
SPAunit_vector normalise(const SPAvector& v);
bool same_point(const SPAposition& a, const SPAposition& b, double tol = 1e-6);
double distance_to_point(const SPAposition& a, const SPAposition& b);

#endif  // KORVEL_PLATFORM_MODELLER_SPA_MATH_H
