// A box with a frame of its own: whether a point lies inside, whether a
// triangle lies wholly outside, and whether a line meets the box's world-axis
// bounds.  The sight analyses and the autonomous manikin share it.
//
// Every test allows 0.001 beyond the faces: a local coordinate counts as
// inside from -0.001 up to the extent, and each extent already includes
// +0.001.  A box that no geometry has defined (the default) accepts every
// point and reports no triangle as outside.
#ifndef KORVEL_MISC_AUTONOM_BOUNDING_BOX_H
#define KORVEL_MISC_AUTONOM_BOUNDING_BOX_H

#include <list>

#include "base/baseutils.h"
#include "base/geomtypes.h"

// The 4x4 matrix (sixteen doubles, row by row) applied to the point in
// homogeneous coordinates (w = 1); the result is divided by w unless w is 0.
t3DPoint operator*(const double (&matrix)[16], const t3DPoint& point);

class BoundingBoxTest {
 public:
  // The unset box: it accepts every point.
  BoundingBoxTest();
  // The world-axis box of all vertices of the list(s); a list without
  // vertices leaves the box unset.
  explicit BoundingBoxTest(const t3DTriangleList& list);
  explicit BoundingBoxTest(const std::list<const t3DTriangleList*>& lists);
  // The box spanned from `origin` along the unit vectors u and v (taken as
  // orthogonal) and u x v, with the sizes l1, l2 and l3 along them.
  BoundingBoxTest(const t3DPoint& origin, const t3DVector& u, const t3DVector& v, double l1,
                  double l2, double l3);

  // True for the unset box; otherwise true when every local coordinate c of
  // the point satisfies -0.001 <= c <= extent.
  bool pointInBoundingBox(const t3DPoint& point) const;
  // False for the unset box; otherwise true when all three corners lie below
  // -0.001, or all above the extent, on one of the box's axes.
  bool triangleNotInBoundingBox(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c) const;
  // The world-axis bounds of the box: the smallest and largest coordinates
  // over its eight corners.
  void getMinMaxPoint(t3DPoint& minimum, t3DPoint& maximum) const;
  // Whether the infinite line through p and q meets the world-axis bounds
  // (slab method; quotients that are not numbers change nothing).
  bool rayIntersectsBoundingBox(const t3DPoint& p, const t3DPoint& q) const;

 private:
  void setFromPoints(const t3DPoint* points, int count);

  double extents_[3];
  // World coordinates into the box's own (row-major, translation in column 3).
  double frame_[16];
  bool unset_;
  t3DPoint minimum_;
  t3DPoint maximum_;
};

#endif  // KORVEL_MISC_AUTONOM_BOUNDING_BOX_H
