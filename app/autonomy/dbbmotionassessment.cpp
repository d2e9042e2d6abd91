// The motion assessment window and its CSV export.
#include "app/autonomy/dbbmotionassessment.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/autonomy/dbbmotionassessmentconfig.h"
#include "app/autonomy/textdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/motion/dbbmotionsimulation.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Shows the rating of the last simulated motion in its window and writes it to a CSV file. Nothing
// is cached here: each step fetches the result again from the motion simulation, so a newer result
// is picked up at the next refresh. Opening the window first checks that the simulation is still
// valid, then fills the joint menu and key frame rows, and last the values for the chosen joint
// and degree of freedom. A menu change repeats just that last step. A static object at the end
// gives the motion simulation the functions it calls back.
constexpr const char* kWindow = "W_KV_DBBMotionAssessment";

DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + ".GB_Parameter." + path).c_str());
}
DM_ID Eval(const std::string& path) { return Obj("GB_Evaluation." + path); }

// Menu items count from 1 and a missing menu gives 0. The callers subtract 1, so "nothing chosen"
// becomes -1 and fails their range check.
int Active(DM_ID menu) { return menu ? BdmGetInteger(menu, DMA_activeitem, 0) : 0; }

std::string TwoDecimals(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%.2f", v);
  return s;
}

std::string Text(const char* name, const char* fallback) {
  const char* s = KV_GetStringFromISA(name);
  return s && *s ? s : fallback;
}

int Msg(const char* owner, long number, const std::string& p1 = {}) {
  // Messages 10, 23 and 24 are looked up without a module, all others in the module "DMA". The
  // number is returned so that a caller can report and return in one statement.
  const bool shared = number == 10 || number == 23 || number == 24;
  KV_MessageModule(owner, shared ? nullptr : "DMA", KV_SEV_ERROR, KV_MB_OK, number, nullptr,
                   MSG_PAR_STRING, p1.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

// 0, or 1 without a result.
int RefreshEvaluation() {
  const tMSC_AssessmentResult* r = KV_DBBMSGetAssessmentResult();
  if (!r) return 1;
  const int j = Active(Obj("MT_Parameter")) - 1;
  const int d = Active(Obj("MT_DOF")) - 1;
  const int type = Active(Obj("MT_Type")) - 1;
  // Guards every array access below. d is 0 to 2 for the three degrees of freedom and 3 for the
  // minimum, so each joint's flags, ratings and key frame values need four entries. A cleared flag
  // shows "-" instead of a number.
  const bool valid = r->status == 0 && j >= 0 && d >= 0 && type >= 0 && j < r->numJoints &&
                     d <= 3 && r->jointFlags && r->jointFlags[j][d] != 0;
  const DM_ID table = Eval("TF_KeyFrameEvalutation");
  // Rows the window was filled with (a newer result may hold more).
  const int rows = table ? BdmGetInteger(table, DMA_rowcount, 0) - 1 : 0;
  // Row 1 holds the titles, so key frame k stands in row k + 2. With a row count of 6 there is
  // room for 5 key frames; a result with 8 fills those 5 and leaves the rest out until the window
  // is filled again.
  for (int k = 0; k < r->numKeyFrames && k < rows; ++k) {
    const std::string value = valid && r->keyFrameRatings && r->keyFrameRatings[j]
                                  ? TwoDecimals(r->keyFrameRatings[j][k][d])
                                  : "-";
    if (table) BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(k + 2), 3, value.c_str());
  }
  if (const DM_ID e = Eval("GB_PrefRating.ET_RO_Value"))
    BdmSetString(e, DMA_content, 0,
                 valid && r->jointRatings ? TwoDecimals(r->jointRatings[j][d]).c_str() : "-");
  // The total rating belongs to the whole motion, so it depends on the result's status alone and
  // stays visible when the chosen joint has no value.
  if (const DM_ID e = Eval("GB_TotalPrefRating.ET_RO_Value"))
    BdmSetString(e, DMA_content, 0, r->status == 0 ? TwoDecimals(r->totalRating).c_str() : "-");
  return 0;
}

int FillWindow() {
  const tMSC_AssessmentResult* r = KV_DBBMSGetAssessmentResult();
  if (!r) return 1;
  const DM_ID joints = Obj("MT_Parameter");
  if (joints) {
    std::vector<std::string> items;
    // A failed result gets the single item "-", so the menu still has an item to make active.
    if (r->status != 0) {
      items.push_back("-");
    } else {
      for (int j = 0; j < r->numJoints; ++j) {
        const char* name = r->jointNames && r->jointNames[j] ? r->jointNames[j] : "";
        const char* individual = GetIndividualJointName(name);
        items.push_back(individual ? individual : name);
      }
    }
    BdmSetInteger(joints, DMA_itemcount, 0, static_cast<DM_Int>(items.size()));
    for (std::size_t k = 0; k < items.size(); ++k)
      BdmSetString(joints, DMA_content, static_cast<DM_UInt>(k + 1), items[k].c_str());
    KV_SetIntegerNoRule(joints, DMA_activeitem, 0, items.empty() ? 0 : 1);
  }
  if (const DM_ID dof = Obj("MT_DOF")) BdmSetBoolean(dof, DMA_sensitive, 0, r->status == 0);
  if (const DM_ID table = Eval("TF_KeyFrameEvalutation")) {
    // One row more than there are key frames, for the titles in row 1.
    BdmSetInteger(table, DMA_rowcount, 0, static_cast<DM_Int>(r->numKeyFrames + 1));
    for (int k = 0; k < r->numKeyFrames; ++k) {
      const DM_UInt row = static_cast<DM_UInt>(k + 2);
      BdmSetStringIdx(table, DMA_content, row, 1,
                      std::to_string(r->keyFrameNumbers ? r->keyFrameNumbers[k] : 0).c_str());
      BdmSetStringIdx(table, DMA_content, row, 2,
                      r->keyFrameNames && r->keyFrameNames[k] ? r->keyFrameNames[k] : "");
      BdmSetStringIdx(table, DMA_content, row, 3, "-");
    }
  }
  // Has to follow the row count set above, because the refresh takes the number of rows it may
  // write from the table.
  RefreshEvaluation();
  if (r->status != 0) Msg(kWindow, 23, "the motion assessment");
  return 0;
}

int ExportChosen(const char* path) { return KV_DBBMSExportAssessmentTo(path); }

}  // namespace

int KV_DBBMSFillAssessmentWindow() { return FillWindow(); }

int KV_DBBMSExportAssessmentTo(const char* chosen) {
  std::string path = chosen ? chosen : "";
  const std::string ext = ".csv";
  // The comparison is case-sensitive: "run" becomes "run.csv", "run.csv" stays, and "run.CSV"
  // becomes "run.CSV.csv". It comes before the existence check, so the question is about the file
  // that will really be written.
  if (path.size() < ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0)
    path += ext;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    int answer = 0;
    KV_Message("W_KV_FileSelect", KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING,
               path.c_str(), MSG_PAR_END);
    if (answer != KV_ANS_YES) return 118;
  }
  KV_SetGUIWaitCursor(1);
  const int rc = MSC_ExportAssessment(path.c_str(), KV_DBBMSGetAssessmentResult());
  KV_SetGUIWaitCursor(0);
  if (rc == 0) return 0;
  Msg("W_KV_FileSelect", 24, path);
  return 1;
}

extern "C" {

int KV_DBBMSShowAssessment() {
  const int valid = KV_DBBMSSimulationValid();
  const tMSC_AssessmentResult* r = KV_DBBMSGetAssessmentResult();
  int code = 0;
  // A missing result takes precedence over the validity code. Code 1534 is shown as 1536 and 1535
  // as 1537; any other nonzero code is shown unchanged.
  if (!r || valid == 1534)
    code = 1536;
  else if (valid == 1535)
    code = 1537;
  else if (valid != 0)
    code = valid;
  if (code != 0) return Msg("W_KV_DBBMotionSimulation", code);
  long man = 0;
  if (KVS_GetActiveManikin(&man) != KVSERR_OK || man <= 0)
    return Msg("W_KV_DBBMotionSimulation", 10);
  KV_SetGUIWaitCursor(1);
  FillWindow();
  KV_SetGUIWaitCursor(0);
  if (const DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 1);
  RefreshEvaluation();
  return 0;
}

int KV_DBBMSParameterChanged() {
  RefreshEvaluation();
  return 0;
}

int KV_DBBMSExportAssessment() {
  // The buffer belongs to the motion simulation. Both calls below are told it holds 256 bytes, so
  // it must not be made shorter.
  char* folder = KV_DBBMSGetProjectPath();
  FlnEvaluatePath(folder, 256);
  return KV_FileSelect(Text("TX_KV_ExportWord", "Export").c_str(),
                       Text("TX_KV_ExportAssessment", "Export the motion assessment").c_str(), 0, 0,
                       ExportChosen, folder, 256, "*.csv");
}

}  // extern "C"

namespace {
// The database-based motion simulation reaches the assessment windows
// through these.
struct InstallSimulationHooks {
  // Runs during static initialisation, so the hooks are set without a call from elsewhere. The
  // braces null every hook that is not assigned below.
  InstallSimulationHooks() {
    KV_DBBMSAssessmentHooks hooks{};
    hooks.dofsToConsider = KV_DBBMSAssessGetDofsToConsider;
    hooks.parameterChanged = KV_DBBMSParameterChanged;
    hooks.displayText = KV_DisplayText;
    KV_DBBMSSetAssessmentHooks(&hooks);
  }
} g_installSimulationHooks;
}  // namespace
