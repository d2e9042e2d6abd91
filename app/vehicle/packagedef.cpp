// Vehicle package data: tables, definition and value files, the windows'
// tables and the look-ups by code.
#include "app/vehicle/packagedef.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/geometry/ppdsta.h"
#include "app/vehicle/packagegeo.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kModule = "PKG";
// Upper limit for a count read from a file, checked before a table is resized to it.
constexpr int kMaxCount = 10000;
constexpr std::size_t kTextMax = 254;

struct PointRec {
  std::string description, code;
  double x = 0, y = 0, z = 0;
  int decimals = 0;
};
// Used for lengths and angles alike. The decimals affect the display, not the stored value.
struct ValueRec {
  std::string description, code;
  double value = 0;
  int decimals = 0;
};
// Describes a distance from point first to point second: f are factors per axis, o offsets per
// axis, and c is added to the result.
struct DistanceRec {
  std::string description, code, first, second;
  double f[3] = {0, 0, 0}, o[3] = {0, 0, 0}, c = 0;
};
struct Tables {
  std::vector<PointRec> points;
  std::vector<ValueRec> lengths, angles;
  std::vector<DistanceRec> distances;
};

// t holds the working values, and snapshot is the copy that cancelling goes back to. opened
// records that the one-time registrations are done and outlives KV_PackageClear.
struct State {
  Tables t;
  Tables snapshot;
  bool hasSnapshot = false;
  bool defined = false;
  bool opened = false;
  char directory[256] = "";
};
State g;

int Show(const char* window, long number, const char* path = nullptr) {
  if (path)
    KV_MessageModule(window, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, path,
                     MSG_PAR_END);
  else
    KV_MessageModule(window, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// ---- the scanner's tokens
struct Reader {
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  bool Number(double* v) {
    if (CFG_GetToken(buffer) != CFG_TOKEN_NUMBER) return false;
    // For a number token the buffer holds the bytes of a double; copying them avoids reading a
    // char array through a double pointer.
    std::memcpy(v, buffer, sizeof *v);
    return std::isfinite(*v);
  }
  bool Text(std::string* s) {
    if (CFG_GetToken(buffer) != CFG_TOKEN_STRING) return false;
    if (std::strlen(buffer) > kTextMax) return false;
    *s = buffer;
    return true;
  }
  bool Int(int* i) {
    double v = 0;
    // The limit keeps the cast within the range of int; a fraction is cut off, so 2.9 becomes 2.
    if (!Number(&v) || std::fabs(v) > 1e9) return false;
    *i = static_cast<int>(v);
    return true;
  }
  bool Count(int* n) { return Int(n) && *n >= 0 && *n <= kMaxCount; }
};

// Reads points, lengths, angles and distances in this order, each list led by its count. The reads
// inside a condition run from left to right and stop at the first failure, so their order is the
// file format and must not be changed.
bool ReadDefinition(Tables* out) {
  Reader r;
  int n = 0;
  if (!r.Count(&n)) return false;
  out->points.resize(static_cast<std::size_t>(n));
  for (PointRec& p : out->points)
    if (!r.Text(&p.description) || !r.Text(&p.code) || !r.Int(&p.decimals) || !r.Number(&p.x) ||
        !r.Number(&p.y) || !r.Number(&p.z))
      return false;
  // Lengths and angles share one record layout and follow each other, each with its own count.
  for (std::vector<ValueRec>* list : {&out->lengths, &out->angles}) {
    if (!r.Count(&n)) return false;
    list->resize(static_cast<std::size_t>(n));
    for (ValueRec& v : *list)
      if (!r.Text(&v.description) || !r.Text(&v.code) || !r.Int(&v.decimals) || !r.Number(&v.value))
        return false;
  }
  if (!r.Count(&n)) return false;
  out->distances.resize(static_cast<std::size_t>(n));
  for (DistanceRec& d : out->distances) {
    if (!r.Text(&d.description) || !r.Text(&d.code) || !r.Text(&d.first) || !r.Text(&d.second))
      return false;
    // Three factors, three offsets, then the constant.
    for (double* v : {&d.f[0], &d.f[1], &d.f[2], &d.o[0], &d.o[1], &d.o[2], &d.c})
      if (!r.Number(v)) return false;
  }
  return !CFG_ScanFailed();
}

// Keeps a precision taken from a file within 0 to 10 before it reaches the format.
int ClampDecimals(int d) { return d < 0 ? 0 : (d > 10 ? 10 : d); }

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", ClampDecimals(decimals), v);
  return text;
}

DM_ID Table(const char* window, const char* field) {
  return KV_FindObject((std::string(window) + "." + field).c_str());
}

void Cell(DM_ID table, int row, int col, const std::string& text) {
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                  text.c_str());
}

void FillTables() {
  if (DM_ID t = Table("W_KV_PackageDefine", "TF_PackagePoints")) {
    // Rows are counted from 1 and the data begins in row 2, hence one row more than there are
    // records. KV_PackageDefCallbackET relies on the same shift.
    BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(g.t.points.size() + 1));
    int row = 2;
    for (const PointRec& p : g.t.points) {
      Cell(t, row, 1, p.description);
      Cell(t, row, 2, p.code);
      Cell(t, row, 3, Fixed(p.x, p.decimals));
      Cell(t, row, 4, Fixed(p.y, p.decimals));
      Cell(t, row, 5, Fixed(p.z, p.decimals));
      ++row;
    }
  }
  const char* fields[2] = {"TF_PackageLengths", "TF_PackageAngles"};
  const std::vector<ValueRec>* lists[2] = {&g.t.lengths, &g.t.angles};
  for (int k = 0; k < 2; ++k) {
    DM_ID t = Table("W_KV_PackageDefine", fields[k]);
    if (!t) continue;
    BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(lists[k]->size() + 1));
    int row = 2;
    for (const ValueRec& v : *lists[k]) {
      Cell(t, row, 1, v.description);
      Cell(t, row, 2, v.code);
      Cell(t, row, 3, Fixed(v.value, v.decimals));
      ++row;
    }
  }
}

// Computes each distance afresh from the current tables, so it has to run after every change of a
// point that should show here.
void FillAnalysis() {
  DM_ID t = Table("W_KV_PackageAnalysis", "TF_PackageAnalysis");
  if (!t) return;
  BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(g.t.distances.size() + 1));
  int row = 2;
  for (const DistanceRec& d : g.t.distances) {
    char axes[4];
    KV_PackageAxesText(d.f[0], d.f[1], d.f[2], axes);
    // Stays 0 if the look-up finds no distance.
    double value = 0;
    KV_PackageGetDistance(d.code.c_str(), &value);
    Cell(t, row, 1, d.first);
    Cell(t, row, 2, d.second);
    Cell(t, row, 3, axes);
    Cell(t, row, 4, d.description);
    Cell(t, row, 5, d.code);
    Cell(t, row, 6, Fixed(value, 1));
    ++row;
  }
}

void DisableMenu(int) {
  for (const char* item : {"MI_PackageDelete", "MI_PackageAnalysis", "MI_PackageAdjust",
                           "MI_PackageShowPoints", "MI_PackageShowGeo", "MI_PackageAdjustRange"})
    if (DM_ID id = KV_FindObject((std::string("W_KV_Main.M_Package.") + item).c_str()))
      BdmSetBoolean(id, DMA_sensitive, 0, 0);
}
// Fits DisableMenu to the signature of the clear-all callback.
void DisableMenuAll(void*) { DisableMenu(0); }

// Gives an empty string when the path cannot be evaluated.
std::string ExpandedPath(const char* path) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", path);
  if (FlnEvaluatePath(buffer, sizeof buffer) != 0) return "";
  return buffer;
}

// The provider table of the package reference line.
int ProviderPoint(const char* code, t3DPoint* p) {
  // Needs no initial value, since KV_PackageGetPoint zeroes its output before it looks anything
  // up.
  double v[3];
  const int rc = KV_PackageGetPoint(code, v);
  *p = {v[0], v[1], v[2]};
  return rc;
}
int ProviderSet(PM_Property** set) {
  if (!set) return 3;
  *set = KV_PackageGeoCreateProtectionProperties();
  return *set ? 0 : 8;
}

void InstallProvider() {
  // Static, so that the address handed over stays valid after the function returns.
  static const KV_PackageProvider provider{ProviderPoint, KV_PackageGetAngle, KV_PackageGetLength,
                                           ProviderSet, nullptr};
  KV_PackageSetProvider(&provider);
}

int SaveChosen(const char* path) {
  // An existing file is overwritten only after the user agrees. A failed write has already shown
  // its message, so the result is 0 either way.
  if (FileExists(path)) {
    int answer = 0;
    KV_MessageModule("W_KV_PackageDefine", kModule, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer,
                     MSG_PAR_STRING, path, MSG_PAR_END);
    if (answer != KV_ANS_YES) return 0;
  }
  KV_PackageWriteValues(path);
  return 0;
}

int OpenChosen(const char* path) {
  // The windows are refilled just after a successful read; after a failed one the tables still
  // hold the former values.
  if (KV_PackageReadValues(path) == 0) {
    FillTables();
    FillAnalysis();
  }
  return 0;
}

int FileChooser(bool save) {
  // Both choosers share one directory buffer, which starts at the user's profile directory.
  if (!g.directory[0]) KV_UserProfileDir(g.directory, sizeof g.directory);
  const char* a = KV_GetStringFromISA(save ? "TX_KV_Save" : "TX_KV_Open");
  const char* b = KV_GetStringFromISA(save ? "TX_KV_PackageSave" : "TX_KV_PackageOpen");
  const int rc = KV_FileSelect(a ? a : "", b ? b : "", 0, 0, save ? SaveChosen : OpenChosen,
                               g.directory, sizeof g.directory, nullptr);
  // Results 0 and 1 are both taken as a normal end of the selection; others show message 13.
  if (rc != 0 && rc != 1) {
    Show("W_KV_PackageDefine", 13);
    return 1;
  }
  return 0;
}

}  // namespace

extern "C" {

// With defined cleared, the next action 1 of KV_PackageDefCallback reads the definition file
// again.
void KV_PackageClear(void) {
  g.t = Tables();
  g.snapshot = Tables();
  g.hasSnapshot = false;
  g.defined = false;
}

// Writes the axes with a factor other than 0, right-aligned in three characters; text needs room
// for four. Filling goes from the right, so factors in x and z give " XZ", y alone gives two
// blanks and "Y", and no factor gives three blanks.
void KV_PackageAxesText(double fx, double fy, double fz, char* text) {
  std::strcpy(text, "   ");
  int free = 2;
  if (fz != 0) text[free--] = 'Z';
  if (fy != 0) text[free--] = 'Y';
  if (fx != 0) text[free] = 'X';
}

// Looks in the package points first and then among the active manikin's body points, so a package
// code hides a body point of the same name. Of duplicate codes the first wins. On failure the
// point is (0, 0, 0) and the result 1.
int KV_PackageGetPoint(const char* code, double* point) {
  if (!point) return 1;
  point[0] = point[1] = point[2] = 0;
  if (!code) return 1;
  for (const PointRec& p : g.t.points)
    if (p.code == code) {
      point[0] = p.x;
      point[1] = p.y;
      point[2] = p.z;
      return 0;
    }
  long manikin = 0, id = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 1;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, code, &id) != KVSERR_OK) return 1;
  t3DPoint c{};
  if (KVS_GetBodyPointCoords(manikin, id, &c) != KVSERR_OK) return 1;
  point[0] = c.x;
  point[1] = c.y;
  point[2] = c.z;
  return 0;
}

// Returns 1 for an unknown code and leaves value as it was, so callers set their default
// beforehand.
int KV_PackageGetLength(const char* code, double* value) {
  if (!code || !value) return 1;
  for (const ValueRec& v : g.t.lengths)
    if (v.code == code) {
      *value = v.value;
      return 0;
    }
  return 1;
}

int KV_PackageGetAngle(const char* code, double* value) {
  if (!code || !value) return 1;
  for (const ValueRec& v : g.t.angles)
    if (v.code == code) {
      *value = v.value;
      return 0;
    }
  return 1;
}

// Evaluates one distance record. An end point that is not found enters as (0, 0, 0).
int KV_PackageGetDistance(const char* code, double* value) {
  if (!code || !value) return 1;
  for (const DistanceRec& d : g.t.distances) {
    if (d.code != code) continue;
    double a[3], b[3];
    KV_PackageGetPoint(d.first.c_str(), a);
    KV_PackageGetPoint(d.second.c_str(), b);
    double v[3];
    // With a = (0, 0, 0), b = (30, 7, 40), factors (1, 0, 1), no offsets and c = 5, v is (30, 0,
    // 40) and the last case gives 50 + 5 = 55.
    for (int i = 0; i < 3; ++i) v[i] = (b[i] - a[i]) * d.f[i] + d.o[i];
    // A distance along one axis keeps its sign: with factor x alone, 30 and c = 5 give 35, but
    // with the points swapped -25. The second case takes z and also a record without any factor,
    // which yields o[2] + c. In the last case the offsets of axes with factor 0 still count.
    if (d.f[0] != 0 && d.f[1] == 0 && d.f[2] == 0)
      *value = v[0] + d.c;
    else if (d.f[0] == 0 && d.f[1] == 0)
      *value = v[2] + d.c;
    else if (d.f[0] == 0 && d.f[1] != 0 && d.f[2] == 0)
      *value = v[1] + d.c;
    else
      *value = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + d.c;
    return 0;
  }
  return 1;
}

int KV_PackageDefined(void) { return g.defined ? 1 : 0; }

// Returns 0 when the package is defined, the reverse of KV_PackageDefined, and tells the user
// otherwise.
int KV_PackageReady(void) {
  if (g.defined) return 0;
  KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, 112, nullptr, MSG_PAR_END);
  return 1;
}

int KV_PackageReadDefinition(const char* path) {
  if (!path || !FileExists(path)) return Show("W_KV_PackageDefine", 221, path ? path : "");
  if (CFG_OpenFile(path) != 0) return Show("W_KV_PackageDefine", 221, path);
  // Read into a separate set of tables, so a faulty file leaves the current ones unchanged.
  Tables read;
  const bool ok = ReadDefinition(&read);
  CFG_CloseFile();
  // This failure is returned without a message; KV_PackageDefCallback shows it with the path,
  // while 221 has already been shown here.
  if (!ok) return 83;
  g.t = std::move(read);
  InstallProvider();
  return 0;
}

int KV_PackageReadValues(const char* path) {
  if (!path || !FileExists(path)) return Show("W_KV_PackageDefine", 221, path ? path : "");
  if (CFG_OpenFile(path) != 0) return Show("W_KV_PackageDefine", 221, path);
  // The values are read straight into the working tables, so this copy is what a file that breaks
  // off halfway is undone with.
  const Tables kept = g.t;
  Reader r;
  bool ok = true;
  // The file holds bare numbers without codes or counts. Their meaning comes from the loaded
  // definition, so its records must be in the same number and order. Once ok is false, no further
  // token is read.
  for (PointRec& p : g.t.points) ok = ok && r.Number(&p.x) && r.Number(&p.y) && r.Number(&p.z);
  for (ValueRec& v : g.t.lengths) ok = ok && r.Number(&v.value);
  for (ValueRec& v : g.t.angles) ok = ok && r.Number(&v.value);
  CFG_CloseFile();
  if (!ok) {
    g.t = kept;
    return Show("W_KV_PackageDefine", 417, path);
  }
  return 0;
}

int KV_PackageWriteValues(const char* path) {
  std::string out;
  char line[128];
  for (const PointRec& p : g.t.points) {
    std::snprintf(line, sizeof line, "%20.10f  %20.10f  %20.10f\n", p.x, p.y, p.z);
    out += line;
  }
  // The order of points, lengths and angles must match KV_PackageReadValues. Ten decimals are
  // written whatever the record's display precision.
  for (const std::vector<ValueRec>* list : {&g.t.lengths, &g.t.angles})
    for (const ValueRec& v : *list) {
      std::snprintf(line, sizeof line, "%20.10f\n", v.value);
      out += line;
    }
  if (!path || !NSKorvelMisc::WriteFileBeside(path, out))
    return Show("W_KV_PackageDefine", 24, path ? path : "");
  return 0;
}

int KV_PackageDefCallback(int action) {
  switch (action) {
    case 1: {
      // Registered once per program run, since KV_PackageClear does not reset opened.
      if (!g.opened) {
        g.opened = true;
        KV_AddUpdateFunction("", 0x20000000, DisableMenu);
        KV_RegisterClearAllCallback(DisableMenuAll, nullptr);
      }
      if (!g.defined) {
        const std::string path = ExpandedPath("%KORVEL_RT%/packages/package.def");
        if (int rc = KV_PackageReadDefinition(path.c_str())) {
          if (rc == 83) Show("W_KV_PackageDefine", 83, path.c_str());
          return rc;
        }
        g.defined = true;
      }
      // Taken at each opening, so that actions 12 and 16 can return to the values the window
      // started with.
      g.snapshot = g.t;
      g.hasSnapshot = true;
      FillTables();
      return 0;
    }
    case 10:
      KV_PackageGeoCallback(22);
      KV_PackageGeoCallback(3);
      KV_PackageAdjCallback(3);
      return 0;
    case 11: {
      // Accepting makes the current values the new state to return to before the geometry is
      // rebuilt; a failure of the first rebuild ends the action with its number.
      g.snapshot = g.t;
      g.hasSnapshot = true;
      if (int rc = KV_PackageGeoCallback(3)) return rc;
      KV_PackageGeoCallback(22);
      KV_PackageAdjCallback(3);
      return 0;
    }
    case 12:
      // Restores the values and gives the snapshot up, so a second cancel changes nothing. Windows
      // and geometry are not refreshed here, unlike in action 16.
      if (g.hasSnapshot) g.t = g.snapshot;
      g.hasSnapshot = false;
      return 0;
    case 13:
      return FileChooser(false);
    case 14:
      return FileChooser(true);
    case 15:
      FillTables();
      return 0;
    case 16:
      // Restores as well but keeps the snapshot, then brings tables, analysis and geometry back in
      // line with it.
      if (g.hasSnapshot) g.t = g.snapshot;
      FillTables();
      FillAnalysis();
      KV_PackageGeoCallback(3);
      KV_PackageGeoCallback(22);
      KV_PackageAdjCallback(3);
      return 0;
    case 17: {
      const std::string path = ExpandedPath("%KORVEL_RT%/packages/default.def");
      // Loads the default values into the working tables and leaves the snapshot alone, so they
      // can still be cancelled.
      const int rc = KV_PackageReadValues(path.c_str());
      if (rc == 0) {
        FillTables();
        FillAnalysis();
      }
      return rc;
    }
    case 20:
      FillAnalysis();
      return 0;
    default:
      return 0;
  }
}

// Takes over one edited cell: table 1 is points, 2 lengths, 3 angles. Returns 1 for an unknown
// table or a row without a record.
int KV_PackageDefCallbackET(int table, int row, int column) {
  const std::size_t index = static_cast<std::size_t>(row - 2);
  DM_ID field = 0;
  // For a smaller row the unsigned index above has wrapped round; this check returns before it is
  // used.
  if (row < 2) return 1;
  if (table == 1) {
    if (index >= g.t.points.size()) return 1;
    field = Table("W_KV_PackageDefine", "TF_PackagePoints");
  } else if (table == 2 || table == 3) {
    if (index >= (table == 2 ? g.t.lengths : g.t.angles).size()) return 1;
    field = Table("W_KV_PackageDefine", table == 2 ? "TF_PackageLengths" : "TF_PackageAngles");
  } else {
    return 1;
  }
  const char* text = field ? BdmGetStringIdx(field, DMA_content, static_cast<DM_UInt>(row),
                                             static_cast<DM_UInt>(column))
                           : nullptr;
  // atof reads the leading number and gives 0 if there is none: "12abc" becomes 12, an empty cell
  // 0.
  const double v = std::atof(text ? text : "");
  if (table == 1) {
    PointRec& p = g.t.points[index];
    // The coordinates are in columns 3 to 5; an edit in another column of this table changes no
    // value.
    if (column == 3) p.x = v;
    if (column == 4) p.y = v;
    if (column == 5) p.z = v;
  } else {
    (table == 2 ? g.t.lengths : g.t.angles)[index].value = v;
  }
  // The distances depend on the points, so they are shown anew at once; the geometry waits for its
  // own action.
  FillAnalysis();
  return 0;
}

}  // extern "C"
