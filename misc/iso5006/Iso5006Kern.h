// The ISO 5006 calculation kernel: from the simulation input and the
// configuration of one vehicle type it places the filament position centre
// point (FPCP, midway between the two lamps that stand in for the operator's
// eyes), lays the visibility test circle on the ground and the rectangular
// boundary round the machine, draws the shadows of the machine's parts into
// rasters for the direct view, through mirrors and through cameras, judges
// what remains against the configuration's width limits and returns the
// visible ranges and judged shadows.
//
// Flag planes of every raster: 0 the accumulated shadow (hidden in every
// view so far), 1 the shadow of the view being computed, 2 and 3 the two
// lamps' shadows, 4 the shadow of both lamps (or outside the refined range).
//
// One kernel serves one run at a time; it is neither copied nor assigned.
// Geometry failures arrive as plain thrown texts, "User Abort" when the
// progress callback asks to stop, Iso5006Error 308 for a configuration
// without a selected vehicle type.
#ifndef KORVEL_MISC_ISO5006_ISO5006KERN_H
#define KORVEL_MISC_ISO5006_ISO5006KERN_H

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/baseutils.h"
#include "base/geomtypes.h"
#include "misc/autonom/bounding_box.h"
#include "misc/iso5006/Iso5006ConfigParam.h"
#include "misc/iso5006/Iso5006SimulParams.h"
#include "misc/iso5006/Iso5006Utils.h"
#include "misc/iso5006/Iso5006Values.h"
#include "misc/iso5006/RectangularBoundary.h"
#include "misc/iso5006/ScanLineAlgPoly.h"
#include "misc/iso5006/VisibilityTestCircle.h"
#include "misc/sight/intersection_geometry.h"

class Camera;

// Keeps the sample points of a raster that lie on or inside the test circle.
class VTCIgnorePointRadius : public ScanLineAlg::IgnorePoint {
 public:
  VTCIgnorePointRadius(const VisibilityTestCircle& circle, const ScanLineAlgPoly& raster);
  ~VTCIgnorePointRadius() override = default;
  bool ignorePoint(double x, double y) const override;

 private:
  static double sqr(double v) { return v * v; }
  double radiusSquared_;
  double cx_;
  double cy_;
};

// Keeps the points that lie in one of the given sectors.
class VTCIgnorePointSector : public ScanLineAlg::IgnorePoint {
 public:
  VTCIgnorePointSector(const VisibilityTestCircle& circle,
                       const std::set<ISO_5006::VTCSector>& sectors);
  ~VTCIgnorePointSector() override = default;
  bool ignorePoint(double x, double y) const override;

 private:
  const VisibilityTestCircle& circle_;
  std::set<ISO_5006::VTCSector> sectors_;
};

namespace NSIso5006Kern {
// Outcome of projecting one point from an eye onto a plane.
enum ProjectionError : int { PE_NONE = 0, PE_EYE_IN_PLANE = 1, PE_NO_HIT = 2, PE_BEYOND_PLANE = 3 };
struct t2DTriangle {
  t2DPoint corners[3];
};
typedef std::vector<IntersectionGeometry::tTriangle> Pieces;

// The point-level primitives, free so that tests and benchmarks reach them.
ProjectionError projectPointFromEye(const t3DPoint& eye, t3DPoint& point, const tPlane& plane);
t3DPoint linePlaneIntersection(const t3DPoint& a, const t3DPoint& b, const tPlane& plane);
std::vector<t3DPoint> projectEdge(const t3DPoint& a, const t3DPoint& b, const t3DPoint& qa,
                                  const t3DPoint& qb, ProjectionError sa, ProjectionError sb,
                                  const t3DPoint& eye, const tPlane& plane, const tPlane& eyePlane);
Pieces projectTriangle(const t3DPoint& eye, const tPlane& plane, const t3DPoint (&tri)[3]);
t3DPoint nudgedLinePlaneIntersection(const t3DPoint& a, const t3DPoint& b, ProjectionError sa,
                                     ProjectionError sb, const tPlane& eyePlane);
Pieces projectViewTriangle(const t3DPoint& eye, const tPlane& plane, const t3DPoint (&tri)[3]);
std::vector<t2DTriangle> cameraFootprint(const Camera& camera, const tPlane& plane);
ProjectionError reflectVertex(const t3DPoint& eye, const t3DPoint& vertex, const t3DVector& normal,
                              const tPlane& plane, t3DPoint& result);
Pieces projectMirrorTriangle(const t3DTriangle& tri, const t3DPoint& eye, const tPlane& plane);
bool triangleOutsideRegion(const IntersectionGeometry::tTriangle& tri,
                           const std::vector<t3DPoint>& region);
bool triangleBeyondEdge(const t3DPoint& b, const t3DPoint& a, const t3DPoint& d, const t3DPoint& q0,
                        const t3DPoint& q1, const t3DPoint& q2);
bool segmentHitsTriangleList(const t3DPoint& from, const t3DPoint& to, const t3DTriangleList& list);
// The raster point of a point of the plane: (y, z), (x, z) or (x, y) by the
// normal's dominant axis.
t2DPoint planeCoordinates(const tPlane& plane, const t3DPoint& p);
// Flags the ranked shadows of one sector (normal and filled ones, by width;
// of equal widths the later) against each width alternative k of the
// sector's parameter: from the widest down, shadow i fits alternative k when
// it is no wider than the i-th largest limit; without such a limit it fails.
void judgeSectorShadows(std::vector<VisibilityTestCircle::Shadow>& shadows,
                        const Iso5006SectorParam& sp,
                        const std::map<Iso5006ValueMMSpec::SpecialValue, double>& specials);
}  // namespace NSIso5006Kern

class Iso5006Kern {
 public:
  typedef ISO_5006::VTCSector VTCSector;
  typedef ISO_5006::RBSide RBSide;
  typedef std::map<std::string, std::vector<t3DTriangleList>> Parts;
  typedef std::map<VTCSector, std::vector<VisibilityTestCircle::Shadow>> SectorRanges;
  typedef std::vector<RectangularBoundary::Shadow> RBRanges;
  typedef std::map<Iso5006ValueMMSpec::SpecialValue, double> SpecialValues;
  typedef void (*ProgressCallback)(double percent, bool& abort);
  typedef void (*MessageCallback)(const char* text);

  struct tResult {
    tResult();
    tResult(const tResult& other);
    tResult& operator=(const tResult& other);
    ~tResult();

    SectorRanges visibleRangesVTC;
    RBRanges visibleRangesRB;
    std::map<std::string, SectorRanges> mirrorRangesVTC;
    std::map<std::string, RBRanges> mirrorRangesRB;
    std::map<std::string, SectorRanges> cameraRangesVTC;
    std::map<std::string, RBRanges> cameraRangesRB;
    RectangularBoundary::tShadows shadowsRB;
    SectorRanges shadowsVTC;
  };

  Iso5006Kern();
  Iso5006Kern(const Iso5006Kern&) = delete;
  Iso5006Kern& operator=(const Iso5006Kern&) = delete;
  ~Iso5006Kern();

  tResult startCalculation(const Iso5006SimulParams& input, const Iso5006ConfigParam& config,
                           unsigned long startTime, ProgressCallback progressCallback,
                           MessageCallback messageCallback, std::ostream* protocol);

  static t3DPoint calculateFPCP(const t3DPoint& sip, ISO_5006::VehicleLongitudinalAxis axis,
                                const Iso5006ConfigParam& config);
  t3DPoint getFPCP() const { return fpcp; }
  const VisibilityTestCircle* getVisibilityTestCircle() const { return visibilityTestCircle; }
  const RectangularBoundary* getRectangularBoundary() const { return rectangularBoundary; }
  // The rasters of the last run (null / absent when not set up).
  const ScanLineAlgPoly* getVTCRaster() const { return vtcRaster; }
  const ScanLineAlgPoly* getRBRaster(RBSide side) const;

  // The final shadow (flag plane 0) as meshes (arrays of the tracked
  // allocator, the caller's) and as polygons.
  t3DTriangleList createTriangleListVTC() const;
  t3DTriangleList createTriangleListRB(RBSide side) const;
  std::vector<std::vector<t3DPoint>> calculateVTCShadowPolygons() const;
  std::vector<std::vector<t3DPoint>> calculateRBShadowPolygons(RBSide side) const;

  // Whether a part blocks the segment from `from` to `to` (parts and the
  // part boxes of the last run).
  bool rayIntersectsTriangleMeshes(const t3DPoint& from, const t3DPoint& to,
                                   const Parts& parts) const;
  bool projectedMirrorTriangleVisible(const t3DPoint& eye, const tPlane& plane,
                                      const t3DTriangle& tri, const Parts& parts) const;
  t3DVector calcDirectionOfPart(const t3DPoint& eye,
                                const std::vector<t3DTriangleList>& lists) const;
  // Rebuilds the part boxes from the parts (done by every run).
  void buildPartBoxes(const Parts& parts);

  // The process-wide choice of the segment test: the line/triangle
  // intersection (true) or the squared distance (false).
  static bool usesNewIntersectionMethod();

  // Mean of two angles along the counter-clockwise arc from a to b.
  double calcMeanAngle(double a, double b) const;
  void determineTransformForRB(RBSide side, tCoord& first, tCoord& second, double& third) const;

  // Exposed for the tests: the PGM switch and its directory.
  bool writesPGMs() const { return writePGMs; }
  const std::string& getPGMDirectory() const { return pgmDirectory; }
  // The percent shares of the phases of the last run, in phase order.
  std::vector<double> getShares() const;

  // Judges the shadows of plane 0 (the test circle's per sector against the
  // width alternatives of the selected vehicle type; the boundary's by the
  // boundary); only shadowsVTC and shadowsRB are filled.
  tResult evaluateShadows(const Iso5006ConfigParam& config, double combineWidth,
                          const SpecialValues& specials) const;

 private:
  typedef RectangularBoundary::Rasters RBRasters;
  typedef std::map<VTCSector, Iso5006SimulParams::TSectorDist> SectorDists;
  typedef std::vector<const t3DTriangleList*> ListPtrs;

  // Set-up.
  void initVTC(const t3DPoint& fpcp, const Iso5006ConfigParam& config,
               const Iso5006SimulParams& input);
  void initRB(const Iso5006ConfigParam& config, const Iso5006SimulParams& input);
  void nextProgressStep(double share) const;
  void discardVTC();
  void discardRB();
  void computeShares(const Iso5006SimulParams& input, int activeMirrors, int activeCameras);

  // Direct view.
  void calcDirectViewVTC(const Iso5006SimulParams& input);
  void calcDirectViewRB(const Iso5006SimulParams& input);
  int calcShadowsVTC(const t3DPoint& eye, const ListPtrs& lists, const std::set<VTCSector>& sectors,
                     int bit, double start, double end, const Camera* camera) const;
  void calcShadowsVTC(const Parts& parts) const;
  void calcShadowsVTC(const ListPtrs& lists, const t3DVector& p, VTCSector sector, double start,
                      double end, const SectorDists& dists) const;
  int calcShadowsRB(const t3DPoint& eye, const tPlane& plane, const ListPtrs& lists,
                    ScanLineAlgPoly& raster, int bit, double start, double end,
                    const Camera* camera) const;
  void calcShadowsRB(const Parts& parts);
  void calcShadowsRB(const ListPtrs& lists, const t3DVector& p, double dL, double dR, double start,
                     double end);
  void calcShadowsRBSide(const t3DPoint& a, const t3DPoint& b, RBSide side, const ListPtrs& lists,
                         ScanLineAlgPoly& raster, double start, double end) const;

  // Mirrors and cameras.
  void calcMirrorView(const Iso5006SimulParams& input, std::map<std::string, SectorRanges>& vtc,
                      std::map<std::string, RBRanges>& rb);
  void calcShadowsMirror(const std::string& name, const t3DTriangleList& mirror,
                         const SectorDists& dists, double dL, double dR, const Parts& parts);
  int calcShadowsMirrorVTC(const t3DTriangleList& mirror, const t3DVector& p,
                           const SectorDists& dists, const Parts& parts);
  int calcShadowsMirrorRB(const t3DTriangleList& mirror, const t3DVector& p, double dL, double dR,
                          const Parts& parts);
  int calcShadowsMirror(const t3DPoint& lamp, const t3DTriangleList& mirror, const tPlane& plane,
                        const Parts& parts, ScanLineAlgPoly& raster,
                        const std::vector<t3DPoint>& region) const;
  void calcCameraView(const Iso5006SimulParams& input, std::map<std::string, SectorRanges>& vtc,
                      std::map<std::string, RBRanges>& rb);
  void calcShadowsCamera(const Camera& camera, const Parts& parts);

  // Driver.
  void writeProtocolHeader(std::ostream& out) const;
  void writeShadowsAsPGMs(const std::string& view, const std::string& item, int bit) const;
  SectorRanges toVector(const VisibilityTestCircle::SectorShadows& s) const;
  static RBRanges toVector(const RectangularBoundary::ShadowList& s);

  VisibilityTestCircle* visibilityTestCircle = nullptr;
  RectangularBoundary* rectangularBoundary = nullptr;
  ScanLineAlgPoly* vtcRaster = nullptr;
  // One raster per side, by value: the boundary's services take the map.
  RBRasters rbRasters;
  ISO_5006::VehicleLongitudinalAxis longitudinalAxis = ISO_5006::POS_Y_AXIS;
  tPlane groundPlane = {0.0, 0.0, 1.0, 0.0};
  std::set<VTCSector> activeSectors;
  std::vector<std::pair<BoundingBoxTest, std::vector<BoundingBoxTest>>> partBoxes;
  t3DPoint fpcp = {0.0, 0.0, 0.0};
  ProgressCallback progressCallback = nullptr;
  MessageCallback messageCallback = nullptr;
  mutable double progress = 0.0;
  mutable double stepShare = 0.0;
  unsigned long startTime = 0;
  double shareInit = 0, shareSetUp = 0, shareDirectVTC = 0, shareDirectRB = 0, shareMirrors = 0,
         shareCameras = 0, shareEvaluation = 0, shareFinal = 0;
  bool writePGMs = false;
  std::string pgmDirectory;
  bool onlyRawShadows = false;
  bool useAllParts = false;
};

#endif  // KORVEL_MISC_ISO5006_ISO5006KERN_H
