// The posture of a seated manikin computed with the seat: the seat load
// evaluation (the skin's distance to cushion and back against the sinking
// the stiffness predicts for the body's load), the searches over the hip
// joint point and the refinement stages.  GUI thread only; one calculation
// at a time.
#ifndef KORVEL_APP_VEHICLE_AUTMOV_SEATINTERACTION_H
#define KORVEL_APP_VEHICLE_AUTMOV_SEATINTERACTION_H

#include <string>
#include <vector>

#include "app/vehicle/korvel_sitzt_param.h"
#include "base/geomtypes.h"
#include "ngkernel/flat_interface/kvs_records.h"

// Seat triangles: the facets of the back or the cushion group.
struct SeatTriangle {
  t3DPoint v[3];
};
typedef std::vector<SeatTriangle> SeatTriangles;

// The facets of a store object or group (default quality; curves give
// none): 0, or 23 when the facetting fails.
int KV_SeatTrianglesOf(unsigned long group, SeatTriangles* out);

// The triangle mesh of one seat part over a net of contour points.
struct SeatPartMesh {
  int rows = 0, cols = 0;
  std::vector<t3DPoint> points;   // rows · cols, row by row
  std::vector<int> triangles;     // three point indices each
  std::vector<t3DPoint> normals;  // one per triangle, not normalised
};

// Builds the mesh of a net, each entry's point from `lookup` ((0, 0, 0)
// when it gives false).  Cell (r, c) gives (P[r][c], P[r][c+1], P[r+1][c+1])
// and (P[r][c], P[r+1][c], P[r+1][c+1]).
typedef bool (*SeatPointLookup)(int number, t3DPoint* at, void* user);
void KV_SeatPartMeshBuild(const SurfaceReferenceNet& net, SeatPointLookup lookup, void* user,
                          SeatPartMesh* mesh);
// The contour's reference point "KT_CONT_POINT<number>" of the store.
bool KV_SeatContourPoint(int number, t3DPoint* at, void* user);
double KV_SeatPartMeshArea(const SeatPartMesh& mesh);

// How one part is judged.
struct SeatPressureOptions {
  int element = 1;          // 0 the back (direction +x), 1 the cushion (−z)
  int method = 1;           // 1 mean error, 2 mean gap + smallest excess, 3 mean gap
  bool aboveBelow = false;  // ignore triangles not over the seat
  bool xDirection = false;  // vertex distances along x
  bool useMax = false;      // a triangle's largest vertex distance
  bool write = false;       // the pressure distribution file "<name>.csv"
  const char* name = "";
};

// The signed distance of a vertex to the seat (positive: beyond the seat's
// surface, in it; negative: in front of it); false without seat triangles.
bool KV_SeatVertexDistance(const SeatTriangles& seat, t3DPoint v, const SeatPressureOptions& o,
                           double* distance);
// A triangle's measured distance from its vertices' distances.
double KV_SeatTriangleDistance(const double d[3], bool useMax);
// The pressure distribution of one part under `force`: the error between
// the predicted sinking and the measured distance, by the load method.  A
// mesh without area gives 0.
double KV_SeatPressureDistribution(const SeatPartMesh& mesh, const SeatTriangles& seat,
                                   double force, const SeatPressureOptions& o);

// The buttock search's context.  The posture, meshes and loads are hooks so
// that the search runs on stubs as well as on the kernel.
struct SeatSearchContext {
  long manikin = 0;
  const KinematicSimulationParameter* p = nullptr;
  const SeatTriangles* back = nullptr;
  const SeatTriangles* cushion = nullptr;
  tAnimParam* options = nullptr;
  long* diag = nullptr;
  t3DPoint start{0, 0, 0};  // "GHZ" before the search
  double progress = 0;      // the progress so far (percent)
  double weight = 40;       // the stage's share of the progress
  // "GHZ" fixed at h, posture computed, fixation removed: 0 for a posture
  // with diagnostic MD_OK.
  int (*posture)(SeatSearchContext*, t3DPoint h) = nullptr;
  // The reference points created and the meshes of the nets first … last.
  int (*meshes)(SeatSearchContext*, int first, int last, std::vector<SeatPartMesh>* out) = nullptr;
  // The load distribution (L0 thighs, L1 buttocks, L2 pelvis, L3 back).
  int (*loads)(SeatSearchContext*, double L[6]) = nullptr;
  void* user = nullptr;
  int evaluations = 0;
};

// The kernel's hooks (posture with pre-positioning, contour reference
// points, load distribution).
void KV_SeatSearchUseKernel(SeatSearchContext* c);
// The objective at a candidate h of "GHZ" (1e10 when the posture fails).
double KV_SeatButtockObjective(SeatSearchContext* c, t3DPoint h);
// The downhill simplex search over (x, z) of "GHZ": 0, 23 or 118.
int KV_SeatButtockSimplex(SeatSearchContext* c, t3DPoint* best);
// The grid evaluation of the hip interval: 0 or 118.
int KV_SeatButtockGrid(SeatSearchContext* c, t3DPoint* best);

// The pelvis restriction backup of the stages: a push saves the current
// pelvis restriction (its six degree-of-freedom states, identifiers and
// states; at most three are kept, a fourth push is ignored), a pop sets the
// last saved one again.  KV_SeatPelvisHold pushes and fixes the pelvis's
// rotation (its position is held by the stages with a fixation of "GHZ").
void KV_SeatPelvisPush(long manikin);
void KV_SeatPelvisPop(long manikin);
int KV_SeatPelvisDepth();
void KV_SeatPelvisHold(long manikin);
// Pushes and frees the pelvis's translation along x (fore and aft), the
// other five states as they were; a pop sets them back.  false when the
// backup was full or the task unreadable (nothing pushed, nothing changed).
bool KV_SeatPelvisFreeX(long manikin);
// The target thigh angles θ1 and θ3 of the last thigh inclination stage.
void KV_SeatThighTargets(double* theta1, double* theta3);

// The regression target of the x of "GHZ" for the seat's longitudinal
// adjustment: c·M + b + x of the right foot point, M the manikin's first
// lead body measure, (c, b) by gender, the foot point "FBR_0_5" without
// shoes or the right shoe's sole point of "Pelko" shoes.  0 with *x, 1 when
// the manikin gives no target (a child, other shoes, no such point).
int KV_SeatRegressionTarget(long manikin, double* x);

extern "C" {
// The manikin's posture computed with the seat of the seat definition
// window (options of "W_KV_DefSeatInteraction" and the parameter file):
// 0 on success (one undo step) or when a question before the run was not
// answered with Yes (nothing changed); 23 (data or kernel failure), 118
// (cancelled; the posture restored), 895 (the start posture was not
// reached: kept, message 895), 1052 (no seat back angle), or the code of
// the seat definition, stiffness status or a stage.
int KV_DoAutoMoveWithSeatInteraction(long manikin, tAnimParam* options, long* diag,
                                     int refreshAtEnd);

// Calls upwards: the automatic-movement window's state and its restriction states, which a
// computation with the seat sets (the assembly installs them while the
// program loads); without them nothing follows.
void KV_SeatInteractionSetAutoMoveHooks(int (*setAutoMoveState)(int state),
                                        int (*updateRestrictionStates)(void));
}

#endif  // KORVEL_APP_VEHICLE_AUTMOV_SEATINTERACTION_H
