// The small spatial value types of the autonomous manikin: the triple of
// doubles that positions, directions and angle triples are built on, a
// timed key and a keyed triple, and an axis-aligned box.
#ifndef KORVEL_MISC_AUTONOM_BASE3D_H
#define KORVEL_MISC_AUTONOM_BASE3D_H

#include "base/geomtypes.h"
#include "misc/autonom/ErrorData.h"

// Each component of v multiplied by s.
t3DVector operator*(double s, const t3DVector& v);

class CBase3D {
 public:
  CBase3D() = default;
  CBase3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  // x for 0, y for 1, z for any other index.
  double& operator[](int index) { return index == 0 ? x : index == 1 ? y : z; }
  const double& operator[](int index) const { return index == 0 ? x : index == 1 ? y : z; }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// A key at a time index (0 when new).
class CKey {
 public:
  virtual ~CKey() = default;
  // Stores t and returns ED_TRUE when t >= 0; otherwise (negative or not a
  // number) keeps the old time and returns ED_FALSE.
  ErrorData setTimeIndex(double t);
  double getTimeIndex() const { return time_index_; }

 protected:
  double time_index_ = 0.0;
};

// A triple at a time index.
class CBase3DKey : public CKey {
 public:
  // Stores both when the time index is 0 or more (ED_TRUE); otherwise leaves
  // the key unchanged (ED_FALSE).
  ErrorData setKey(double time_index, const CBase3D& value);
  CBase3D getKeyValue() const { return value_; }

 private:
  CBase3D value_;
};

// An axis-aligned box: minimum and maximum corner and the centre that
// getBoundingBoxCenter writes.
class CBoundingBox {
 public:
  CBoundingBox() = default;
  CBoundingBox(const CBase3D& minimum, const CBase3D& maximum) : min_(minimum), max_(maximum) {}

  void setBoundingBox(const CBase3D& minimum, const CBase3D& maximum) {
    min_ = minimum;
    max_ = maximum;
  }
  const CBase3D& getMinimum() const { return min_; }
  const CBase3D& getMaximum() const { return max_; }

  // minimum <= point <= maximum in every coordinate, bounds included.
  bool in(const CBase3D& point) const;
  // minimum + (maximum - minimum) * 0.5; also stored as the centre.
  CBase3D getBoundingBoxCenter();
  // Where the segment from the inner point p to the outer point q leaves
  // the box; false (out untouched) unless p is inside and q is not.
  bool intersect(const CBase3D& p, const CBase3D& q, CBase3D& out) const;

 private:
  CBase3D min_;
  CBase3D max_;
  CBase3D center_;
};

#endif  // KORVEL_MISC_AUTONOM_BASE3D_H
