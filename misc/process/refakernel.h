/* REFA lifting and carrying as plain C functions.
 *
 * One process-wide active lifting task is set, read from or written to a
 * parameter file, and evaluated for a person of given sex and body height:
 * the permissible load of the lift or carry.
 *
 * Units: centimetres, kilograms, years; body height in millimetres.
 *
 * Memory: the texts of a tRefaParam that REFA_GetLiftingParameter fills are
 * tracked allocations (StrNewF2) that belong to the caller, who releases
 * them with REFA_DestroyLiftingParameterContent.
 *
 * Result codes: 0 success; the tRefaError codes of misc/process/errors.h
 * (110 to 1012); 1 any other failure (a null argument, an unsupported hand
 * mode, KORVEL_RT not set).  On failure the outputs and the active task are
 * left as they were.
 *
 * One thread: the active task and the tables are process-wide and
 * unguarded. */
#ifndef KORVEL_MISC_PROCESS_REFAKERNEL_H
#define KORVEL_MISC_PROCESS_REFAKERNEL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum tRefaTrainingState {
  RTS_WELL_TRAINED = 0,
  RTS_MEDIUM_TRAINED = 1,
  RTS_WEAK_TRAINED = 2
} tRefaTrainingState;

typedef enum tRefaBentState { RBS_NOT_BENT = 0, RBS_BENT = 1 } tRefaBentState;

/* A position of the load; depthII 0: no second depth. */
typedef struct tRefaLiftingDistance {
  double depthI;
  double depthII;
  double height;
} tRefaLiftingDistance;

typedef struct tRefaPeakPosition {
  double depth;
  double height;
} tRefaPeakPosition;

typedef struct tRefaGeneralParams {
  char* originator;
  char* date;
  char* costCenter;
  char* costObject;
  char* article;
  char* operation;
} tRefaGeneralParams;

typedef struct tRefaArticleParams {
  double length;
  double width;
  double height;
  double weight;
} tRefaArticleParams;

typedef struct tRefaPersonParams {
  int numPersons;
  tRefaTrainingState trainingState;
  double age;
} tRefaPersonParams;

typedef struct tRefaLiftingParams {
  int numHands;
  int extraWork;
  double frequency;
  double period;
} tRefaLiftingParams;

typedef struct tRefaLiftingDist {
  int constDistance;
  tRefaLiftingDistance firstInitPos;
  tRefaLiftingDistance firstEndPos;
  tRefaLiftingDistance secondInitPos;
  tRefaLiftingDistance secondEndPos;
  int peak;
  tRefaPeakPosition peakPos;
} tRefaLiftingDist;

typedef struct tRefaParam {
  tRefaGeneralParams generalParams;
  tRefaArticleParams articleParams;
  tRefaPersonParams personParams;
  tRefaLiftingParams liftingParams;
  tRefaLiftingDist liftingDist;
} tRefaParam;

/* The person: sex (GENDER_MAN 20561, GENDER_WOMAN 20562) and body height. */
typedef struct tRefaManData {
  long sex;
  double bodyHeight; /* mm */
} tRefaManData;

typedef struct tRefaLiftResult {
  tRefaBentState bentState;
  double loadLimit; /* the permissible load */
  double force;     /* the reference force of the tables */
  double maxForce;  /* the reference force after the person factors */
} tRefaLiftResult;

int REFA_UtilGetManData(long manId, tRefaManData* manData);
/* Depth and height (cm) of the load in the hands; hand mode 1 the right
 * hand, 2 both hands. */
int REFA_UtilCalcManDepthHeight(long manId, int handMode, double* depth, double* height);
int REFA_GetLiftingParameter(tRefaParam* param);
/* Validates the record as a whole; nothing changes on failure. */
int REFA_SetLiftingParameter(const tRefaParam* param);
int REFA_DestroyLiftingParameterContent(tRefaParam* param);
/* Reads a parameter file; the active task changes only on success. */
int REFA_ReadLiftingParameter(const char* fileName);
/* Writes the active task; a failed write keeps the file as it was. */
int REFA_WriteLiftingParameter(const char* fileName);
int REFA_CalculateLiftingResult(const tRefaManData* manData, tRefaLiftResult* result);

#ifdef __cplusplus
}

class RefaLiftParam;
const RefaLiftParam& REFA_GetActiveLiftingParameter();
void REFA_SetActiveLiftingParameter(const RefaLiftParam& param);
#endif

#endif /* KORVEL_MISC_PROCESS_REFAKERNEL_H */
