// Two small tools around the active manikin.
//
// The joint selection "W_KV_SelectJoints": joints picked in a workspace or
// typed by name into "TF_SelectInfoList" (row 1 the heading, the last row
// the empty row for the next entry), each shown with its individual name
// and the angles of its degrees of freedom ("---" for one it lacks).  The
// automatic analysis and the reports read the list and the torso angle and
// lumbar curvature its two check boxes ask for.
//
// The load distribution "W_KV_LoadDistribution": six load values from the
// body mass m, the total lumbar curvature t and the torso angle w,
// (a t + b (w - 2.2) + c) 9.81 m / 100 with the coefficients of each row.
// The environment variable KORVEL_LOAD_DISTRIBUTION_MASS replaces the body
// mass (80 when it is no number).
//
// Results: 0, or the number of the message shown.  GUI thread only.
//
// The joint selection "W_KV_SelectJoints" (main window: Tools; joints picked
// or typed, their individual names and angles, "---" for a missing degree of
// freedom; `KV_SelectJointsGetValues` hands the reports a joint list, 0.0 for
// a missing angle) and the load distribution "W_KV_LoadDistribution" (six
// loads from body mass, total lumbar curvature and torso angle;
// `KORVEL_LOAD_DISTRIBUTION_MASS` replaces the mass).
#ifndef KORVEL_APP_TOOLKIT_SELECTJOINTS_H
#define KORVEL_APP_TOOLKIT_SELECTJOINTS_H

#include "base/baseutils.h"
#include "platform/dialog/dm.h"

extern "C" {

int KV_SelectJointsInit();
int KV_SelectJointsClose();
// A typed joint name; the previous text goes back when it names no joint.
int KV_SelectJointsModified(int row, int column, const char* previous);
int KV_SelectJointsUpdate();
int KV_SelectJointsDelete();
// Frees *list (a joint list of LT_JOINTS from the tracked allocator, or
// null) and builds a new one of the rows that name joints of the active
// manikin (null when there are none).  An angle the joint lacks is 0.0.
int KV_SelectJointsGetValues(tListObject** list);
int KV_SelectJointsShowCBs(int flag);
// 1 when one of the first, second, fourth or fifth outputs is missing.
int KV_SelectJointsGetAddValues(int* torsoChecked, double* torsoAngle, int* torsoValid,
                                int* lumbarChecked, double* lumbarCurvature, int* lumbarValid);
// `.active` of every cell of rows 2 to .rowcount to the flag.
int KV_SelectJointsSelDeselectAll(int flag, DM_ID table);
int KV_TFSelDeselectAll(int flag, DM_ID table);

// 23 when the kernel cannot give the data, 3 without an output.
int KV_LoadDistributionCalculate(long manikin, double values[6]);
int KV_LoadDistributionUpdate();
int KV_LoadDistributionClose();

}  // extern "C"

// Back to the start (tests).
void KV_SelectJointsResetState();

#endif  // KORVEL_APP_TOOLKIT_SELECTJOINTS_H
