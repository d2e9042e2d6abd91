// The obstacle geometry of the sight analyses, as the analyses query it.  The
// window that runs an analysis creates and owns the objects; the analyses
// only ask them, and tell the kinds apart by their run-time type.
#ifndef KORVEL_MISC_SIGHT_VIEW_OBJECTS_H
#define KORVEL_MISC_SIGHT_VIEW_OBJECTS_H

#include "base/geomtypes.h"
#include "misc/autonom/bounding_box.h"

// The answer of a ray query: the object struck (0 for none) and where.  A
// miss is all zero.
struct tHitRecord {
  long objectIndex;
  t3DPoint point;
};

class ViewObjects {
 public:
  virtual ~ViewObjects() = default;
};

// Answers rays.
class ViewObjectsRay : public ViewObjects {
 public:
  // The object struck nearest along the ray at a non-negative parameter, and
  // the point; the last three arguments are hints an implementation may
  // ignore (whether the surface itself counts, its tolerance, a maximum
  // length of which 0 means none).
  virtual tHitRecord intersect(const t3DPoint& origin, const t3DVector& direction, bool surfaceHit,
                               double tolerance, double maxLength) = 0;
};

// Answers shadow queries for one lamp on one test surface at a time.
class ViewObjectsProjection : public ViewObjects {
 public:
  virtual void prepare(const t3DPoint& lamp, const tPlane& plane, const BoundingBoxTest& box,
                       bool surfaceHit, double tolerance) = 0;
  // Whether the point lies in the shadow set up by the last prepare.
  virtual bool isShadowed(const t3DPoint& point) = 0;
};

// Answers whether points are hidden from the eye it was set up for.
class ViewObjectsProjectionOSF : public ViewObjects {
 public:
  virtual bool isHidden(const t3DPoint& point) = 0;
};

#endif  // KORVEL_MISC_SIGHT_VIEW_OBJECTS_H
