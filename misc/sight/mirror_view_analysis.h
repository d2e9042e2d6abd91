// The point-by-point sight analyses over a mirror triangle mesh: what an eye
// sees in a mirror, which points of a surface an eye sees, and which points
// of test surfaces a set of lamps lights.  Each drives the view objects
// vertex by vertex and records their answers in the mesh's vertices; the
// areas and outlines are then read from the mesh.
//
// Progress goes to an optional progress callback (percentage done; setting
// the int it is handed to non-zero cancels, and the analysis returns
// MVA_CANCELLED at its next report point: vertices already done keep their
// new information, the others their old) and an optional message callback
// (the estimated remaining time).
#ifndef KORVEL_MISC_SIGHT_MIRROR_VIEW_ANALYSIS_H
#define KORVEL_MISC_SIGHT_MIRROR_VIEW_ANALYSIS_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/geomtypes.h"
#include "misc/sight/mirror_triangle_mesh.h"
#include "misc/sight/view_objects.h"

enum MVA_Errorcode {
  MVA_OK = 0,
  MVA_TOO_FEW_VERTICES = 1,       // a plane asked of fewer than three vertices
  MVA_INVALID_POSITION = 2,       // a test-surface position other than 0 and 1
  MVA_INVALID_INPUT = 3,          // a required input missing or out of range
  MVA_NOT_PLANAR = 4,             // a test surface that must be planar is not
  MVA_CANCELLED = 5,              // cancelled through the progress callback
  MVA_NO_HORIZONTAL_SURFACE = 6,  // a horizontal lamp without horizontal surface
  MVA_NO_VERTICAL_SURFACE = 7,    // a vertical lamp without vertical surface
};

typedef void (*tProgressFunction)(float percentDone, int* cancel);
typedef void (*tMessageFunction)(const char* remainingTime);

// One lamp.  Consecutive lamps of equal order form a group; type 0 lights
// the horizontal test surface, 1 the vertical one.
struct tLampDefinition {
  int order;
  t3DPoint position;
  int type;
};

// Tells the shadow analysis when to stop testing lamp groups.  Not owned
// through this interface: it cannot be deleted through it.
class IlluminationCriteria {
 public:
  IlluminationCriteria() = default;
  virtual bool illuminationCriteriaFulfilled() const = 0;

 protected:
  ~IlluminationCriteria() = default;
  IlluminationCriteria(const IlluminationCriteria&) = default;
  IlluminationCriteria& operator=(const IlluminationCriteria&) = default;
};

// The mirrored direction of d at the unit normal n: d - 2 (n.d) n.
t3DVector mirrorDirection(const t3DVector& d, const t3DVector& n);

// The ray test of one vertex from a source point: with a normal, the sight
// ray from the source is reflected at the vertex; without, the ray runs from
// the source to the vertex and hits on the surface itself (unless
// `surfaceHit`) or behind the vertex are dropped.
tHitRecord testVertexRay(const t3DPoint& source, const t3DPoint& vertex, const t3DVector* normal,
                         const std::vector<ViewObjectsRay*>& objects, bool surfaceHit,
                         double tolerance);

// Both eye points null: MVA_INVALID_INPUT.  With both, a vertex keeps an
// object only when both eyes see the same one (then tested from the middle).
MVA_Errorcode computeMirrorInformation(const t3DPoint* eye1, const t3DPoint* eye2,
                                       const std::vector<ViewObjectsRay*>& objects,
                                       MirrorTriangleMesh& mesh, bool reflect,
                                       tProgressFunction progress, tMessageFunction message,
                                       bool surfaceHit, double tolerance);

// The projection objects are set up for the eye by the caller.  Afterwards
// the visible vertices carry object index 1.
MVA_Errorcode computeVisibleAreaInformation(const t3DPoint& eye,
                                            const std::vector<ViewObjectsProjectionOSF*>& objects,
                                            MirrorTriangleMesh& mesh, tProgressFunction progress,
                                            tMessageFunction message);

// Lights both test surfaces lamp by lamp until the criteria (or, without a
// criteria object, the required illuminated percentages) hold after a lamp
// group.
MVA_Errorcode computeShadowInformation(const std::vector<tLampDefinition>& lamps,
                                       const std::vector<ViewObjects*>& objects, int requiredLamps,
                                       double horizontalPercentage, double verticalPercentage,
                                       bool reset, MirrorTriangleMesh& horizontal,
                                       MirrorTriangleMesh& vertical,
                                       const IlluminationCriteria* criteria, int& lampsTested,
                                       tProgressFunction progress, tMessageFunction message,
                                       bool surfaceHit, double tolerance);

// The plane of vertices 0, 1 and 2; MVA_NOT_PLANAR when a vertex lies more
// than 0.0001 on the side the normal points to.
MVA_Errorcode calcPlaneFromTriangleMesh(const MirrorTriangleMesh& mesh, tPlane& plane);

// The shadow computation of one test surface for one analysis.
class SingleShadowCalculation {
 public:
  SingleShadowCalculation(MirrorTriangleMesh& mesh, int requiredLamps, double requiredPercentage,
                          unsigned long startTime, int totalTests,
                          const std::vector<ViewObjectsProjection*>& projections,
                          const std::vector<ViewObjectsRay*>& rays, tProgressFunction progress,
                          tMessageFunction message, bool verbose, const std::string& name,
                          bool surfaceHit, double tolerance);
  ~SingleShadowCalculation() = default;

  // Tests the vertices not yet lit by enough lamps; true when cancelled.
  bool calculateShadow(const t3DPoint& lamp, int& counter, int& testsMade);
  bool illuminationCriteriaFulfilled() const;

 private:
  MirrorTriangleMesh& mesh_;
  int requiredLamps_;
  double requiredPercentage_;
  unsigned long startTime_;
  int totalTests_;
  const std::vector<ViewObjectsProjection*>& projections_;
  const std::vector<ViewObjectsRay*>& rays_;
  tProgressFunction progress_;
  tMessageFunction message_;
  bool verbose_;
  std::string name_;
  bool surfaceHit_;
  double tolerance_;
};

// One mesh, for callers that name objects by vectors of indices.
class MirrorTriangleMeshCatia {
 public:
  using tPointVector = std::vector<t3DPoint>;
  using tIndexedPoints = std::vector<std::pair<t3DPoint, long>>;

  // Rethrows what the mesh's construction throws.
  explicit MirrorTriangleMeshCatia(const tGeoTriangleList& list);
  ~MirrorTriangleMeshCatia();
  MirrorTriangleMeshCatia(const MirrorTriangleMeshCatia&) = delete;
  MirrorTriangleMeshCatia& operator=(const MirrorTriangleMeshCatia&) = delete;

  void CleanUp();
  bool IsValid() const { return mesh_ != nullptr; }
  MirrorTriangleMesh* mesh() const { return mesh_.get(); }

  MVA_Errorcode computeMirrorInformation(const t3DPoint* eye1, const t3DPoint* eye2,
                                         const std::vector<ViewObjectsRay*>& objects, bool reflect,
                                         tProgressFunction progress, tMessageFunction message,
                                         bool surfaceHit, double tolerance);
  MVA_Errorcode computeVisibleAreaInformation(const t3DPoint& eye,
                                              const std::vector<ViewObjectsProjectionOSF*>& objects,
                                              tProgressFunction progress, tMessageFunction message);
  // This mesh as the horizontal surface alone.
  MVA_Errorcode computeShadowInformation(const std::vector<tLampDefinition>& lamps,
                                         const std::vector<ViewObjects*>& objects,
                                         int requiredLamps, double requiredPercentage, bool reset,
                                         int& lampsTested, tProgressFunction progress,
                                         tMessageFunction message, bool surfaceHit,
                                         double tolerance);
  void applyISO13564Norm(double minShadowArea, double minWidth, std::list<t3DLineSection>* sections,
                         bool prepare, bool stitch);
  // Over every object present in the mesh.
  double calculateArea(const BoundingBoxTest& box) const;
  double calculateShadowProportion(const BoundingBoxTest& box) const;
  void calculateAreas(double& shadowArea, double& totalArea, const BoundingBoxTest& box) const;
  tIndexedPoints getAllIntersectionPoints(MirrorTriangleMesh::tIntersectionType type,
                                          const std::vector<long>& objects) const;
  tIndexedPoints getBoundaryIntersectionPoints(MirrorTriangleMesh::tIntersectionType type,
                                               const BoundingBoxTest& box,
                                               const std::vector<long>& objects) const;
  // Through the vertex points, then through the intersection points.
  std::pair<std::vector<tPointVector>, std::vector<tPointVector>> computePolygons(
      const std::vector<long>& objects, const BoundingBoxTest& box, bool smooth) const;
  std::vector<MirrorTriangleMesh::tFace> computeFacesBoundaries(const std::vector<long>& objects,
                                                                const BoundingBoxTest& box,
                                                                bool smooth, bool prepare,
                                                                bool stitch) const;
  void writeVerticesAsOBJ(const std::string& fileName, const std::vector<long>& objects) const;

 private:
  std::unique_ptr<MirrorTriangleMesh> mesh_;
};

#endif  // KORVEL_MISC_SIGHT_MIRROR_VIEW_ANALYSIS_H
