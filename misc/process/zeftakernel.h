/* The ZEFTA percentile posture study as exported functions.
 *
 * One active percentile data set lives for the whole process (empty at
 * start).  A caller loads a data file into it, lists the percentiles of its
 * fully defined records and places a manikin in the reference posture of
 * one of them.
 *
 * Result codes of the four plain functions: 0 success, else a tZeftaError
 * code (misc/process/errors.h): 11 a null argument, 12 out of memory, 10 a
 * failed kernel call, 13 to 16 and 22 the data file, 18 to 25 the study; 1
 * anything else.  Nothing is thrown out of them.
 *
 * One thread: the active set is process-wide and unguarded. */
#ifndef KORVEL_MISC_PROCESS_ZEFTAKERNEL_H
#define KORVEL_MISC_PROCESS_ZEFTAKERNEL_H

#include <stdint.h>

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the file into a new set that replaces the active one on success;
 * after a failure the active set is as it was.  13 the file does not exist,
 * 14 it is not readable, 15 it cannot be opened, 16 a read error or a line
 * of more than 1023 characters, 22 a repeated percentile. */
int ZEFTA_LoadFile(const char* path);
/* Empties the active set; 0. */
int ZEFTA_ClearAll(void);
/* The percentiles of the fully defined records of the active set, in file
 * order, in a new tracked array that the caller frees with MemFreeF2
 * (count 0 and a null array for none).  The list is overwritten, not
 * freed. */
int ZEFTA_GetListOfPercentile(tDoubleValList* list);
/* Places the manikin in the posture of the record of exactly that
 * percentile; mode RESTR_ACTIVE keeps the task's line-of-vision
 * restriction, RESTR_INACTIVE switches it off (25 for another mode).  21 no
 * fully defined record of that percentile, 24 the posture was computed and
 * is kept although a target is not fulfilled. */
int ZEFTA_Animate(int32_t manikin, double percentile, long mode);

#ifdef __cplusplus
}

class ZeftaParam;

/* ZeftaError 18 when the manikin is neither man nor woman (ProcessError 5
 * when the kernel cannot tell). */
void ZEFTA_CheckManModel(int32_t manikin);
/* The active set; the reference stays valid and shows later changes. */
const ZeftaParam& ZEFTA_GetActiveParameter();
/* Copies the set into the active one. */
void ZEFTA_SetActiveParameter(const ZeftaParam& param);
#endif

#endif /* KORVEL_MISC_PROCESS_ZEFTAKERNEL_H */
