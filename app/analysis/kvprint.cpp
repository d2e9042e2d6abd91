// Print helpers: the print file name, section formats, workspace pictures.
#include "app/analysis/kvprint.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/analysis/angleana.h"
#include "app/analysis/distana.h"
#include "app/analysis/kvauto.h"
#include "app/analysis/lumbarcur.h"
#include "app/analysis/wspimage.h"
#include "app/core/appcntxt.h"
#include "app/core/kvmessage.h"
#include "app/core/macroplay.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "misc/report/analysis_reports.h"
#include "misc/report/auto_analysis.h"
#include "misc/report/report_export.h"
#include "misc/report/restriction_report.h"
#include "ngkernel/flat_interface/kvs.h"

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvworkspace.h"
#include "base/host.h"
#include "graphic/bdm.h"
#include "platform/dialog/dm.h"

namespace {

std::string g_dir;

std::string TextOf(const char* name, std::size_t limit) {
  const DM_ID t = KV_FindObject(name);
  const char* text = t ? BdmGetStringEx(t, DMA_text, 0, 0) : nullptr;
  std::string out = text ? text : "";
  if (out.size() > limit) out.resize(limit);
  return out;
}

DM_ID Under(const char* group, const char* path) {
  return KV_FindObject((std::string(group) + "." + path).c_str());
}

// The report sections: kind, check box, format menu and group of
// "W_KV_PrintDialog", in the order they are written.
struct Section {
  int kind;
  const char* box;
  const char* menu;
  const char* group;
};
const Section kSections[] = {
    {0, "CB_PrintHeader", "MT_PrintFileFormatHeader", "GB_Common"},
    {1, "CB_PrintWsp", "MT_PrintFileFormatWsp", "GB_Common"},
    {2, "CB_PrintBodymeas", "MT_PrintFileFormatBodymeas", "GB_Sample"},
    {3, "CB_PrintBodymass", "MT_PrintFileFormatBodymass", "GB_Sample"},
    {4, "CB_PrintRestrictions", "MT_PrintFileFormatRestricts", "GB_Sample"},
    {7, "CB_PrintComfort", "MT_PrintFileFormatComfort", "GB_Analysis"},
    {8, "CB_PrintJointCapacity", "MT_PrintFileFormatJointCapacity", "GB_Analysis"},
    {9, "CB_PrintDistance", "MT_PrintFileFormatDistance", "GB_Analysis"},
    {6, "CB_PrintJointangles", "MT_PrintFileFormatJointangles", "GB_Analysis"},
    {5, "CB_PrintCoords", "MT_PrintFileFormatCoords", "GB_Analysis"},
    {11, "CB_PrintGeomCoords", "MT_PrintFileFormatGeomCoords", "GB_Analysis"},
    {12, "CB_PrintAngles", "MT_PrintFileFormatAngles", "GB_Analysis"},
    {10, "CB_PrintComment", "MT_PrintFileFormatComment", "GB_Sample"},
};

int g_counter = 0;
int g_filesAnswer = 1;

// The macro commands "PrintDoc" and "SetDocFilename".
bool PrintCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "PrintDoc" && name != "SetDocFilename") return false;
  if (!rc) return true;
  if (name == "PrintDoc") {
    KV_PrintReport();
    *rc = 0;
  } else {
    *rc = KV_PrintSetDocFilename(std::string(argv[1] ? argv[1] : "").substr(0, 255).c_str());
  }
  return true;
}
struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(PrintCommand); }
} g_installCommands;

bool Checked(const char* path) {
  const DM_ID box = KV_FindObject(path);
  return box && BdmGetBoolean(box, DMA_active, 0);
}

std::string Content(const char* path) {
  const DM_ID field = KV_FindObject(path);
  const char* text = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  return text ? text : "";
}

void ShowPrint() {
  if (const DM_ID w = KV_FindObject("W_KV_Print")) BdmSetBoolean(w, DMA_visible, 0, 1);
}

// The header information, and the header window's date, user, model and
// language on the first call and whenever `refresh` is set (the user's
// edits stay otherwise).
bool g_headerShown = false;
int HeaderInit(tReportInfo* info, bool refresh) {
  const int rc = KV_ReportHeaderInit(info);
  if (rc != 0 || (g_headerShown && !refresh)) return rc;
  const struct {
    const char* name;
    const char* text;
  } fields[] = {{"ET_HeaderInfoDate", info->date},
                {"ET_HeaderInfoUser", info->user},
                {"ET_HeaderInfoModel", info->postureModel},
                {"ET_HeaderInfoLang", info->language}};
  for (const auto& f : fields)
    if (const DM_ID field =
            KV_FindObject((std::string("W_KV_PrintHeader.GB_HeaderInfo.") + f.name).c_str())) {
      BdmSetString(field, DMA_content, 0, f.text ? f.text : "");
      g_headerShown = true;
    }
  return 0;
}

// "Optimise for printing" of the workspace images, as the display allows.
int OptForPrintingInit() {
  const DM_ID box = KV_FindObject("W_KV_PrintSelectWsp.GB_WspBitmap.CB_OptForPrinting");
  if (!box) return 3;
  const bool possible = KV_OptimizeForPrintPossible() != 0;
  BdmSetBoolean(box, DMA_sensitive, 0, possible);
  if (!possible) BdmSetBoolean(box, DMA_active, 0, 0);
  return 0;
}

// What merging took from the section format lists: each list's active
// entry and sensitivity, in the order of kSections.
struct MergeSaved {
  bool saved = false;
  int item[16] = {};
  bool sensitive[16] = {};
} g_merge;

// "W_KV_PrintFiles" for the sections whose files exist: each entry's radio
// buttons give 1 append, 2 overwrite, 3 skip as user value.  False when
// cancelled; the answers (write modes 0, 1, 2) in `modes`.
bool AskFiles(const std::vector<int>& kinds, std::vector<int>* modes) {
  modes->assign(kinds.size(), 0);
  if (kinds.empty()) return true;
  const DM_ID window = KV_FindObject("W_KV_PrintFiles");
  const DM_ID group = KV_FindObject("W_KV_PrintFiles.GB_1");
  const DM_ID model = KV_FindObject("M_PrintFilesGB");
  if (!window || !group || !model) return true;
  std::vector<DM_ID> entries;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const DM_ID entry = DM_CreateObject(model, group, 0);
    if (!entry) continue;
    char* title = KV_GetReportTitle(kinds[k], -1);
    if (DM_ID text = DM_PathToID(entry, "ST_1"))
      BdmSetString(text, DMA_text, 0, title ? title : "");
    StrFreeF2(&title, __FILE__, __LINE__);
    if (DM_ID radio = DM_PathToID(entry, "RB_1")) BdmSetBoolean(radio, DMA_active, 0, 1);
    BdmSetInteger(entry, DMA_userdata, 0, 1);
    BdmSetInteger(entry, DMA_ytop, 0, static_cast<DM_Int>(k));
    entries.push_back(entry);
  }
  BdmSetInteger(window, DMA_height, 0, static_cast<DM_Int>(entries.size() + 8));
  g_filesAnswer = 1;
  DM_RunModal(window);
  const bool ok = g_filesAnswer == 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const int answer = static_cast<int>(BdmGetInteger(entries[k], DMA_userdata, 0));
    (*modes)[k] = answer == 2 ? 1 : answer == 3 ? 2 : 0;
    DM_Destroy(entries[k], 0);
  }
  return ok;
}

// A section's analysis window shown in place of a file.
void ShowOnScreen(int kind) {
  static const char* windows[] = {
      "W_KV_PrintHeader",      nullptr,        "W_KV_BodyMeasuresAnalysis",
      "W_KV_BodyMassAnalysis", nullptr,        "W_KV_AnalysisBodyPoints",
      "W_KV_JointAnalysis",    "W_KV_Comfort", nullptr,
      "W_KV_Distance",         nullptr,        nullptr,
      "W_KV_Analysis"};
  if (kind < 0 || kind > 12 || !windows[kind]) return;
  const DM_ID w = KV_FindObject(windows[kind]);
  if (!w) return;
  const bool hidden = !BdmGetBoolean(w, DMA_visible, 0);
  BdmSetBoolean(w, DMA_visible, 0, 1);
  if (hidden && kind == 9) KV_InitDistAnalysis();
  if (hidden && kind == 12) KV_AngleAnaInit();
}

// Fills the section report of a kind from the current state; 10 counts as
// done.
int Fill(int kind, const tReportInfo& info, tReport* r, bool comma) {
  auto withComma = [&](int (*create)(tReport*)) {
    if (comma) {
      KV_AutoAnaClear();
      KV_AutoAnaUseDecimalComma(1);
    }
    const int rc = create(r);
    if (comma) KV_AutoAnaClear();
    return rc;
  };
  int rc = 0;
  switch (kind) {
    case 0:
      rc = PrepareHeaderReport(&info, r, g_counter);
      if (rc == 0) rc = KV_CreateHeaderReport(&info, r);
      break;
    case 2:
      rc = withComma(KV_CreateBodymeasReport);
      if (rc == 0 || rc == 10) rc = PrepareBodymeasReport(&info, r, g_counter);
      break;
    case 3:
      rc = PrepareBodymassReport(1, &info, r, g_counter);
      if (rc == 0) rc = KV_CreateBodymassReport(r);
      if (rc == 0) rc = PrepareBodymassReport(2, &info, r, g_counter);
      break;
    case 4:
      rc = withComma(KV_CreateRestrictionReport);
      if (rc == 0 || rc == 10) rc = PrepareRestrictionReport(&info, r, g_counter);
      break;
    case 7:
      rc = PrepareComfortReport(&info, r, g_counter);
      if (rc == 0) rc = KV_CreateComfortReport(r, nullptr, nullptr);
      break;
    case 8:
      rc = PrepareJointCapacityReport(&info, r, g_counter);
      if (rc == 0) rc = KV_CreateJointCapacityReport(r);
      break;
    case 9: {
      rc = PrepareDistanceReport(&info, r, g_counter);
      tDistanceList* list = nullptr;
      KV_DistanceGetValues(&list);
      if (rc == 0) rc = KV_CreateDistanceReport(r, list);
      KV_ClearDistanceList(&list);
      break;
    }
    case 6:
      rc = PrepareJointAnglesReport(&info, r, g_counter);
      // Every joint: the joint selection has no entries of its own yet.
      if (rc == 0) rc = KV_CreateJointAnglesReport(r, nullptr);
      KV_ResetAdditionalTorsoInfosForReport();
      break;
    case 5: {
      // No points selected (all three lists empty): every point is reported.
      std::vector<std::string> skeleton, skin, reference;
      KV_CpBodyPointsCheckEntries();
      KV_CpBodyPointsGetValues(&skeleton, &skin, &reference);
      rc = KV_CreateCoordsReport(r, nullptr, nullptr, nullptr);
      if (rc == 0 || rc == 10) rc = PrepareCoordsReport(&info, r, g_counter);
      break;
    }
    case 11:
      rc = PrepareGeomCoordsReport(&info, r, g_counter);
      if (rc == 0) rc = KV_CreateGeomCoordsReport(r, nullptr);
      break;
    case 12: {
      rc = PrepareAnglesReport(&info, r, g_counter);
      KV_AngleAnaSilentUpdate();
      tAngleList angles{};
      KV_GetAngleAnaResultList(&angles);
      if (comma && angles.count > 0) KV_AutoAnaUseDecimalComma(1);
      if (rc == 0) rc = KV_CreateAnglesReport(r, &angles);
      if (comma && angles.count > 0) KV_AutoAnaUseDecimalComma(0);
      if (angles.count > 0 || angles.entries)
        DestroyListObjectCont(reinterpret_cast<tListObject*>(&angles), LT_ANGLES);
      break;
    }
    case 10: {
      char* title = KV_GetReportTitle(10, g_counter);
      StrFreeF2(&r->title, __FILE__, __LINE__);
      r->title = title;
      rc = KV_CreateCommentReport(r);
      break;
    }
    default:
      break;
  }
  return rc == 10 ? 0 : rc;
}

bool Writable(const std::string& file, bool exists) {
  if (exists) return access(file.c_str(), W_OK) == 0;
  const std::size_t slash = file.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  return access(dir.c_str(), W_OK) == 0;
}

// Writes the chosen sections; 0 or the first failure (359 a file that
// cannot be written).
int Generate(tReportInfo& info, const std::string& base, std::string* failedFile) {
  ++g_counter;
  const bool ask = Checked("W_KV_Print.GB_PrintDestination.CB_FileAlwaysAsk");
  const bool merge = Checked("W_KV_Print.GB_PrintDestination.CB_MergeReports");
  const bool comma = Checked("W_KV_Print.GB_PrintDestination.CB_PrintDoubleWithComma");
  int mergedFormat = 0;
  KV_PrintGetSectionFormat("CB_MergeReports", "W_KV_Print.GB_PrintDestination",
                           "MT_PrintMergeReports", &mergedFormat);
  if (merge && mergedFormat <= 1) mergedFormat = 2;
  info.decimalPoint = comma ? 0 : 1;
  tReport merged{};
  int mergedMode = 0;
  if (merge) {
    InitReport(&merged, &info);
    merged.fileName = StrNewF2(base.c_str(), __FILE__, __LINE__);
    const bool exists = KV_CreateReportFileName(&merged.fileName, 13, mergedFormat) != 0;
    const std::string name = merged.fileName ? merged.fileName : "";
    if (!Writable(name, exists)) {
      *failedFile = name;
      FreeReport(&merged);
      return 359;
    }
    if (exists && ask) {
      std::vector<int> modes;
      if (!AskFiles({13}, &modes) || modes[0] == 2) {
        FreeReport(&merged);
        return 0;
      }
      mergedMode = modes[0];
    }
    merged.format = mergedFormat;
    // The sections' text and tables move into it: it writes and frees both.
    merged.content = RCF_MERGED;
    merged.title = StrNewF2("Korvel Report", __FILE__, __LINE__);
  }
  struct Present {
    int kind;
    int format;
    tReport report{};
    int mode = 0;
  };
  std::vector<Present> present;
  std::vector<int> existing;
  std::vector<std::size_t> existingAt;
  for (const Section& s : kSections) {
    const int format = info.reportSelections[s.kind];
    if (format == 0) continue;
    Present p{s.kind, format};
    InitReport(&p.report, &info);
    p.report.format = format;
    p.report.decimalPoint = comma ? 0 : 1;
    if (s.kind != 1 && !merge && format != 1) {
      StrFreeF2(&p.report.fileName, __FILE__, __LINE__);
      p.report.fileName = StrNewF2(base.c_str(), __FILE__, __LINE__);
      const bool exists = KV_CreateReportFileName(&p.report.fileName, s.kind, format) != 0;
      const std::string name = p.report.fileName ? p.report.fileName : "";
      if (!Writable(name, exists)) {
        *failedFile = name;
        FreeReport(&p.report);
        for (Present& q : present) FreeReport(&q.report);
        if (merge) FreeReport(&merged);
        return 359;
      }
      if (exists) {
        existing.push_back(s.kind);
        existingAt.push_back(present.size());
      }
    }
    present.push_back(p);
  }
  int rc = 0;
  if (!merge && ask && !existing.empty()) {
    std::vector<int> modes;
    if (!AskFiles(existing, &modes)) rc = -1;
    for (std::size_t k = 0; rc == 0 && k < modes.size(); ++k)
      present[existingAt[k]].mode = modes[k];
  }
  tTextList* mergedLabels = nullptr;
  int32_t mergedLength = 0;
  bool first = true;
  for (std::size_t k = 0; rc == 0 && k < present.size(); ++k) {
    Present& p = present[k];
    if (p.mode == 2) continue;
    if (p.kind == 1) {
      std::string file;
      rc = KV_PrintWspImage(base, p.format, &file);
      continue;
    }
    rc = Fill(p.kind, info, &p.report, comma);
    if (rc) break;
    tTextList* labels = nullptr;
    int32_t length = 0;
    GetTextListLabel(p.kind, &labels, nullptr, &length);
    if (merge) {
      rc = KV_AppendReport(&merged, &p.report, &mergedLabels, &mergedLength, &labels, &length,
                           first ? 1 : 0);
      first = false;
    } else if (p.format == 1) {
      ShowOnScreen(p.kind);
    } else {
      p.report.newFile = p.mode == 1 ? 1 : 0;
      rc = KV_ExportReport(&p.report, labels);
      if (rc) *failedFile = p.report.fileName ? p.report.fileName : "";
    }
    FreeTextList(&labels);
  }
  if (merge) {
    if (rc == 0) {
      merged.newFile = mergedMode == 1 ? 1 : 0;
      rc = KV_ExportReport(&merged, mergedLabels);
      if (rc) *failedFile = merged.fileName ? merged.fileName : "";
    }
    FreeTextList(&mergedLabels);
    FreeReport(&merged);
  }
  for (Present& p : present) FreeReport(&p.report);
  return rc < 0 ? 0 : rc;
}

}  // namespace

extern "C" {

int KV_PrintSetFileName(const char* path) {
  if (!path) return 3;
  const DM_ID field = KV_FindObject("W_KV_Print.GB_PrintDestination.ET_PrintToFile");
  if (!field) return 3;
  BdmSetString(field, DMA_content, 0, path);
  return 0;
}

int KV_PrintFileselInit() {
  if (g_dir.empty()) {
    char profile[1024] = "";
    KV_UserProfileDir(profile, sizeof profile);
    g_dir = profile;
  }
  char dir[1024];
  std::snprintf(dir, sizeof dir, "%s", g_dir.c_str());
  const std::string title = TextOf("TX_KV_PrintFileTitle", 49);
  const std::string ok = TextOf("TX_OK", 255);
  const int rc =
      KV_FileSelect(ok.c_str(), title.c_str(), 0, 0, KV_PrintSetFileName, dir, sizeof dir, nullptr);
  if (rc == 0) g_dir = dir;
  return rc;
}

int KV_PrintGetSectionFormat(const char* checkBox, const char* group, const char* formatMenu,
                             int* format) {
  if (!checkBox || !group || !formatMenu || !format) return 3;
  *format = 0;
  const DM_ID box = Under(group, checkBox);
  if (!box || !BdmGetBoolean(box, DMA_active, 0)) return 0;
  const DM_ID menu = Under(group, formatMenu);
  if (!menu) return 0;
  const int item = BdmGetInteger(menu, DMA_activeitem, 0);
  if (item > 0)
    *format = static_cast<int>(BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)));
  return 0;
}

long KV_PrintExportWspImage(tWspContext* workspace, const tKvExportParams* params) {
  if (!workspace || !params) return 1;
  const bool shown = DM_HasView() && workspace->window != 0;
  if (shown) {
    KV_WorkspaceSetTopMost(workspace->window, 1);
    BaseDelay(1.0f);
  }
  const long rc = KV_ExportWspImage(workspace, params);
  if (shown) KV_WorkspaceSetBehindMainWindow(workspace->window, 0);
  return rc;
}

int KV_PrintCounter() { return g_counter; }

int KV_PrintReportHeaderInit(int flag) {
  tReportInfo info;
  InitReportInfo(&info);
  const int rc = HeaderInit(&info, flag != 0);
  FreeReportInfo(&info);
  return rc;
}

int KV_PrintInit() { return OptForPrintingInit(); }

int KV_PrintWspInit() { return OptForPrintingInit(); }

int KV_PrintMergeReportsInit(int index) {
  const bool merge = index >= 0;
  if (!merge && !g_merge.saved) return 0;
  int k = 0;
  for (const Section& s : kSections) {
    if (s.kind == 1) continue;  // the workspace image has formats of its own
    const DM_ID menu = Under((std::string("W_KV_PrintDialog.") + s.group).c_str(), s.menu);
    const int slot = k++;
    if (!menu) continue;
    if (!merge) {
      BdmSetInteger(menu, DMA_activeitem, 0, g_merge.item[slot]);
      BdmSetBoolean(menu, DMA_sensitive, 0, g_merge.sensitive[slot]);
      continue;
    }
    if (!g_merge.saved) {
      g_merge.item[slot] = static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0));
      g_merge.sensitive[slot] = BdmGetBoolean(menu, DMA_sensitive, 0);
    }
    BdmSetInteger(menu, DMA_activeitem, 0, index + 1);
    if (BdmGetBoolean(menu, DMA_sensitive, 0)) BdmSetBoolean(menu, DMA_sensitive, 0, 0);
  }
  g_merge.saved = merge;
  return 0;
}

int KV_PrintFilesOk(int button) {
  g_filesAnswer = button == 1 ? 0 : 1;
  if (const DM_ID w = KV_FindObject("W_KV_PrintFiles")) DM_CloseWindow(w);
  return g_filesAnswer;
}

int KV_PrintSetDocFilename(const char* name) { return KV_PrintSetFileName(name); }

void KV_PrintFileNameMessage(int code, const char* file) {
  const char* name = file ? file : "";
  auto box = [&](const char* textObject) {
    const char* t = KV_GetStringFromISA(textObject);
    std::string text = t ? t : "";
    const std::size_t at = text.find("%1%");
    if (at != std::string::npos) text.replace(at, 3, name);
    KV_MessageBox("W_KV_Print", KV_GetStringFromISA("TX_KV_PrintMsgTitle"), KV_SEV_ERROR, KV_MB_OK,
                  nullptr, text.c_str());
  };
  switch (code) {
    case 290:
      box("TX_KV_PrintMsgFinalReportFormat");
      break;
    case 291:
      box("TX_KV_PrintMsgPipeImageFormat");
      for (const char* w : {"W_KV_PrintDialog", "W_KV_PrintSelectWsp"})
        if (const DM_ID id = KV_FindObject(w)) BdmSetBoolean(id, DMA_visible, 0, 1);
      break;
    case 292:
      box("TX_KV_PrintMsgFilenameExists");
      break;
    case 288:
      box("TX_KV_PrintMsgFilenameWithExt");
      break;
    case 280:
      box("TX_KV_PrintMsgIncorrectFilename");
      break;
    case 505:
      box("TX_KV_PrintMsgOutOfScreen");
      break;
    case 14:
      box("TX_KV_PrintMsgMissingFilename");
      break;
    case 293:
      KV_Message("W_KV_AutoAnalysis", KV_SEV_ERROR, KV_MB_OK, 9000, nullptr, MSG_PAR_STRING, name,
                 MSG_PAR_END);
      break;
    case 359:
      KV_Message("W_KV_AutoAnalysis", KV_SEV_ERROR, KV_MB_OK, 359, nullptr, MSG_PAR_STRING, name,
                 MSG_PAR_END);
      break;
    case 10:
      KV_Message("W_KV_PrintDialog", KV_SEV_ERROR, KV_MB_OK, 231, nullptr, MSG_PAR_END);
      break;
    case 3:
    case 8:
      KV_Message("W_KV_PrintDialog", KV_SEV_ERROR, KV_MB_OK, code, nullptr, MSG_PAR_END);
      break;
    default:
      KV_Message("W_KV_Print", KV_SEV_ERROR, KV_MB_OK, 1, nullptr, MSG_PAR_INT, code, MSG_PAR_END);
      break;
  }
  ShowPrint();
}

void KV_PrintReport() {
  KV_SetGUIWaitCursor(1);
  tReportInfo info;
  InitReportInfo(&info);
  std::string base = Content("W_KV_Print.GB_PrintDestination.ET_PrintToFile");
  auto end = [&]() {
    FreeReportInfo(&info);
    KV_SetGUIWaitCursor(0);
  };
  if (base.empty()) {
    KV_PrintFileNameMessage(14, "");
    return end();
  }
  if (KV_AutoNormaliseOutput(&base, "W_KV_Print", false) != 0) {
    ShowPrint();
    return end();
  }
  // The header's fields.
  int format = 0;
  KV_PrintGetSectionFormat("CB_PrintHeader", "W_KV_PrintDialog.GB_Common",
                           "MT_PrintFileFormatHeader", &format);
  if (format) HeaderInit(&info, false);
  struct Field {
    const char* name;
    char** slot;
  } fields[] = {{"ET_HeaderInfoUser", &info.user},          {"ET_HeaderInfoDate", &info.date},
                {"ET_HeaderInfoVersion", &info.version},    {"ET_HeaderInfoTask", &info.task},
                {"ET_HeaderInfoProject", &info.project},    {"ET_HeaderInfoComment", &info.comment},
                {"ET_HeaderInfoModel", &info.postureModel}, {"ET_HeaderInfoLang", &info.language}};
  for (const Field& f : fields) {
    const std::string text =
        Content((std::string("W_KV_PrintHeader.GB_HeaderInfo.") + f.name).c_str());
    if (text.empty()) continue;
    StrFreeF2(f.slot, __FILE__, __LINE__);
    *f.slot = StrNewF2(text.c_str(), __FILE__, __LINE__);
  }
  KV_PrintSetGeometrySaveState(-1);
  for (const Section& s : kSections) {
    int f = 0;
    KV_PrintGetSectionFormat(s.box, (std::string("W_KV_PrintDialog.") + s.group).c_str(), s.menu,
                             &f);
    info.reportSelections[s.kind] = f;
  }
  // Restriction reports carry the task editor's lumbar curvature while they
  // are written.
  static tKVLumbarData lumbar;
  const bool restrictions = info.reportSelections[4] != 0;
  if (restrictions) {
    KV_SetTLCData(nullptr);
    lumbar = tKVLumbarData{};
    if (KV_GetTLCDataForReport(&lumbar) == 0) KV_SetTLCData(&lumbar);
  }
  std::string failed = base;
  const int rc = Generate(info, base, &failed);
  if (restrictions) {
    KV_SetTLCData(nullptr);
    KV_SetSeatDefinitionData(nullptr);
  }
  end();
  if (rc != 0 && rc != 3 && rc != 8 && rc != 505 && rc != 507)
    KV_PrintFileNameMessage(rc, failed.c_str());
}

}  // extern "C"
