/* Joint capacity: how much of each joint's range the current posture uses
 * (the posture analysis of the NASA discomfort assessment), for a set of
 * body regions the module keeps.
 *
 * Result codes: 0 done; 304 a null argument (also a record whose count is
 * above 0 and whose array is null, which changes nothing); 305 memory ran
 * out; the code of the assessment's failure (101 to 111, 300 to 302); 1 any
 * other failure.  Arrays handed out are tracked allocations the caller
 * releases with the destroy functions.  One thread. */
#ifndef KORVEL_MISC_REPORT_JOINT_CAPACITY_H
#define KORVEL_MISC_REPORT_JOINT_CAPACITY_H

#include <stdint.h>

#include "misc/process/nasakernel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tJointCapacityParam {
  int32_t numBodyRegions;
  int32_t* bodyRegions; /* tNasaDiscomfBodyRegion values */
} tJointCapacityParam;

/* Replaces the module's body regions by a copy of the record's. */
int JC_SetParameter(const tJointCapacityParam* param);
/* Fills the record with a new copy of the module's regions (a null array
 * for none). */
int JC_GetParameter(tJointCapacityParam* param);
/* Frees the record's array; count 0. */
int JC_DestroyParameterContent(tJointCapacityParam* param);
/* The used capacity (fraction, 1 = 100 %) of every joint of the module's
 * regions for the manikin's current posture. */
int JC_CalculateResult(long manId, tNasaDiscomfResult* result);
/* Frees the result's array; count and manikin 0. */
int JC_DestroyResultContent(tNasaDiscomfResult* result);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_REPORT_JOINT_CAPACITY_H */
