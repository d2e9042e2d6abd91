// Frame computation of the animation simulator: one animation run at a time
// between KV_InitAnimSim and KV_EndAnimSim.  A frame number maps to a time
// between the earliest and latest time of the active trajectories and the
// restriction sets; at that time the trajectories' positions and direction
// frames become kernel restrictions of the active manikin (or targets of
// the multiple drag-link chain), the posture is computed, the deviations of
// the target lines are recorded, and the manikin's task is restored.
//
// GUI thread only.  The setup's arrays stay the caller's and must live until
// KV_EndAnimSim.
//
// One animation run between `KV_InitAnimSim` and `KV_EndAnimSim`: frame times
// from the earliest to the latest time of the active trajectories and the
// restriction sets (no time span, as when every time coincides, is refused
// with 1 and nothing initialised), the in-between window's time settings,
// `KV_ComputeFrame` (the task saved; the set of the frame's time loaded;
// fixed-point or target restrictions at the trajectories' positions with the
// entry's tolerance or a tenth of the smallest one; orientation restrictions
// of the direction frame, each axis only when longer than 0.01; the posture
// computation with one retry without pre-positioning; the target lines'
// deviations with maximum, mean and sample standard deviation; the frame's
// point objects deleted and the task restored, also after a failure), the
// multiple drag-link-chain frame (zero vectors where a trajectory has no
// position or frame).
#ifndef KORVEL_APP_MOTION_SIMULATOR_FRAME_H
#define KORVEL_APP_MOTION_SIMULATOR_FRAME_H

#include <stdint.h>

#include "misc/motion/anim_restrictions.h"

extern "C" {

// What an animation run computes: the active rows of the restriction table,
// the restriction sets sorted by time (each `data` a task saved with
// KVS_SaveState2Memory for TAC_RESTRICTIONS; may be null) and the frames.
typedef struct tAnimSimSetup {
  tAnimRestrictList restrictions;
  tAnimResSet* sets;
  int32_t frames;
} tAnimSimSetup;

// The posture switches of a frame: COMFORT_OPT_, RESTR_ACTIVE/INACTIVE for
// the self-penetration check, FB_ and PS_PREPOSITION_ constants.
typedef struct tAnimSimOptions {
  long comfortOpt;
  long selfPenetration;
  long faceEdges;
  long prePosition;
} tAnimSimOptions;

typedef struct tFrameDeviation {
  char* name;  // body element of the target line (StrNewF2)
  double distance;
} tFrameDeviation;

// The outcome of one frame.
typedef struct tFrameComputationState {
  int32_t frame;          // set by the caller
  int32_t warning;        // 1: computed, but the task not completely fulfilled
  int32_t result;         // of the posture calculation or its diagnostic's evaluation
  long diagnostic;        // MD_ constant
  int32_t numDeviations;  // entries of deviations
  double maxDeviation;
  double meanDeviation;
  double stdDeviation;  // sample standard deviation (n - 1)
  tFrameDeviation* deviations;
} tFrameComputationState;

// 0; 3 an animation is initialised already; 5 no setup; 12 fewer than 2
// frames; 1 no entry, or no time span (the earliest time not before the
// latest: nothing is initialised); 9 no active manikin.
int KV_InitAnimSim(const tAnimSimSetup* setup);
// T0 + (frame - 1) dt, not beyond T1.
double KV_GetSimulatorTime(int frame);
// Ends the run (clears the busy flag).  0.
int KV_EndAnimSim(void);
// 1 while a run is initialised.
int KV_AnimSimIsBusy(void);
// One frame: 0; 1 failure; 5 missing options or state; 17/18 the task
// cannot be restored; 19 cancelled by the user; 6, 18, 20 or a store code
// from setting up the frame's restrictions (the task then as before).
int KV_ComputeFrame(int frame, const tAnimSimOptions* options, tFrameComputationState* state);
// One frame of the multiple drag-link chain (initialised by the caller).
// 0; 1 the manikin display cannot be updated; 5 missing state.
int KV_ComputeFrameWithMultiDragLinkChain(int frame, tFrameComputationState* state);
// Releases the deviations and their names; the record stays (cleared
// deviation fields).
int KV_FreeFrameComputationState(tFrameComputationState* state);
// The kernel restrictions and point objects of a frame defined without
// computing it (tests, inspection); AnimSim_ClearFrameRestrictions deletes
// the points and every restriction.  1 without a run, else as the frame.
int AnimSim_DefineFrameRestrictions(int frame);
int AnimSim_ClearFrameRestrictions(void);
// The tolerance of an entry's position restriction: its own, or for 0 a
// tenth of the smallest tolerance above 0 of all entries (0 when none).
double AnimSim_FrameTolerance(const tAnimRestrictList* list, long entry);
// Maximum, mean and sample standard deviation of the state's distances.
void AnimSim_DeviationStatistics(tFrameComputationState* state);

// Calls upwards: the redraw of a manikin after a frame's posture computation (the assembly's
// posture computation installs it while the program loads).
void KV_SimulatorSetManikinUpdate(int (*autoMoveUpdateManikin)(long manikin));

}  // extern "C"

#endif  // KORVEL_APP_MOTION_SIMULATOR_FRAME_H
