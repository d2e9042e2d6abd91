// The automatic (batch) analysis window: its tables of body-dimension data
// sets, test samples and tasks, the report switches and output settings,
// and the start of a batch, which writes a Tcl macro that computes every
// combination with the built-in macro commands and has the macro player
// run it.  The per-combination calls the macro makes live in
// app/shell/autoanalysis.  GUI thread only.
//
// The automatic analysis "W_KV_AutoAnalysis" (main window: Analysis):
// body-dimension data sets, test samples and tasks with their switches, the
// report switches and formats, and the start, which writes the batch macro
// into a file made with `mkstemp` (names inside its double quotes with every
// `\`, `"`, `$`, `[` and `]` escaped, so a name stays a name), plays it and
// shows the results; `KORVEL_KEEP_AUTOANA_MACRO` keeps the file.
//
// The coordinate window of the import, export and anthropometry user interface
// is not part of this system: its point selection (`KV_CpBodyPointsGetValues`)
// is built as the least it can be, three empty lists, so the batch and the
// print report every point; the joint selection likewise reports every joint.
// The key-frame motion simulation is not part of the program yet: "To the
// key-frame simulation" of the results stays insensitive and its callback
// gives message 23 with "KV_KFMSInit".  The movie checks before the first
// frame (file path, MPEG workspace size) are left to the movie generation.
#ifndef KORVEL_APP_ANALYSIS_KVAUTO_H
#define KORVEL_APP_ANALYSIS_KVAUTO_H

#include <string>
#include <vector>

// One row of "TF_BodyMeasures": a body-dimension file, or a test sample
// with its member body-dimension files.
struct AutoAnaDataSetRow {
  std::string file;
  bool testSample = false;
  std::vector<std::string> members;
};
// One row of "TF_Tasks": the task file and its switches (fixed on current
// manikin, optimise comfort, check self-penetration, check face edges,
// pre-position).
struct AutoAnaTaskRow {
  std::string file;
  int switches[5] = {0, 1, 0, 1, 1};
};
// What the macro is written from besides the tables.
struct AutoAnaMacroSettings {
  // Header, body dimensions, workspace, restrictions, coordinates, joint
  // angles, comfort, joint capacity, distances, angles.
  bool report[10] = {};
  bool decimalComma = false;
  bool hullSurface = false;
  bool computeSkin = false;
  bool outputRequested = false;
  int txtFormat = 2;
  int gfxFormat = 11;
  std::string outputFile;
  long manikin = 0;  // the active manikin's identifier
  // Selected skeleton, skin and reference points; all three empty: every
  // point.  Selected joints; empty: every joint.
  std::vector<std::string> points[3];
  std::vector<std::string> joints;
  std::vector<std::pair<std::string, std::string>> distances;
  bool haveAngles = false;
};

// `name` for a double-quoted Tcl word: every backslash, double quote,
// dollar and bracket preceded by a backslash, so the word evaluates to the
// name as it stands.  0; 2 for a missing or empty name.
int KV_AutoEscapeName(const char* name, std::string* out);
// The macro's text for the tables and settings (no file checks); the
// manikin count (one per ordinary row plus one per test-sample member) in
// *manikinCount.  0, or 2 for an empty name.
int KV_AutoMacroText(const std::vector<AutoAnaDataSetRow>& dataSets,
                     const std::vector<AutoAnaTaskRow>& tasks, const AutoAnaMacroSettings& settings,
                     std::string* text, long* manikinCount);
// Appends a test-sample row (its member list kept by the module) or a task
// row with its switches ("TX_KV_yes" / "TX_KV_no").
void KV_AutoAddTestSampleRow(const char* file, const std::vector<std::string>& members);
void KV_AutoAddTaskRow(const AutoAnaTaskRow& task);
// The description file last read, handed to the dynamic analyses.
void KV_AutoSetDescriptionFile(const char* path);
// An output base name made usable: no extension (288), placed in the
// profile directory when it names no directory, else that directory must
// exist (280) and, with `writable`, be writable (359); %NAME% references
// expanded.  0 or the code after its message box in `window`.
int KV_AutoNormaliseOutput(std::string* name, const char* window, bool writable);
// The body points selected in the coordinate window (skeleton, skin and
// reference points).  That window is not part of the program: three empty
// lists, so every point is reported.  0.
int KV_CpBodyPointsGetValues(std::vector<std::string>* skeleton, std::vector<std::string>* skin,
                             std::vector<std::string>* reference);
// Checks the coordinate window's entries: 0.
int KV_CpBodyPointsCheckEntries();
// The tables of "W_KV_AutoAnalysis" as rows.
void KV_AutoReadTables(std::vector<AutoAnaDataSetRow>* dataSets,
                       std::vector<AutoAnaTaskRow>* tasks);
// The manikin count and the task count of the last batch started.
long KV_AutoManikinCount();
long KV_AutoTaskCount();
// The run state: 3 started or on display, 2 refused or failed, 1 aborted,
// 0 closed.
int KV_AutoRunState();
void KV_AutoSetRunState(int state);

extern "C" {

// The start button: checks the window's settings, writes the macro into a
// new temporary file, shows the progress, plays the macro and shows the
// results.  0 or a code (each refusal after its message).
int KV_AutoGetMaskValues();
// Adds a row to a table: kind 1 body dimensions ("0" in column 2), 0 a task
// with the default switches.  0; 3 without a name.
int KV_AutoAddRow(int kind, const char* file);
// Deletes rows: kind 1 body dimensions, 0 tasks, 2 both; all 1 every row,
// else the active ones.  0.
int KV_AutoAnaDelTFActiveOrAllRows(int kind, int all);
// Opening the window.  0.
int KV_AutoAnalysisInit();
// Closing the window (with its results).  0.
int KV_AutoAnalysisClose();

// Calls upwards: the wizard that the automatic analysis's start ends: whether one runs, and
// its end (the assembly installs them while the program loads).
void KV_AutoSetWizard(int (*wizardIsRunning)(void), int (*wizardCancel)(void));

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_KVAUTO_H
