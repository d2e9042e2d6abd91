// Semi-automatic grasping (window "W_KV_SemiAutoGrasp"): the active
// manikin's hand grasps a CAD object.  The grasp frame lies at the object's
// centre of gravity with its axes along the principal axes of inertia
// (ascending moments); the user shifts the grasp point along the axes, picks
// it, turns the frame with the trackball, chooses the frame axis the hand is
// aligned with and rotates the hand about it.  After every change the
// kernel's semi-automatic grasp moves arm and hand and the status field
// tells whether the object is grasped, out of reach or colliding.
//
// Callbacks return 0 or a code: 1 incomplete input, invalid start joint or
// display failure; 2 invalid object; 10 no active manikin; 23 a kernel call
// failed; 47 an object type that cannot be grasped; 132 an unknown object;
// 261 a start joint that is not allowed.  GUI thread only.
#ifndef KORVEL_APP_VEHICLE_SEMIAUTOGRASP_H
#define KORVEL_APP_VEHICLE_SEMIAUTOGRASP_H

#include "platform/dialog/dm.h"

struct TrackballData;
struct tAppCntxt;

extern "C" {

// The selection type mask of the geometry types that can be grasped
// (polynomial and B-spline surfaces, faces, triangle lists, groups).
enum { KV_SEMIAUTOGRASP_TYPE_MASK = 5931008 };

int KV_SemiAutoGraspInit(void);
int KV_SemiAutoGraspDeInit(void);
int KV_SemiAutoGraspActive(int on);
int KV_SemiAutoGraspSelHandType(long handType);
// The hand-posture library is not part of the program yet: 2.
int KV_SemiAutoGraspSelHandPosture(DM_ID object);
int KV_SemiAutoGraspSetGripAxis(long axisChoice);
int KV_SemiAutoGraspTransChanged(void);
int KV_SemiAutoGraspRotChanged(DM_ID group);
int KV_SemiAutoGraspStartTrackball(void);
int KV_SemiAutoGraspFinishTrackball(void);
int KV_SemiAutoGraspCloseHand(void);
int KV_SemiAutoGraspCalcGraspCenter(void);

// What the selectors and registries call.
int KV_SemiAutoGraspJointSelected(long joint);
int KV_SemiAutoGraspJointCancel(void);
int KV_SemiAutoGraspGeoSelected(const char* name);
int KV_SemiAutoGraspGeoCancel(void);
int KV_SemiAutoGraspOriginPicked(const double* point);
int KV_SemiAutoGraspOriginInvalid(void);
void KV_SemiAutoGraspManikinChanged(int kind);
void KV_SemiAutoGraspManikinMoved(int kind);
void KV_SemiAutoGraspTrackballMoved(TrackballData* data);
int KV_SemiAutoGraspTrackballDone(tAppCntxt* context);
// A grip mode chosen (the object's user data holds the GRIP_ constant).
int KV_SemiAutoGraspHandPostureChosen(DM_ID object);

// The start joint of the name field resolved: 0, or 1 (status set).
int KV_SemiAutoGraspParseStartJoint(void);
// Orders the principal axes a0, a1, a2 (axes[0..2], [3..5], [6..8]) by the
// moments m0, m1, m2 with strict comparisons into out (axis1, axis2,
// axis3).
void KV_SemiAutoGraspAxisOrder(const double* moments, const double* axes, double* out);
// The grasp frame: origin and the three axes (axis1, axis2, axis3).
void KV_SemiAutoGraspGetFrame(double* origin, double* axes);
// The centre of gravity of the object.
void KV_SemiAutoGraspGetCentroid(double* centroid);
// The hand's wanted second axis (the chosen frame axis), null before the
// first reset.
const double* KV_SemiAutoGraspGripAxis(void);
// Forgets everything (the next opening is a first one).
void KV_SemiAutoGraspResetState(void);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_SEMIAUTOGRASP_H
