// The automatic analysis as the batch macro drives it.
#include "app/shell/autoanalysis.h"

#include <string>
#include <vector>

#include "app/analysis/angleana.h"
#include "app/analysis/distana.h"
#include "app/analysis/kvautoresult.h"
#include "app/analysis/lumbarcur.h"
#include "app/core/dumpws.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/shell/automove.h"
#include "app/shell/restrstate.h"
#include "app/toolkit/kvprogress.h"
#include "base/file_detail.h"
#include "misc/report/analysis_reports.h"
#include "misc/report/auto_analysis.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

std::vector<AutoAnaResultRecord> g_records;
std::string g_bodyDimensions;
std::string g_task;
bool g_haveBodyDimensions = false;
bool g_haveTask = false;
// The distance and angle reports of the batch are switched on.
bool g_useDistances = false;
bool g_useAngles = false;
// What the dynamic analyses' reports are written with.
std::string g_output;
int g_txtFormat = 2;
bool g_comma = false;

}  // namespace

extern "C" {

int KV_AutoAnalysisClear() {
  KV_SetGUIWaitCursor(1);
  g_records.clear();
  g_useDistances = g_useAngles = g_comma = false;
  g_output.clear();
  g_txtFormat = 2;
  const int rc = KV_AutoAnaClear();
  const int cleared = rc == 0 ? KV_AAClearAll() : 0;
  KV_SetGUIWaitCursor(0);
  return rc != 0 ? rc : cleared;
}

int KV_AutoAnalysisUseDecimalComma() {
  g_comma = true;
  KV_AutoAnaUseDecimalComma(1);
  return 0;
}

int KV_AutoAnalysisSetFilename(const char* name, long type) {
  if (type == DST_BODYMEAS || type == DST_TASK) {
    // The own copy is replaced even when the kernel refuses the name.
    std::string& copy = type == DST_BODYMEAS ? g_bodyDimensions : g_task;
    copy = name ? name : "";
    (type == DST_BODYMEAS ? g_haveBodyDimensions : g_haveTask) = !copy.empty();
  } else if (type != KV_AUTOANA_OUTPUT_FILE) {
    return 2;
  } else {
    g_output = name ? name : "";
  }
  return KV_AutoAnaSetFilename(name, static_cast<int>(type));
}

int KV_AutoAnalysisSetTxtOutputFormat(const char* name) {
  const std::string n = name ? std::string(name).substr(0, 10) : "";
  g_txtFormat = n == "HTML" ? 5 : n == "LaTex" ? 4 : n == "Excel" ? 6 : 2;
  return KV_AutoAnaSetTxtOutputFormat(name);
}
int KV_AutoAnalysisSetGfxOutputFormat(const char* name) {
  return KV_AutoAnaSetGfxOutputFormat(name);
}
int KV_AutoAnalysisUseHeader() {
  KV_PrintSetGeometrySaveState(-1);
  return KV_AutoAnaUseHeader();
}
int KV_AutoAnalysisDumpWorkspace() {
  KV_AutoAnaSetImageWriter(KV_CmdDumpWorkspacesNumbered);
  return KV_AutoAnaDumpWorkspace();
}
int KV_AutoAnalysisUseBodyDimensions() { return KV_AutoAnaUseBodyDimensions(); }
int KV_AutoAnalysisUseRestrictions() { return KV_AutoAnaUseRestrictions(); }
int KV_AutoAnalysisUseComfort() { return KV_AutoAnaUseComfort(); }
int KV_AutoAnalysisUseJointCapacity() { return KV_AutoAnaUseJointCapacity(); }
int KV_AutoAnalysisUseAngles() {
  const int rc = KV_AutoAnaUseAngles();
  if (rc == 0) g_useAngles = true;
  return rc;
}
int KV_AutoAnalysisAddBP(const char* kind, const char* name) { return KV_AutoAnaAddBP(kind, name); }
int KV_AutoAnalysisUseAllBP(const char* kind) { return KV_AutoAnaUseAllBP(kind); }
int KV_AutoAnalysisDefineDistance(const char* first, const char* second) {
  const int rc = KV_AutoAnaDefineDistance(first, second);
  if (rc == 0) g_useDistances = true;
  return rc;
}

int KV_AutoAnalysisRunAll(int i, int j) {
  long active = 0;
  if (KVS_GetActiveManikin(&active) != KVSERR_OK || active <= 0) return 10;
  if (!g_haveBodyDimensions || !g_haveTask) return 14;
  AutoAnaResultRecord* record = nullptr;
  for (AutoAnaResultRecord& r : g_records)
    if (r.manikin == i && r.task == j) record = &r;
  if (!record) {
    g_records.push_back(AutoAnaResultRecord{});
    record = &g_records.back();
    record->manikin = i;
    record->task = j;
  }
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(259);
  // The manikin as the combination left it.
  auto state = std::shared_ptr<tKvManState>(new tKvManState{}, [](tKvManState* s) {
    KV_FreeManState(s);
    delete s;
  });
  if (int rc = KV_SaveManState(state.get(), KV_MS_POSTURE | KV_MS_POSITION)) {
    if (record->errorCode == 0) record->errorCode = 5;
    return rc;
  }
  record->state = state;
  record->bodyDimensions = g_bodyDimensions;
  record->task_file = g_task;
  // The task state of the last posture calculation.
  if (int rc = KV_GetCurrentTaskStateAutoMove(&record->restrictions, &record->fulfilled)) {
    if (record->errorCode == 0) record->errorCode = 4;
    return rc;
  }
  // A restriction left out of the computation (inconsistent) is not
  // fulfilled; a posture whose computation failed, or whose restrictions
  // could not be counted, accomplishes nothing.
  const int computation = KV_AutoMoveLastResult(active);
  record->allFulfilled = computation == 0 && KV_TaskStateCounted() &&
                         record->fulfilled == record->restrictions &&
                         KV_CountInconsistentRestrictions(active) == 0;
  // The distances and angles of this posture for the reports.
  if (g_useDistances) {
    tDistanceList* distances = nullptr;
    KV_DistanceGetValues(&distances);
    KV_SetDistanceValues(distances);
    KV_ClearDistanceList(&distances);
  }
  if (g_useAngles) {
    KV_AngleAnaSilentUpdate();
    tAngleList angles{};
    KV_GetAngleAnaResultList(&angles);
    KV_SetAnglesValues(&angles);
    if (angles.count > 0 || angles.entries)
      DestroyListObjectCont(reinterpret_cast<tListObject*>(&angles), LT_ANGLES);
  }
  // A combination with a recorded error (a failed computation of the
  // batch's own macro) is not accomplished either.
  const int status = record->errorCode == 6 || computation == 408     ? 2
                     : record->allFulfilled && record->errorCode == 0 ? 0
                                                                      : 1;
  // Geometry the task names but the environment lacks is the cause of a
  // failure, rather than the pre-positioning it made impossible.
  std::string missing;
  if (status != 0)
    for (const std::string& name : KV_MissingTaskGeometry(active))
      missing += (missing.empty() ? "" : ", ") + name;
  // What the computed posture runs into belongs to the verdict wherever it
  // is shown: the report's header and the results window.
  record->contacts = computation == 0 ? KV_AutoMoveEnvironmentContactsOf(active) : "";
  const int rc =
      KV_AutoAnaRunAllWithFindings(i, j, status, missing.c_str(), record->contacts.c_str());
  if (rc != 0 && record->errorCode == 0) record->errorCode = 4;
  KV_AAStepAll(i, j);
  return rc;
}

int KV_AutoAnalysisSetErrorcode(int i, int j, int code) {
  AutoAnaResultRecord r;
  r.manikin = i;
  r.task = j;
  r.errorCode = code;
  g_records.push_back(r);
  return 0;
}

int KV_AutoAnalysisGenResults() {
  KV_UpdateProgressHide();
  KV_UpdateProgressAbort(0);
  KV_UpdateProgressSetTitleStr("");
  std::string earlier;
  file_detail::TakeWriteFailure(&earlier);  // a failure of before is not this one's
  if (const int rc = KV_AutoAnaGenResults()) {
    // The report that was not written, and why.
    std::string path;
    const std::string why = file_detail::TakeWriteFailure(&path);
    if (!why.empty())
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 4103, nullptr, MSG_PAR_STRING, path.c_str(),
                 MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
    return rc;
  }
  return KV_AAExportAll(g_output.c_str(), g_txtFormat, g_comma ? 0 : 1);
}

int KV_AutoAnalysisSetTLCData() {
  // The restriction reports read the record until the next call.
  static tKVLumbarData data;
  data = tKVLumbarData{};
  if (KV_GetTLCDataForReport(&data) != 0) {
    KV_SetTLCData(nullptr);
    return 0;
  }
  KV_SetTLCData(&data);
  return 0;
}

}  // extern "C"

int KV_AutoAnalysisRecordCount() { return static_cast<int>(g_records.size()); }
const AutoAnaResultRecord* KV_AutoAnalysisRecord(int index) {
  return index >= 0 && index < KV_AutoAnalysisRecordCount() ? &g_records[index] : nullptr;
}
