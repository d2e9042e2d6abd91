// The results of an automatic analysis ("W_KV_AutoAnalysisResult": one cell
// per manikin and task, coloured by success, restoring its posture when
// selected) and the dynamic analyses that plug-in modules add to the batch.
// GUI thread only.
//
// The results "W_KV_AutoAnalysisResult" (one cell per manikin and task,
// coloured by outcome; a combination without record, after a body-dimension
// data set that did not load, shows as not accomplished and the filling goes
// on) and the dynamic analyses of plug-ins (`KV_AARegisterDA`; the window
// offers the controls of position 1).
//
// Calls upwards: `autonomy/keyframemotionsimulation` (a folder above) calls
// `KV_AutoResultSetKeyFrameHooks` while the program loads.
#ifndef KORVEL_APP_ANALYSIS_KVAUTORESULT_H
#define KORVEL_APP_ANALYSIS_KVAUTORESULT_H

#include <memory>
#include <string>

#include "app/core/manstate.h"
#include "misc/report/report_text.h"
#include "platform/dialog/dm.h"

struct AutoAnaResultRecord;

extern "C" {

// A dynamic analysis as its module registers it (copied).  Every function
// is optional; one without export writes no report.
struct AADynamicAnalysis {
  char label[80];    // the check box's text
  char fileTag[40];  // the middle part of its report file's name
  int (*edit)(void* context, int manikins, int tasks);
  // Called when the batch is cleared; 0 deselects the analysis.
  int (*clear)(void* context);
  // Once before the macro runs; may set the context; non-zero stops.
  int (*start)(void** context, int manikins, int tasks, const char* description);
  int (*step)(void* context, int manikin, int task);
  int (*show)(void* context, int manikin, int task);
  int (*exportReport)(void* context, tReport* report, int unused);
};

// 0; 3 for a null record; 2 when the window has no controls for its
// position (it stays registered, unselected).
int KV_AARegisterDA(const AADynamicAnalysis* analysis);
// The check box and the push button of a position (user value); 1 after a
// change, 0 after a message.
int KV_AACheckButtonDACallback(DM_ID checkBox);
int KV_AAEditDACallback(DM_ID button);
// The registrations and the count of selected ones.
int KV_AADynamicAnalysisCount();
int KV_AASelectedCount();

// The batch's calls of the selected analyses: start (first non-zero ends),
// step and show after a combination, clear (the last failure), and their
// reports ("%s_%s.%s" from the output base, the tag and the text format's
// suffix; the last failure).
int KV_AAStartAll(int manikins, int tasks, const char* description);
void KV_AAStepAll(int manikin, int task);
void KV_AAShowAll(int manikin, int task);
int KV_AAClearAll();
int KV_AAExportAll(const char* output, int txtFormat, int decimalPoint);

// Fills "TF_Results" for the manikin and task counts and shows the window.
// 0; 1 when the rule that sizes the table fails.
int KV_AutoAnalysisFillResults(int manikins, int tasks);
// The selected cell (manikin i, task j from 1): its data sets and posture
// come back.  0 or a code (after its message).
int KV_AutoAnalysisShowResults(int i, int j);
// The active cell of "TF_Results" shown (a heading shows nothing).
int KV_AutoAnalysisResultSelected();
int KV_AutoAnalysisResult2KFMS();
int KV_AutoAnalysisResultClose();

// Calls upwards: the automatic analysis's records that the results window shows: their
// count and one by index (the assembly installs them while the program
// loads); without them there are none.
void KV_AutoResultSetRecords(int (*autoAnalysisRecordCount)(void),
                             const AutoAnaResultRecord* (*autoAnalysisRecord)(int index));

}  // extern "C"

// A result row becomes the key postures of the key-frame motion simulation
// through these (it installs them while the program loads): its postures
// deleted, its window set up (0: open it), the active posture appended.
typedef struct KV_AutoResultKeyFrameHooks {
  int (*deleteAllPostures)(void);
  int (*init)(void);
  int (*appendPosture)(void);
} KV_AutoResultKeyFrameHooks;
void KV_AutoResultSetKeyFrameHooks(const KV_AutoResultKeyFrameHooks* hooks);

// One combination's record, made by the automatic analysis (app/shell/autoanalysis.h), shown here.
struct AutoAnaResultRecord {
  int manikin = 0;
  int task = 0;
  int errorCode = 0;
  std::string bodyDimensions;
  std::string task_file;
  std::shared_ptr<tKvManState> state;  // posture and position, or null
  int allFulfilled = 0;                // fulfilled == restrictions
  int fulfilled = 0;
  int restrictions = 0;
  // The environment the computed posture touches ("part - face" pairs,
  // comma separated), "" when nothing.
  std::string contacts;
};

#endif  // KORVEL_APP_ANALYSIS_KVAUTORESULT_H
