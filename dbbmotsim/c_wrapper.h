/* The motion simulation's function interface: the only way into the engine
 * of libkorveldbbmotsim.  Twenty-four functions load and delete a motion
 * database, describe what a motion model asks for, convert between a flat
 * task record and a task document, run a motion simulation and handle the
 * motion assessment.
 *
 * Data crosses as plain C: counts (int), arrays of pointers and
 * NUL-terminated 8-bit strings.  Motion databases and motion models cross
 * only as opaque handles.
 *
 * Memory.  Every string and array these functions hand out is allocated by
 * the base runtime's tracked allocator (base/str.h, base/memory.h) and is
 * released by the matching MSC_Free function, the report and protocol
 * strings by the base runtime's string free (StrFreeF2 / StrFree); never by
 * free() or delete.  A release function leaves every pointer null and every
 * count 0.  A task record handed to MSC_FreeTask must hold strings and arrays
 * of that same allocator (StrNewF2, MemAllocF2) and must have been set up
 * with MSC_InitTask.
 *
 * Result codes (MS_Errorcode) of MSC_LoadMotionDatabase and
 * MSC_StartMotionSimulation:
 *   0  success
 *   2  general failure (unknown calculation type, no neutral motion where
 *      one is needed, the reference skin points could not be loaded, the
 *      in-betweening's frames or times could not be set, an unexpected
 *      exception; also a task record that is malformed or a null handle)
 *   3  the manikin's gender is neither man nor woman (reference skin points)
 *   4  the manikin's shoes are not those of the reference skin points
 *   5  the user aborted through the progress callback
 *   6  engine error 56          7  engine error 49
 *   8  any other engine error, among them the calculation errors (a
 *      missing or unusable duration, no key frames)
 *   9  the trial's key-frame table is empty
 *   10 engine error 64
 *   11 a restriction could not be defined for a key posture
 *   12 a target restriction could not be defined
 *   13 a limit restriction could not be defined
 *   14 a fixation restriction could not be defined
 *   15 a geometry object named by the task does not exist
 *   16 a selection rule could not be evaluated
 *   17 a similarity rule could not be evaluated
 *   18 a restriction rule gave no restriction for the task
 *   19 engine error 68
 *   21 the motion model's kernel is unknown
 *   22 no reference motion was found
 *   23 internal error of the main process
 *   24 the movement could not be adjusted
 *   25 the motion database file name is empty
 *   26 the motion database file cannot be opened
 *   27 the motion database file could not be read
 *   (1 and 20 are not produced.)
 *
 * Threads: one thread at a time.  The functions and the progress callback
 * run on the caller's thread; the process-wide state behind them (the run's
 * callback, the stored motions and the kept assessment) is not guarded.
 * No function throws. */
#ifndef KORVEL_DBBMOTSIM_C_WRAPPER_H
#define KORVEL_DBBMOTSIM_C_WRAPPER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles: a database of MSC_LoadMotionDatabase, a motion model of
 * MSC_GetActions (valid until its database is deleted). */
typedef struct MSC_MotionDatabase MSC_MotionDatabase;
typedef struct MSC_MotionModel MSC_MotionModel;

/* A task.  Entry i of a group lives at index i of each of its arrays. */
typedef struct tMSC_Task {
  char* action;
  char* strategy;
  int numSubStrategies;
  char** subStrategyTypes; /* the Type of a sub-strategy range */
  char** subStrategyNames; /* the chosen name */
  int numEnvironment;
  char** environmentObjects;  /* the model's role names */
  char** environmentGeometry; /* the geometry objects chosen for them */
  int numRestrictions;
  char** restrictionNames;
  char** restrictionObjects; /* geometry object, or body point of a fixation */
  int* restrictionTypes;     /* 0 target, 1 limit, 2 fixation: the caller's own;
                                never read, never filled */
  int* restrictionActive;    /* 0 or 1 */
} tMSC_Task;

typedef struct tMSC_ActionEntry {
  int numModels;
  const MSC_MotionModel** models;
} tMSC_ActionEntry;

typedef struct tMSC_Actions {
  int numActions;
  char** names;
  tMSC_ActionEntry* entries;
} tMSC_Actions;

typedef struct tMSC_StrategyRange {
  int numStrategies;
  char** names;
} tMSC_StrategyRange;

/* One entry per name a type allows; a type may occur several times. */
typedef struct tMSC_SubStrategies {
  int numEntries;
  char** types;
  char** names;
} tMSC_SubStrategies;

typedef struct tMSC_EnvironmentDefinition {
  int numEntries;
  char** descriptions;
  char** names; /* the role names, keys of a task's environment */
} tMSC_EnvironmentDefinition;

/* ruleTypes: 0 target, 1 limit, 2 fixation restriction rule; 3 a control
 * restriction rule (its descriptions and body point empty). */
typedef struct tMSC_RestrictionRules {
  int numRules;
  char** objectDescriptions;
  char** taskDescriptions;
  char** restrictionNames; /* empty when the rule names none */
  char** bodyPointNames;
  int* ruleTypes;
} tMSC_RestrictionRules;

/* Null where the run named nothing. */
typedef struct tMSC_MotionSimulationResult {
  char* path;
  char* motionFile;
  char* commandFile;
} tMSC_MotionSimulationResult;

typedef struct tMSC_NameList {
  int numNames;
  char** names;
} tMSC_NameList;

typedef struct tMSC_AssessmentResult {
  int numJoints;
  char** jointNames;
  int (*jointFlags)[4]; /* x, y, z rated; any of them */
  int numKeyFrames;
  int* keyFrameNumbers;
  char** keyFrameNames;
  double (**keyFrameRatings)[4]; /* per joint: numKeyFrames rows x, y, z, min */
  double (*jointRatings)[4];     /* per joint over the whole motion */
  double totalRating;
  /* 0 computed; 1 no comparison yet; 3 a stored motion has no postures; 4
   * the motions differ in their key frames, 6 in their joints; 7 no key
   * frames. */
  int status;
} tMSC_AssessmentResult;

/* Called with the percentage reached; a non-zero answer aborts the run
 * (result 5). */
typedef int (*tMSC_ProgressCallback)(int percentage);

/* ---- Databases and models */

/* Reads a motion database.  *database: the new handle (null on failure;
 * delete it with MSC_DeleteMotionDatabase).  *protocol: always a new string
 * (empty on success; for 26 the system's error text, for 27 the reading
 * error); the caller frees it with StrFreeF2.  Either out pointer may be
 * null.  0, 25 (empty or null name), 26 or 27. */
int MSC_LoadMotionDatabase(const char* fileName, MSC_MotionDatabase** database, char** protocol);
/* 1 when the model names a neutral motion, else 0 (also for null). */
int MSC_NeutralMotionExists(const MSC_MotionModel* model);
/* Deletes *database (when not null) and sets it null; its models die. */
void MSC_DeleteMotionDatabase(MSC_MotionDatabase** database);

/* The actions in name order, each with its models in document order; an
 * empty record for a null handle.  Release with MSC_FreeActions (the
 * handles themselves belong to the database). */
tMSC_Actions MSC_GetActions(const MSC_MotionDatabase* database);
/* The model's strategies in ascending order. */
tMSC_StrategyRange MSC_GetStrategyRange(const MSC_MotionModel* model);
/* The model's sub-strategy entries, ascending by type. */
tMSC_SubStrategies MSC_GetSubStrategyRanges(const MSC_MotionModel* model);
/* The model's environment roles in document order. */
tMSC_EnvironmentDefinition MSC_GetEnvironmentalDefinition(const MSC_MotionModel* model);
/* The model's restriction rules in their order. */
tMSC_RestrictionRules MSC_GetRestrictionRules(const MSC_MotionModel* model);

void MSC_FreeActions(tMSC_Actions* actions);
void MSC_FreeStrategyRange(tMSC_StrategyRange* range);
void MSC_FreeSubStrategies(tMSC_SubStrategies* entries);
void MSC_FreeEnvironmentDefinition(tMSC_EnvironmentDefinition* environment);
void MSC_FreeRestrictionRules(tMSC_RestrictionRules* rules);

/* ---- Tasks */

/* Zeroes all thirteen fields; returns task. */
tMSC_Task* MSC_InitTask(tMSC_Task* task);
/* Frees both names, every string of the five string arrays, those arrays
 * and both int arrays, and zeroes the record; 0. */
int MSC_FreeTask(tMSC_Task* task);
/* Reads a task document into the record: counts, arrays and strings new
 * (ascending by key; equal keys in document order); restrictionTypes is
 * neither allocated nor written.  The record should come from
 * MSC_InitTask (its old contents are not freed).  0, or 1 when the document
 * could not be read (the record untouched). */
int MSC_LoadMotionSimulationTask(const char* fileName, tMSC_Task* task);
/* Writes the record as a task document (beside the file, then renamed).  0,
 * or 1 when the record is malformed (a negative count, a null array or
 * string where the count promises entries) or the document cannot be
 * written; nothing is written then. */
int MSC_SaveMotionSimulationTask(const char* fileName, const tMSC_Task* task);
/* Writes the task's text form and a line end to standard output; 0, or 1
 * for a malformed record (nothing written). */
int MSC_PrintMotionSimulationTask(const tMSC_Task* task);

/* ---- Runs and the assessment */

/* Runs a simulation of the calculation type (0 regular motion, 1 neutral
 * motion, 2 both, stored for the assessment) for the manikin; the motion is
 * left in the manikin's key-frame in-betweening.  *report (when report is
 * not null): a new string, the report, also after a failure (free with
 * StrFreeF2).  *result (when not null): its three strings set null, then new
 * copies of those the run named (free with MSC_FreeMotionSimulationResult).
 * The callback may be null.  An MS_Errorcode; 2 for a null or malformed task
 * or a null model. */
int MSC_StartMotionSimulation(long manikin, const tMSC_Task* task, const MSC_MotionModel* model,
                              int calculationType, char** report,
                              tMSC_MotionSimulationResult* result, tMSC_ProgressCallback progress);
void MSC_FreeMotionSimulationResult(tMSC_MotionSimulationResult* result);
/* Stores the manikin's key-frame motion in slot 0 (regular) or 1 (neutral);
 * 1 when the slot then holds a motion with named key frames, else 0. */
int MSC_StoreMotionForAssessement(long manikin, int slot);
/* A new copy of the assessment of the stored motions for the named degrees
 * of freedom ("<joint>-x" ...; null or empty: all).  Release with
 * MSC_FreeAssessmentResult. */
tMSC_AssessmentResult MSC_GetAssessmentResult(const tMSC_NameList* dofs);
void MSC_FreeAssessmentResult(tMSC_AssessmentResult* result);
/* Writes the assessment (result may be null) as comma-separated text,
 * beside the file and renamed; 0, or 1 when it cannot be written (a previous
 * file stays). */
int MSC_ExportAssessment(const char* fileName, const tMSC_AssessmentResult* result);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_DBBMOTSIM_C_WRAPPER_H */
