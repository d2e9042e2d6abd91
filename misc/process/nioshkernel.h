/* The revised NIOSH lifting equation as plain C functions.
 *
 * One process-wide active parameter set (the job: four texts, description
 * lines, lifting tasks) is set, read from or written to a parameter file,
 * and evaluated: per task the recommended weight limit and lifting index,
 * for the job the composite lifting index.
 *
 * Units: kilograms, centimetres, degrees, lifts per minute.
 *
 * Memory: texts and arrays of the records these functions fill are tracked
 * allocations (StrNewF2, MemAllocF2) that belong to the caller, who releases
 * them with NIOSH_DestroyLiftingParameterContent or
 * NIOSH_DestroyLiftingResultContent.
 *
 * Result codes: 0 success; the tNioshError codes of misc/process/errors.h
 * (102 to 1001); 1 any other failure (a null argument, a count above 0 with
 * a null array, a value outside its enumeration, memory shortage, KORVEL_RT
 * not set).
 *
 * One thread: the active set and the tables are process-wide and unguarded. */
#ifndef KORVEL_MISC_PROCESS_NIOSHKERNEL_H
#define KORVEL_MISC_PROCESS_NIOSHKERNEL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum tNioshLiftDuration {
  NLD_NOT_SET = 0,
  NLD_SHORT = 1,
  NLD_MODERATE = 2,
  NLD_LONG = 3
} tNioshLiftDuration;

/* Significant control of the load at the destination. */
typedef enum tNioshLiftSignCntrl { NLC_NOT_SET = 0, NLC_YES = 1, NLC_NO = 2 } tNioshLiftSignCntrl;

typedef enum tNioshLiftCoupling {
  NLCP_NOT_SET = 0,
  NLCP_GOOD = 1,
  NLCP_FAIR = 2,
  NLCP_POOR = 3
} tNioshLiftCoupling;

/* One end of a lift. */
typedef enum tNioshLocation { NL_NONE = 0, NL_START = 1, NL_END = 2 } tNioshLocation;

typedef struct tNioshLiftLocation {
  double horizontal;
  double vertical;
  double asymmetry;
} tNioshLiftLocation;

typedef struct tNioshLiftTaskParam {
  unsigned int id;
  double averageWeight;
  double maxWeight;
  double frequency;
  tNioshLiftDuration liftDuration;
  tNioshLiftSignCntrl control;
  tNioshLiftCoupling couplingClass;
  double horizontalStartLocation;
  double verticalStartLocation;
  double asymmetryStartAngle;
  double horizontalEndLocation;
  double verticalEndLocation;
  double asymmetryEndAngle;
} tNioshLiftTaskParam;

typedef struct tNioshLiftGeneral {
  char* department;
  char* date;
  char* analyst;
  char* activity;
  int numDescriptions;
  char** descriptions;
} tNioshLiftGeneral;

typedef struct tNioshLiftParam {
  tNioshLiftGeneral general;
  int numTasks;
  tNioshLiftTaskParam* tasks;
} tNioshLiftParam;

typedef struct tNioshLiftResultValuePart {
  double recommWeightLimit;
  tNioshLocation location;
  double liftingIndex;
} tNioshLiftResultValuePart;

typedef struct tNioshLiftResultValue {
  unsigned int id;
  unsigned int rank;
  tNioshLiftResultValuePart taskValue;
  tNioshLiftResultValuePart freqIndepValue;
  tNioshLiftResultValuePart singleTaskValue;
  double horizontalMultiplier;
  double verticalMultiplier;
  double distanceMultiplier;
  double asymmetryMultiplier;
  double frequencyMultiplier;
  double couplingMultiplier;
} tNioshLiftResultValue;

typedef struct tNioshLiftResult {
  int numValues;
  tNioshLiftResultValue* values;
  double compositeLiftingIndex;
  double totalFrequency;
} tNioshLiftResult;

/* A copy of the active set. */
int NIOSH_GetLiftingParameter(tNioshLiftParam* param);
/* Checks the record (200 to 215) and makes it the active set. */
int NIOSH_SetLiftingParameter(tNioshLiftParam* param);
/* Releases the record's texts and arrays and sets its counts to 0. */
int NIOSH_DestroyLiftingParameterContent(tNioshLiftParam* param);
/* Reads a parameter file; the active set changes only on success. */
int NIOSH_ReadLiftingParameter(char* fileName);
/* Writes the active set; a failed write keeps the file as it was. */
int NIOSH_WriteLiftingParameter(char* fileName);
/* Evaluates the active set.  310: no composite lifting index, the record
 * is filled nevertheless and must be released. */
int NIOSH_CalculateLiftingResult(tNioshLiftResult* result);
/* Releases the record's array and sets its values to 0. */
int NIOSH_DestroyLiftingResultContent(tNioshLiftResult* result);
/* H and V (cm) and A (degrees) of the manikin's current posture. */
int NIOSH_UtilCalcManLocationAndAsymmetryAngle(long manId, double* horizontal, double* vertical,
                                               double* asymmetry);

#ifdef __cplusplus
}

class NioshLiftParam;
/* The active set for callers of the class interface. */
const NioshLiftParam& NIOSH_GetActiveLiftingParameter();
/* Makes a copy of param the active set, unchecked. */
void NIOSH_SetActiveLiftingParameter(const NioshLiftParam& param);
#endif

#endif /* KORVEL_MISC_PROCESS_NIOSHKERNEL_H */
