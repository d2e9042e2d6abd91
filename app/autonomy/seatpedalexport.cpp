// The seat and pedal data window: export, load and curve import.
#include "app/autonomy/seatpedalexport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvutil.h"
#include "app/toolkit/kvpointselect.h"
#include "base/CSVFileReader.h"
#include "base/file_detail.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"

namespace {

constexpr const char* kWindow = "W_KV_ExportSeatAndPedalData";
constexpr const char* kSelectBox = "W_KV_FileSelect";
constexpr const char* kCurve = "W_KV_ExportSeatAndPedalData.GB_Pedal.TF_PedalDisplForceCurve";
constexpr const char* kLeverArm = "W_KV_ExportSeatAndPedalData.GB_Pedal.ET_PedalLeverArmLength";
constexpr const char* kInitialMesh =
    "W_KV_ExportSeatAndPedalData.GB_Pedal.GB_InitialPedalPosition.ET_Filename";
constexpr const char* kFinalMesh =
    "W_KV_ExportSeatAndPedalData.GB_Pedal.GB_FinalPedalPosition.ET_Filename";

// The point entries in the order of the file's lines 1 to 5, then 7 and 8.
struct PointLine {
  const char* entry;
  const char* comment;
};
constexpr PointLine kSeatPoints[] = {
    {"GB_Seat.GB_HPoint", "Seat H-POINT coordinates [mm]"},
    {"GB_Seat.GB_BLMarker", "SEA_BL marker coordinates [mm]"},
    {"GB_Seat.GB_FLMarker", "SEA_FL marker coordinates [mm]"},
    {"GB_Seat.GB_BRMarker", "SEA_BR marker coordinates [mm]"},
    {"GB_Seat.GB_BUMarker", "SEA_BU marker coordinates [mm]"},
};
constexpr PointLine kAxisPoints[] = {
    {"GB_Pedal.GB_PedalRotAxisLeftVertex", "Pedal rotation axis left vertex [mm]"},
    {"GB_Pedal.GB_PedalRotAxisRightVertex", "Pedal rotation axis right vertex [mm]"},
};
constexpr const char* kCoordinates[] = {"ET_x", "ET_y", "ET_z"};

// The start folder the three selections share.
char g_directory[256];
bool g_directorySet = false;

DM_ID Entry(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

std::string Content(DM_ID object) {
  const char* s = object ? BdmGetStringEx(object, DMA_content, 0, 0) : nullptr;
  return s ? s : "";
}

// The export's rule for a number, which every loaded number meets too so
// that what loads exports: the whole text (no zero byte cutting it short).
bool IsNumber(const std::string& text, double* value = nullptr) {
  double v = 0;
  if (text.find('\0') != std::string::npos || StrToDouble(text.c_str(), &v) != 0) return false;
  if (value) *value = v;
  return true;
}

// "%g" as a default-formatted stream writes a double.
std::string General(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

std::string Fixed(double v, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// The curve table's cell format: force (column 2) with 4 decimals, any
// other column with 1.
std::string CellText(int column, double v) { return Fixed(v, column == 2 ? 4 : 1); }

std::string Cell(DM_ID table, int row, int column) {
  const char* s = BdmGetStringIdxEx(table, DMA_content, static_cast<DM_UInt>(row),
                                    static_cast<DM_UInt>(column), 0);
  return s ? s : "";
}

// One line of three coordinates from a point entry; false when one is not
// a number.
bool PointFields(const char* entry, std::string* fields) {
  DM_ID group = Entry(entry);
  fields->clear();
  for (int k = 0; k < 3; ++k) {
    double v = 0;
    if (!group || !IsNumber(Content(DM_PathToID(group, kCoordinates[k])), &v)) return false;
    *fields += General(v) + ",";
  }
  return true;
}

// The texts written as they stand (the lever arm, the mesh names, the curve
// cells) must read back whole, and the format has no quoting: a separator
// ("," or ";"), a line end, or for a name a blank or tab at either end (the
// reader trims cells) would change them.
bool ReadsBackWhole(const std::string& text, bool name) {
  if (text.find_first_of(",;\r\n") != std::string::npos) return false;
  if (!name || text.empty()) return true;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !blank(text.front()) && !blank(text.back());
}

// The whole file's text: 0; 10121 when an entry is not a number; 10122 when
// a text would not read back whole (it goes to `cell`).
int FileText(std::string* text, std::string* cell) {
  std::string fields;
  text->clear();
  auto whole = [cell](const std::string& t, bool name) {
    if (ReadsBackWhole(t, name)) return true;
    *cell = t;
    return false;
  };
  for (const PointLine& p : kSeatPoints) {
    if (!PointFields(p.entry, &fields)) return 10121;
    *text += fields + "# " + p.comment + "\n";
  }
  const std::string lever = Content(KV_FindObject(kLeverArm));
  if (!IsNumber(lever)) return 10121;
  if (!whole(lever, false)) return 10122;
  *text +=
      lever + ",,,# Pedal lever arm corresponding to the pedal displacement/force curve [mm]\n";
  for (const PointLine& p : kAxisPoints) {
    if (!PointFields(p.entry, &fields)) return 10121;
    *text += fields + "# " + p.comment + "\n";
  }
  const std::string initialMesh = Content(KV_FindObject(kInitialMesh));
  const std::string finalMesh = Content(KV_FindObject(kFinalMesh));
  if (!whole(initialMesh, true) || !whole(finalMesh, true)) return 10122;
  *text += initialMesh + ",,,# Full pathname of the mesh of the pedal in initial position\n";
  *text += finalMesh + ",,,# Full pathname of the mesh of the pedal in final position\n";
  const DM_ID table = KV_FindObject(kCurve);
  const int rows = table ? BdmGetInteger(table, DMA_rowcount, 0) : 1;
  *text += std::to_string(rows > 0 ? rows - 1 : 0) +
           ",,,# Number of points of the displacement/force curve\n";
  for (int r = 2; r <= rows; ++r) {
    const std::string d = Cell(table, r, 1), f = Cell(table, r, 2);
    if (!IsNumber(d) || !IsNumber(f)) return 10121;
    if (!whole(d, false) || !whole(f, false)) return 10122;
    *text += d + "," + f + ",,# X = displacement [mm] Y = force [kN]\n";
  }
  return 0;
}

bool WriteBeside(const std::string& path, const std::string& text) {
  std::string temporary;
  const int fd = file_detail::CreateBeside(path, &temporary);
  if (fd < 0) return false;
  std::FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    return file_detail::CommitBeside(temporary, path, false);
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0) ok = false;
  return file_detail::CommitBeside(temporary, path, ok);
}

void Error(const char* owner, long number) {
  KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// Appends a curve row from columns 0 and 1 of the reader's row; false when
// either is not a number.
bool AppendCurveRow(DM_ID table, const CSVFileReader& csv, int row) {
  double d = 0, f = 0;
  if (!IsNumber(csv.getAsString(row, 0), &d) || !IsNumber(csv.getAsString(row, 1), &f))
    return false;
  const int r = BdmGetInteger(table, DMA_rowcount, 0) + 1;
  BdmSetInteger(table, DMA_rowcount, 0, r);
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 1, CellText(1, d).c_str());
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 2, CellText(2, f).c_str());
  return true;
}

// Copies columns 0 to 2 of the row into a point entry; false when one is
// not a number.
bool LoadPoint(const CSVFileReader& csv, int row, const char* entry) {
  DM_ID group = Entry(entry);
  for (int k = 0; k < 3; ++k)
    if (!csv.isANumber(row, k) || !IsNumber(csv.getAsString(row, k))) return false;
  for (int k = 0; k < 3; ++k)
    BdmSetString(DM_PathToID(group, kCoordinates[k]), DMA_content, 0,
                 csv.getAsString(row, k).c_str());
  return true;
}

int LoadFailed() {
  if (const DM_ID table = KV_FindObject(kCurve)) KV_SaveTf(table);
  KV_SetGUIWaitCursor(0);
  Error(kWindow, 10120);
  return 10120;
}

int Select(const char* title, const char* label, tFileSelectCallback step) {
  if (!g_directorySet) {
    KV_UserProfileDir(g_directory, sizeof g_directory);
    g_directorySet = true;
  }
  const char* t = KV_GetStringFromISA(title);
  const char* l = KV_GetStringFromISA(label);
  return KV_FileSelect(t ? t : "", l ? l : "", 0, 0, step, g_directory, sizeof g_directory,
                       "*.csv");
}

}  // namespace

extern "C" {

int KV_ESPDInit() {
  for (const PointLine& p : kSeatPoints)
    KV_PointSelectInit(Entry(p.entry), nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  for (const PointLine& p : kAxisPoints)
    KV_PointSelectInit(Entry(p.entry), nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  // The save container gives a refused cell edit its content back.
  if (const DM_ID table = KV_FindObject(kCurve)) KV_SaveTf(table);
  return 0;
}

int KV_ESPDExport() {
  return Select("TX_KV_ExportWord", "TX_KV_FileSelExportData", KV_ESPDExportStep);
}

int KV_ESPDLoad() { return Select("TX_KV_Open", "TX_KV_LoadSoftwareModuleCall", KV_ESPDLoadStep); }

int KV_ESPDImportDisplForce() {
  return Select("TX_KV_ImportWord", "TX_KV_FileSelImportData", KV_ESPDImportStep);
}

int KV_ESPDExportStep(const char* chosen) {
  std::string path = chosen ? chosen : "";
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".csv") != 0) path += ".csv";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    int answer = 0;
    KV_Message(kSelectBox, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path.c_str(),
               MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  // Every entry is checked before anything is written, so that invalid
  // input leaves the previous file whole.
  std::string text, cell;
  const int rc = FileText(&text, &cell);
  if (rc == 10122) {
    KV_Message(kSelectBox, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_STRING, cell.c_str(),
               MSG_PAR_END);
    return rc;
  }
  if (rc != 0) {
    Error(kSelectBox, rc);
    return rc;
  }
  return WriteBeside(path, text) ? 0 : 1;
}

int KV_ESPDLoadStep(const char* path) {
  KV_SetGUIWaitCursor(1);
  const CSVFileReader csv(path ? path : "");
  for (int r = 0; r < 5; ++r)
    if (!LoadPoint(csv, r, kSeatPoints[r].entry)) return LoadFailed();
  if (!csv.isANumber(5, 0) || !IsNumber(csv.getAsString(5, 0))) return LoadFailed();
  BdmSetString(KV_FindObject(kLeverArm), DMA_content, 0, csv.getAsString(5, 0).c_str());
  for (int k = 0; k < 2; ++k)
    if (!LoadPoint(csv, 6 + k, kAxisPoints[k].entry)) return LoadFailed();
  BdmSetString(KV_FindObject(kInitialMesh), DMA_content, 0, csv.getAsString(8, 0).c_str());
  BdmSetString(KV_FindObject(kFinalMesh), DMA_content, 0, csv.getAsString(9, 0).c_str());
  const DM_ID table = KV_FindObject(kCurve);
  BdmSetInteger(table, DMA_rowcount, 0, 1);
  // A count beyond the file's rows fails at the first row past its end.
  const int n = csv.getAsInt(10, 0);
  for (int k = 0; k < n; ++k)
    if (!AppendCurveRow(table, csv, 11 + k)) return LoadFailed();
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = table;
  if (!DM_CallRule(KV_GetDialogID(), "UpdatePedalDisplForceCrvButtons", 1, &arg, nullptr)) {
    DM_ErrorCode codes[8];
    while (DM_QueryError(codes, 8, 0)) {
    }
  }
  KV_SaveTf(table);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_ESPDImportStep(const char* path) {
  KV_SetGUIWaitCursor(1);
  const CSVFileReader csv(path ? path : "");
  const DM_ID table = KV_FindObject(kCurve);
  BdmSetInteger(table, DMA_rowcount, 0, 1);
  for (int r = 1; r < csv.getNrRows(); ++r)
    if (!AppendCurveRow(table, csv, r)) return LoadFailed();
  KV_SaveTf(table);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_ESPDTableFieldModified(DM_ID table, int row, int column) {
  if (!table || row < 1 || column < 1) return 0;
  double v = 0;
  if (IsNumber(Cell(table, row, column), &v)) {
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                    CellText(column, v).c_str());
    KV_SaveTf(table);
    return 0;
  }
  Error(kWindow, 904);
  const char* saved = nullptr;
  if (KV_GetTfSaveCont(table, row, column, &saved) != 0 || !saved) saved = "";
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                  saved);
  return 0;
}

}  // extern "C"
