/* The NASA discomfort assessment as plain C functions.
 *
 * A caller sets the current parameters (analysis, body regions, supported
 * body parts, additional loads), then asks for the maximum value of the
 * analysis or for the result of a manikin's current posture.  The
 * assessment leaves the manikin's posture as it was.
 *
 * Memory: the arrays inside a tNasaDiscomfParam or tNasaDiscomfResult that
 * these functions fill are tracked allocations (MemAllocF2) that belong to
 * the caller, who releases them with NASA_DestroyDiscomfParameterContent or
 * NASA_DestroyDiscomfResultContent.  A record handed in is only read.
 *
 * Result codes: 0 success; 101 to 111 and 300 to 302 the assessment's own
 * failure (the tNasaError codes of misc/process/errors.h); 1 any other
 * failure (a null argument, a count above 0 with a null array, a value
 * outside its enumeration, memory shortage, KORVEL_RT not set).  On failure
 * the outputs and the current parameters are left as they were.
 *
 * One thread: the current parameters and the last result are process-wide
 * and unguarded. */
#ifndef KORVEL_MISC_PROCESS_NASAKERNEL_H
#define KORVEL_MISC_PROCESS_NASAKERNEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The analysis whose value each joint gets. */
typedef enum tNasaDiscomfAnalysis {
  NDA_DISCOMFORT = 1,     /* fraction 0..1 */
  NDA_POSTURE = 2,        /* fraction of the joint's range used */
  NDA_RESISTANCE = 3,     /* fraction */
  NDA_NASA = 4,           /* deviation from the neutral posture, fraction */
  NDA_TORQUE = 5,         /* N m */
  NDA_NORMAL_FORCE_X = 6, /* N */
  NDA_NORMAL_FORCE_Y = 7,
  NDA_NORMAL_FORCE_Z = 8,
  NDA_NORMAL_FORCE = 9
} tNasaDiscomfAnalysis;

/* The groups of joints that are rated. */
typedef enum tNasaDiscomfBodyRegion {
  NDB_SPINE = 1,
  NDB_ARMS = 2,
  NDB_LEGS = 3,
  NDB_LEFT_HAND = 4,
  NDB_RIGHT_HAND = 5,
  NDB_WHOLE_BODY = 6
} tNasaDiscomfBodyRegion;

/* Body parts that may rest on a support (index into suppPart). */
typedef enum tNasaDiscomfSuppPart {
  NDS_PELVIS = 0,
  NDS_UPPER_BODY = 1,
  NDS_LEFT_ARM = 2,
  NDS_RIGHT_ARM = 3,
  NDS_LEFT_LEG = 4,
  NDS_RIGHT_LEG = 5
} tNasaDiscomfSuppPart;

/* Where an additional load acts; maxima 30, 55, 55, 100, 100 kg. */
typedef enum tNasaDiscomfAddLoadPart {
  NDL_HEAD = 0,
  NDL_LEFT_HAND = 1,
  NDL_RIGHT_HAND = 2,
  NDL_LEFT_FOOT = 3,
  NDL_RIGHT_FOOT = 4
} tNasaDiscomfAddLoadPart;

typedef struct tNasaDiscomfAddLoad {
  int32_t part; /* tNasaDiscomfAddLoadPart */
  double load;  /* kg */
} tNasaDiscomfAddLoad;

typedef struct tNasaDiscomfParam {
  int32_t suppPart[6]; /* index tNasaDiscomfSuppPart; non-zero = supported */
  int32_t numAddLoads;
  tNasaDiscomfAddLoad* addLoads; /* numAddLoads records, or null */
  int32_t analysis;              /* tNasaDiscomfAnalysis */
  int32_t numBodyRegions;
  int32_t* bodyRegions; /* numBodyRegions values tNasaDiscomfBodyRegion, or null */
} tNasaDiscomfParam;

typedef struct tNasaDiscomfResultValue {
  long joint; /* kernel joint identifier */
  double value;
} tNasaDiscomfResultValue;

typedef struct tNasaDiscomfResult {
  long manId;
  int32_t numValues;
  tNasaDiscomfResultValue* values; /* numValues records, or null */
} tNasaDiscomfResult;

/* Fills *param with a copy of the current parameters (default at first:
 * flags 0, no loads, analysis 1, no regions). */
int NASA_GetDiscomfParameter(tNasaDiscomfParam* param);
/* Makes the record the current parameters; 302 for a load below 0 or above
 * its part's maximum, which keeps the previous ones. */
int NASA_SetDiscomfParameter(const tNasaDiscomfParam* param);
/* Releases the record's arrays and zeroes it. */
int NASA_DestroyDiscomfParameterContent(tNasaDiscomfParam* param);
/* The maximum value of the current analysis for the manikin. */
int NASA_CalculateDiscomfMaxValue(long manId, double* value);
/* The result of the current parameters for the manikin's current posture:
 * one value per joint of the chosen regions, in region order. */
int NASA_CalculateDiscomfResult(long manId, tNasaDiscomfResult* result);
/* Releases the record's array and zeroes it. */
int NASA_DestroyDiscomfResultContent(tNasaDiscomfResult* result);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_PROCESS_NASAKERNEL_H */
