/* Key-frame animation files (".kfr"): the motion-recorder document, the
 * text form "ANIMATION_V1.5", and reading of every text version from
 * "ANIMATION_V1.0" to "ANIMATION_V2.1".  Results are those of inbetween.h,
 * with 195 a file that cannot be read, 196 one that cannot be written and
 * 241 a file made for another manikin model. */
#ifndef KORVEL_MISC_MOTION_KEYFRAME_FILES_H
#define KORVEL_MISC_MOTION_KEYFRAME_FILES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the manikin's key frames as a motion-recorder document: plain,
 * or enciphered and compressed when KORVEL_MOTIONREC_DONT_SAVE_ASCII is
 * set.  2 when the file exists and overwrite is 0.  A failed write leaves
 * the previous file. */
long TW_SaveKeyFrames(long manikin, const char* path, long overwrite);
/* Writes an "ANIMATION_V1.5" text file; a failure leaves the previous file. */
long TW_SaveKeyFramesV15(long manikin, const char* path, long overwrite);
/* Reads a file of any form and merges its key frames at position (-2
 * replaces all key frames, -1 appends, else an insert position).  The model
 * check mask: 4 refuses another sex, 8 another model base;
 * TW_LoadKeyFrames checks with 8, a mask outside 0..15 becomes 15.  A
 * failed load leaves the store as it was. */
long TW_LoadKeyFrames(long manikin, const char* path, long position);
long TW_LoadKeyFramesModelCheck(long manikin, const char* path, long position, long mask);
/* The generic joint name of an old joint index of table 0 or 1, in a
 * buffer the next call overwrites; null for an index not in the table. */
const char* TW_FindGenericNameForOldJointIndex(long table, long index);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_MOTION_KEYFRAME_FILES_H */
