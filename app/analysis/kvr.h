// KVR motion data for the animation simulator: a KVR configuration (".cfg":
// a body dimension data set, a reference point data set and the sex, "m"
// for a man) creates the manikin "Manikin for KVR" with its reference
// points in place of the active one; its trajectory file (".ift", a marker
// list) is imported into the trajectory store, and each known landmark's
// trajectory becomes an animation restriction of the matching reference
// point.  Failures are printed on standard output (the program's log).
// GUI thread only.
//
// The KVR motion import for the animation simulator: the configuration (body
// dimensions, reference points, "m" a man, else a woman; items of any length,
// regular files only) makes "Manikin for KVR" in place of the active manikin;
// the ".ift" marker list is imported and each landmark of the table linked to
// its reference point as a restriction. The restrictions go to the inserter
// the animation simulator installs (`KV_KVRSetRestrictionInserter`), until
// then to the module's own list (`KV_KVRRestrictions`).
//
// Calls upwards: `motion/simulator` (a folder above) calls
// `KV_KVRSetTrajectoryHooks` while the program loads.
#ifndef KORVEL_APP_ANALYSIS_KVR_H
#define KORVEL_APP_ANALYSIS_KVR_H

#include "misc/motion/anim_restrictions.h"

extern "C" {

// The trajectory type of a kind word (exact comparison): 1 "Marker3D",
// 3 "Marker6DByVectors", 4 "Marker6DByAngles", 5 "Angle", 0 any other word
// or none.
int KV_GetKVRTrajectoryType(const char* word);

// The animation simulator window's button: the file selection of
// configurations ("*.cfg"); 1 (message 13 shown) when it cannot be opened.
int KV_LoadKVRIntoAnimSim();
// Loads a chosen configuration: applies it (its result is ignored: the
// trajectories still go to the active manikin), imports the trajectory
// file and makes the restrictions.  0; 1 kernel or manikin failure; 10 no
// active manikin; 293 a file that cannot be opened; or the trajectory
// import's code.
int KV_LoadKVRFile(const char* path);
// Applies a configuration: 0; 243 fewer than three items; 293 the
// configuration, body dimension or reference point file cannot be opened;
// 1 the kernel or the manikin creation failed.
int KV_ApplyKVRConfiguration(const char* path);
// Links the landmarks of a trajectory file to the reference points of the
// active manikin; the largest frame count of the trajectories found goes to
// the animation simulator's frames field and to *frames (may be null).
// 0, 10 or 293.
int KV_KVRCreateRestrictions(const char* trajectoryFile, long* frames);

// Where the restrictions go: the animation simulator installs its
// inserter (manikin, reference point, trajectory, position mode, value,
// orientation mode, state; 0 on success).  Without one (null restores it)
// they are appended to the module's own list below.
typedef int (*tKVRRestrictionInserter)(long manikin, const char* point, const char* trajectory,
                                       long positionMode, double value, long orientationMode,
                                       long state);
void KV_KVRSetRestrictionInserter(tKVRRestrictionInserter inserter);
// The restrictions made while no inserter was installed (owned by the
// module); KV_KVRClearRestrictions empties the list.
const tAnimRestrictList* KV_KVRRestrictions(void);
void KV_KVRClearRestrictions(void);

}  // extern "C"

// The trajectories of the motion windows (they install these while the
// program loads): reading a trajectory file (0 on success) and the number
// of support points of the named trajectory (0, or the store's code when
// there is none).
typedef struct KV_KVRTrajectoryHooks {
  int (*read)(const char* path, int append);
  int (*supportPoints)(const char* name, long* count);
} KV_KVRTrajectoryHooks;
void KV_KVRSetTrajectoryHooks(const KV_KVRTrajectoryHooks* hooks);

#endif  // KORVEL_APP_ANALYSIS_KVR_H
