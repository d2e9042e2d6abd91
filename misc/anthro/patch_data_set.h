/* Patch data sets: XML files in the style of the model files that carry
 * one kind of manikin data (body dimensions, skin points, reference points,
 * or a task that refers to skin points).  Skin and reference points are
 * given on a body of the patch's own dimensions in the reference posture of
 * its gender; the import brings the manikin into that body and posture,
 * places the points, and gives the manikin its own posture and body
 * measures back.  One thread. */
#ifndef KORVEL_MISC_ANTHRO_PATCH_DATA_SET_H
#define KORVEL_MISC_ANTHRO_PATCH_DATA_SET_H

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the patch file of the data-set kind (DST_BODYMEAS, DST_POSTURE,
 * DST_TASK, DST_SKINPOINTS, DST_REFPOINTS) into the manikin.  0;
 * KVSERR_FILE_NOT_FOUND (607) no such file; KVSERR_READ_FILE_FAILED (3035)
 * a file that does not parse, lacks an element or attribute, or names a
 * file outside its own directory; KVSERR_INVALID_PARAMETER (3002) another
 * kind; otherwise the code of the kernel's load.  Whatever happens, a skin
 * or reference point import leaves the manikin's posture and body measures
 * as they were. */
long ImportPatchDataSet(long manikinId, const char* path, long dataSetType);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_PATCH_DATA_SET_H */
