/*
 * Measures distances between pairs of body points, skin surfaces and geometry objects, with the
 * dialog table itself as the data store. Pairs come from picking, typing, a file or direct calls;
 * ComputeRow then settles the kind of both sides, enters them into a temporary archive and writes
 * the results or an undefined mark. User data in the cells carries the kinds and the keys into the
 * maps of the static State, which hold generic names and drawn lines. These keys must be released
 * before a row is deleted, since nothing else leads to the map entries.
 */
#include "app/analysis/distana.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/vishaut.h"
#include "app/posture/restrutil.h"
#include "app/toolkit/BaseFile.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectjoints.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsdistl.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_Distance";
constexpr const char* kModule = "DIST";
// Cleared user data is 0 and so reads as kManikin; a side of unknown kind must be set to
// kUnresolved explicitly.
enum { kManikin = 0, kGeometry = 1, kUnresolved = 6 };

// collecting is 0 while the first object of a pair is awaited, 1 for the second and 2 when no
// pairs are being collected. The keys of both maps start at 1, because 0 in a cell's user data
// stands for no entry.
struct State {
  int collecting = 2;
  int showLines = 0;
  int guard = 1;
  bool registered = false;
  // Generic names kept for columns 5 and 6 (the cell's user data is the
  // key), and the distance lines (column 4's user data).
  std::map<int, std::string> generic;
  int nextGeneric = 1;
  std::map<int, KDS_DistanceLineHandle> lines;
  int nextLine = 1;
  char saveDir[256] = "";
  char openDir[256] = "";
};
State& S() {
  static State s;
  return s;
}

DM_ID Table() { return KV_FindObject("W_KV_Distance.TF_Distance"); }

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Without a table this is 0 and LastPairRow is -1, so loops over the pair rows do not run.
int Rows() {
  DM_ID t = Table();
  return t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 0;
}
// Pair rows are 2 .. Rows() - 1.
int LastPairRow() { return Rows() - 1; }

std::string Cell(int r, int c) {
  const char* s = BdmGetStringIdx(Table(), DMA_content, r, c);
  return s ? s : "";
}
void SetCell(int r, int c, const std::string& s) {
  KV_SetStringIdxNoRule(Table(), DMA_content, r, c, s.c_str());
}
int Data(int r, int c) { return static_cast<int>(BdmGetIntegerIdx(Table(), DMA_userdata, r, c)); }
void SetData(int r, int c, int v) { KV_SetIntegerIdxNoRule(Table(), DMA_userdata, r, c, v); }

// Key 0 is never in the map, so a cell without a stored name gives an empty string.
std::string Generic(int r, int c) {
  auto it = S().generic.find(Data(r, c));
  return it == S().generic.end() ? "" : it->second;
}
void FreeGeneric(int r, int c) {
  S().generic.erase(Data(r, c));
  SetData(r, c, 0);
}
// The old entry goes first, otherwise it would stay in the map with no cell pointing to it. An
// empty name just clears the cell's key.
void StoreGeneric(int r, int c, const std::string& name) {
  FreeGeneric(r, c);
  if (name.empty()) return;
  const int key = S().nextGeneric++;
  S().generic[key] = name;
  SetData(r, c, key);
}

void Colour(int r, const char* name) {
  const DM_ID colour = KV_FindObject(name);
  if (!colour) return;
  for (int c = 1; c <= 7; ++c) BdmSetColorIdx(Table(), DMA_bgc, r, c, colour);
}

int Error(long number, const char* text = nullptr) {
  if (text)
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     text, MSG_PAR_END);
  else
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// Removes the row's line from the graph administration and the display and clears the key, so that
// ShowLine creates a new line next time. The workspaces are not redrawn here; that is left to the
// callers.
void DeleteLine(int r) {
  State& s = S();
  const int key = Data(r, 4);
  if (!key) return;
  auto it = s.lines.find(key);
  if (it != s.lines.end()) {
    if (KV_GraphAdminDeleteDistanceLine(key) == 0) KDS_DistanceLine_Delete(&it->second);
    s.lines.erase(it);
  }
  SetData(r, 4, 0);
}

// Common way out for a row that cannot be computed: the four result cells lose their old numbers
// and the row takes the error colour. The workspaces are redrawn only if the row had a line.
void SetUndefined(int r) {
  const char* undef = KV_GetStringFromISA("TX_KV_UNDEF_VALUE");
  for (int c = 4; c <= 7; ++c) SetCell(r, c, undef ? undef : "----");
  Colour(r, "KV_Error_Color");
  if (Data(r, 4)) {
    DeleteLine(r);
    UpdateExistingWorkspaces(1024);
  }
}

// notFound starts at 1, so a name counts as geometry only when the call succeeds and clears it.
// The global identifier is the one handed out, and id may be null.
bool IsGeometry(const std::string& name, unsigned long* id) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (name.empty() || KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound) ||
      notFound)
    return false;
  if (id) *id = global;
  return true;
}
// Body points are tried before skin surfaces, so a name known as both counts as a body point.
bool IsManikinObject(long man, const std::string& name, long* map) {
  long id = -1;
  if (!man || name.empty()) return false;
  if (KVS_MapName2Id(man, MPM_BODYPOINT, name.c_str(), &id) == KVSERR_OK) {
    if (map) *map = MPM_BODYPOINT;
    return true;
  }
  if (KVS_MapName2Id(man, MPM_SKIN_SURFACE, name.c_str(), &id) == KVSERR_OK) {
    if (map) *map = MPM_SKIN_SURFACE;
    return true;
  }
  return false;
}

// The individual and generic forms of a manikin object's name; 10 without
// manikin, 1 when neither form is known.
int NameForms(const std::string& name, long man, std::string* individual, std::string* generic) {
  if (man <= 0) return 10;
  for (long map : {MPM_BODYPOINT, MPM_SKIN_SURFACE}) {
    long kind = 0;
    char* other = nullptr;
    const int rc = GenOrIndName(man, name.c_str(), map, &kind, &other);
    const std::string alt = other ? other : "";
    if (other) StrFreeF2(&other, __FILE__, __LINE__);
    if (rc != 0 || alt.empty()) continue;
    // kind describes the name passed in: if that was the generic form, the other name is the
    // individual one, and the reverse.
    if (kind == OF_GENERIC)
      *individual = alt, *generic = name;
    else
      *individual = name, *generic = alt;
    return 0;
  }
  return 1;
}

// Enters one side into the temporary archive; its identifier or -1.
long Enter(long man, int kind, const std::string& name) {
  if (kind == kGeometry) {
    unsigned long id = 0;
    long type = 0, layer = 0;
    if (!IsGeometry(name, &id)) return -1;
    KGS_GetTypeAndLayer(id, &type, &layer);
    return KGS_GtmpArchAddGeomObject(type, id);
  }
  long id = -1;
  if (KVS_MapName2Id(man, MPM_BODYPOINT, name.c_str(), &id) == KVSERR_OK) {
    // The coordinates are entered as they are now, so a row has to be computed again after the
    // manikin has moved.
    t3DPoint p{};
    if (KVS_GetBodyPointCoords(man, id, &p) != KVSERR_OK) return -1;
    return KGS_GtmpArchAddManikinPoint(p.x, p.y, p.z, man, name.c_str());
  }
  if (KVS_MapName2Id(man, MPM_SKIN_SURFACE, name.c_str(), &id) != KVSERR_OK) return -1;
  // The surface as the skin visualisation computes it, entered into the
  // archive; the visualisation's object goes again.
  if (!VisHaut_IsInit(VISHAUT_CLIENT_DISTANCES) && VisHaut_Init(VISHAUT_CLIENT_DISTANCES) != 0)
    return -1;
  // Stays -1 through each failure below, which lets all paths from here reach VisHaut_End.
  long archive = -1;
  unsigned long geo = 0;
  const int made = VisHaut_Exist(VISHAUT_CLIENT_DISTANCES, name.c_str())
                       ? VisHaut_Update(VISHAUT_CLIENT_DISTANCES, name.c_str())
                       : VisHaut_Create(VISHAUT_CLIENT_DISTANCES, name.c_str());
  if (made == 0 && VisHaut_GetGeoId(VISHAUT_CLIENT_DISTANCES, name.c_str(), &geo) == 0) {
    // Starts zeroed because its contents are destroyed below whether or not the data could be
    // read.
    kvs_geometry_object rec{};
    if (KGS_GetData(GT_BSPLINE_SURFACE, geo, &rec) == 0)
      archive = KGS_GtmpArchAddManikinSurface(&rec, man, name.c_str());
    DestroyGeoObjCont(&rec);
  }
  VisHaut_End(VISHAUT_CLIENT_DISTANCES);
  return archive;
}

// Draws or moves the line of a row between the points a and b; aGeo and bGeo tell which ends lie
// on geometry. Gives 0 when lines are switched off, 354 when a line cannot be created or
// registered and 353 when it cannot be updated.
int ShowLine(int r, const double* a, bool aGeo, const double* b, bool bGeo,
             const std::string& label) {
  State& s = S();
  if (!s.showLines) return 0;
  const float fa[3] = {float(a[0]), float(a[1]), float(a[2])};
  const float fb[3] = {float(b[0]), float(b[1]), float(b[2])};
  int key = Data(r, 4);
  auto it = s.lines.find(key);
  if (it == s.lines.end()) {
    KDS_DistanceLineHandle h = nullptr;
    if (KDS_DistanceLine_Create(0, aGeo, fa, bGeo, fb, nullptr, 0.0,
                                label.empty() ? nullptr : label.c_str(), &h))
      return 354;
    // One number serves as the identifier in the graph administration, the key in the map and the
    // cell's user data. It is used up even if the insertion fails, so a number is not given out
    // twice.
    key = s.nextLine++;
    const tGADistanceLine entry{0, key, key};
    if (KV_GraphAdminInsertDistanceLine(&entry)) {
      KDS_DistanceLine_Delete(&h);
      return 354;
    }
    // Recorded only after the graph administration has accepted the line; before that the handle
    // belongs to this function, which deletes it on failure.
    s.lines[key] = h;
    SetData(r, 4, key);
    it = s.lines.find(key);
  }
  if (KDS_DistanceLine_Update(it->second, fa, fb, label.empty() ? nullptr : label.c_str()))
    return 353;
  UpdateExistingWorkspaces(1024);
  return 0;
}

std::string Num(double v) {
  char t[25];
  StrFromDoubleDP(t, sizeof t, v, 1);
  return t;
}

// The steps run from cheap to costly, and each failure ends in SetUndefined. Kinds that get
// resolved are written back to the table, so later runs skip the lookup, even if this run fails
// further on.
void ComputeRow(int r) {
  const long man = ActiveManikin();
  const std::string name = Cell(r, 1);
  // The generic name is preferred to the shown one; columns 5 and 6 hold it for the sides in
  // columns 2 and 3.
  std::string side[2] = {Generic(r, 5), Generic(r, 6)};
  for (int k = 0; k < 2; ++k)
    if (side[k].empty()) side[k] = Cell(r, 2 + k);
  int kind[2] = {Data(r, 2), Data(r, 3)};
  // Geometry is looked up before the manikin is required, so a pair of two geometry objects can be
  // measured without an active manikin. It also means that geometry wins when a manikin object has
  // the same name.
  for (int k = 0; k < 2; ++k)
    if (kind[k] == kUnresolved && IsGeometry(side[k], nullptr))
      SetData(r, 2 + k, kind[k] = kGeometry);
  // With kinds 1 and 0 and no manikin, the second side stops the row here.
  for (int k = 0; k < 2; ++k)
    if ((kind[k] == kManikin || kind[k] == kUnresolved) && !man) return SetUndefined(r);
  for (int k = 0; k < 2; ++k)
    if (kind[k] == kUnresolved && IsManikinObject(man, side[k], nullptr))
      SetData(r, 2 + k, kind[k] = kManikin);
  if (kind[0] == kUnresolved || kind[1] == kUnresolved ||
      (kind[0] != kManikin && kind[0] != kGeometry) ||
      (kind[1] != kManikin && kind[1] != kGeometry))
    return SetUndefined(r);
  long ids[2];
  for (int k = 0; k < 2; ++k)
    if ((ids[k] = Enter(man, kind[k], side[k])) < 0) return SetUndefined(r);
  double dx, dy, dz, d, a[3], b[3];
  unsigned long pa = 0, pb = 0;
  if (KGS_GtmpArchCompDistance(static_cast<unsigned long>(ids[0]),
                               static_cast<unsigned long>(ids[1]), 1, &dx, &dy, &dz, &d, &pa, &pb,
                               &a[0], &a[1], &a[2], &b[0], &b[1], &b[2]) != 0)
    return SetUndefined(r);
  // The objects reported in pa and pb are not needed any more: the end points are already in a and
  // b.
  if (pa) KGS_GtmpArchDeleteObject(pa);
  if (pb) KGS_GtmpArchDeleteObject(pb);
  SetCell(r, 4, Num(d));
  SetCell(r, 5, Num(dx));
  SetCell(r, 6, Num(dy));
  SetCell(r, 7, Num(dz));
  if (S().showLines) {
    // A line that cannot be drawn makes the whole row undefined, replacing the numbers just
    // written.
    if (ShowLine(r, a, kind[0] == kGeometry, b, kind[1] == kGeometry, name)) return SetUndefined(r);
  } else {
    SetData(r, 4, 0);
  }
  Colour(r, "KV_TF_Background");
}

// Selection is read from column 4 of each row. The workspaces are redrawn once at the end instead
// of once per line.
void DeleteLines(bool selectedOnly) {
  DM_ID t = Table();
  for (int r = 2; r <= LastPairRow(); ++r) {
    if (selectedOnly && !BdmGetBooleanIdx(t, DMA_active, r, 4)) continue;
    DeleteLine(r);
  }
  UpdateExistingWorkspaces(1024);
}

// A new pair row before the input row; its number.
int AppendRow(const std::string& name, const std::string& from, int fromKind, const std::string& to,
              int toKind) {
  DM_ID t = Table();
  // The old input row becomes the new pair and a cleared row is added below it: with a row count
  // of 4 the pair goes into row 4, the count becomes 5 and row 5 takes the input.
  const int r = std::max(2, Rows());
  BdmSetInteger(t, DMA_rowcount, 0, r + 1);
  KV_ClearTFRow(t, r + 1);
  SetCell(r, 1, name);
  SetCell(r, 2, from);
  SetCell(r, 3, to);
  // All user data is cleared before the kinds are set; a leftover key in column 4 would make
  // SetUndefined delete another row's line.
  for (int c = 1; c <= 7; ++c) SetData(r, c, 0);
  SetData(r, 2, fromKind);
  SetData(r, 3, toKind);
  SetUndefined(r);
  return r;
}

void ComputeWaiting(int r) {
  KV_SetGUIWaitCursor(1);
  ComputeRow(r);
  KV_SetGUIWaitCursor(0);
}

// Replaces generic manikin names in the table by their individual forms and keeps the generic ones
// for ComputeRow. A completed pass leaves guard at 0, so the next call only sets it back to 1 and
// the one after that resolves again.
void ResolveNames() {
  State& s = S();
  const long man = ActiveManikin();
  if (!man || !s.guard) {
    s.guard = 1;
    return;
  }
  for (int r = 2; r <= LastPairRow(); ++r)
    for (int k = 0; k < 2; ++k) {
      if (Data(r, 2 + k) != kManikin) continue;
      std::string ind, gen;
      const std::string shown = Cell(r, 2 + k);
      if (NameForms(shown, man, &ind, &gen) == 0 && shown == gen && !ind.empty()) {
        SetCell(r, 2 + k, ind);
        StoreGeneric(r, 5 + k, gen);
      }
    }
  s.guard = 0;
}

// Names stand between double quotes; a quote inside becomes an apostrophe.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? '\'' : c;
  return out + "\"";
}

// The kinds start as kUnresolved, so a side without a type entry is settled later by its name.
struct Record {
  std::string name, from, to;
  int fromKind = kUnresolved, toKind = kUnresolved;
  bool haveFrom = false, haveTo = false;
};

// The order must match the enumeration below, because Reader::keyword returns a position in this
// table. A new keyword also needs the loop's 11 raised and the codes 11 and 12 moved out of its
// way.
const char* const kKeywords[] = {"DISTANCEANALYSISDESCRIPTION",
                                 "VERSION",
                                 "REVISION",
                                 "NUMBER",
                                 "BEGIN",
                                 "END",
                                 "NAME",
                                 "NAMETO",
                                 "NAMEFROM",
                                 "TYPETO",
                                 "TYPEFROM"};
enum {
  kDesc,
  kVersion,
  kRevision,
  kNumber,
  kBegin,
  kEnd,
  kName,
  kNameTo,
  kNameFrom,
  kTypeTo,
  kTypeFrom
};

struct Reader {
  // Holds the token's text for words and strings, but the bytes of a double for numbers.
  char value[CFG_TOKEN_BUFFER_SIZE] = {};
  int next() { return CFG_GetToken(value); }
  // 12 at the end, 11 for no keyword, else its position.
  int keyword() {
    const int k = next();
    if (k == CFG_TOKEN_EOF) return 12;
    if (k != CFG_TOKEN_WORD) return 11;
    for (int i = 0; i < 11; ++i)
      if (std::strcmp(value, kKeywords[i]) == 0) {
        // All keywords except the description, BEGIN and END carry a value, so their equals sign
        // is consumed here and the caller reads the value next.
        if (i != kDesc && i != kBegin && i != kEnd && next() != CFG_TOKEN_EQUALS) return 11;
        return i;
      }
    return 11;
  }
  bool string(std::string* out) {
    if (next() != CFG_TOKEN_STRING) return false;
    *out = value;
    return true;
  }
};

// Reads from the file that CFG_OpenFile has opened. The four header entries must come in this
// fixed order; the version and revision texts are read but not compared. Gives 83 for any breach
// of the format.
int ReadRecords(std::vector<Record>* out) {
  Reader rd;
  std::string text;
  if (rd.keyword() != kDesc || rd.keyword() != kVersion || !rd.string(&text) ||
      rd.keyword() != kRevision || !rd.string(&text))
    return 83;
  if (rd.keyword() != kNumber || rd.next() != CFG_TOKEN_NUMBER) return 83;
  double n = 0;
  std::memcpy(&n, rd.value, sizeof n);
  // The range first: converting a number beyond it (or NaN) is undefined.
  if (!(n >= -2147483648.0 && n <= 2147483647.0) || n != std::trunc(n)) return 83;
  const long long count = static_cast<long long>(n);
  // An announced count of 0 or less is a valid file without pairs.
  if (count < 1) return 0;
  Record cur;
  bool open = false;
  for (;;) {
    const int k = rd.keyword();
    if (k == 12) break;
    // Once the announced number is reached the rest is read over without checks. With NUMBER= 2
    // and three blocks the third is ignored; with NUMBER= 5 and three blocks the result is three
    // records and no error.
    if (static_cast<long long>(out->size()) >= count) continue;
    switch (k) {
      case kBegin:
        // Starting afresh keeps a block that omits NAME or a type from inheriting them from the
        // block before.
        cur = Record();
        open = true;
        break;
      case kName:
        if (!open || !rd.string(&cur.name)) return 83;
        break;
      case kNameFrom:
        if (!open || !rd.string(&cur.from)) return 83;
        cur.haveFrom = true;
        break;
      case kNameTo:
        if (!open || !rd.string(&cur.to)) return 83;
        cur.haveTo = true;
        break;
      case kTypeFrom:
      case kTypeTo: {
        if (!open || rd.next() != CFG_TOKEN_WORD) return 83;
        // Any other word, such as the NONE written by KV_DistAnaWriteFile, leaves the side
        // unresolved.
        const int kind = std::strcmp(rd.value, "MANIKIN") == 0    ? kManikin
                         : std::strcmp(rd.value, "GEOMETRY") == 0 ? kGeometry
                                                                  : kUnresolved;
        (k == kTypeFrom ? cur.fromKind : cur.toKind) = kind;
        break;
      }
      case kEnd:
        if (!open || !cur.haveFrom || !cur.haveTo || cur.from.empty() || cur.to.empty()) return 83;
        out->push_back(cur);
        open = false;
        break;
      default:
        return 83;
    }
  }
  // A block begun but not ended makes the file invalid.
  return open ? 83 : 0;
}

// ---------------------------------------------------------------- picking

// A picked object's shown name, kind and generic form into the pair being
// collected.
int TakePicked(const std::string& shown, int kind, const std::string& generic) {
  State& s = S();
  DM_ID t = Table();
  if (!t) return 1;
  // The first object opens a new row whose second side is empty and unresolved; the row stays
  // undefined until the second pick.
  if (s.collecting == 0) {
    const int r = AppendRow("", shown, kind, "", kUnresolved);
    if (kind == kManikin) StoreGeneric(r, 5, generic);
    SetData(r, 4, 0);
    s.collecting = 1;
    return 0;
  }
  if (s.collecting == 1) {
    // The pair being collected is taken to be the last pair row, where the first pick appended it.
    const int r = LastPairRow();
    if (r < 2) return 1;
    SetCell(r, 3, shown);
    SetData(r, 3, kind);
    if (kind == kManikin) StoreGeneric(r, 6, generic);
    // Back to 0, so that the next pick starts another pair and collecting goes on until it is
    // cancelled.
    s.collecting = 0;
    ComputeWaiting(r);
    return 0;
  }
  return s.collecting == 2 ? 0 : 1;
}

// A manikin object's name: the individual form shown, the generic kept.
int TakeManikinName(long man, const char* name, long map) {
  long kind = 0;
  char* other = nullptr;
  std::string shown = name ? name : "", generic;
  if (GenOrIndName(man, shown.c_str(), map, &kind, &other) == 0 && other && *other) {
    // The comma keeps the order: shown must be saved as the generic name before it is overwritten.
    if (kind == OF_GENERIC)
      generic = shown, shown = other;
    else
      generic = other;
  }
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  return TakePicked(shown, kManikin, generic);
}

int ChosenParent(const char* name) { return name ? TakePicked(name, kGeometry, "") : 1; }
int ChosenSurface(const char* surface) {
  const long man = ActiveManikin();
  return surface && man ? TakeManikinName(man, surface, MPM_SKIN_SURFACE) : 1;
}

// Sorts a pick by its kind and brings it to TakePicked, either directly or through the callbacks
// ChosenParent and ChosenSurface. An empty selection gives 0; a pick that cannot be used gives 1.
int PickPair(KDS_InputList* selected) {
  if (!selected || !selected->first) return 0;
  const KDS_InputElem* e = selected->first;
  if (e->kind == KDS_INPUT_ENVIRON) {
    char* name = nullptr;
    KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &name);
    const std::string n = name ? name : "";
    if (name) StrFreeF2(&name, __FILE__, __LINE__);
    // Geometry is not entered under the picked name at once: KV_SelectGeoParent gets ChosenParent,
    // which takes the name finally chosen.
    if (n.empty()) return 1;
    return KV_SelectGeoParent(n.c_str(), ChosenParent);
  }
  const long man = ActiveManikin();
  if (e->kind != KDS_INPUT_MANIKIN || !man) return 1;
  const KDS_ManikinSelection& m = e->payload.manikin;
  if (!m.name) return 1;
  if (m.selType == 12) {
    char* surface = nullptr;
    int changed = 0;
    const int rc = ResUtil_ChangeToSurfaceName(man, m.name, ChosenSurface, &surface, &changed);
    const std::string chosen = surface ? surface : "";
    if (surface) StrFreeF2(&surface, __FILE__, __LINE__);
    if (rc) return rc;
    // With changed at 0 nothing is entered here; a name handed to ChosenSurface enters the pair
    // there.
    return changed ? TakeManikinName(man, chosen.c_str(), MPM_SKIN_SURFACE) : 0;
  }
  if (m.selType == 13) return TakeManikinName(man, m.name, MPM_SKIN_SURFACE);
  if (m.selType <= 4) return TakeManikinName(man, m.name, MPM_BODYPOINT);
  return 1;
}

int StopCollecting(int) { return KV_CancelCollectDistPair(0); }

}  // namespace

extern "C" {

// Computes the whole table again and serves as the window's update function too. The registration
// happens on the first call even if the table does not exist yet.
int KV_InitDistAnalysis() {
  State& s = S();
  if (!s.registered) {
    KV_AddUpdateFunction(kWindow, 2171707, [](int) { KV_InitDistAnalysis(); });
    KV_AddUpdateFunction("", 2171707, [](int) { KV_DistAnaUpdateDistanceLines(); });
    s.registered = true;
  }
  if (!Table()) return 0;
  ResolveNames();
  for (int r = 2; r <= LastPairRow(); ++r) ComputeWaiting(r);
  return 0;
}

// Acts only when the window exists but is hidden while lines are shown, so that the drawn lines
// still follow changes.
int KV_DistAnaUpdateDistanceLines() {
  DM_ID w = KV_FindObject(kWindow);
  if (w && !BdmGetBoolean(w, DMA_visible, 0) && S().showLines) return KV_InitDistAnalysis();
  return 0;
}

int KV_CollectDistPair() {
  State& s = S();
  const long man = ActiveManikin();
  int graph = 0;
  // Without a manikin or its graph, the manikin mask is 0 and a different selection type is used.
  const bool withManikin =
      man && KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0;
  const int manMask = withManikin ? (KV_Pick_GetManAllPts(man, 2) | 0x1000) : 0;
  if (KV_InitSelection(withManikin ? 4 : 7, 1, manMask, 4194048, PickPair, StopCollecting, 1) != 0)
    return 1;
  // Set only after the selection has been started, so a failed start leaves the collecting state
  // alone.
  s.collecting = 0;
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = 0;
  DM_CallRule(KV_GetDialogID(), "DistChangeMaskState", 1, &arg, nullptr);
  KV_StatuslineModule(kModule, 3, MSG_PAR_END);
  return 0;
}

// Lines are cleared on request even when no collecting is going on; the rest runs only if it is. A
// half-collected pair stays in the table as an undefined row.
int KV_CancelCollectDistPair(int clearLines) {
  State& s = S();
  if (clearLines) DeleteLines(false);
  if (s.collecting == 2) return 0;
  s.collecting = 2;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = 1;
  DM_CallRule(KV_GetDialogID(), "DistChangeMaskState", 1, &arg, nullptr);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

// Lines and generic names are released first, while the row numbers and selection marks still
// match. The rows then go from the bottom up, because a deletion moves the rows below: with 3 and
// 5 selected, removing 3 first would turn 5 into 4.
int KV_DeleteDistPair() {
  DM_ID t = Table();
  if (!t) return 1;
  KGS_GtmpArchDeleteGtmpArch();
  DeleteLines(true);
  for (int r = 2; r <= LastPairRow(); ++r)
    if (BdmGetBooleanIdx(t, DMA_active, r, 4)) FreeGeneric(r, 5), FreeGeneric(r, 6);
  for (int r = LastPairRow(); r >= 2; --r)
    if (BdmGetBooleanIdx(t, DMA_active, r, 4)) KV_DeleteTFRow(t, r);
  return 0;
}

// Handles an edited cell: white space is removed, the row is resolved and computed again, and a
// row left without any name disappears. Typing into the input row raises the row count, which
// makes it a pair and opens a new input row.
int KV_DistAnaModifiedEntry(int row, int column) {
  DM_ID t = Table();
  if (!t || row < 2) return 1;
  std::string text;
  for (char c : Cell(row, column))
    if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  const bool inputRow = row >= Rows();
  if (column == 1) {
    SetCell(row, 1, text);
    SetData(row, 1, kUnresolved);
    if (text.empty() && Cell(row, 2).empty() && Cell(row, 3).empty()) {
      // The empty input row stays: the table keeps one row to type into.
      if (inputRow) return 0;
      DeleteLine(row);
      KV_DeleteTFRow(t, row);
      // The deletion has moved the next pair into this row number, so that pair is computed.
      if (row <= LastPairRow()) ComputeRow(row);
      return 0;
    }
    if (inputRow) BdmSetInteger(t, DMA_rowcount, 0, Rows() + 1);
    ComputeRow(row);
    return 0;
  }
  if (column != 2 && column != 3) return 0;
  // The line drawn for the old pair must not outlast the change of one of its sides.
  DeleteLine(row);
  if (text.empty()) {
    SetCell(row, column, "");
    // column + 3 leads from column 2 to 5 and from 3 to 6, where the generic names are kept.
    FreeGeneric(row, column + 3);
    if (Cell(row, 1).empty() && Cell(row, column == 2 ? 3 : 2).empty()) {
      if (!inputRow) KV_DeleteTFRow(t, row);
      return 0;
    }
    ComputeRow(row);
    return 0;
  }
  const long man = ActiveManikin();
  std::string shown;
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (man) {
    std::string ind, gen;
    // The spelling as typed is tried before its upper-case form, so an individual name in mixed
    // case is found as it stands. A generic name is shown in its individual form, with the generic
    // one stored beside it.
    if (NameForms(text, man, &ind, &gen) == 0) {
      FreeGeneric(row, column + 3);
      shown = text == gen && !ind.empty() ? ind : text;
      if (shown != text) StoreGeneric(row, column + 3, gen);
    } else if (NameForms(upper, man, &ind, &gen) == 0) {
      FreeGeneric(row, column + 3);
      shown = !ind.empty() ? ind : upper;
      if (!ind.empty() && ind != gen) StoreGeneric(row, column + 3, gen);
    } else {
      shown = upper;
    }
  } else {
    shown = upper;
  }
  SetCell(row, column, shown);
  // The kind of the former entry no longer counts; ComputeRow settles it from the new name.
  SetData(row, column, kUnresolved);
  if (inputRow) BdmSetInteger(t, DMA_rowcount, 0, Rows() + 1);
  ComputeRow(row);
  return 0;
}

int KV_DistAnaShowDistanceLines(int show) {
  State& s = S();
  show = show ? 1 : 0;
  if (s.showLines == show) return 0;
  // Must be set before the rows are computed, since the lines are drawn from ComputeRow, which
  // tests it.
  s.showLines = show;
  if (show) return KV_InitDistAnalysis();
  KV_SetGUIWaitCursor(1);
  DeleteLines(false);
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Adds a pair of body point and geometry, both checked beforehand: 3 for a null name, 10 without
// manikin, 603 for an unknown body point, 132 for unknown geometry and 1 without table.
int KV_DistAnaInsertAnalysis(const char* bodyPoint, const char* geometry) {
  if (!bodyPoint || !geometry) return 3;
  const long man = ActiveManikin();
  if (!man) return 10;
  long id = -1;
  if (KVS_MapName2Id(man, MPM_BODYPOINT, bodyPoint, &id) != KVSERR_OK) return 603;
  if (!IsGeometry(geometry, nullptr)) return 132;
  if (!Table()) return 1;
  // A pair already listed is not added again and counts as success. The body point is compared
  // with the shown and the generic name, as the table may show its individual form.
  for (int r = 2; r <= LastPairRow(); ++r)
    if ((Cell(r, 2) == bodyPoint || Generic(r, 5) == bodyPoint) && Cell(r, 3) == geometry) return 0;
  const int r = AppendRow("", bodyPoint, kManikin, geometry, kGeometry);
  ComputeWaiting(r);
  KV_SelectJointsSelDeselectAll(0, Table());
  return 0;
}

int KV_DistAnaInsert(const char* name, const char* from, const char* to) {
  if (!from || !to) return 3;
  if (!Table()) return 1;
  KV_SetGUIWaitCursor(1);
  const long man = ActiveManikin();
  long id = -1;
  // Here a body point wins over geometry of the same name, the reverse of ComputeRow's order. The
  // second side is left for ComputeRow to resolve.
  const int fromKind = man && KVS_MapName2Id(man, MPM_BODYPOINT, from, &id) == KVSERR_OK ? kManikin
                       : IsGeometry(from, nullptr)                                       ? kGeometry
                                                   : kUnresolved;
  const int r = AppendRow(name ? name : "", from, fromKind, to, kUnresolved);
  ComputeRow(r);
  KV_SetGUIWaitCursor(0);
  KV_SelectJointsSelDeselectAll(0, Table());
  return 0;
}

int KV_DistAnaClearTable() {
  DM_ID t = Table();
  // The archive is emptied even when the window does not exist.
  KGS_GtmpArchDeleteGtmpArch();
  if (!t) return 0;
  DeleteLines(false);
  for (int r = LastPairRow(); r >= 2; --r) {
    FreeGeneric(r, 5), FreeGeneric(r, 6);
    KV_DeleteTFRow(t, r);
  }
  return 0;
}

// Fills an empty slot with a copy of the table, which the caller releases with
// KV_ClearDistanceList. Gives 3 for a null slot, 1 for a slot already in use and 8 when memory
// runs out; without pairs the result is 0 and the slot stays null.
int KV_DistanceGetValues(tDistanceList** slot) {
  if (!slot) return 3;
  if (*slot) return 1;
  // The rows are computed first so that the values match the present posture and geometry.
  KV_InitDistAnalysis();
  if (!Table() || LastPairRow() < 2) return 0;
  // Pairs start in row 2, so a last pair row of 4 means three entries.
  const int n = LastPairRow() - 1;
  auto* list = static_cast<tDistanceList*>(MemAllocF2(sizeof(tDistanceList), __FILE__, __LINE__));
  if (!list) return 8;
  list->count = 0;
  list->entries =
      static_cast<tDistanceEntry*>(MemAllocF2(n * sizeof(tDistanceEntry), __FILE__, __LINE__));
  if (!list->entries) {
    MemFreeF2(reinterpret_cast<void**>(&list), __FILE__, __LINE__);
    return 8;
  }
  std::memset(list->entries, 0, n * sizeof(tDistanceEntry));
  for (int r = 2; r <= LastPairRow(); ++r) {
    tDistanceEntry& e = list->entries[list->count++];
    const std::string name = Cell(r, 1);
    e.name = StrNewF2(name.empty() ? "----" : name.c_str(), __FILE__, __LINE__);
    e.element1 = StrNewF2(Cell(r, 2).c_str(), __FILE__, __LINE__);
    e.element2 = StrNewF2(Cell(r, 3).c_str(), __FILE__, __LINE__);
    double v[4];
    bool ok = true;
    for (int c = 0; c < 4; ++c)
      if (StrToDouble(Cell(r, 4 + c).c_str(), &v[c]) != 0) ok = false;
    // The numbers are read back from the cell texts. If one of the four does not convert, as in an
    // undefined row, all four become -1, so an entry is never half filled.
    if (!ok) v[0] = v[1] = v[2] = v[3] = -1.0;
    e.distance = v[0], e.distanceX = v[1], e.distanceY = v[2], e.distanceZ = v[3];
  }
  *slot = list;
  return 0;
}

void KV_ClearDistanceList(tDistanceList** slot) {
  if (!slot || !*slot) return;
  // The strings go before the array that points to them, and the array before the list.
  tDistanceList* l = *slot;
  for (int i = 0; i < l->count; ++i) {
    StrFreeF2(&l->entries[i].name, __FILE__, __LINE__);
    StrFreeF2(&l->entries[i].element1, __FILE__, __LINE__);
    StrFreeF2(&l->entries[i].element2, __FILE__, __LINE__);
  }
  MemFreeF2(reinterpret_cast<void**>(&l->entries), __FILE__, __LINE__);
  MemFreeF2(reinterpret_cast<void**>(slot), __FILE__, __LINE__);
}

// Writes the text to a temporary file and renames it at the end, so the target is not touched
// before the text is complete. Gives 38 without a path, 23 without a usable table and 24 when
// writing fails.
int KV_DistAnaWriteFile(const char* path) {
  if (!path || !*path) return 38;
  if (Rows() < 2) return 23;
  const std::string target = path, temp = target + ".tmp~";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 24;
  // With only the input row present this is 0, and the file is still valid for ReadRecords.
  const int pairs = std::max(0, LastPairRow() - 1);
  std::string out = "DISTANCEANALYSISDESCRIPTION\n\nVERSION= \"3\"\nREVISION= \"9\"\nNUMBER= " +
                    std::to_string(pairs) + "\n\n";
  static const char* const kWords[] = {"MANIKIN", "GEOMETRY", "NONE"};
  for (int r = 2; r <= LastPairRow(); ++r) {
    out += "BEGIN\n";
    if (!Cell(r, 1).empty()) out += "NAME= " + Quoted(Cell(r, 1)) + "\n";
    for (int k = 0; k < 2; ++k) {
      const int kind = Data(r, 2 + k);
      // Manikin objects are written under their generic names where known; KV_DistAnaReadFile
      // turns them back into the individual names of the manikin active then.
      std::string name = kind == kManikin ? Generic(r, 5 + k) : "";
      if (name.empty()) name = Cell(r, 2 + k);
      out += std::string(k ? "NAMETO= " : "NAMEFROM= ") + Quoted(name) + "\n";
      out += std::string(k ? "TYPETO= " : "TYPEFROM= ") +
             kWords[kind == kManikin    ? 0
                    : kind == kGeometry ? 1
                                        : 2] +
             "\n";
    }
    out += "END\n\n";
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing is checked as well, because buffered text may fail to reach the disk only at that
  // point.
  if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return 24;
  }
  return 0;
}

int KV_DistAnaReadFile(const char* path) {
  KV_SetGUIWaitCursor(1);
  int rc = 0;
  std::vector<Record> records;
  if (!path || KV_DataSetIsNotReadable(kWindow, path) || CFG_OpenFile(path) != 0) {
    rc = 13;
  } else {
    // The whole file is parsed before the table is touched, so a faulty file leaves the existing
    // pairs as they are.
    rc = ReadRecords(&records);
    CFG_CloseFile();
  }
  DM_ID t = Table();
  if (rc == 0 && t) {
    if (LastPairRow() >= 2) {
      unsigned pressed = 0;
      KV_ExtMessageModule(kWindow, kModule, KV_SEV_QUERY, "TX_Replace", "TX_Merge", nullptr,
                          nullptr, nullptr, nullptr, 34, 1, &pressed, nullptr, MSG_PAR_END);
      // Only button 1 removes the old pairs; with any other value the new ones are appended.
      if (pressed == 1) {
        DeleteLines(false);
        for (int r = LastPairRow(); r >= 2; --r) {
          FreeGeneric(r, 5), FreeGeneric(r, 6);
          KV_DeleteTFRow(t, r);
        }
        // Leaves just row 2, cleared, as the input row that AppendRow will turn into the first
        // pair.
        BdmSetInteger(t, DMA_rowcount, 0, 2);
        KV_ClearTFRow(t, 2);
      }
    }
    const long man = ActiveManikin();
    for (const Record& rec : records) {
      const int r = AppendRow(rec.name, rec.from, rec.fromKind, rec.to, rec.toKind);
      for (int k = 0; k < 2; ++k) {
        const std::string& name = k ? rec.to : rec.from;
        std::string ind, gen;
        if ((k ? rec.toKind : rec.fromKind) == kManikin && man &&
            NameForms(name, man, &ind, &gen) == 0 && !ind.empty()) {
          SetCell(r, 2 + k, ind);
          // Stored only when the two forms differ; otherwise the shown name already serves
          // ComputeRow.
          if (ind != gen) StoreGeneric(r, 5 + k, gen);
        }
      }
      ComputeRow(r);
    }
  }
  KV_SetGUIWaitCursor(0);
  if (rc) Error(10500, path);
  return rc;
}

int KV_DistAnalysisFileSave() {
  State& s = S();
  // The profile directory is only the starting value; the buffer itself is handed to the file
  // dialog and persists between calls.
  if (!s.saveDir[0]) KV_UserProfileDir(s.saveDir, sizeof s.saveDir);
  const char* ok = KV_GetStringFromISA("TX_KV_Save");
  const char* title = KV_GetStringFromISA("TX_KV_DistAnalysisSave");
  static std::string last;
  return KV_FileSelect(
      ok ? ok : "Save", title ? title : "", 0, 0,
      [](const char* p) {
        const int rc = KV_DistAnaWriteFile(p);
        // 38 means that no path was given, so no message is shown; other failures are reported
        // with the path.
        if (rc != 0 && rc != 38) Error(rc, p);
        return rc == 0 ? 0 : 1;
      },
      s.saveDir, sizeof s.saveDir, nullptr);
}

int KV_DistAnalysisFileOpen() {
  State& s = S();
  if (!s.openDir[0]) KV_UserProfileDir(s.openDir, sizeof s.openDir);
  const char* ok = KV_GetStringFromISA("TX_KV_Open");
  const char* title = KV_GetStringFromISA("TX_KV_DistAnalysisOpen");
  return KV_FileSelect(
      ok ? ok : "Open", title ? title : "", 0, 0,
      [](const char* p) { return KV_DistAnaReadFile(p) == 0 ? 0 : 1; }, s.openDir, sizeof s.openDir,
      nullptr);
}

}  // extern "C"
