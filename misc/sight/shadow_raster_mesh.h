// The visibility test of industrial trucks with lamps at the eye positions:
// a horizontal test surface on the ground and a vertical test board, each a
// raster mesh divided into overlapping test rectangles that must each be
// lit to a required percentage.
#ifndef KORVEL_MISC_SIGHT_SHADOW_RASTER_MESH_H
#define KORVEL_MISC_SIGHT_SHADOW_RASTER_MESH_H

#include <list>
#include <memory>
#include <vector>

#include "misc/sight/mirror_view_analysis.h"

// One test surface (lengths in mm).
struct tTestLineDefinitionData {
  double width;                  // extent along the second direction
  double length;                 // extent along the first direction
  double rectangleWidth;         // test rectangle extent along the second direction
  double rectangleLength;        // test rectangle extent along the first direction
  double raster;                 // wanted spacing of the raster points
  t3DPoint origin;               // the surface's corner
  t3DVector firstDirection;      // unit
  t3DVector secondDirection;     // unit
  double illuminatedPercentage;  // required of every test rectangle
};

class ShadowRasterMesh : public IlluminationCriteria {
 public:
  // Any other value names no surface.
  enum tPosition : int { HORIZONTAL = 0, VERTICAL = 1 };
  // RESET_PER_ORDER resets the illumination at every change of lamp order.
  enum tTestType : int { ACCUMULATE = 0, RESET_PER_ORDER = 1 };
  using tPolygonList = MirrorTriangleMesh::tPolygonList;
  using tFace = MirrorTriangleMesh::tFace;

  // Either definition may be null (no such surface).  Throws "Too low
  // memory" when the rasters cannot be allocated.
  ShadowRasterMesh(const tTestLineDefinitionData* horizontal,
                   const tTestLineDefinitionData* vertical, tTestType type);
  virtual ~ShadowRasterMesh();
  ShadowRasterMesh(const ShadowRasterMesh&) = delete;
  ShadowRasterMesh& operator=(const ShadowRasterMesh&) = delete;

  // Minimum shadow area and minimum width of the island and strip step run
  // after the lamps (0 and 0: none).
  void setISO13564Parameter(double minShadowArea, double minWidth);

  // MVA_NO_HORIZONTAL_SURFACE / MVA_NO_VERTICAL_SURFACE when a lamp's
  // surface is missing; otherwise the shadow analysis with this object as
  // its criteria.
  MVA_Errorcode computeShadowInformation(
      const std::vector<tLampDefinition>& lamps, const std::vector<ViewObjects*>& objects,
      int requiredLamps, int& lampsTested, tProgressFunction progress, tMessageFunction message,
      std::list<t3DLineSection>* horizontalSections, std::list<t3DLineSection>* verticalSections,
      bool surfaceHit, double tolerance, bool prepare, bool stitch);

  // Every test rectangle of both surfaces lit enough.
  bool illuminationCriteriaFulfilled() const override;
  bool illuminationCriteriaFulfilled(tPosition position) const;

  MVA_Errorcode getNumberOfRasterPositions(tPosition position, int& first, int& second) const;
  // Raster points across one test rectangle.
  MVA_Errorcode getNrRasterPosBlock(tPosition position, int& first, int& second) const;
  MVA_Errorcode checkIndices(int first, int second, tPosition position) const;
  void getEpsilons(tPosition position, double& first, double& second) const;
  MirrorTriangleMesh* getMirrorTriangleMesh(tPosition position) const;
  const tTestLineDefinitionData* getTestLineDefinition(tPosition position) const;
  // extent / ceil(extent / raster): the step that divides the extent evenly.
  double calcEpsilon(double extent, double raster) const;
  // Throws "No testline definition data" without a definition.
  BoundingBoxTest calcBoundingBox(int first, int second, tPosition position) const;
  MVA_Errorcode getTestRectangles(int first, int second, tPosition position,
                                  std::vector<t3DPoint>& corners) const;
  // Percent of the rectangle in shadow; -1 when it holds no triangle.
  MVA_Errorcode getShadowProportion(int first, int second, tPosition position,
                                    double& proportion) const;
  // The outlines of the shadows inside the test rectangle.
  MVA_Errorcode computePolygons(int first, int second, tPosition position, tPolygonList& polygons,
                                bool smooth) const;
  MVA_Errorcode computePolygons(int first, int second, tPosition position,
                                std::vector<std::vector<t3DPoint>>& polygons, bool smooth) const;
  MVA_Errorcode computeFaceBoundaries(int first, int second, tPosition position,
                                      std::vector<tFace>& faces, bool smooth, bool prepare,
                                      bool stitch) const;

 private:
  struct Surface {
    std::unique_ptr<MirrorTriangleMesh> mesh;
    std::unique_ptr<tTestLineDefinitionData> definition;
    double step[2] = {0, 0};
    int positions[2] = {0, 0};
  };
  void buildRaster(Surface& surface);
  const Surface* surface(tPosition position) const;

  Surface horizontal_;
  Surface vertical_;
  tTestType type_;
  double minShadowArea_ = 0;
  double minWidth_ = 0;
};

#endif  // KORVEL_MISC_SIGHT_SHADOW_RASTER_MESH_H
