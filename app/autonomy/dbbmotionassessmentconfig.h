// The motion assessment configuration window "W_KV_DBBMotionAssessConfig":
// which joint degrees of freedom the database-based motion simulation's
// assessment considers.  The user picks them by hand from the analysed
// table, or lets the analysis rate every degree of freedom over two lists
// of regular and neutral motions and selects those whose mean rating lies
// at or below a threshold.  A definition with its analysis results is kept
// in a ".map" file.
//
// A degree-of-freedom key is a joint's generic name followed by "-x", "-y"
// or "-z"; its display name is the joint's individual name with the same
// ending.  The window's objects hold all state.  GUI thread only.
//
// The window `W_KV_DBBMotionAssessConfig` (Autonomy menu): which joint degrees
// of freedom the database-based motion simulation's assessment considers
// (`KV_DBBMSAssessGetDofsToConsider`), chosen by hand or by a threshold on the
// mean ratings of an analysis over pairs of regular and neutral motions listed
// in two CSV files; definitions and results in ".map" files (each data line
// read on its own).
#ifndef KORVEL_APP_AUTONOMY_DBBMOTIONASSESSMENTCONFIG_H
#define KORVEL_APP_AUTONOMY_DBBMOTIONASSESSMENTCONFIG_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "dbbmotsim/c_wrapper.h"
#include "graphic/bdm.h"

extern "C" {

// Sets the window up once per program run (later calls return 0 at once):
// the file-name fields read their column titles when a file is picked, and
// the considered table lists every degree of freedom of the manikin.  0.
int KV_DBBMSAssessConfigInit();
// A change of the threshold's scroll bar or text (`changed`): a text that is
// not a number in [0, 1] gives message 904 and keeps the threshold; the
// rows at or below the threshold are selected.  0.
int KV_DBBMSAssessConfigThrldChd(DM_ID changed);
// The selected analysed rows become the degrees of freedom to consider.  0;
// 1548 (message) when nothing was analysed; 1549 (message, the considered
// table unchanged) when no row is selected.
int KV_DBBMSAssessConfigSet();
// File selections of a ".map" file over the motion simulation's project
// folder; the chosen path goes to saveAssessConfig / loadAssessConfig.
// The selection box's result.
int KV_DBBMSAssessConfigSaveAs();
int KV_DBBMSAssessConfigOpen();
// The analysis over the motion pairs of the two lists (see
// dbbmotionassessmentconfig_analyse.cpp).  0 after a run (also an aborted
// or stopped one); 1546, 1547 a file name missing; 1543 an empty list;
// 1545 a column missing; 1 lists of different lengths.
int KV_DBBMSAssessConfigAnalyse();
// The keys of the considered table, sorted and without repetitions, in a
// new names list (tracked allocations; the caller releases it with
// DestroyListObjectCont(..., LT_NAMES)).  Count 0 and no array without key
// rows.  0.
int KV_DBBMSAssessGetDofsToConsider(tNameList* names);

}  // extern "C"

// One analysed degree of freedom.
struct DBBMSAssessParameter {
  double mean = 0;
  double variance = 0;
  bool considered = false;
};

// A definition and its analysis results, as a ".map" file holds them.
struct DBBMSAssessConfig {
  std::string regularFile, neutralFile;
  std::string motionColumn, keyFrameColumn;
  double threshold = 0;
  std::map<std::string, DBBMSAssessParameter> parameters;  // by key
};

// Reads the text of a ".map" file: lines 1 to 4 as they stand (a carriage
// return at the end dropped), line 5 the threshold (0 when it is not a
// number, clamped to [0, 1]), then per line a key, mean, variance and 0 or
// 1, separated by blanks.  Each data line is parsed on its own: a line of 2
// characters or fewer, or one that is not a key, two finite numbers and a
// flag, is skipped; a later line with the same key replaces an earlier one.
// False (config untouched) when the text has fewer than five lines.
bool ReadAssessConfigText(const std::string& text, DBBMSAssessConfig* config);
// The text saveAssessConfig writes for the configuration.
std::string AssessConfigText(const DBBMSAssessConfig& config);

// Saves the window's definition and analysed table into the file (".map"
// appended unless the name ends in it); an existing file only after query 2
// is answered Yes (No: nothing written, 0).  Written beside and renamed.
// 0, or 24 (message) when it cannot be written.
int saveAssessConfig(const char* path);
// Loads a ".map" file into the window.  0, or 1040 (message) when it cannot
// be read.
int loadAssessConfig(const char* path);
// Selects the analysed rows whose mean is at most the threshold + 0.0001.
void selectByThreshold();
// "<individual joint name>-<last letter of the key>".
std::string dofDisplayName(const std::string& key);
// The degree-of-freedom keys of the active manikin, or of a temporary
// manikin when there is none (empty when that cannot be made), without the
// hands' joints.
std::set<std::string> collectManikinDofs();
// The temporary typology manikin "TMP-Manikin" (the standard medium man);
// 0 when it cannot be created.  The active manikin stays active.
long createTemporaryManikin();
// Fills the analysed table from per-pair ratings (key -> (display name,
// rating)): mean and population variance per key, rows in key order, then
// sorted by mean, lowest first.
void computeRatingStatistics(
    const std::vector<std::map<std::string, std::pair<std::string, double>>>& pairs);
// The ratings of one assessment: every present x, y, z degree of freedom of
// every joint, key -> (display name, rating).
std::map<std::string, std::pair<std::string, double>> collectDofRatings(
    const tMSC_AssessmentResult& result);
// The query of an assessment error code: 3 342, 4 343, 6 344, 7 345, else 5.
int assessmentErrorMessage(int code);
// The estimated remaining time of a run after `done` of `total` pairs
// started at `start` (seconds): "---", "%lus", "%lum, %lus", "%luh, %lum, %lus".
std::string remainingTimeText(long total, long done, long start, long now);

// The statistics of the last computeRatingStatistics, unrounded (tests).
const std::map<std::string, DBBMSAssessParameter>& KV_DBBMSAssessConfigLastStatistics();
// The window "W_KV_DBBMotionAssessConfig" (tests).
DM_ID KV_DBBMSAssessConfigObject(const char* path);
// The module back to its start (tests): the set-up flag and the remembered
// answer of the assessment error question.
void KV_DBBMSAssessConfigReset();
void KV_DBBMSAssessConfigResetAnswer();

#endif  // KORVEL_APP_AUTONOMY_DBBMOTIONASSESSMENTCONFIG_H
