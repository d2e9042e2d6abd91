// The common outline of planar polygons (closed rings in one plane), kept so
// that further polygons can be merged into it: the motion silhouette of a
// body through a plane and the contour of a mesh in a plane.  Two methods,
// chosen by the parameter `algorithm`: the edge method (collect all edges,
// drop inner, duplicate and tiny ones, split crossing edges, chain the rest)
// and the union computed with Clipper.  Tolerances and switches come from
// HullPolygonsParameter.txt (in LOCAL_DIR, else in KORVEL_RT/hullpolygons).
//
// Clipper works on 64-bit integers: coordinates in the rings' plane are
// scaled by 1e6, so its own resolution is 1e-6 mm; `epsIdenticalPoints`
// keeps its other two roles (the minimum vertex distance in the union's
// result and the validity of a result polygon).
#ifndef KORVEL_MISC_SIGHT_HULL_POLYGONS_H
#define KORVEL_MISC_SIGHT_HULL_POLYGONS_H

#include <istream>
#include <list>
#include <string>
#include <vector>

#include "base/geomtypes.h"

class HullPolygons {
 public:
  enum tPointTestResult { INSIDE = 0, OUTSIDE = 2 };

  HullPolygons();

  // Defaults, then the parameter file.
  void readParameter();
  // Defaults, then the entries of `in` ("word = number").
  void readParameter(std::istream& in);
  // Merges the closed rings into the outline; without a normal it is
  // estimated from the rings (throws a C string when it cannot be).
  void addPolygons(const std::vector<std::vector<t3DPoint>>& rings, const t3DVector* normal);
  // One record per outline polygon; each array is a tracked block the
  // caller frees.
  std::vector<t3DPolygon> getHullPolygons() const;
  // Empties the outline and rereads the parameters; the box stays.
  void clearPolygons();
  // The closed ring that limits every polygon before the union.
  void setBoundingBoxPolygon(const std::vector<t3DPoint>& box) { boundingBox_ = box; }

  const std::list<std::list<t3DPoint>>& polygons() const { return polygons_; }
  t3DVector normal() const { return normal_; }
  int algorithm() const { return algorithm_; }
  double epsIdenticalPoints() const { return epsIdenticalPoints_; }
  bool collectEdgesOn() const { return collectEdges_; }

 private:
  using Ring = std::vector<t3DPoint>;

  t3DVector determinePolygonsPlaneNormal(const std::vector<Ring>& rings) const;
  std::vector<t3DLineSection> createOuterEdges(const std::vector<Ring>& rings) const;
  std::vector<t3DLineSection> createEdgeList(const std::vector<Ring>& rings) const;
  void deleteInnerEdges(std::vector<t3DLineSection>& edges, const std::vector<Ring>& rings) const;
  void deleteIdenticalEdges(std::vector<t3DLineSection>& edges) const;
  std::vector<t3DLineSection> splitEdges(const std::vector<t3DLineSection>& edges) const;
  void deleteSmallEdges(std::vector<t3DLineSection>& edges) const;
  std::list<std::list<t3DPoint>> collectEdges(std::vector<t3DLineSection> edges) const;
  std::list<std::list<t3DPoint>> computeGPC(const std::vector<Ring>& rings) const;
  tPointTestResult pointInPolygonTest(const t3DPoint& p, const Ring& ring,
                                      const t3DVector& v) const;
  tPointTestResult pointInPolygonsTest(const t3DPoint& p, const std::vector<Ring>& rings,
                                       const t3DVector& v) const;
  bool lineLineIntersection(const t3DPoint& p1, const t3DPoint& p2, const t3DPoint& p3,
                            const t3DPoint& p4, double tolerance, double& s, double& t) const;
  bool boundingBoxTest(double a1, double a2, double b1, double b2) const;
  bool polygonValid(const std::list<t3DPoint>& polygon) const;
  bool identical(const t3DPoint& a, const t3DPoint& b) const;

  t3DVector normal_{0, 0, 1};
  std::list<std::list<t3DPoint>> polygons_;
  std::vector<t3DPoint> boundingBox_;
  double epsClosed_ = 0.001;
  double epsIdenticalEdges_ = 0.01;
  double epsBoundingBoxTest_ = 0.00001;
  double epsSmallEdges_ = 0.001;
  double epsInnerEdge_ = 0.001;
  double epsCollectEdges_ = 0.1;
  double epsPointInPolygonTest_ = 0.0000001;
  double epsSplitEdges_ = 0.00001;
  double epsIdenticalPoints_ = 0;
  int algorithm_ = 0;
  bool deleteIdenticalEdges_ = true;
  bool deleteSmallEdges_ = true;
  bool splitEdges_ = true;
  bool deleteInnerEdges_ = true;
  bool collectEdges_ = true;
};

#endif  // KORVEL_MISC_SIGHT_HULL_POLYGONS_H
