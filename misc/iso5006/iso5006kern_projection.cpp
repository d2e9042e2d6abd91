// Central projection of points and triangles from an eye onto a target
// plane, the camera footprint, the reflection of mirror triangles, the
// region tests and the occlusion test of segments against the parts.
#include <cmath>

#include "base/distance.h"
#include "base/matfunc.h"
#include "base/planegeom.h"
#include "misc/iso5006/Iso5006Kern.h"
#include "misc/sight/camera.h"
#include "misc/sight/mirror_view_analysis.h"

namespace NSIso5006Kern {
extern bool useNewIntersectionMethod;

namespace {
// Serves twice in projectPointFromEye: as the longest ray still accepted as a hit and as the
// distance at which a substitute horizon point is placed. Changing it moves both together.
const double kFarLimit = 1e5;
const double kParallelLimit = 1e-8;
const double kEyeInPlaneLimit = 1e-7;
const double kMergeDistance = 1e-7;
const double kMinEdgeLength = 1e-6;
const double kEyePlaneStep = 100.0;
const double kViewRectDistance = 100.0;

double Dot(const t3DVector& a, const t3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DVector Sub(const t3DPoint& a, const t3DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
t3DPoint Add(const t3DPoint& a, const t3DVector& v, double s) {
  return {a.x + s * v.x, a.y + s * v.y, a.z + s * v.z};
}
double Len(const t3DVector& v) { return std::sqrt(Dot(v, v)); }
// Takes its argument by value, so the caller's vector stays as it is while MAT_NormalizeVector
// works on the copy through the address of x, reading x, y and z as three consecutive doubles.
t3DVector Unit(t3DVector v) {
  MAT_NormalizeVector(&v.x);
  return v;
}
t3DVector Cross(const t3DVector& a, const t3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
t3DVector Normal(const tPlane& p) { return {p.nx, p.ny, p.nz}; }
// The plane parallel to the target that passes through the eye. A ray from the eye to a point on
// it never meets the target, so it separates corners that can be projected from those that end as
// PE_NO_HIT.
tPlane EyePlane(const tPlane& plane, const t3DPoint& eye) {
  return {plane.nx, plane.ny, plane.nz, Dot(Normal(plane), eye)};
}
IntersectionGeometry::tTriangle Tri(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c) {
  IntersectionGeometry::tTriangle t;
  t.corners[0] = a;
  t.corners[1] = b;
  t.corners[2] = c;
  return t;
}
}  // namespace

// Drops the axis the normal points along, so a plane facing x yields (y, z) and one facing y
// yields (x, z). determineTransformForRB picks the same axis order for the way back to 3D, so the
// two must change together. Planes that face neither axis, the ground among them, use (x, y).
t2DPoint planeCoordinates(const tPlane& plane, const t3DPoint& p) {
  if (std::fabs(plane.nx) > 0.99) return {p.y, p.z};
  if (std::fabs(plane.ny) > 0.99) return {p.x, p.z};
  return {p.x, p.y};
}

// Replaces point with the place where the ray from the eye through it meets the plane, and
// classifies the case. With the plane z = 0, eye (0, 0, 2) and point (1, 0, 1), den is -0.707 and
// t is 2.83, which gives (2, 0, 0) and PE_NONE. On PE_EYE_IN_PLANE the point is left unchanged.
ProjectionError projectPointFromEye(const t3DPoint& eye, t3DPoint& point, const tPlane& plane) {
  const t3DVector n = Normal(plane);
  const double dE = Dot(n, eye) - plane.d;
  const double dP = Dot(n, point) - plane.d;
  // True if eye and point lie strictly on different sides. The ray then passes the plane before it
  // reaches the point, which is reported as PE_BEYOND_PLANE although the hit itself is valid.
  const bool opposite = (dE < 0 && 0 < dP) || (dE > 0 && 0 > dP);
  const t3DVector u = Unit(Sub(point, eye));
  const double den = Dot(n, u);
  // Stays negative for a ray parallel to the plane, so that such a ray ends as PE_NO_HIT below.
  double t = -1.0;
  if (std::fabs(den) > kParallelLimit) {
    t = -dE / den;
    if (std::fabs(t) < kEyeInPlaneLimit) return PE_EYE_IN_PLANE;
    if (t >= 0 && t <= kFarLimit) {
      point = Add(eye, u, t);
      return opposite ? PE_BEYOND_PLANE : PE_NONE;
    }
  }
  // No usable hit: the point becomes a horizon point in the plane, kFarLimit away from the foot of
  // the eye, in the direction of the original point as seen along the normal. A ray that points
  // away from the plane reports PE_NO_HIT, one that merely hits too far out still counts as
  // PE_NONE.
  t3DPoint e = eye, p = point;
  MAT_ProjectPointToPlane(&e.x, &plane);
  MAT_ProjectPointToPlane(&p.x, &plane);
  const t3DVector w = Unit(Sub(p, e));
  point = Add(e, w, kFarLimit);
  return t < 0 ? PE_NO_HIT : PE_NONE;
}

// Works on the infinite line through a and b: t is 0 at a and 1 at b and is not clamped, so the
// result can lie outside the segment.
t3DPoint linePlaneIntersection(const t3DPoint& a, const t3DPoint& b, const tPlane& plane) {
  double t = 0.0;
  CalcLinePlaneIntersection(&a, &b, &plane, &t);
  return Add(a, Sub(b, a), t);
}

// Returns the outline points that the edge from a to b contributes, in that direction, as
// projectTriangle strings the three edges together. qa and qb are the projected ends, sa and sb
// their states. Combinations not listed at the end, such as two hidden ends, contribute nothing.
std::vector<t3DPoint> projectEdge(const t3DPoint& a, const t3DPoint& b, const t3DPoint& qa,
                                  const t3DPoint& qb, ProjectionError sa, ProjectionError sb,
                                  const t3DPoint& eye, const tPlane& plane,
                                  const tPlane& eyePlane) {
  if (sa == PE_EYE_IN_PLANE || sb == PE_EYE_IN_PLANE) return {};
  t3DPoint crossing = {0, 0, 0};
  if ((sa == PE_NO_HIT) != (sb == PE_NO_HIT)) {
    const t3DPoint i = linePlaneIntersection(a, b, eyePlane);
    const t3DVector e = Sub(b, a);
    const double len = Len(e);
    if (len < kMinEdgeLength) return {};
    const t3DVector u = {e.x / len, e.y / len, e.z / len};
    const t3DVector n = Normal(plane);
    // The crossing is moved off the eye plane towards the end that is not
    // hidden, by 100 along the plane's normal at most.  The step's length
    // is |cos α|: with the signed cosine an edge whose first end is hidden
    // (or a plane whose normal points away from the eye) would step into
    // the hidden half and land on the horizon.
    const double alpha = MAT_Angle(&u.x, &n.x);
    // For an edge at 60 degrees to the normal the step is 100 * 0.5 = 50 along the edge, which is
    // 25 along the normal.
    double step = kEyePlaneStep * std::fabs(std::cos(alpha));
    // u runs from a to b, so a hidden b needs a step back towards a.
    if (sb == PE_NO_HIT) step = -step;
    crossing = Add(i, u, step);
    projectPointFromEye(eye, crossing, plane);
  }
  // Where the edge itself pierces the target plane. It is used when one end lies beyond that
  // plane, because the outline has to stop at the piercing point and not at the projection of the
  // far end.
  auto ground = [&]() { return linePlaneIntersection(a, b, plane); };
  if (sa == PE_NONE && sb == PE_NONE) return {qa, qb};
  if (sa == PE_NONE && sb == PE_BEYOND_PLANE) return {ground()};
  if (sa == PE_BEYOND_PLANE && sb == PE_NONE) return {ground()};
  if (sa == PE_NONE && sb == PE_NO_HIT) return {qa, crossing};
  if (sa == PE_NO_HIT && sb == PE_NONE) return {crossing, qb};
  if (sa == PE_NO_HIT && sb == PE_BEYOND_PLANE) return {crossing, ground()};
  if (sa == PE_BEYOND_PLANE && sb == PE_NO_HIT) return {ground(), crossing};
  return {};
}

// Clips the triangle by eye plane and target plane while projecting it, and splits the outline
// into at most two triangles. If just corner 0 lies beyond the plane, the edges yield ground
// point, q1, q2, ground point, hence the triangles (0, 1, 2) and (0, 2, 3) of that list.
Pieces projectTriangle(const t3DPoint& eye, const tPlane& plane, const t3DPoint (&tri)[3]) {
  t3DPoint q[3] = {tri[0], tri[1], tri[2]};
  ProjectionError s[3];
  for (int k = 0; k < 3; ++k) s[k] = projectPointFromEye(eye, q[k], plane);
  // Corners in one common state need no clipping. Three PE_EYE_IN_PLANE corners pass through here,
  // but projectEdge then returns nothing for each edge and the result is empty as well.
  if (s[0] == s[1] && s[1] == s[2]) {
    if (s[0] == PE_NONE) return {Tri(q[0], q[1], q[2])};
    if (s[0] == PE_NO_HIT || s[0] == PE_BEYOND_PLANE) return {};
  }
  const tPlane eyePlane = EyePlane(plane, eye);
  std::vector<t3DPoint> kept;
  for (int k = 0; k < 3; ++k) {
    const int m = (k + 1) % 3;
    for (const t3DPoint& p :
         projectEdge(tri[k], tri[m], q[k], q[m], s[k], s[m], eye, plane, eyePlane)) {
      // Neighbouring edges deliver their shared corner twice. Without this test the repeats would
      // count as outline points and the fan below would pick the wrong corners.
      if (!kept.empty() && Len(Sub(p, kept.back())) < kMergeDistance) continue;
      kept.push_back(p);
    }
  }
  Pieces out;
  if (kept.size() >= 3) out.push_back(Tri(kept[0], kept[1], kept[2]));
  if (kept.size() >= 4) out.push_back(Tri(kept[0], kept[2], kept[3]));
  return out;
}

// The cut of an edge with the eye plane, shifted towards the end that is not hidden, since a point
// on the eye plane itself has no projection. If both ends share a state there is no shift, and
// projectViewTriangle does not use that cut.
t3DPoint nudgedLinePlaneIntersection(const t3DPoint& a, const t3DPoint& b, ProjectionError sa,
                                     ProjectionError sb, const tPlane& eyePlane) {
  double t = 0.0;
  CalcLinePlaneIntersection(&a, &b, &eyePlane, &t);
  if ((sa == PE_NO_HIT) != (sb == PE_NO_HIT)) {
    const double k = std::fabs(Dot(Normal(eyePlane), Sub(b, a)));
    // k is the edge's extent along the normal, so 1 / k is the fraction of the edge that gains one
    // unit of distance from the eye plane: an extent of 50 gives 0.02. The cap of 1.0 limits the
    // shift to one edge length, and nearly parallel edges take a fixed tenth.
    const double c = k <= 1e-5 ? 0.1 : std::fmin(1.0, 1.0 / k);
    t = sa == PE_NO_HIT ? t + c : t - c;
  }
  return Add(a, Sub(b, a), t);
}

// Unlike projectTriangle, this keeps corners beyond the target plane with their projected points,
// because the triangle stands for viewing directions and not for a solid surface. Only hidden
// corners are cut off.
Pieces projectViewTriangle(const t3DPoint& eye, const tPlane& plane, const t3DPoint (&tri)[3]) {
  t3DPoint q[3] = {tri[0], tri[1], tri[2]};
  ProjectionError s[3];
  bool eyeIn = false;
  int hidden = 0, mask = 0;
  for (int k = 0; k < 3; ++k) {
    s[k] = projectPointFromEye(eye, q[k], plane);
    if (s[k] == PE_EYE_IN_PLANE) eyeIn = true;
    if (s[k] == PE_NO_HIT) {
      ++hidden;
      mask |= 1 << k;
    }
  }
  if (!eyeIn && (hidden == 1 || hidden == 2)) {
    const tPlane eyePlane = EyePlane(plane, eye);
    t3DPoint x01 = nudgedLinePlaneIntersection(tri[0], tri[1], s[0], s[1], eyePlane);
    t3DPoint x02 = nudgedLinePlaneIntersection(tri[0], tri[2], s[0], s[2], eyePlane);
    t3DPoint x12 = nudgedLinePlaneIntersection(tri[1], tri[2], s[1], s[2], eyePlane);
    projectPointFromEye(eye, x01, plane);
    projectPointFromEye(eye, x02, plane);
    projectPointFromEye(eye, x12, plane);
    // Bit k of mask stands for hidden corner k. One hidden corner leaves a quadrilateral, split
    // into two triangles that share a diagonal; two hidden corners leave one triangle. Mask 1
    // keeps q1 and q2 and closes the shape with x01 and x02.
    switch (mask) {
      case 1:
        return {Tri(q[1], q[2], x01), Tri(q[2], x01, x02)};
      case 2:
        return {Tri(q[0], q[2], x01), Tri(q[2], x01, x12)};
      case 4:
        return {Tri(q[0], q[1], x12), Tri(q[0], x12, x02)};
      case 3:
        return {Tri(q[2], x02, x12)};
      case 5:
        return {Tri(q[1], x01, x12)};
      case 6:
        return {Tri(q[0], x01, x02)};
    }
  }
  if (!eyeIn && hidden < 3) return {Tri(q[0], q[1], q[2])};
  return {};
}

std::vector<t2DTriangle> cameraFootprint(const Camera& camera, const tPlane& plane) {
  const std::vector<t3DPoint> c = camera.getViewPlanePoints(kViewRectDistance);
  std::vector<t2DTriangle> out;
  if (c.size() < 4) return out;
  const t3DPoint eye = camera.getCameraCenter();
  // The view rectangle is split along the diagonal from corner 0 to corner 2, so both halves use
  // the corners in order around the rectangle.
  const t3DPoint first[3] = {c[0], c[1], c[2]};
  const t3DPoint second[3] = {c[2], c[3], c[0]};
  Pieces pieces = projectViewTriangle(eye, plane, first);
  for (const auto& p : projectViewTriangle(eye, plane, second)) pieces.push_back(p);
  for (const auto& p : pieces) {
    t2DTriangle t;
    for (int k = 0; k < 3; ++k) t.corners[k] = planeCoordinates(plane, p.corners[k]);
    out.push_back(t);
  }
  return out;
}

// The vertex takes the role of the eye: the reflected ray starts there, and a point one unit along
// it gives projectPointFromEye its direction. PE_BEYOND_PLANE therefore means that the plane is
// crossed within that one unit.
ProjectionError reflectVertex(const t3DPoint& eye, const t3DPoint& vertex, const t3DVector& normal,
                              const tPlane& plane, t3DPoint& result) {
  const t3DVector d = Unit(Sub(vertex, eye));
  const t3DVector r = mirrorDirection(d, normal);
  result = Add(vertex, r, 1.0);
  return projectPointFromEye(vertex, result, plane);
}

Pieces projectMirrorTriangle(const t3DTriangle& tri, const t3DPoint& eye, const tPlane& plane) {
  t3DPoint r[3];
  ProjectionError s[3];
  int noHit = 0, beyond = 0;
  bool eyeIn = false;
  for (int k = 0; k < 3; ++k) {
    const t3DVector n = tri.normals[k] ? *tri.normals[k] : t3DVector{0, 0, 0};
    s[k] = reflectVertex(eye, *tri.vertices[k], n, plane, r[k]);
    if (s[k] == PE_EYE_IN_PLANE) eyeIn = true;
    if (s[k] == PE_NO_HIT) ++noHit;
    if (s[k] == PE_BEYOND_PLANE) ++beyond;
  }
  // Corners in mixed states are kept, and a corner without a hit then enters the triangle as its
  // horizon point.
  if (eyeIn || noHit == 3 || beyond == 3) return {};
  return {Tri(r[0], r[1], r[2])};
}

// Tells whether the three q points lie on the other side of the line through b and a than the
// reference corner d. Points exactly on the line count as beyond. With b (0, 0, 0), a (1, 0, 0)
// and d (0, 1, 0), a q at y = -1 gives -1 and passes, while y = 2 gives 2 and returns false.
bool triangleBeyondEdge(const t3DPoint& b, const t3DPoint& a, const t3DPoint& d, const t3DPoint& q0,
                        const t3DPoint& q1, const t3DPoint& q2) {
  const t3DVector e = Sub(a, b);
  const t3DVector m = Cross(Sub(d, b), e);
  for (const t3DPoint* q : {&q0, &q1, &q2})
    if (Dot(Cross(Sub(*q, b), e), m) > 0) return false;
  return true;
}

// A quick rejection: true means that one side of the region separates it from the triangle. False
// does not prove an overlap. Five points are read as an upright rectangle with p0 on its top edge
// and p2 on its bottom edge, four as a triangle given by the first three; other sizes are never
// rejected.
bool triangleOutsideRegion(const IntersectionGeometry::tTriangle& tri,
                           const std::vector<t3DPoint>& region) {
  const t3DPoint* c = tri.corners;
  if (region.size() == 5) {
    const t3DPoint &p0 = region[0], &p1 = region[1], &p2 = region[2];
    auto all = [c](auto pred) { return pred(c[0]) && pred(c[1]) && pred(c[2]); };
    if (all([&](const t3DPoint& q) { return q.z > p0.z; })) return true;
    if (all([&](const t3DPoint& q) { return q.z < p2.z; })) return true;
    // A rectangle with no extent in x has no sides to test there. Comparing anyway would reject
    // triangles lying in its plane over a rounding difference.
    if (std::fabs(p0.x - p1.x) > 1e-4) {
      const double hi = std::fmax(p0.x, p1.x), lo = std::fmin(p0.x, p1.x);
      if (all([&](const t3DPoint& q) { return q.x > hi; })) return true;
      if (all([&](const t3DPoint& q) { return q.x < lo; })) return true;
    }
    if (std::fabs(p0.y - p1.y) > 1e-4) {
      const double hi = std::fmax(p0.y, p1.y), lo = std::fmin(p0.y, p1.y);
      if (all([&](const t3DPoint& q) { return q.y > hi; })) return true;
      if (all([&](const t3DPoint& q) { return q.y < lo; })) return true;
    }
    return false;
  }
  if (region.size() == 4) {
    const t3DPoint &s0 = region[0], &s1 = region[1], &s2 = region[2];
    return triangleBeyondEdge(s0, s1, s2, c[0], c[1], c[2]) ||
           triangleBeyondEdge(s1, s2, s0, c[0], c[1], c[2]) ||
           triangleBeyondEdge(s2, s0, s1, c[0], c[1], c[2]);
  }
  return false;
}

bool segmentHitsTriangleList(const t3DPoint& from, const t3DPoint& to,
                             const t3DTriangleList& list) {
  const t3DVector dir = Sub(to, from);
  for (int i = 0; i < list.numOfTriangles; ++i) {
    const t3DTriangle& tr = list.listOfTriangles[i];
    tTriangleRef ref = {tr.vertices[0], tr.vertices[1], tr.vertices[2], {0, 0, 0}};
    double t = 0.0;
    if (useNewIntersectionMethod) {
      const CLine line = {from, dir};
      if (!CalcLineTriangleIntersection(&line, ref, &t)) continue;
    } else {
      double s = 0, u = 0;
      if (SqrDistanceLineTriangle(from, dir, ref, &t, &s, &u) > 1e-6) continue;
    }
    // dir is not normalised, so t is a fraction of the segment. The margins keep surfaces at its
    // ends from counting as obstacles: on a length of 2000, hits within 0.2 of either end are
    // ignored.
    if (t >= 1e-4 && t < 0.9999) return true;
  }
  return false;
}
}  // namespace NSIso5006Kern

using namespace NSIso5006Kern;

// Stores one box per part and one per triangle list, in the iteration order of parts.
// rayIntersectsTriangleMeshes pairs them by position, so this must run again whenever the parts
// change.
void Iso5006Kern::buildPartBoxes(const Parts& parts) {
  partBoxes.clear();
  for (const auto& part : parts) {
    std::list<const t3DTriangleList*> all;
    std::vector<BoundingBoxTest> boxes;
    for (const t3DTriangleList& l : part.second) {
      all.push_back(&l);
      boxes.emplace_back(std::list<const t3DTriangleList*>{&l});
    }
    partBoxes.emplace_back(BoundingBoxTest(all), std::move(boxes));
  }
}

bool Iso5006Kern::rayIntersectsTriangleMeshes(const t3DPoint& from, const t3DPoint& to,
                                              const Parts& parts) const {
  std::size_t i = 0;
  // Parts without a stored box are not tested, so before buildPartBoxes has run nothing blocks a
  // ray.
  for (auto it = parts.begin(); it != parts.end() && i < partBoxes.size(); ++it, ++i) {
    const auto& boxes = partBoxes[i];
    if (!boxes.first.rayIntersectsBoundingBox(from, to)) continue;
    for (std::size_t j = 0; j < it->second.size() && j < boxes.second.size(); ++j) {
      if (!boxes.second[j].rayIntersectsBoundingBox(from, to)) continue;
      if (segmentHitsTriangleList(from, to, it->second[j])) return true;
    }
  }
  return false;
}

// Judges the whole mirror triangle by its centroid: the eye must see the centroid, and the
// reflected ray must reach the plane unobstructed. Without a hit on the plane the result is false.
bool Iso5006Kern::projectedMirrorTriangleVisible(const t3DPoint& eye, const tPlane& plane,
                                                 const t3DTriangle& tri, const Parts& parts) const {
  t3DPoint c = {0, 0, 0};
  t3DVector n = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    c = Add(c, *tri.vertices[k], 1.0 / 3.0);
    // The sum is not divided by the number of normals, since it is normalised before use.
    if (tri.normals[k]) n = Add(n, *tri.normals[k], 1.0);
  }
  if (rayIntersectsTriangleMeshes(eye, c, parts)) return false;
  n = Unit(n);
  const t3DVector r = Unit(mirrorDirection(Sub(c, eye), n));
  t3DPoint R = Add(c, r, 1.0);
  const ProjectionError s = projectPointFromEye(c, R, plane);
  if (s != PE_NONE && s != PE_BEYOND_PLANE) return false;
  return !rayIntersectsTriangleMeshes(c, R, parts);
}

// Horizontal unit direction from the eye to the middle of the part. It finds the outermost points
// on either side of a reference ray to the first point and aims at the midpoint between those two
// points, not at the bisector of their angles, so the more distant one weighs more. Without points
// in the first list the result is the zero vector.
t3DVector Iso5006Kern::calcDirectionOfPart(const t3DPoint& eye,
                                           const std::vector<t3DTriangleList>& lists) const {
  if (lists.empty() || lists[0].numOfPoints < 1) return {0, 0, 0};
  t3DVector r = Sub(lists[0].listOfPoints[0], eye);
  r.z = 0;
  t3DPoint maxP = lists[0].listOfPoints[0], minP = maxP;
  double maxA = 0, minA = 0;
  for (const t3DTriangleList& l : lists) {
    for (int i = 0; i < l.numOfPoints; ++i) {
      const t3DPoint& v = l.listOfPoints[i];
      t3DVector w = Sub(v, eye);
      // The z component of the cross product uses just x and y, so heights do not affect the side:
      // counter-clockwise seen from above is positive.
      const double sign = Cross(r, w).z < 0 ? -1.0 : 1.0;
      w.z = 0;
      const double a = MAT_Angle(&r.x, &w.x);
      if (std::isnan(a)) continue;
      const double alpha = sign * a * 180.0 / M_PI;
      if (alpha > maxA) {
        maxA = alpha;
        maxP = v;
      }
      if (alpha < minA) {
        minA = alpha;
        minP = v;
      }
    }
  }
  const t3DPoint mid = {(maxP.x + minP.x) / 2, (maxP.y + minP.y) / 2, (maxP.z + minP.z) / 2};
  t3DVector d = Sub(mid, eye);
  d.z = 0;
  return Unit(d);
}
