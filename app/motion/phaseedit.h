// The phase editor ("W_KV_PhaseEdit"): for every trajectory with positions
// its speed over time with a line at each support point, and the edits that
// change a trajectory's timing without changing its path: a support point
// added at a time, one moved in time (pushing its neighbours), one deleted.
//
// Messages are shown on "W_KV_PhaseEdit" (module "PHE" of the dialog's
// texts); the callbacks return 0 or the number shown.  GUI thread only.
#ifndef KORVEL_APP_MOTION_PHASEEDIT_H
#define KORVEL_APP_MOTION_PHASEEDIT_H

#include "app/motion/simulator.h"

extern "C" {

enum { PHASEEDIT_MAX_POINTS = 50, PHASEEDIT_MAX_SHOWN = 5 };

// Opens the editor: 0, 135, 533, 527, 8, 194.
int KV_PhaseEditInit(void);
int KV_PhaseEditClose(void);
int KV_PhaseEditDeinit(void);
void KV_PhaseEditUpdate(int unused);
int KV_PhaseEditNewSupportPoint(void);
int KV_PhaseEditModifySupportPoint(void);
int KV_PhaseEditDeleteSupportPoint(void);
int KV_PhaseEditSelectStop(void);

// The speed |v(t)| of the trajectory's display curve at n evenly spaced
// times from its first to its last support point with a position (times
// and speeds arrays of n, n >= 2); *maximum the largest.  0; 1 no curve;
// 8; 23 a curve type without derivative.
int PhaseEdit_SampleSpeed(const tTrajectory* trajectory, int n, double* times, double* speeds,
                          double* maximum);
// The common time range of the shown trajectories and the time per pixel.
int PhaseEdit_Range(double* start, double* end, double* timePerPixel);
// The number of diagrams the editor shows (and whether the group scrolls).
int PhaseEdit_DiagramCount(int* scrolls);
// The trajectory of diagram k (from 0); null when it has gone.
tTrajectory* PhaseEdit_Trajectory(int diagram);
// The workspace that shows diagram k (null when it has none).
struct tWspContext* PhaseEdit_Workspace(int diagram);
// The edits on diagram k: a support point at time t; the support point
// `index` (in suppPtList) dragged to time x; the support point `position`
// (from 1 among those with a position) deleted.
int PhaseEdit_AddAt(int diagram, double t);
int PhaseEdit_MoveTo(int diagram, int index, double x);
int PhaseEdit_DeleteAt(int diagram, int position);
// The pick of a selection mode (1 new, 2 move, 3 delete) at the input the
// application context last took from a diagram's workspace, as the
// selection framework hands it over.
int PhaseEdit_Picked(int mode, struct KDS_InputList* selected);

}  // extern "C"

#endif  // KORVEL_APP_MOTION_PHASEEDIT_H
