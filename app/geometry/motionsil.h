// The window "W_KV_MotionSilhouette": the region of a plane that the active
// manikin's skin sweeps through during its key-frame motion, stored as
// faces (optionally with the per-frame and outline polylines): a single
// silhouette in a picked plane, stacks of parallel slices through the space
// of the whole motion ("MOT_SPACE" groups), or a live silhouette that grows
// with every posture change.  A computation always leaves the manikin in
// the posture it had before, also when it is aborted.  Results 0 or a
// message number.  GUI thread only.
//
// Calls upwards: `analysis/contourplot` (a folder above) calls
// `KV_MotionSilhouetteSetAnalysisHooks` while the program loads.
#ifndef KORVEL_APP_GEOMETRY_MOTIONSIL_H
#define KORVEL_APP_GEOMETRY_MOTIONSIL_H

#include "base/geomtypes.h"

extern "C" {

int KV_MotionSilhouetteInit();
int KV_MotionSilhouetteActivate(int on);
int KV_MotionSilhouetteSingle();
int KV_MotionSilhouetteMultiple();

// For tests: the counters and the run's state (1 while lists are held).
int KV_MotionSilhouetteRunning();
// Replaces the face builder (null: KV_ContourPlotCreateFace) and sets a
// function called after each finished slice (null: none).
void KV_MotionSilhouetteSetTestHooks(int (*faceBuilder)(int, const t3DPolygon*, const CPlanePV*,
                                                        int, long*),
                                     void (*sliceDone)(int));
void KV_MotionSilhouetteResetCounters();
// The slice distance of the text: a finite number of at least 1, blanks
// after it allowed.  0, or 1 (nothing stored).
int KV_MotionSilhouetteReadDistance(const char* text, double* distance);
// The slice counts of a box extent and a distance (truncated, each at least
// 1) and the offset of slice j along its axis.
int KV_MotionSilhouetteSliceCount(double extent, double distance);
double KV_MotionSilhouetteSliceOffset(double min, int j, double distance);

// Calls upwards: the autosave that a multiple silhouette holds while it runs: whether it is
// active, its start and its stop (the assembly installs them while the
// program loads); without them nothing is held.
void KV_MotionSilhouetteSetAutosave(int (*autosaveIsActive)(void), int (*autosaveActivate)(void),
                                    int (*autosaveDeactivate)(void));

}  // extern "C"

// The face of one slice's contour lines (the contour plot's) and the skin
// computation of each frame; the analysis windows install them while the
// program loads.
void KV_MotionSilhouetteSetAnalysisHooks(int (*createFace)(int, const t3DPolygon*, const CPlanePV*,
                                                           int, long*),
                                         int (*computeSkin)());

#endif  // KORVEL_APP_GEOMETRY_MOTIONSIL_H
