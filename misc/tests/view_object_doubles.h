// View objects over simple geometry for the sight analyses' tests and
// benchmarks, and raster meshes with a chosen normal.
#ifndef KORVEL_MISC_TESTS_VIEW_OBJECT_DOUBLES_H
#define KORVEL_MISC_TESTS_VIEW_OBJECT_DOUBLES_H

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include "base/baseutils.h"
#include "misc/sight/view_objects.h"

namespace sight_test {

inline t3DVector Sub(const t3DPoint& a, const t3DPoint& b) {
  return t3DVector{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double Dot(const t3DVector& a, const t3DVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline t3DVector Cross(const t3DVector& a, const t3DVector& b) {
  return t3DVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline t3DPoint Along(const t3DPoint& o, const t3DVector& d, double t) {
  return t3DPoint{o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
}

// A raster of nu x nv cells of side h from `origin` along the unit vectors u
// and v; every corner record carries `normal` and every cell its own records.
class GridSoup {
 public:
  GridSoup(const t3DPoint& origin, const t3DVector& u, const t3DVector& v, int nu, int nv, double h,
           const t3DVector& normal,
           const std::function<t3DPoint(const t3DPoint&)>& warp = nullptr) {
    auto at = [&](int i, int j) {
      const t3DPoint p{origin.x + i * h * u.x + j * h * v.x, origin.y + i * h * u.y + j * h * v.y,
                       origin.z + i * h * u.z + j * h * v.z};
      return warp ? warp(p) : p;
    };
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j) {
        add(at(i, j), at(i + 1, j), at(i + 1, j + 1), normal);
        add(at(i, j), at(i + 1, j + 1), at(i, j + 1), normal);
      }
  }
  tGeoTriangleList list() {
    return tGeoTriangleList{static_cast<int>(triangles_.size()), triangles_.data()};
  }

 private:
  void add(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c, const t3DVector& n) {
    tGeoTriangle t;
    const t3DPoint* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      records_.push_back(
          tShadingPointWithNormale{corners[k]->x, corners[k]->y, corners[k]->z, n.x, n.y, n.z});
      t.vertices[k] = &records_.back();
    }
    triangles_.push_back(t);
  }
  std::deque<tShadingPointWithNormale> records_;
  std::vector<tGeoTriangle> triangles_;
};

// Answers rays through a function.
class FunctionRay : public ViewObjectsRay {
 public:
  using Function = std::function<tHitRecord(const t3DPoint&, const t3DVector&)>;
  explicit FunctionRay(Function f) : f_(std::move(f)) {}
  tHitRecord intersect(const t3DPoint& o, const t3DVector& d, bool, double, double) override {
    ++calls;
    return f_(o, d);
  }
  long calls = 0;

 private:
  Function f_;
};

// The rectangle of the plane n.p = d spanned from `corner` by a and b (not
// unit), as object `index`.
struct Rectangle {
  t3DPoint corner;
  t3DVector a, b;
  // The ray parameter of the hit at a non-negative parameter, or -1.
  double hit(const t3DPoint& o, const t3DVector& d) const {
    const t3DVector n = Cross(a, b);
    const double den = Dot(n, d);
    if (den == 0) return -1;
    const double t = Dot(n, Sub(corner, o)) / den;
    if (t < 0) return -1;
    const t3DVector w = Sub(Along(o, d, t), corner);
    const double s = Dot(w, a) / Dot(a, a), r = Dot(w, b) / Dot(b, b);
    return s >= 0 && s <= 1 && r >= 0 && r <= 1 ? t : -1;
  }
};

class RectangleRay : public ViewObjectsRay {
 public:
  RectangleRay(const Rectangle& r, long index) : r_(r), index_(index) {}
  tHitRecord intersect(const t3DPoint& o, const t3DVector& d, bool, double, double) override {
    const double t = r_.hit(o, d);
    if (t < 0) return tHitRecord{0, {0, 0, 0}};
    return tHitRecord{index_, Along(o, d, t)};
  }

 private:
  Rectangle r_;
  long index_;
};

// Brute force over a triangle set (Moeller-Trumbore), object 1 + triangle
// number / group.
class TriangleSetRay : public ViewObjectsRay {
 public:
  struct Triangle {
    t3DPoint a, b, c;
  };
  explicit TriangleSetRay(std::vector<Triangle> triangles) : triangles_(std::move(triangles)) {}
  tHitRecord intersect(const t3DPoint& o, const t3DVector& d, bool, double, double) override {
    double best = std::numeric_limits<double>::infinity();
    long index = 0;
    for (std::size_t k = 0; k < triangles_.size(); ++k) {
      const Triangle& t = triangles_[k];
      const t3DVector e1 = Sub(t.b, t.a), e2 = Sub(t.c, t.a);
      const t3DVector p = Cross(d, e2);
      const double det = Dot(e1, p);
      if (std::fabs(det) < 1e-15) continue;
      const t3DVector s = Sub(o, t.a);
      const double u = Dot(s, p) / det;
      if (u < 0 || u > 1) continue;
      const t3DVector q = Cross(s, e1);
      const double v = Dot(d, q) / det;
      if (v < 0 || u + v > 1) continue;
      const double h = Dot(e2, q) / det;
      if (h >= 0 && h < best) {
        best = h;
        index = 1 + static_cast<long>(k / 2);
      }
    }
    if (index == 0) return tHitRecord{0, {0, 0, 0}};
    return tHitRecord{index, Along(o, d, best)};
  }

 private:
  std::vector<Triangle> triangles_;
};

// The shadow of a rectangle for the prepared lamp: the segment from the lamp
// to the point crosses it.
class RectangleProjection : public ViewObjectsProjection {
 public:
  explicit RectangleProjection(const Rectangle& r) : r_(r) {}
  void prepare(const t3DPoint& lamp, const tPlane&, const BoundingBoxTest&, bool, double) override {
    lamp_ = lamp;
    ++prepared;
  }
  bool isShadowed(const t3DPoint& p) override {
    const double t = r_.hit(lamp_, Sub(p, lamp_));
    return t >= 0 && t < 1;
  }
  int prepared = 0;

 private:
  Rectangle r_;
  t3DPoint lamp_{0, 0, 0};
};

// Hidden when the segment from the eye to the point crosses the rectangle.
class RectangleHidden : public ViewObjectsProjectionOSF {
 public:
  RectangleHidden(const Rectangle& r, const t3DPoint& eye) : r_(r), eye_(eye) {}
  bool isHidden(const t3DPoint& p) override {
    const double t = r_.hit(eye_, Sub(p, eye_));
    return t >= 0 && t < 1;
  }

 private:
  Rectangle r_;
  t3DPoint eye_;
};

// Hidden when the segment from the eye to the point crosses a disc of the
// level plane at height z.
class DiscHidden : public ViewObjectsProjectionOSF {
 public:
  DiscHidden(const t3DPoint& centre, double radius, const t3DPoint& eye)
      : c_(centre), r_(radius), eye_(eye) {}
  bool isHidden(const t3DPoint& p) override {
    if ((eye_.z - c_.z) * (p.z - c_.z) >= 0) return false;
    const double t = (c_.z - eye_.z) / (p.z - eye_.z);
    const t3DPoint q = Along(eye_, Sub(p, eye_), t);
    return std::hypot(q.x - c_.x, q.y - c_.y) <= r_;
  }

 private:
  t3DPoint c_;
  double r_;
  t3DPoint eye_;
};

}  // namespace sight_test

#endif  // KORVEL_MISC_TESTS_VIEW_OBJECT_DOUBLES_H
