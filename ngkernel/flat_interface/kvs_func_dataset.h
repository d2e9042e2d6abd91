/* Data sets of a manikin: kernel model files of one kind of its state. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DATASET_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DATASET_H

#ifdef __cplusplus
extern "C" {
#endif

/* KVS_LoadDataSetExt with the default mode. */
long KVS_LoadDataSet(long id, const char* path, long type);
/* Loads the data set of kind `type` from the model file `path` into the
 * manikin.  DST_BODYMEAS: all or nothing (a failed load leaves the body
 * measures as they were); KVSERR_NO_TYPOLOGY_INFO for a file without
 * typology information, KVSERR_GENDER_IS_DIFFERENT for one of another
 * gender.  DST_POSTURE: every degree of freedom of the file; a failed load
 * leaves the posture as it was.  DST_REFPOINTS: the file's reference points
 * replace the manikin's; KVSERR_DATASET_PARTIALLY_READ when some of them were
 * skipped because their names are in use.  Every other kind:
 * KVSERR_UNKNOWN_DATASET_TYPE.  `mode` is read by the skin-point kind only. */
long KVS_LoadDataSetExt(long id, const char* path, long type, long mode);
/* Loads a posture file restricted to the `count` named degrees of freedom:
 * with `exclude` non-zero every one but them is set, with 0 only they are.
 * All or nothing.  KVSERR_NULL_POINTER for a null path, a null name array
 * with count > 0 or a null name; KVSERR_INVALID_PARAMETER for a negative
 * count; the posture is then unchanged. */
long KVS_LoadPostureDataSetWithDOFList(long id, const char* path, char** dofNames, long count,
                                       long exclude);
/* *exists: 1 when a file or directory of that name exists, else 0. */
long KVS_DataSetExists(const char* path, long* exists);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_DATASET_H */
