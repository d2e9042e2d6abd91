// The surface model of the point-by-point sight analyses (mirror views,
// visible areas, shadows, optical resolution): a triangle mesh whose
// coincident corners are merged into one vertex, whose vertices carry what
// each analysis ray found, and whose marked regions are traced into outlines
// and faces.
//
// Corners are snapped to a fixed 0.0001 grid (halves away from zero) and
// merge exactly when they snap to the same grid point.  Vertex indices run
// from 0 in order of first appearance; every map and set here is ordered by
// index or by coordinates, never by address, so the same list gives the same
// mesh and the same outlines on every run.
//
// Read access to an index that is not in the mesh throws the C string
// "invalid index in MirrorVertices[]".
//
// The outline tracing keeps one reference normal for the whole process (it
// tells left turns from right turns); every walk's first step sets it and the
// later steps of the walk keep it.  A walk starts across the vertical and
// the normal is the vertical crossed with the first step; on surfaces closer
// to level than to upright the outward direction at the start (away from the
// centre of the remaining border points, within the surface) takes the
// vertical's place, so floors and roads are outlined as upright surfaces are.  Outlines must
// therefore not be computed on two meshes at the same time.  A mesh is used by one thread at a
// time.
#ifndef KORVEL_MISC_SIGHT_MIRROR_TRIANGLE_MESH_H
#define KORVEL_MISC_SIGHT_MIRROR_TRIANGLE_MESH_H

#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/baseutils.h"
#include "base/geomtypes.h"
#include "base/stopwatch.h"
#include "misc/autonom/bounding_box.h"

// One merged vertex and what the analysis rays found for it.
struct tMirrorVertex {
  t3DPoint point;              // the snapped position
  t3DVector normal;            // unit normal of the first corner that created it
  bool boundary;               // on an edge that only one triangle uses
  int nrHits;                  // rays that reached their target unobstructed
  long objectIndex;            // obstacle struck by the last ray, 0 for none
  t3DPoint intersectionPoint;  // where that ray struck it, origin for none
};

// Three vertex indices.
struct tMirrorTriangle {
  long vertex[3];
};

// x first, then y, then z, by exact comparison.
struct lessThant3DPoint {
  bool operator()(const t3DPoint& a, const t3DPoint& b) const {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  }
};

class MirrorTriangleMesh {
 public:
  // 1 selects a vertex's intersection point, anything else its own point.
  enum tIntersectionType { VERTEX_POINT = 0, INTERSECTION_POINT = 1 };

  // The vertices by index.
  class MirrorVertices {
   public:
    using Map = std::map<long, tMirrorVertex>;
    MirrorVertices() = default;
    MirrorVertices(const MirrorVertices&) = default;
    ~MirrorVertices() = default;
    // Replaces the whole content.
    MirrorVertices& operator=(const MirrorVertices&) = default;

    // Throws "invalid index in MirrorVertices[]" for an unknown index.
    const tMirrorVertex& operator[](long index) const;
    // Creates a zeroed vertex for an unknown index.
    tMirrorVertex& operator[](long index) { return map_[index]; }

    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    bool contains(long index) const { return map_.count(index) != 0; }
    Map::const_iterator begin() const { return map_.begin(); }
    Map::const_iterator end() const { return map_.end(); }
    Map::iterator begin() { return map_.begin(); }
    Map::iterator end() { return map_.end(); }

   private:
    Map map_;
  };

  using tNeighbourMap = std::map<long, std::set<long>>;
  using tPolygon = std::list<t3DPoint>;
  using tPolygonList = std::list<tPolygon>;
  using tRing = std::vector<t3DPoint>;
  using tFace = std::vector<tRing>;
  using tPointList = std::list<std::pair<t3DPoint, long>>;

  // Builds the mesh from the triangles of the list (their corner records must
  // be valid); an empty list gives an empty mesh.
  explicit MirrorTriangleMesh(const tGeoTriangleList& list);
  ~MirrorTriangleMesh();
  MirrorTriangleMesh(const MirrorTriangleMesh&) = delete;
  MirrorTriangleMesh& operator=(const MirrorTriangleMesh&) = delete;

  // Whether the outline computation thins its polygons.
  void simplifyPolygons(bool simplify) { simplify_ = simplify; }
  const BoundingBoxTest* getBoundingBoxTest() const { return &box_; }

  const MirrorVertices& vertices() const { return vertices_; }
  const std::vector<tMirrorTriangle>& triangles() const { return triangles_; }

  void getMirrorVertex(long index, t3DPoint& point, t3DVector& normal) const;
  int getNrHitsOfVertex(long index) const;
  // Stores the ray's result; an object index of 0 (free ray) adds a hit.
  void setMirrorVertexInformation(long index, long objectIndex, const t3DPoint& intersection);
  // Hit counts and object indices 0, intersection points at the origin.
  void resetVerticesInformations();
  // Vertices with hits get hit count 0 and object index 1, all others hit
  // count 1 and object index 0.
  void invertIntersectionInformations();

  // Appends the triangles whose three points lie in the box and, unless the
  // maximum is -1, whose three hit counts are at most the maximum.
  void getMirrorTrianglesInBB(const BoundingBoxTest& box, int maxHits,
                              std::vector<tMirrorTriangle>& out) const;
  // Appends copies of the vertices whose points lie in the box.
  void getMirrorVerticesInBB(const BoundingBoxTest& box, std::vector<tMirrorVertex>& out) const;

  // Total: the area of the triangles in the box.  Shadow: those of them whose
  // three vertices are obstructed (with a non-empty set, by one object of the
  // set).
  void calculateAreas(double& shadowArea, double& totalArea, const BoundingBoxTest& box,
                      const std::set<long>& objects) const;
  // The area spanned by the intersection points of the triangles whose three
  // vertices struck objects of the set, inside the box; 0 for an empty set.
  double calculateArea(const BoundingBoxTest& box, const std::set<long>& objects) const;
  // Shadow area / total area * 100, or -1 when the total is not above 0.0001.
  double calculateShadowProportion(const BoundingBoxTest& box, const std::set<long>& objects) const;
  // The obstructed vertices (of objects of the set; any with an empty set),
  // with their intersection point (type 1) or their own point.
  tPointList getAllIntersectionPoints(tIntersectionType type, const std::set<long>& objects) const;

  // Per object index, a triangle list of the intersection points of the
  // triangles whose three vertices struck that object.  The receiver owns
  // the objects (DestroyGeoObj).
  std::map<long, kvs_geometry_object*> getViewObjects(const std::set<long>& objects) const;
  // The mesh as one triangle list (only the wholly obstructed triangles when
  // `onlyObstructed`).  The receiver owns it (DestroyGeoObj); null when
  // memory runs out.
  kvs_geometry_object* getMirrorGeometry(const BoundingBoxTest& box, bool onlyObstructed) const;

  // The vertices as OBJ points, grouped by object index (only those of the
  // set unless it is empty).  Reports on standard output.
  void writeVerticesAsOBJ(const std::string& fileName, const std::set<long>& objects) const;
  void writeVerticesAsOBJ(const std::string& fileName, const std::vector<long>& objects) const;

  // Sets the boundary flags of the vertices from the edges of the triangles
  // that only one triangle uses; returns the number of distinct edges.
  int determineBoundaryVertices(const std::vector<tMirrorTriangle>& triangles,
                                MirrorVertices& vertices) const;
  // Debug aids without callers.
  void testIdenticalVertices(const MirrorVertices& vertices, double tolerance) const;
  void printVertexNeighbours(const tNeighbourMap& neighbours) const;

  // ---- Region outlines and faces

  // Traces the outlines of the regions of vertices that carry an object index
  // (of the set; any with an empty set) within the box: first through the
  // vertex points, second through the intersection points of the same
  // vertices.
  std::pair<tPolygonList, tPolygonList> computePolygons(const std::set<long>& objects,
                                                        const BoundingBoxTest& box, bool smooth,
                                                        bool largestTurn) const;
  // The outlines through the vertex points grouped into faces (outer ring
  // first, then its holes).
  std::vector<tFace> computeFacesBoundaries(const std::set<long>& objects,
                                            const BoundingBoxTest& box, bool smooth, bool prepare,
                                            bool stitch) const;
  // The border vertices of the regions, in index order.
  tPointList getBoundaryIntersectionPoints(tIntersectionType type, const BoundingBoxTest& box,
                                           const std::set<long>& objects) const;
  // After a shadow analysis: shadow islands below the minimum area become lit
  // and lit places narrower than the minimum width become shadow; their
  // sections are appended to `sections` when given.
  void applyISO13564Norm(double minShadowArea, double minWidth, std::list<t3DLineSection>* sections,
                         bool prepare, bool stitch);

  // Removes inner points of straight runs (turn below 0.01 degrees).
  void removeUnnecessaryPoints(tPolygon& polygon) const;
  void removeUnnecessaryPoints(tPolygonList& polygons) const;
  // Copies as vectors, dropping polygons of fewer than 3 points.
  std::vector<tRing> convertPolygons(const tPolygonList& polygons) const;

  void calculateVertexNeighbours(const std::vector<tMirrorTriangle>& triangles,
                                 const std::set<long>& objects, const MirrorVertices& vertices,
                                 tNeighbourMap& neighbours) const;
  void removeWrongObjectPoints(MirrorVertices& vertices, const std::set<long>& objects) const;
  void removeInnerPoints(MirrorVertices& vertices, tNeighbourMap& neighbours) const;
  long findStartIndex(const tNeighbourMap& neighbours) const;
  // `previous` is -1 at a walk's first step.  -1 when no candidate remains.
  long findNextIndex(const std::set<long>& candidates, const tNeighbourMap& neighbours,
                     long previous, long current, bool largestTurn) const;
  bool pointInPolygon(const t3DPoint& point, const tRing& polygon,
                      const t3DVector& direction) const;
  bool pointInFace(const t3DPoint& point, const tFace& face, const t3DVector& direction) const;
  void markPointsInPolygon(const tRing& polygon, long value);
  void applyMinimalAreaCriteria(const tFace& face, double minArea);

  // The process-wide reference normal of the tracing (for tests).
  static t3DVector referenceNormal();

 private:
  friend std::ostream& operator<<(std::ostream& out, const MirrorTriangleMesh& mesh);

  const t3DPoint& pointOf(long index) const { return vertices_[index].point; }
  // Unit normal of the first non-degenerate triangle at the vertex (zero for none).
  t3DVector surfaceNormalAt(long index) const;
  // Direction of the point-in-polygon tests of the island and marking steps.
  t3DVector markingDirection() const;

  MirrorVertices vertices_;
  std::vector<tMirrorTriangle> triangles_;
  BoundingBoxTest box_;
  std::unique_ptr<PerfMeasure> stopWatch_;
  bool simplify_ = false;
};

std::ostream& operator<<(std::ostream& out, const MirrorTriangleMesh& mesh);

// Moves every inner point towards the distance-weighted mean of its two
// neighbours (0.6 of the point, 0.4 of the mean); the ends stay.  An inner
// point that coincides with both neighbours stays where it is.
void smoothPolygon(std::list<t3DPoint>& polygon);

// The mesh of a raster of (rows + 1) x (columns + 1) points, stored row by
// row: two triangles per cell, cells in order of row and, within a row, of
// column, (P(i, j), P(i + 1, j + 1), P(i + 1, j)) and
// (P(i, j), P(i, j + 1), P(i + 1, j + 1)). The mesh copies what it keeps of
// the points. Throws the C string "Too low memory" when the
// triangles cannot be had.
std::unique_ptr<MirrorTriangleMesh> meshOfRaster(std::vector<tShadingPointWithNormale>& points,
                                                 long rows, long columns);

#endif  // KORVEL_MISC_SIGHT_MIRROR_TRIANGLE_MESH_H
