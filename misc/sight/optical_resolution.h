// The optical resolution of the road in front of a driver driving a curve:
// a raster over the road area around the eye, the angular velocity with
// which each raster point crosses the field of view, and the areas where
// it is too slow to be noticed (motionlessness) or too fast to be resolved
// (haziness), as faces on the (inclined) road plane.
#ifndef KORVEL_MISC_SIGHT_OPTICAL_RESOLUTION_H
#define KORVEL_MISC_SIGHT_OPTICAL_RESOLUTION_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "misc/sight/mirror_view_analysis.h"

// Lengths in mm.
struct tRoadPlane {
  t3DPoint eyePoint;
  double roadHeight;   // the road plane passes through (0, 0, roadHeight)
  double inclination;  // degrees, rotation of the road about the y axis
  double length;       // extent of the raster from the eye along -x
  double widthNegativeY;
  double widthPositiveY;
  double raster;  // spacing of the raster points
};

struct tOpticalResolutionDefinitionData {
  double speed;           // m/s
  double curveRadius;     // mm, signed: the centre lies at (0, radius)
  double lowerThreshold;  // rad/s
  double upperThreshold;  // rad/s
};

enum tOpticalResolutionArea : int {
  OR_AREA_NONE = 0,            // the motion is resolved
  OR_AREA_MOTIONLESSNESS = 1,  // below the lower threshold
  OR_AREA_HAZINESS = 2,        // above the upper threshold
};

// x, y and z separated by blanks and followed by two blanks.
std::ostream& operator<<(std::ostream& out, const tShadingPointWithNormale& point);

class OpticalResolutionRasterMesh {
 public:
  // Throws "Distance eyepoint to road plane is zero!" for an eye closer than
  // 0.0001 to the road plane, "Too low memory" when the raster cannot be had.
  explicit OpticalResolutionRasterMesh(const tRoadPlane& road);
  virtual ~OpticalResolutionRasterMesh();
  OpticalResolutionRasterMesh(const OpticalResolutionRasterMesh&) = delete;
  OpticalResolutionRasterMesh& operator=(const OpticalResolutionRasterMesh&) = delete;

  // Classifies every raster point (its class becomes its vertex's object
  // index).  MVA_INVALID_INPUT without mesh, MVA_CANCELLED when cancelled.
  MVA_Errorcode computeORInformation(const tOpticalResolutionDefinitionData& data,
                                     tProgressFunction progress, tMessageFunction message);
  // The angular velocity (rad/s) of the road point at the horizontal offsets
  // x, y from the eye.
  double computeNoticeableVelocity(double x, double y,
                                   const tOpticalResolutionDefinitionData& data) const;
  // The corners of the raster area on the road plane.
  MVA_Errorcode getViewVertices(t3DPoint& v1, t3DPoint& v2, t3DPoint& v3, t3DPoint& v4) const;
  // The faces of one area on the road plane (none for area 0).
  MVA_Errorcode computeFaceBoundaries(tOpticalResolutionArea area,
                                      std::vector<MirrorTriangleMesh::tFace>& faces, bool smooth,
                                      bool prepare, bool stitch) const;
  void writeVerticesAsOBJ(const std::string& fileName, tOpticalResolutionArea area) const;
  // The angular velocity in degrees per second, scaled by 100, as a grey
  // image (0 outside [minimum, maximum]); replaces the file only when whole.
  void writePGM(const std::string& fileName, double length, double widthNegativeY,
                double widthPositiveY, double raster, const tOpticalResolutionDefinitionData& data,
                double minimum, double maximum) const;

  // Rotation about the axis parallel to y through the centre (right-handed).
  static void rotateYPoint(t3DPoint& point, const t3DPoint& centre, double angle);
  static void rotateYPolygon(std::vector<t3DPoint>& polygon, const t3DPoint& centre, double angle);

  MirrorTriangleMesh* mesh() const { return mesh_.get(); }
  double eyeHeight() const { return eyeHeight_; }

 private:
  // A point of the eye's horizontal raster plane onto the road plane.
  t3DPoint ontoRoad(const t3DPoint& point) const;

  double eyeHeight_;
  t3DPoint eyePoint_;
  double inclination_;  // radians
  std::unique_ptr<MirrorTriangleMesh> mesh_;
  t3DPoint viewVertices_[4];
  t3DVector roadNormal_;
};

#endif  // KORVEL_MISC_SIGHT_OPTICAL_RESOLUTION_H
