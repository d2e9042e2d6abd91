// The database-based motion simulation window "W_KV_DBBMotionSimulation":
// the active manikin's motion from the motion database for chosen scene
// objects.  The user picks an action, a strategy (each belongs to one
// motion model of the action), a value of each sub-strategy type, the
// geometry object of each environment role and the geometry and activation
// of each restriction the model defines; Start hands the task to the
// motion simulation engine (dbbmotsim/c_wrapper.h), shows the computed key
// frames in the in-between animation, keeps the engine's report and fetches
// the motion assessment.  Tasks are saved to and loaded from ".mtd" files.
//
// The motion database is the options' choice: item 1 of
// "W_KV_Options.GB_OptManModel.GB_MotionDatabase.MT_MotionDatabase" the
// installation's "%KORVEL_RT%/dbbmotsim/database/MotionDatabase.xml", item
// 2 the user-defined file of the options.
//
// Results: 0 success; the engine's codes translated to the dialog's (1, 23,
// 908, 912, 118, 1503 to 1524); 10 no active manikin; 13 a task file that
// cannot be read; 24 one that cannot be written; 155 an unknown geometry
// name; 1500 a row without geometry; 1530 to 1533 a loaded task that the
// database does not offer; 1534, 1535 no valid simulation; 1538 nothing to
// store; 1540 to 1542 the neutral-motion file.  GUI thread only.
//
// The database-based motion simulation "W_KV_DBBMotionSimulation" (main
// window: Motion): the options' motion database (the installation's or the
// user-defined file; a database that does not parse shows its protocol in a
// text window), action and strategy menus, one row per sub-strategy type,
// environment role and restriction rule of the chosen model (fixation rows
// read-only, the geometry picks chained from row to row), the task checked and
// handed to the engine on the active manikin, the key frames shown in the
// in-between animation, the report (invalid again after geometry or manikin
// changes), ".mtd" task files written and read back (refused in part with the
// missing names), the neutral motion from a key-frame file (the manikin's own
// key frames kept), the manual stores for the assessment; `KV_DBBMSInit`,
// `KV_DBBMSStart` (quiet mode for batch callers),
// `KV_DBBMSGetAssessmentResult`, `KV_DBBMSSimulationValid`,
// `KV_DBBMSGetProjectPath` for the other front ends.
//
// Calls upwards: `autonomy/dbbmotionassessment` (a folder above) calls
// `KV_DBBMSSetAssessmentHooks` while the program loads.
#ifndef KORVEL_APP_MOTION_DBBMOTIONSIMULATION_H
#define KORVEL_APP_MOTION_DBBMOTIONSIMULATION_H

#include "base/baseutils.h"
#include "dbbmotsim/c_wrapper.h"
#include "platform/dialog/dm.h"

extern "C" {

// ---- for other modules (the population simulation, the motion export and
// the assessment windows)

// Loads the motion database when none is loaded (1, and the window closed,
// when that fails); the first call with a database also registers the
// report's invalidation and sets up the neutral-motion and store controls.
// Fills the window's menus and rows.
int KV_DBBMSInit();
// Runs the simulation of the window's task on the active manikin:
// calculation type 0 the task's motion, 1 the neutral motion, 2 both
// (stored for the assessment); `result` (may be null) receives the run's
// "PATH", "MOTION_FILE" and "COMMAND_FILE" (free with
// MSC_FreeMotionSimulationResult); `quiet` shows only the no-manikin
// message and the engine's failure, keeps the report, and does not open the
// in-between animation.
int KV_DBBMSStart(int calculationType, tMSC_MotionSimulationResult* result, int quiet);
// The assessment result of the last successful non-quiet simulation; null
// before the first.  Owned by the module.
const tMSC_AssessmentResult* KV_DBBMSGetAssessmentResult();
// 1534 while no simulation ran, 1535 while the last one is no longer valid,
// else 0.
int KV_DBBMSSimulationValid();
// Replaces the kept assessment result by the assessment of the stored
// motions for the degrees of freedom of the assessment configuration, and
// refreshes the assessment window.
void KV_DBBMSFetchAssessment();
// The project directory (a 256-character buffer owned by the module,
// initially "%USERPROFILE%/"): the start of the task file selections and
// the report's save directory.
char* KV_DBBMSGetProjectPath();

// ---- dialog callbacks
// The options' announcement of a new motion database (`text`: the path
// chosen there): the report invalidated, the database reloaded.  0 loaded,
// 1 (and the window closed) otherwise.
int KV_DBBMSMotionDatabaseChanged(const char* text);
// The action menu's choice: strategies and rows rebuilt.  0.
int KV_DBBMSActionChanged();
// The strategy menu's choice: rows rebuilt.  0.
int KV_DBBMSStrategyChanged();
// The neutral-motion buttons' sensitivity.  0.
int KV_DBBMSUseNeutralMotionToggled();
// File selections of a ".mtd" task file; the chosen path goes to
// KV_DBBMSOpenTask / KV_DBBMSSaveTask.
int KV_DBBMSOpen();
int KV_DBBMSSave();
int KV_DBBMSOpenTask(const char* path);
int KV_DBBMSSaveTask(const char* path);
// The report in a text window, or message 1534 / 1535.  0.
int KV_DBBMSShowReport();
// Stores the manikin's current motion for the assessment: slot 0 regular,
// 1 neutral.
int KV_DBBMSStoreMotion(int slot);
// Cancels a running geometry selection of any row.  0.
int KV_DBBMSClose();

// ---- state (tests)
// The report text ("[no simulation yet]", "[no longer valid]", the
// engine's report, "[Internal Test of Motion Assessment]").
const char* KV_DBBMSGetReport();
// The module back to its start: database, rows, report, flags.
void KV_DBBMSResetModule();

}  // extern "C"

// What the simulation takes from the motion assessment windows (they
// install it while the program loads): the degrees of freedom the
// assessment considers (new strings), the assessment window's refresh
// after a parameter changed, and the text window of protocols and reports
// (0 on success; 23 without it).
typedef struct KV_DBBMSAssessmentHooks {
  int (*dofsToConsider)(tNameList* names);
  int (*parameterChanged)(void);
  int (*displayText)(const char* titleObject, const char* text, char* saveDirectory, int monospaced,
                     DM_ID* window);
} KV_DBBMSAssessmentHooks;
void KV_DBBMSSetAssessmentHooks(const KV_DBBMSAssessmentHooks* hooks);

#endif  // KORVEL_APP_MOTION_DBBMOTIONSIMULATION_H
