/* Key-frame in-betweening: a store of key postures per manikin, blended into
 * the frames of a motion and applied to the manikin in the kernel.
 *
 * Results are message numbers of the user interface: 0 success, 2 invalid
 * argument or position, 3 missing pointer or no store for the manikin, 8 out
 * of memory, 23 inconsistent key-frame data (two neighbouring key frames
 * whose joint or force lists differ in length), 175 the manikin's posture
 * could not be read, 180 it could not be applied, 182 in-betweening not
 * initialised for the manikin.  Functions that return a count give -1 where
 * the manikin has no store.  Key-frame positions count from 1, frames too.
 *
 * Process-wide state, used from the program's one thread. */
#ifndef KORVEL_MISC_MOTION_INBETWEEN_H
#define KORVEL_MISC_MOTION_INBETWEEN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Per-joint forces and torques (components u, v, w); the holder owns the
 * three arrays (tracked allocations). */
typedef struct tTWDynamicParameter {
  long count;
  long* jointIds;
  double (*forces)[3];
  double (*torques)[3];
} tTWDynamicParameter;

long TW_InitInBetweening(long manikin);
long TW_DeInitInBetweening(long manikin);
long TW_InBetweeningIsInitialized(long manikin);

/* Reads the manikin's current posture into a new key frame with
 * numOfFrames in-between frames, inserted at position (-1 appends; an empty
 * store takes 1 and 2). */
long TW_DefineKeyFrame(long manikin, long position, long numOfFrames);
/* Reads the current posture into key frame position, keeping its count,
 * forces and name; on failure the key frame stays as it was. */
long TW_ReplaceKeyFrame(long manikin, long position);
long TW_DeleteKeyFrame(long manikin, long position);
long TW_DeleteAllKeyFrames(long manikin);
/* Swaps two key frames; a position outside the key frames changes nothing
 * and gives 0. */
long TW_ExchangeKeyFrames(long manikin, long positionA, long positionB);

long TW_AppendKeyFrameToBuffer(long manikin, long position);
/* Inserts copies of every buffer entry from position on; the buffer stays.
 * Out of memory leaves the key frames as they were. */
long TW_PasteKeyFrames(long manikin, long position);
long TW_ClearBuffer(long manikin);
long TW_GetBufferSize(long manikin);
/* The in-between count of a buffer entry, -1 for a position outside the
 * buffer. */
long TW_GetNumOfFramesBuffer(long manikin, long bufferPosition);

long TW_GetNumOfKeyFrames(long manikin);
/* Frames of the motion: the frame number of the last key frame, 0 without
 * key frames. */
long TW_GetNumOfFrames(long manikin);
long TW_SetNumFramesForKeyFrame(long manikin, long position, long numOfFrames);
long TW_GetNumFramesForKeyFrame(long manikin, long position, long* numOfFrames);
/* Frame number of key frame position; 0 without key frames, -1 without
 * store or for a position outside the key frames. */
long TW_MapKeyFrameNumToFrameNum(long manikin, long position);

/* frameRateContext 1: frameRate is the time between two frames; 0: between
 * two key frames.  Stored unchecked. */
long TW_SetTimeInformation(long manikin, double startTime, double frameRate, long frameRateContext);
/* Each out pointer may be null. */
long TW_GetTimeInformation(long manikin, double* startTime, double* frameRate,
                           long* frameRateContext);
/* The time of every frame of the motion in a new array of *count doubles
 * (tracked allocation, freed with MemFreeF2); an array passed in *times is
 * freed first.  With no frames *times is null. */
long TW_GetTimeForAllFrames(long manikin, long* count, double** times);

/* A copy of name (null clears it). */
long TW_SetKeyFrameName(long manikin, long position, const char* name);
/* A copy of the name (freed with StrFreeF2), or null. */
long TW_GetKeyFrameName(long manikin, long position, char** name);

/* Computes frame `frame` and applies it to the manikin: joint angles, the
 * position of body point "GHZ" and the length of the line of sight. */
long TW_CalcPosture(long manikin, long frame);
/* The interpolated forces and torques of a frame in new arrays; the caller
 * frees them with TW_DeleteDynamicParameter. */
long TW_GetDynamicParameter(long manikin, long frame, tTWDynamicParameter* out);
tTWDynamicParameter* TW_InitDynamicParameter(tTWDynamicParameter* p);
void TW_DeleteDynamicParameter(tTWDynamicParameter* p);

/* Blends two angles (degrees) with the weights wA, wB.  For a fully
 * rotating degree of freedom (limits -180 and +180) an end at +-180 is
 * taken on the side of the other angle, so the blend never runs through 0. */
double TW_InterpolateJointAngle(double a, double b, double wA, double wB, double lower,
                                double upper);

/* The manikin's joint-index map: a joint's generic name to its index in the
 * manikin's joint angle list, built at the first lookup.  2 when the
 * manikin has no map or the name is not in it, 4 for a null argument
 * (*index is -1 before the search); TW_FindIndexByJointID gives 1 when the
 * joint's generic name cannot be read. */
long TW_FindIndexByName(long manikin, const char* genericName, long* index);
long TW_FindIndexByJointID(long manikin, long jointId, long* index);
long TW_ClearMapContainer(long manikin);

/* Remembers the key frames and time information as they are now as those
 * the motion file `path` holds (after it was saved or opened; null keeps
 * the file remembered before).  3 for no store. */
long TW_MarkKeyFramesFiled(long manikin, const char* path);
/* *changed 1 when the key frames or time information differ from those
 * last remembered (a store never remembered: when it has key frames), else
 * 0; *path a copy of the file remembered (freed with StrFreeF2), or null.
 * Either out pointer may be null.  182 for no store. */
long TW_GetKeyFramesFileState(long manikin, long* changed, char** path);

/* Debugging printouts on standard output. */
long TW_DumpKeyFrame(long manikin, long position);
long TW_DumpList(long manikin);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_MOTION_INBETWEEN_H */
