/* Data sets of a manikin: kernel model files of one kind of its state. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DATASET_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DATASET_H

#ifdef __cplusplus
extern "C" {
#endif

/* KVS_LoadDataSetExt with the default mode. */
long KVS_LoadDataSet(long id, const char* path, long type);
/* Loads the data set of kind `type` from the model file `path` into the
 * manikin.
 * - DST_BODYMEAS: all or nothing (a failed load leaves the body measures as
 *   they were); KVSERR_NO_TYPOLOGY_INFO for a file without typology
 *   information, KVSERR_GENDER_IS_DIFFERENT for one of another gender.
 * - DST_POSTURE: every degree of freedom of the file; a failed load leaves
 *   the posture as it was.
 * - DST_TASK: the file's restrictions replace the manikin's; a torso-angle
 *   restriction outside the manikin's torso-angle range is replaced by one
 *   at that limit.  A failed load puts the previous task back.
 * - DST_SKINPOINTS: with mode 20465 every skin point is first made active
 *   and loses its user-defined names; with any other mode the file is read
 *   on top of the current activity and names.  KVSERR_DATASET_PARTIALLY_READ
 *   when some names of the file could not be matched.  A failed load puts
 *   the previous names and activity back.
 * - DST_REFPOINTS: the file's reference points replace the manikin's;
 *   KVSERR_DATASET_PARTIALLY_READ when some of them were skipped because
 *   their names are in use.
 * - 20011: the attached objects of the file are added to the manikin.
 * - 20012: the posture limits of the file.
 * Every other kind: KVSERR_UNKNOWN_DATASET_TYPE. */
long KVS_LoadDataSetExt(long id, const char* path, long type, long mode);
/* Loads a posture file restricted to the `count` named degrees of freedom:
 * with `exclude` non-zero every one but them is set, with 0 only they are.
 * All or nothing.  KVSERR_NULL_POINTER for a null path, a null name array
 * with count > 0 or a null name; KVSERR_INVALID_PARAMETER for a negative
 * count; the posture is then unchanged. */
long KVS_LoadPostureDataSetWithDOFList(long id, const char* path, char** dofNames, long count,
                                       long exclude);
/* Writes the data set of kind `type` (the kinds of KVS_LoadDataSetExt) as a
 * model file; the manikin then records `path` as the kind's saved file.
 * The file is written beside and renamed, so a failed save leaves the
 * previous file.  KVSERR_UNKNOWN_DATASET_TYPE for any other kind. */
long KVS_SaveDataSet(long id, const char* path, long type);
/* The save state of the kind's data set: DSS_SAVED with *fileName the file
 * (null when the name is not known), DSS_UNSAVED (never saved or loaded, or
 * changed since) with a null name, or 20463 (the data the manikin was made
 * with) with a null name.  *fileName is from StrNewF2; free it with
 * StrFreeF2.  KVSERR_UNKNOWN_DATASET_TYPE for another kind. */
long KVS_GetDataSetSaveState(long id, long type, long* state, char** fileName);
/* *exists: 1 when a file or directory of that name exists, else 0. */
long KVS_DataSetExists(const char* path, long* exists);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DATASET_H */
