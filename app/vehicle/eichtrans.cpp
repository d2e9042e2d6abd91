/*
 * Backs the calibration dialog: point pairs typed, picked or loaded from a file go into two dialog
 * tables, and a similarity transform that carries measured into world coordinates is computed from
 * them. The table cells are the working data: computing, drawing the legs and saving read them
 * back as text through ReadTable. A pick runs from KV_EichTransSelectInit through PickedPoint into
 * KV_EichTransAdd. The last result, the leg handles and the pick target live in the shared g.
 * KV_EichTransCompute has to succeed before KV_EichTransGetMatrix gives out a matrix, and
 * KV_EichTransCheck tells whether it has.
 */
#include "app/vehicle/eichtrans.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/kvpointselect.h"
#include "base/ColorMaterial.h"
#include "base/baseutils.h"
#include "base/calib.h"
#include "base/cm_interface.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/individual_name.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"

namespace {

constexpr const char* kWindow = "W_KV_EichTransform";
constexpr const char* kInput = "W_KV_EichTransPointInput";
constexpr const char* kModule = "ET";
// Matches the literal 10 in EichTransFile, whose arrays are indexed up to this bound; change both
// together. A full table has kMaxPoints + 1 rows, because row 1 holds no point.
constexpr int kMaxPoints = 10;
// The point input window's external event "EichTransPointInputSelect":
// a pick starts (the select button gives way to the stop button) or ends.
constexpr DM_Int kSelectOn = 9361;
constexpr DM_Int kSelectOff = 9362;

// matrix starts as the identity and is overwritten by a successful computation, so after a failed
// one it still holds the earlier result while computed is false.
struct State {
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double scale = 1;
  bool computed = false;
  int selecting = -1;  // the table a pick goes to, -1 none
  // Empty until the first file dialog, which fills it with the user profile directory; loading and
  // saving share it.
  char directory[256] = "";
  KDS_EnvironRec* environment = nullptr;
  // Indexed like the tables, 0 world and 1 measured. The handles belong to environment and are
  // dropped together with it in DrawLeg.
  KDS_EnvironObjRec* legs[2] = {nullptr, nullptr};
  ColorMaterial* colours[2] = {nullptr, nullptr};
};
State g;

// Hands the message number back so that a callback can show a message and return its number in one
// statement.
int Show(int severity, long number) {
  KV_MessageModule(kWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// How many store objects answer to the name: an object's own name and
// another's individual name may be the same.
int ObjectsNamed(const std::string& name) {
  tIDList ids{};
  tNameList names{};
  if (KGS_GetGlobalIndicesOfType(GT_ALL, &ids, &names) != 0) return 0;
  int count = 0;
  for (int k = 0; k < ids.count; ++k) {
    // One flag per object, so an object whose own name and individual name both equal the name
    // counts once, not twice.
    bool match = names.names && names.names[k] && name == names.names[k];
    char* individual = nullptr;
    if (KGS_GetIndividualName(static_cast<unsigned long>(ids.ids[k]), &individual) == 0 &&
        individual && name == individual)
      match = true;
    // The strings belong to this function: each is freed after its comparison, and the two arrays
    // that held them after the loop.
    if (individual) StrFreeF2(&individual, __FILE__, __LINE__);
    if (names.names && names.names[k]) StrFreeF2(&names.names[k], __FILE__, __LINE__);
    if (match) ++count;
  }
  if (names.names) MemFreeF2(&names.names, __FILE__, __LINE__);
  if (ids.ids) MemFreeF2(&ids.ids, __FILE__, __LINE__);
  return count;
}

// The point input window's messages.
int ShowInput(long number) {
  KV_MessageModule(kInput, "ETP", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

int ShowPath(long number, const char* path) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, path,
                   MSG_PAR_END);
  return static_cast<int>(number);
}

// Takes 0 for the world table and every other value for the measured one, so the exported
// functions check the number before they call it.
DM_ID TableObject(int table) {
  return KV_FindObject(table == 0 ? "W_KV_EichTransform.GB_WorldCoord.TF_Coord"
                                  : "W_KV_EichTransform.GB_MeasCoord.TF_Coord");
}

// Accepts a text only when all of it is one finite number, with white space allowed around it: "
// 12.5 " gives 12.5, while "12 mm" and a blank text are refused. The value is left alone on
// failure.
bool Number(const std::string& text, double* value) {
  const char* s = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  if (!*s) return false;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // strtod also takes "inf" and "nan" and turns an overflow into infinity; the finite test keeps
  // these out of the calculation.
  if (!end || *end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// The points of a table; false when a cell holds no number.
bool ReadTable(int table, std::vector<t3DPoint>* points) {
  points->clear();
  DM_ID object = TableObject(table);
  if (!object) return false;
  const int rows = static_cast<int>(BdmGetInteger(object, DMA_rowcount, 0));
  for (int row = 2; row <= rows && row <= kMaxPoints + 1; ++row) {
    double c[3];
    for (int col = 2; col <= 4; ++col) {
      const char* text = BdmGetStringIdx(object, DMA_content, row, col);
      if (!Number(text ? text : "", &c[col - 2])) return false;
    }
    points->push_back({c[0], c[1], c[2]});
  }
  return true;
}

// The cells are the source for computing, drawing and saving, so what is written here is what they
// work with: a coordinate of 1.236 becomes "1.24" and counts as 1.24 from then on.
void WriteRow(DM_ID table, int row, const char* name, const double* p) {
  BdmSetStringIdx(table, DMA_content, row, 1, name);
  for (int i = 0; i < 3; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", p[i]);
    BdmSetStringIdx(table, DMA_content, row, i + 2, text);
  }
}

void Sensitive(const char* path, bool on) {
  if (DM_ID object = KV_FindObject(path)) BdmSetBoolean(object, DMA_sensitive, 0, on ? 1 : 0);
}

// ---- the file's tokens: words, numbers, "=" and ","
struct Token {
  enum Kind { kEnd, kWord, kNumber, kEquals, kComma, kOther } kind = kEnd;
  std::string text;
  double value = 0;
};

// Reads the caller's buffer in place up to its size, without needing a terminating zero, so the
// buffer has to outlive the scanner. At the end every further call of Next gives kEnd again.
class Scanner {
 public:
  Scanner(const char* text, std::size_t size) : p_(text), end_(text + size) {}
  Token Next() {
    while (p_ < end_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    Token t;
    if (p_ >= end_) return t;
    const char c = *p_;
    if (c == '=' || c == ',') {
      ++p_;
      t.kind = c == '=' ? Token::kEquals : Token::kComma;
      return t;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const char* start = p_;
      while (p_ < end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_')) ++p_;
      t.kind = Token::kWord;
      t.text.assign(start, p_);
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      const char* start = p_;
      // Takes every character that may occur in a number and leaves the judgement to strtod:
      // "1.5e-3" is used up whole and is a number, while "1-2" is gathered as one run, stops
      // strtod at the minus and becomes kOther.
      while (p_ < end_ && (std::isdigit(static_cast<unsigned char>(*p_)) || *p_ == '.' ||
                           *p_ == '-' || *p_ == '+' || *p_ == 'e' || *p_ == 'E'))
        ++p_;
      // strtod needs a terminated string, which the scanned buffer does not promise, hence the
      // copy.
      const std::string text(start, p_);
      char* stop = nullptr;
      t.value = std::strtod(text.c_str(), &stop);
      t.kind = stop && *stop == '\0' && !text.empty() && std::isfinite(t.value) ? Token::kNumber
                                                                                : Token::kOther;
      return t;
    }
    // Steps over the unknown character; without this the scanner would return the same one for
    // ever.
    ++p_;
    t.kind = Token::kOther;
    return t;
  }

 private:
  const char* p_;
  const char* end_;
};

// index, x, y, z after "="; false on a format error.
bool Entry(Scanner& s, int* index, double* p) {
  Token t = s.Next();
  // The limit of a million keeps the rounding and the conversion to int within range before the
  // index itself is tested.
  if (t.kind != Token::kNumber || std::fabs(t.value) > 1e6) return false;
  *index = static_cast<int>(std::lround(t.value));
  // The caller writes to arrays of kMaxPoints entries at this index, so it has to be 0 to 9 here.
  if (*index < 0 || *index >= kMaxPoints) return false;
  for (int i = 0; i < 3; ++i) {
    if (s.Next().kind != Token::kComma) return false;
    t = s.Next();
    if (t.kind != Token::kNumber) return false;
    p[i] = t.value;
  }
  return true;
}

// ---- the legs: one polyline per point set in an environment shown in
// every workspace.
int ShowInWorkspace(tWspContext* w, void* argument) {
  auto* environment = static_cast<KDS_EnvironRec*>(argument);
  if (w && w->workstation && !KDS_Environ_IsDisplayed(environment, w->workstation))
    KDS_Environ_Display(environment, w->workstation);
  return 0;
}

// Rebuilds one leg from its table. With fewer than two points, or a cell that holds no number,
// there is no line to draw and an existing leg is deleted.
void DrawLeg(int set) {
  std::vector<t3DPoint> points;
  KDS_EnvironObjRec*& leg = g.legs[set];
  if (!ReadTable(set, &points) || points.size() < 2) {
    if (leg) KDS_EnvironObj_Delete(&leg);
    return;
  }
  // The environment can have gone since the last draw. Its leg handles went with it, so both are
  // dropped without being deleted, and this has to happen before leg is used below.
  if (!g.environment || !KDS_Environ_Exist(g.environment)) {
    g.environment = nullptr;
    g.legs[0] = g.legs[1] = nullptr;
    if (KDS_Environ_Create(5, &g.environment) != 0) return;
  }
  if (!g.colours[set]) {
    if (set == 0)
      CM_CreateFromRGB(0.7f, 0.0f, 0.6f, &g.colours[0]);
    else
      CM_CreateFromRGB(0.0f, 0.6f, 0.7f, &g.colours[1]);
  }
  tPolyline line{};
  line.numOfPoints = static_cast<int>(points.size());
  // The polyline borrows the vector's storage, so points has to live until the create or update
  // call has returned.
  line.points = points.data();
  // Line attributes, colour and display are set once at creation; later draws exchange the points
  // alone.
  if (!leg) {
    if (KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYLINE, "NLeg", &line, &leg) != 0) return;
    KDS_EnvironObj_SetLineAttr(leg, 0, 0, 1.0f);
    if (g.colours[set]) KDS_EnvironObj_SetColorMaterial(leg, g.colours[set]);
    KDS_EnvironObj_Display(leg, g.environment);
  } else {
    KDS_EnvironObj_UpdateWithData(leg, KDS_ENV_DATA_POLYLINE, &line);
  }
  // Repeated on every draw, as a workspace may have been opened since the last one;
  // ShowInWorkspace skips those that already show the environment.
  KV_CallFuncForAllWorkspaces(ShowInWorkspace, g.environment);
  UpdateExistingWorkspaces(0);
}

// Puts the picked point into the input window and then adds it as if it had been typed, since
// KV_EichTransAdd reads the coordinates back from there. The pick target stays set, so a further
// pick goes to the same table.
void PickedPoint(const double* point, void*) {
  if (g.selecting < 0) return;
  const int table = g.selecting;
  if (DM_ID input = KV_FindObject("W_KV_EichTransPointInput.GB_Coord"))
    KV_PointSelectSetPoint(input, point);
  KV_EichTransAdd(table, TableObject(table));
}

void PickCancelled(int, void*) { g.selecting = -1; }

}  // namespace

extern "C" {

int KV_EichTransParse(const char* text, std::size_t size, EichTransFile* out) {
  if (!text || !out) return 3;
  Scanner s(text, size);
  Token t = s.Next();
  if (t.kind != Token::kWord) return 83;
  // Compares the first 17 characters, the full length of these headers, so a word that merely
  // begins with one also gives 399. The current header has to match as a whole word.
  if (t.text.compare(0, 17, "EICHTRANS_VER_1_0") == 0 ||
      t.text.compare(0, 17, "EICHTRANS_VER_1_1") == 0)
    return 399;
  if (t.text != "EICHTRANS_VER_1_2") return 83;
  EichTransFile file{};
  int count = -1;
  // Notes which indices have been given. A repeated index overwrites the earlier entry, and one at
  // or beyond NUMCOORD is stored but not counted.
  bool world[kMaxPoints] = {}, measured[kMaxPoints] = {};
  // Each entry is a word, "=" and its values. The entries may come in any order, so NUMCOORD can
  // follow the points it counts.
  for (t = s.Next(); t.kind != Token::kEnd; t = s.Next()) {
    if (t.kind != Token::kWord || s.Next().kind != Token::kEquals) return 83;
    if (t.text == "NUMCOORD") {
      Token v = s.Next();
      if (v.kind != Token::kNumber) return 83;
      const double n = std::round(v.value);
      // Tested while still a double, so a huge number is refused before the conversion to int
      // could overflow.
      if (n < 3 || n > kMaxPoints) return 1;
      count = static_cast<int>(n);
    } else if (t.text == "WORLD" || t.text == "MEAS") {
      int index = 0;
      double p[3];
      if (!Entry(s, &index, p)) return 83;
      const bool isWorld = t.text == "WORLD";
      std::memcpy(isWorld ? file.world[index] : file.measured[index], p, sizeof p);
      (isWorld ? world : measured)[index] = true;
    } else {
      return 83;
    }
  }
  if (count < 0) return 83;
  // Waits for the end of the text because the count may come last. With NUMCOORD = 3 and WORLD
  // entries 0, 1 and 3, index 2 is missing and the result is 83.
  for (int k = 0; k < count; ++k)
    if (!world[k] || !measured[k]) return 83;
  file.count = count;
  *out = file;
  return 0;
}

int KV_EichTransInit(void) {
  if (DM_ID name = KV_FindObject("W_KV_EichTransPointInput.GB_Name.ET_GenName"))
    BdmSetString(name, DMA_content, 0, "---");
  return KV_EichTransLegControl(0);
}

// Returns a message number on success too, 43 or 46, so a result other than 0 does not mean
// failure; KV_EichTransCheck tells the two apart.
int KV_EichTransCompute(void) {
  std::vector<t3DPoint> world, measured;
  if (!ReadTable(0, &world) || !ReadTable(1, &measured)) return 1;
  // Cleared after the tables have been read: a cell without a number leaves the earlier transform
  // in force, while a failed calculation withdraws it.
  g.computed = false;
  // The pairs: as many as the table read last holds, within the other.
  const int n = static_cast<int>(std::min(world.size(), measured.size()));
  double m[16], scale = 1;
  // World points go in first and measured ones second, paired by row; with five world and four
  // measured points the first four pairs count. The result goes to a local matrix so that a
  // failure does not touch g.matrix.
  const int rc = MAT_CalcCalibration(n, 0, world.data(), measured.data(), 0.03, m, &scale);
  if (rc != 0) {
    // The message for every result that has no case of its own below.
    long number = 23;
    switch (rc) {
      case 1:
        number = 8;
        break;
      case 5:
        number = 257;
        break;
      case 7:
        number = 258;
        break;
      case 8:
        number = 255;
        break;
      case 9:
        number = 259;
        break;
      case 10:
        number = 256;
        break;
      default:
        break;
    }
    return Show(KV_SEV_ERROR, number);
  }
  std::memcpy(g.matrix, m, sizeof m);
  g.scale = scale;
  g.computed = true;
  // An exact comparison: a scale of 1.001 gives message 46 with the text "1.00", not message 43.
  if (scale == 1.0) {
    KV_MessageModule(kWindow, kModule, KV_SEV_INFO, KV_MB_OK, 43, nullptr, MSG_PAR_END);
    return 43;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", scale);
  KV_MessageModule(kWindow, kModule, KV_SEV_INFO, KV_MB_OK, 46, nullptr, MSG_PAR_STRING, text,
                   MSG_PAR_END);
  return 46;
}

// Appends the point of the input window to a table. The point is read before the dialog rule runs,
// so missing or invalid coordinates leave the table as it was.
int KV_EichTransAdd(int table, DM_ID tableObject) {
  if (table != 0 && table != 1) return 23;
  if (!tableObject) tableObject = TableObject(table);
  if (!tableObject) return 23;
  const int rows = static_cast<int>(BdmGetInteger(tableObject, DMA_rowcount, 0));
  // The row count includes row 1, so 11 rows mean ten points and a full table.
  if (rows >= kMaxPoints + 1) return Show(KV_SEV_ERROR, 254);
  double p[3];
  DM_ID coords = KV_FindObject("W_KV_EichTransPointInput.GB_Coord");
  if (!coords || KV_PointSelectGetPoint(coords, p) != 0) return ShowInput(2);
  DM_ID nameField = KV_FindObject("W_KV_EichTransPointInput.GB_Name.ET_GenName");
  std::string name = nameField ? BdmGetStringEx(nameField, DMA_content, 0, 0) : "";
  if (name.empty()) name = "---";
  // The dialog rule appends the row.
  DM_Value arg{}, result{};
  arg.type = DT_object;
  arg.value.object = tableObject;
  result.type = DT_integer;
  const int row = rows + 1;
  DM_CallRule(KV_GetDialogID(), "EichTransPointInputAdd", 1, &arg, &result);
  // Makes sure that the row written next exists, whatever row count the rule has left.
  if (BdmGetInteger(tableObject, DMA_rowcount, 0) != row)
    BdmSetInteger(tableObject, DMA_rowcount, 0, row);
  WriteRow(tableObject, row, name.c_str(), p);
  Sensitive("W_KV_EichTransform.PB_Compute", true);
  Sensitive("W_KV_EichTransform.PB_Save", true);
  KV_EichTransLegControl(table == 0 ? 1 : 2);
  return 0;
}

int KV_EichTransSelectInit(int table) {
  if (table != 0 && table != 1) return 23;
  DM_ID coords = KV_FindObject("W_KV_EichTransPointInput.GB_Coord");
  if (!coords) return 23;
  // Set before the selection starts, since PickedPoint ignores a pick that has no target; taken
  // back when the start fails.
  g.selecting = table;
  if (DM_ID window = KV_FindObject(kInput)) DM_QueueExtEvent(window, 0, kSelectOn, nullptr, 0);
  if (int rc =
          KV_PointSelectInit(coords, PickedPoint, nullptr, nullptr, PickCancelled, nullptr, 1)) {
    g.selecting = -1;
    return rc;
  }
  KV_Statusline(2, MSG_PAR_END);
  return 0;
}

int KV_EichTransSelectCancel(void) {
  if (g.selecting < 0) return 0;
  if (DM_ID window = KV_FindObject(kInput)) DM_QueueExtEvent(window, 0, kSelectOff, nullptr, 0);
  if (DM_ID coords = KV_FindObject("W_KV_EichTransPointInput.GB_Coord"))
    KV_PointSelectCancel(coords);
  KV_Statusline(1, MSG_PAR_END);
  g.selecting = -1;
  return 0;
}

// Reasons 1 to 3 check a typed coordinate, reason 4 takes the field's text as the name of a stored
// point, and other reasons are ignored. A blank coordinate passes; one that is no number is
// cleared.
int KV_EichTransETChanged(DM_ID field, int reason) {
  if (!field) return 0;
  if (reason >= 1 && reason <= 3) {
    DM_ID nameField = KV_FindObject("W_KV_EichTransPointInput.GB_Name.ET_GenName");
    if (nameField && !*BdmGetStringEx(nameField, DMA_content, 0, 0))
      BdmSetString(nameField, DMA_content, 0, "---");
    std::string text = BdmGetStringEx(field, DMA_content, 0, 0);
    text = text.substr(0, 30);
    double v = 0;
    bool blank = text.find_first_not_of(" \t") == std::string::npos;
    if (!blank && !Number(text, &v)) {
      BdmSetString(field, DMA_content, 0, "");
      return ShowInput(43);
    }
    return 0;
  }
  if (reason != 4) return 0;
  const std::string name = BdmGetStringEx(field, DMA_content, 0, 0);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
  if (notFound) return ShowInput(1);
  // The lookup by name yields one object, so a name that several objects answer to is refused
  // rather than taking one of them.
  if (ObjectsNamed(name) > 1) return ShowInput(132);
  if (type != 20301) return ShowInput(47);
  kvs_geometry_object record{};
  const long rc = KGS_GetData(20301, global, &record);
  // The point is copied out before the record is released, and the release comes before the result
  // is tested so that a failed read frees the record as well.
  const t3DPoint p = record.data.point;
  DestroyGeoObjCont(&record);
  if (rc != 0) return 56;
  const double point[3] = {p.x, p.y, p.z};
  if (DM_ID coords = KV_FindObject("W_KV_EichTransPointInput.GB_Coord"))
    KV_PointSelectSetPoint(coords, point);
  BdmSetString(field, DMA_content, 0, name.c_str());
  return 0;
}

int KV_EichTransLegControl(int mode) {
  switch (mode) {
    case 0:
      DrawLeg(0);
      DrawLeg(1);
      return 0;
    case 1:
    case 2:
      DrawLeg(mode - 1);
      return 0;
    case 3:
      // The legs are deleted before the environment that holds them. The colours stay and serve
      // the next draw.
      for (auto*& leg : g.legs)
        if (leg) KDS_EnvironObj_Delete(&leg);
      if (g.environment && KDS_Environ_Exist(g.environment)) KDS_Environ_Delete(&g.environment);
      g.environment = nullptr;
      UpdateExistingWorkspaces(0);
      return 0;
    default:
      return 23;
  }
}

int KV_EichTransLoadFile(const char* path) {
  if (!path) return 3;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ShowPath(13, path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  EichTransFile file{};
  // The whole text is parsed before a table is touched, which is what leaves both tables alone
  // when the file is refused.
  if (int rc = KV_EichTransParse(content.data(), content.size(), &file)) {
    if (rc == 1 || rc == 83 || rc == 399) return ShowPath(rc, path);
    return rc;
  }
  DM_ID world = TableObject(0), measured = TableObject(1);
  if (!world || !measured) return 23;
  for (int set = 0; set < 2; ++set) {
    DM_ID table = set == 0 ? world : measured;
    KV_DeleteAllTFRows(table);
    // One row more than there are points, for row 1. The file carries no names, so each row gets
    // "---".
    BdmSetInteger(table, DMA_rowcount, 0, file.count + 1);
    for (int k = 0; k < file.count; ++k)
      WriteRow(table, k + 2, "---", set == 0 ? file.world[k] : file.measured[k]);
  }
  Sensitive("W_KV_EichTransform.PB_Compute", true);
  Sensitive("W_KV_EichTransform.PB_Save", true);
  KV_EichTransLegControl(0);
  return 0;
}

int KV_EichTransSaveFile(const char* path) {
  if (!path || !*path) return 3;
  std::vector<t3DPoint> world, measured;
  if (!ReadTable(0, &world) || !ReadTable(1, &measured)) return 1;
  // Opening for update does not create a file, so success means that one exists and the user is
  // asked. A "no" ends with 0 and is not an error.
  if (std::FILE* existing = std::fopen(path, "r+")) {
    std::fclose(existing);
    int answer = 0;
    KV_MessageModule(kWindow, nullptr, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path,
                     MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  const std::string temporary = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) return ShowPath(24, path);
  bool ok =
      std::fprintf(f, "EICHTRANS_VER_1_2\nNUMCOORD = %ld\n", static_cast<long>(world.size())) > 0;
  for (std::size_t k = 0; k < world.size(); ++k)
    ok = ok && std::fprintf(f, "WORLD = %d, %lf, %lf, %lf\n", static_cast<int>(k), world[k].x,
                            world[k].y, world[k].z) > 0;
  for (std::size_t k = 0; k < measured.size(); ++k)
    ok = ok && std::fprintf(f, "MEAS = %d, %lf, %lf, %lf\n", static_cast<int>(k), measured[k].x,
                            measured[k].y, measured[k].z) > 0;
  // fclose stands first so that the file is closed even after a failed write; its own result
  // counts because buffered text may be written only then.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return ShowPath(24, path);
  }
  return 0;
}

int KV_EichTransLoad(void) {
  if (!g.directory[0]) KV_UserProfileDir(g.directory, sizeof g.directory);
  const char* title = KV_GetStringFromISA("TX_KV_EichTransLoadTitle");
  const char* button = KV_GetStringFromISA("TX_KV_Open");
  // The callback drops the result of the load, which shows its own message when it cannot open or
  // accept the file. Result 3 of the file dialog itself gives message 15.
  if (KV_FileSelect(
          button ? button : "Open", title ? title : "", 0, 0,
          [](const char* p) {
            KV_EichTransLoadFile(p);
            return 0;
          },
          g.directory, sizeof g.directory, nullptr) == 3)
    return Show(KV_SEV_ERROR, 15);
  return 0;
}

int KV_EichTransSave(void) {
  if (!g.directory[0]) KV_UserProfileDir(g.directory, sizeof g.directory);
  const char* title = KV_GetStringFromISA("TX_KV_EichTransSaveTitle");
  const char* button = KV_GetStringFromISA("TX_KV_Save");
  if (KV_FileSelect(
          button ? button : "Save", title ? title : "", 0, 0,
          [](const char* p) {
            KV_EichTransSaveFile(p);
            return 0;
          },
          g.directory, sizeof g.directory, nullptr) == 3)
    return Show(KV_SEV_ERROR, 15);
  return 0;
}

int KV_EichTransCheck(void) { return g.computed ? 0 : 1; }

int KV_EichTransform(double* x, double* y, double* z) {
  if (!x || !y || !z) return 3;
  // Homogeneous coordinates with the 1 in front, so x, y and z are elements 1 to 3 before and
  // after. The matrix is applied whatever computed says: it is the identity until a first success.
  const double q[4] = {1.0, *x, *y, *z};
  double r[4];
  MAT_MulMV4(r, g.matrix, q);
  *x = r[1];
  *y = r[2];
  *z = r[3];
  return 0;
}

// Either pointer may be null when the caller does not need that part. Without a computed transform
// neither is written.
int KV_EichTransGetMatrix(double* matrix, double* scale) {
  if (!g.computed) return 1;
  if (matrix) std::memcpy(matrix, g.matrix, sizeof g.matrix);
  if (scale) *scale = g.scale;
  return 0;
}

}  // extern "C"
