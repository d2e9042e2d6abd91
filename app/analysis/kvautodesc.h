// Automatic-analysis description files ("AUTOMATICANALYSISDESCRIPTION_MSW32_V2"):
// the sex, shoes and skin points of the batch, its body-dimension data sets
// and test samples in their order, and its tasks with their switches, with
// paths relative to the description file; and the window callbacks that
// fill the automatic analysis window from the active manikin, test samples
// and description files.  GUI thread only.
//
// The automatic-analysis description files
// "AUTOMATICANALYSISDESCRIPTION_MSW32_V2" (paths relative to the file; a name
// holding a double quote is refused with message 24, the file written beside
// and renamed), the window's data sets from the active manikin and test
// samples.
#ifndef KORVEL_APP_ANALYSIS_KVAUTODESC_H
#define KORVEL_APP_ANALYSIS_KVAUTODESC_H

#include <string>
#include <utility>
#include <vector>

#include "app/analysis/kvauto.h"

struct AutoAnaDescription {
  long sex = 20561;  // GENDER_MAN
  std::string shoeModel;
  std::string skinPoints;  // absolute, empty for none
  // Body-dimension data sets (false) and test samples (true), absolute.
  std::vector<std::pair<bool, std::string>> order;
  std::vector<AutoAnaTaskRow> tasks;  // absolute files
};

// Reads a description; on failure `out` is emptied.  0; 13 the file cannot
// be opened; 83 empty or a syntax error, also a value (a name or a word)
// longer than the reader keeps (CFG_TOKEN_BUFFER_SIZE - 1 characters; the
// writer refuses those too), whose line goes to `longLine` (0 otherwise);
// 580 another first keyword; 581 no version; 582 no revision; 602 the older
// "AUTOMATICANALYSISDESCRIPTION".
int KV_AutoDescriptionRead(const char* path, AutoAnaDescription* out, int* longLine = nullptr);
// The file's text for `path` (names relative to it).  0; 24 when a name
// holds a double quote (it would not read back).
int KV_AutoDescriptionText(const AutoAnaDescription& description, const std::string& path,
                           std::string* text);

// The sex of the window's rows; whether they belong to the active manikin.
long KV_AutoDescriptionSex();
bool KV_AutoContextValid();

extern "C" {

// The analysis update of the window: without a manikin, or with one of
// another sex, the tables are emptied.  0; 1 when the rule fails.
int KV_AutoAnalysisUpdateManikin();
// Adds the active manikin's current data set: 1 body dimensions, 0 task.
int KV_AutoAddCurrentDataset(int kind);
// A test sample chosen (the file selection's callback).
int KV_AutoLoadTestSample(const char* path);
// The file selections of the window: 0 output file, 1 macro file, 2 test
// sample; 1 for another type.
int KV_AutoFileselInit(int type);
int KV_AutoAnalysisChangeShoes(const char* name, int update);
int KV_AutoAnalysisFileSave();
int KV_AutoAnalysisFileOpen();
// The description written to / read from `path` (the selections' callbacks).
int KV_AutoAnalysisWriteDescription(const char* path);
int KV_AutoAnalysisReadDescription(const char* path);

// Calls upwards: the model base of the installation that a description's manikins are
// made for (the assembly installs it while the program loads).
void KV_AutoDescSetModelBase(int (*getModelBase)(long* code));

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_KVAUTODESC_H
