#include "misc/autonom/bounding_box.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/matfunc.h"

namespace {

constexpr double kTolerance = 0.001;

}  // namespace

t3DPoint operator*(const double (&matrix)[16], const t3DPoint& point) {
  t3DPoint result;
  MAT_MulMV(&result.x, matrix, &point.x);
  return result;
}

BoundingBoxTest::BoundingBoxTest()
    : extents_{0, 0, 0}, unset_(true), minimum_{0, 0, 0}, maximum_{0, 0, 0} {
  MAT_MakeIdentity(frame_);
}

BoundingBoxTest::BoundingBoxTest(const t3DTriangleList& list) : BoundingBoxTest() {
  setFromPoints(list.listOfPoints, list.numOfPoints);
}

BoundingBoxTest::BoundingBoxTest(const std::list<const t3DTriangleList*>& lists)
    : BoundingBoxTest() {
  for (const t3DTriangleList* list : lists)
    if (list) setFromPoints(list->listOfPoints, list->numOfPoints);
}

BoundingBoxTest::BoundingBoxTest(const t3DPoint& origin, const t3DVector& u, const t3DVector& v,
                                 double l1, double l2, double l3)
    : extents_{l1 + kTolerance, l2 + kTolerance, l3 + kTolerance}, unset_(false) {
  t3DVector w;
  MAT_CrossProduct(&w.x, &u.x, &v.x);
  double box_to_world[16];
  MAT_FillMatrixByColumns(box_to_world, &u.x, &v.x, &w.x, &origin.x);
  MAT_InvertTransRotMatrix(frame_, box_to_world);
  getMinMaxPoint(minimum_, maximum_);
}

void BoundingBoxTest::setFromPoints(const t3DPoint* points, int count) {
  if (!points) return;
  for (int i = 0; i < count; ++i) {
    const t3DPoint& p = points[i];
    if (unset_) {
      minimum_ = maximum_ = p;
      unset_ = false;
      continue;
    }
    minimum_.x = std::min(minimum_.x, p.x);
    minimum_.y = std::min(minimum_.y, p.y);
    minimum_.z = std::min(minimum_.z, p.z);
    maximum_.x = std::max(maximum_.x, p.x);
    maximum_.y = std::max(maximum_.y, p.y);
    maximum_.z = std::max(maximum_.z, p.z);
  }
  if (unset_) return;
  const t3DPoint shift{-minimum_.x, -minimum_.y, -minimum_.z};
  MAT_MakeTranslation(frame_, &shift.x);
  extents_[0] = std::fabs(maximum_.x - minimum_.x) + kTolerance;
  extents_[1] = std::fabs(maximum_.y - minimum_.y) + kTolerance;
  extents_[2] = std::fabs(maximum_.z - minimum_.z) + kTolerance;
}

bool BoundingBoxTest::pointInBoundingBox(const t3DPoint& point) const {
  if (unset_) return true;
  const t3DPoint local = frame_ * point;
  const double c[3] = {local.x, local.y, local.z};
  for (int k = 0; k < 3; ++k)
    if (!(c[k] >= -kTolerance && c[k] <= extents_[k])) return false;
  return true;
}

bool BoundingBoxTest::triangleNotInBoundingBox(const t3DPoint& a, const t3DPoint& b,
                                               const t3DPoint& c) const {
  if (unset_) return false;
  const t3DPoint la = frame_ * a, lb = frame_ * b, lc = frame_ * c;
  const double ca[3] = {la.x, la.y, la.z}, cb[3] = {lb.x, lb.y, lb.z}, cc[3] = {lc.x, lc.y, lc.z};
  for (int k = 0; k < 3; ++k) {
    if (ca[k] < -kTolerance && cb[k] < -kTolerance && cc[k] < -kTolerance) return true;
    if (ca[k] > extents_[k] && cb[k] > extents_[k] && cc[k] > extents_[k]) return true;
  }
  return false;
}

void BoundingBoxTest::getMinMaxPoint(t3DPoint& minimum, t3DPoint& maximum) const {
  // The eight corners taken back into world coordinates.  For a box whose
  // axes are the world axes this is the origin and the origin plus the
  // extents; for a turned box it is the box that holds all of it.
  double box_to_world[16];
  if (!MAT_InvertTransRotMatrix(box_to_world, frame_)) MAT_MakeIdentity(box_to_world);
  double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
  double hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (int corner = 0; corner < 8; ++corner) {
    const t3DPoint local{(corner & 1) ? extents_[0] : 0.0, (corner & 2) ? extents_[1] : 0.0,
                         (corner & 4) ? extents_[2] : 0.0};
    double world[3];
    MAT_MulMV(world, box_to_world, &local.x);
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], world[k]);
      hi[k] = std::max(hi[k], world[k]);
    }
  }
  minimum = t3DPoint{lo[0], lo[1], lo[2]};
  maximum = t3DPoint{hi[0], hi[1], hi[2]};
}

bool BoundingBoxTest::rayIntersectsBoundingBox(const t3DPoint& p, const t3DPoint& q) const {
  double entry = -DBL_MAX, exit = DBL_MAX;
  const double pp[3] = {p.x, p.y, p.z}, qq[3] = {q.x, q.y, q.z};
  const double lo[3] = {minimum_.x, minimum_.y, minimum_.z};
  const double hi[3] = {maximum_.x, maximum_.y, maximum_.z};
  for (int k = 0; k < 3; ++k) {
    const double d = qq[k] - pp[k];
    const double t1 = (lo[k] - pp[k]) / d;
    const double t2 = (hi[k] - pp[k]) / d;
    if (!std::isnan(t1) && !std::isnan(t2)) {
      const double near = std::min(t1, t2), far = std::max(t1, t2);
      if (near > entry) entry = near;
      if (far < exit) exit = far;
    }
    if (entry > exit) return false;
  }
  return true;
}
