// Reference motions from motion recorder files: loaded into a manikin's
// key-frame in-betweening, turned into the engine's frame and, when asked,
// replayed frame by frame to record the joint trajectories and the hip
// centre ("GHZ") trajectory.  Process-wide progress state: one motion
// simulation at a time.
#ifndef KORVEL_DBBMOTSIM_LOADKMRFILE_H
#define KORVEL_DBBMOTSIM_LOADKMRFILE_H

#include <string>

#include "base/geomtypes.h"
#include "dbbmotsim/MovementTrajectories.h"

// A progress report: a percentage in; non-zero out asks to abort.
typedef int (*tACProgressCallback)(int percentage);

// Loads the file (through the in-betweening's loader; its key frames replace
// the manikin's), turns every key frame about the hip centre by rotation
// (degrees about global x, then y, then z) and sets the time line:
// duration (frames - 1) x frameDuration.  With record, every frame is
// computed and its joint angles and "GHZ" position recorded; the
// in-betweening is then emptied and de-initialised.  0, the in-betweening's
// code, or 23 for a file without frames or an unmapped "GHZ".  An abort
// through the progress callback empties and de-initialises the
// in-betweening and throws BaseException 55.
int AC_LoadKorvelMotionRecorderFile(long manikin, const std::string& path, double frameDuration,
                                    const t3DVector& rotation,
                                    NSAnimCore::tMovementTrajectories& result, bool record);

void AC_SetMotionRecorderProgressCallback(tACProgressCallback callback);
// Taken only when 0 <= start <= end <= 100.
void AC_SetMotionRecorderProgressRange(int start, int end);

// Installs the callback of a whole run for the motion selection (which
// passes it on to this loader) and the animation sequence; the clearing
// form installs none in both.
void AC_SetProgressCallback(tACProgressCallback callback);
void AC_ClearProgressCallback();

// Deletes the key frames after END and before START (1-based numbers) and
// returns the remaining motion's duration from the time information.
double AC_TrimReferenceKeyFrames(int startKeyFrame, int endKeyFrame, long manikin);

#endif  // KORVEL_DBBMOTSIM_LOADKMRFILE_H
