// The seat interaction's settings: the kinematic simulation parameter file
// "KSParameter.txt" (read again at every calculation, nothing cached), the
// record it fills, the body dimensions it gives the seat stiffness, and the
// debug switches of the environment.
#ifndef KORVEL_APP_VEHICLE_KORVEL_SITZT_PARAM_H
#define KORVEL_APP_VEHICLE_KORVEL_SITZT_PARAM_H

#include <string>
#include <vector>

// A grid of contact contour point numbers ("KT_CONT_POINT%d").
struct SurfaceReferenceNet {
  int rows = 0;
  int cols = 0;
  std::vector<std::vector<int>> points;  // rows × cols
};

// The nets by index: 0 whole back, 1 lumbar region, 2 pelvis, 3 buttock,
// 4 buttock left, 5 buttock right, 6 thigh left back, 7 thigh left front,
// 8 thigh right back, 9 thigh right front.
enum { KS_NET_COUNT = 10, KS_NET_MAX_POINTS = 10000 };

// Seat parts in the order of "used_parts" and the part load methods.
enum {
  KS_PART_P,
  KS_PART_B,
  KS_PART_BL,
  KS_PART_BR,
  KS_PART_TLB,
  KS_PART_TRB,
  KS_PART_TLF,
  KS_PART_TRF,
  KS_PART_COUNT
};

struct KinematicSimulationParameter {
  int useSeatHorizontalAdjustmentRegression = 0;
  char backAngleSkinPoint[52] = "";
  char originSkinPoint[52] = "";
  int useIntervalNesting = 0;
  double deltaDx[2] = {0, 0};
  int originMaxIterations = 0;
  double stopEpsDx = 0;
  double increment = 0;
  int originLoadMethod = 0;
  int downhillSimplex = 0;
  int usedParts[KS_PART_COUNT] = {0};
  int partLoadMethods[KS_PART_COUNT] = {0};
  double hipIntervalX[2] = {0, 0};
  double hipIntervalZ[2] = {0, 0};
  double offset[2] = {0, 0};
  double epsGrid = 0;
  int buttockMaxIterations = 0;
  double exponent = 0;
  double epsDistanceToBack = 0;
  char torsoSkinPoint[56] = "";
  double deltaTorsoAngle[3] = {0, 0, 0};
  double lumbarCurvature[3] = {0, 0, 0};
  int torsoAngleVariationForSeatbackAdjustment = 0;
  int torsoAdjustmentForSeatbackAdjustment = 0;
  int torsoLoadMethods[3] = {0, 0, 0};
  // Hip width, thigh width, thigh length, (unused), hip height, thigh height.
  double vpmDimensions[6] = {0, 0, 0, 0, 0, 0};
  // Hip width (2 geometry points), thigh width (2), hip height (body point,
  // geometry point), thigh height (2 body points, geometry point), pelvis
  // depth (geometry point, body point).
  char contourMeasurePoints[11][257] = {};
  SurfaceReferenceNet nets[KS_NET_COUNT];
  int useMaxDistanceToSeat = 0;
  int useDistanceInXDirectionForPelvisBack = 0;
  int calculateButtockPosture = 0;
  int calculateThighInclination = 0;
  int calculateTorsoPosture = 0;
  int calculateTotalPosture = 0;
  int showIntermediatePostures = 0;
  int showIntermediateSeatDefinitions = 0;
  int writePressureDistribution = 0;
};

// Reads one parameter file: 0, 13 (cannot be opened) or 23 (not the
// layout, or values the calculation cannot run on: steps ≤ 0, iteration
// counts < 1, nets outside 1 to KS_NET_MAX_POINTS points, body dimensions
// ≤ 0, intervals that are not finite or hold more than 1000 steps).  Fields that matched are filled
// even when the result is 23.
int KV_ReadKinematicSimulationParameterFile(const char* path, KinematicSimulationParameter* p);
// The installation's file, or "%LOCAL_DIR%/KSParameter.txt" when that
// exists (announced on standard output): as above.
int KV_ReadKinematicSimulationParameter(KinematicSimulationParameter* p);

// A debug switch of the environment (empty when unset or longer than
// `maxLength`).
std::string KV_KSEnvSwitch(const char* name, size_t maxLength = 255);

extern "C" {
// The five body dimensions of the parameter file into vpm[0..5] (vpm[3] not
// written): 0, or 13/23 after message 23 in the automatic-movement window.
int KV_GetVPMDimensions(double* vpm);
}

#endif  // KORVEL_APP_VEHICLE_KORVEL_SITZT_PARAM_H
