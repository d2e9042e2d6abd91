// Contact contour: directories, data files, coordinate systems and scale
// factors of the active manikin.
#include "app/vehicle/korvel_sitzt_init_process.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kSource = "korvel_sitzt_init_process.c";
constexpr int kDirSize = 256;
// A directory takes at most 255 characters plus its terminator. The full name adds a slash and a
// file name, so 255 + 1 + 29 + 1 = 286 leaves room for a file name of 29 characters behind the
// longest directory.
constexpr int kFullNameSize = 286;
constexpr double kPi = 3.14159265358979323846;

struct Dirs {
  bool known = false;
  char root[kDirSize] = {};
  char data[kDirSize] = {};
  char geometry[kDirSize] = {};
  char model[kDirSize] = {};
};
// Shared by the path functions, which fill it on first use while known is false. The paths count
// as valid only when known is true, because a failed initialisation can leave some of them already
// overwritten.
Dirs g_dirs;

struct TableEntry {
  const char* element;
  const char* part;
};
// Element names are what the kernel and the scale factor file are asked for; part names are merely
// handed out with the results. The order matters: entry i describes g_table[i], and the loops over
// both tables use the literal 9, so a new entry means changing all of these together.
const TableEntry kTable[9] = {
    {"UHW", "KTC_THORAX1"}, {"OBW", "KTC_THORAX2"}, {"BEC", "KTC_PELVIS"},
    {"OSR", "KTC_RTHIGH"},  {"OSL", "KTC_LTHIGH"},  {"VL1", "KTC_LUMBAR1"},
    {"VL2", "KTC_LUMBAR2"}, {"VL3", "KTC_LUMBAR3"}, {"VL4", "KTC_LUMBAR4"}};

// The static table: names fixed, values overwritten by each computation.
struct StaticSystem {
  int defined = 0;
  t3DPoint origin{}, xAxis{}, yAxis{}, zAxis{};
  TamberContourAxisScale scaleX{}, scaleY{}, scaleZ{};
};
// Keeps its values between calls. KTCont_process_ComputeCoordSystems writes it and
// KTCont_process_InqCoordSystems copies it out, so neither may run in parallel with the other.
StaticSystem g_table[9];

char* NewText(const char* s) { return StrNewF2(s, kSource, __LINE__); }

// Refuses text of 256 characters or more instead of cutting it, so a stored directory is complete
// and terminated. The copy length of size + 1 includes the terminator.
bool CopyDir(char* to, const std::string& from) {
  if (from.size() >= static_cast<std::size_t>(kDirSize)) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

// Folds a kernel error and an id of zero or below into 0, so callers need one test for "no active
// manikin".
long ActiveManikin() {
  long id = 0;
  if (KVS_GetActiveManikin(&id) != KVSERR_OK || id <= 0) return 0;
  return id;
}

// Returns -1 for an unknown name. Callers test for a negative value, so id 0 counts as found.
long ElementId(long manikin, const char* name) {
  long id = -1;
  if (KVS_MapName2Id(manikin, MPM_ELEMENT, name, &id) != KVSERR_OK) return -1;
  return id;
}

double Coord(const t3DPoint& p, int axis) {
  switch (axis) {
    case COORD_X:
      return p.x;
    case COORD_Y:
      return p.y;
    case COORD_Z:
      return p.z;
    default:
      return 0.0;
  }
}

// A significant line with its trailing line end removed.
bool NextLine(std::FILE* f, char* buffer, int size) {
  if (KTCont_GetFileString(f, size, buffer) != 0) return false;
  // KTCont_GetFileString reports the end of the file as a lone line end with result 0, and this
  // test turns that into false. A blank line in the middle of a file does not stop the reading,
  // since it was skipped before it got here.
  if (buffer[0] == '\n' || buffer[0] == '\0') return false;
  std::size_t n = std::strlen(buffer);
  while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
  return true;
}

// One word of a line, nothing after it but blanks.
bool OneWord(const char* line, std::string* word) {
  char w[256];
  char rest[2];
  // The second conversion is there to catch trailing text: "UHW" converts one item and passes,
  // "UHW x" converts two and fails, and an empty line converts none and fails.
  if (std::sscanf(line, "%255s %1s", w, rest) != 1) return false;
  *word = w;
  return true;
}

// The neutral record for an axis whose flag is 0 in the scale factor file: lengths of 1.0 and
// defined 0, so a scale taken from it changes nothing.
void SetAxisRecord(TamberContourAxisScale* r, int axis) {
  r->lengthA = r->lengthB = 1.0;
  r->axis = axis;
  r->midA = r->midB = t3DPoint{0, 0, 0};
  r->defined = 0;
}

}  // namespace

extern "C" {

// Frees the names and the array but not the list object, so it also serves lists on the stack. A
// count of zero or below returns at once, so the count must be set before a partly filled array is
// handed in.
void DestroyTamberContourCoordSystemsListCont(TamberContourCoordSystemsList* list) {
  if (!list || list->count <= 0) return;
  for (int i = 0; i < list->count; ++i) {
    StrFreeF2(&list->records[i].elementName, kSource, __LINE__);
    StrFreeF2(&list->records[i].partName, kSource, __LINE__);
  }
  MemFreeF2(&list->records, kSource, __LINE__);
  list->count = 0;
}

// For a list object that itself came from the memory module: the contents go first, as the records
// are reached through the object, then the object. A stack list must go to the Cont function
// instead.
int DestroyTamberContourCoordSystemsList(TamberContourCoordSystemsList** list) {
  if (!list || !*list) return 101;
  DestroyTamberContourCoordSystemsListCont(*list);
  MemFreeF2(list, kSource, __LINE__);
  return 0;
}

void DestroyTamberRefPointsListCont(TamberRefPointsList* list) {
  if (!list) return;
  // Tests the array and not the count, unlike the coordinate system list.
  // KTCont_process_TamberRefPointsInOneCoordSys can fail on its first point with the array
  // allocated and the count still 0, and the array must be freed then too.
  if (list->records) {
    for (int i = 0; i < list->count; ++i) StrFreeF2(&list->records[i].name, kSource, __LINE__);
    MemFreeF2(&list->records, kSource, __LINE__);
  }
  list->count = 0;
}

int KTCont_GetFileString(std::FILE* file, int size, char* buffer) {
  if (!file || !buffer) return 101;
  if (size <= 0) return 102;
  for (;;) {
    std::memset(buffer, ' ', static_cast<std::size_t>(size));
    buffer[0] = '\n';
    buffer[size - 1] = '\0';
    if (size == 1) return 0;
    if (!std::fgets(buffer, size, file)) {
      buffer[0] = '\n';
      buffer[1] = '\0';
      if (size == 1) buffer[0] = '\0';
      return 0;
    }
    const char c = buffer[0];
    // The first character alone decides. Lines starting with a blank, a tab, a line end or '*' are
    // skipped, so an indented value in a data file is treated as a comment and not read.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '*') continue;
    return 0;
  }
}

int KTCont_process_TamberContourInitDirs() {
  // Cleared first so that a failure leaves the directories unknown and the next path request tries
  // again.
  g_dirs.known = false;
  char value[kDirSize];
  if (EnvGet("KORVEL_SITZT", value, sizeof value) != 0) return 1;
  const std::string root = std::string(value) + "/tambercontour";
  if (!CopyDir(g_dirs.root, root) || !CopyDir(g_dirs.data, root + "/data") ||
      !CopyDir(g_dirs.geometry, root + "/geometry") || !CopyDir(g_dirs.model, root + "/model"))
    return 1;
  g_dirs.known = true;
  return 0;
}

// Hands out four separate copies of 256 characters which the caller must free. If one allocation
// fails, the copies made before it are released and 100 is returned.
int KTCont_process_TamberContourInqSubModuleDirs(char** root, char** data, char** geometry,
                                                 char** model) {
  if (!root || !data || !geometry || !model) return 101;
  if (!g_dirs.known) {
    if (int rc = KTCont_process_TamberContourInitDirs()) return rc;
  }
  char** out[4] = {root, data, geometry, model};
  const char* from[4] = {g_dirs.root, g_dirs.data, g_dirs.geometry, g_dirs.model};
  for (int i = 0; i < 4; ++i) {
    *out[i] = static_cast<char*>(MemAlloc0F2(kDirSize, kSource, __LINE__));
    if (!*out[i]) {
      for (int k = 0; k < i; ++k) MemFreeF2(out[k], kSource, __LINE__);
      return 100;
    }
    std::strcpy(*out[i], from[i]);
  }
  return 0;
}

// The buffer must hold 286 characters, since that size is assumed and not passed. A directory
// number other than data, geometry or model selects the root directory.
int KTCont_FullFileName(int directory, const char* name, char* out) {
  if (!name || !out) return 101;
  if (!g_dirs.known) {
    if (int rc = KTCont_process_TamberContourInitDirs()) return rc;
  }
  const char* dir = directory == KTCONT_DIR_DATA       ? g_dirs.data
                    : directory == KTCONT_DIR_GEOMETRY ? g_dirs.geometry
                    : directory == KTCONT_DIR_MODEL    ? g_dirs.model
                                                       : g_dirs.root;
  std::snprintf(out, kFullNameSize, "%s/%s", dir, name);
  return 0;
}

int KTCont_VectorsTo3Dmatrix(double ax, double ay, double az, double bx, double by, double bz,
                             double cx, double cy, double cz, double* m) {
  if (!m) return 101;
  MAT_MakeIdentity(m);
  // The three vectors become the columns of the rotation part, so multiplying by the local point
  // (1, 0, 0) yields the vector a. Writing them as rows would give the inverse rotation.
  m[0] = ax, m[4] = ay, m[8] = az;
  m[1] = bx, m[5] = by, m[9] = bz;
  m[2] = cx, m[6] = cy, m[10] = cz;
  return 0;
}

int KTCont_LocalToWorld(long manikin, long element, t3DPoint local, t3DPoint* out) {
  if (!out) return 101;
  t3DPoint o{}, x{}, y{}, z{};
  if (KVS_GetElementCoordSys(manikin, element, &o, &x, &y, &z) != KVSERR_OK) return 102;
  double t[16], r[16];
  MAT_MakeTranslation(t, &o.x);
  KTCont_VectorsTo3Dmatrix(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z, r);
  // Rotation has to act before translation: the local point is first turned into world directions
  // and then moved by the element's origin. The calls pass &o.x and the like as arrays of three,
  // which needs x, y and z to lie next to each other as doubles in t3DPoint.
  MAT_MulMat(t, r);
  MAT_MulMV(&out->x, t, &local.x);
  return 0;
}

int KTCont_WorldToLocal(long manikin, long element, t3DPoint world, t3DPoint* out) {
  if (!out) return 101;
  t3DPoint o{}, x{}, y{}, z{};
  if (KVS_GetElementCoordSys(manikin, element, &o, &x, &y, &z) != KVSERR_OK) return 102;
  // Inverse of KTCont_LocalToWorld without a matrix: subtract the origin, then project on the
  // axes, which requires unit axes at right angles. With origin (10, 0, 0) and axes parallel to
  // the world's, (12, 3, 0) becomes (2, 3, 0). The world point arrives by value, so out may point
  // to the caller's same variable.
  const double d[3] = {world.x - o.x, world.y - o.y, world.z - o.z};
  out->x = MAT_ScalarProduct(&x.x, d);
  out->y = MAT_ScalarProduct(&y.x, d);
  out->z = MAT_ScalarProduct(&z.x, d);
  return 0;
}

// Maps the coordinate number of the scale factor file to an axis: 2 is Y, 3 is Z, and 1 or
// anything else is X.
int KTCont_CoordNumberToAxis(int n) {
  if (n == 2) return COORD_Y;
  if (n == 3) return COORD_Z;
  return COORD_X;
}

// Adds up the first and second angles of the joints listed in the joints file and tests the two
// sums. Result 6 means the first sum is out of bounds, 7 the second; 2 and 3 report a file that
// does not open or has bad content.
int KTCont_process_CheckPosture() {
  const long manikin = ActiveManikin();
  if (!manikin) return 50;
  char path[kFullNameSize];
  if (int rc = KTCont_FullFileName(KTCONT_DIR_DATA, KTCONT_JOINTS_FILE, path)) return rc;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 2;
  char line[257];
  long count = 0;
  int rc = 0;
  if (!NextLine(f, line, sizeof line) || std::sscanf(line, "%ld", &count) != 1 || count < 1 ||
      count > 100)
    rc = 3;
  double first = 0, second = 0;
  for (long i = 0; rc == 0 && i < count; ++i) {
    std::string name;
    long id = -1;
    t3DAngle a{};
    if (!NextLine(f, line, sizeof line) || !OneWord(line, &name) ||
        KVS_MapName2Id(manikin, MPM_JOINT, name.c_str(), &id) != KVSERR_OK ||
        KVS_GetJointAngles(manikin, id, &a) != KVSERR_OK) {
      rc = 3;
      break;
    }
    first += a[0];
    second += a[1];
  }
  std::fclose(f);
  if (rc) return rc;
  // The limit applies to the size of the signed sum, so opposite angles cancel: 3.0 and -2.0 add
  // up to 1.0 and pass, while 1.5 and 1.0 add up to 2.5 and give 6.
  if (std::fabs(first) > 2.0) return 6;
  if (std::fabs(second) > 5.0) return 7;
  return 0;
}

// Element 0 leaves the points in world coordinates; another id converts them to that element's
// system. The list in out is overwritten without being freed, so pass an empty one and release it
// with DestroyTamberRefPointsListCont.
int KTCont_process_TamberRefPointsInOneCoordSys(long element, TamberRefPointsList* out) {
  if (!out) return 101;
  const long manikin = ActiveManikin();
  if (!manikin) return 50;
  tTamberRefPointList points{};
  if (KVS_CalcTamberReferencePoints(manikin, &points) != KVSERR_OK) return 30;
  // The kernel's list is separate from the result, so each exit after the kernel call has to run
  // this once.
  auto freeKernel = [&points] {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_TAMBER_REFPOINTS);
  };
  out->count = 0;
  out->records = nullptr;
  if (points.count > 0) {
    out->records = static_cast<TamberRefPoint*>(MemAlloc0F2(
        sizeof(TamberRefPoint) * static_cast<std::size_t>(points.count), kSource, __LINE__));
    if (!out->records) {
      freeKernel();
      return 100;
    }
  }
  for (int i = 0; i < points.count; ++i) {
    t3DPoint p = points.points[i].coords;
    if (element != 0 && KTCont_WorldToLocal(manikin, element, p, &p) != 0) {
      freeKernel();
      DestroyTamberRefPointsListCont(out);
      return 30;
    }
    TamberRefPoint& r = out->records[i];
    r.element = element;
    r.name = NewText(points.points[i].name ? points.points[i].name : "");
    if (!r.name) {
      freeKernel();
      DestroyTamberRefPointsListCont(out);
      return 100;
    }
    r.x = p.x, r.y = p.y, r.z = p.z;
    // The count grows only after a record is complete, so the cleanup after a failure visits
    // records whose names are set.
    out->count = i + 1;
  }
  freeKernel();
  return 0;
}

// Reads two point names, one per line, and converts both points to the element's local system. On
// failure it closes the file itself, so the caller must return without touching the file again.
int KTCont_MeasurePointPair(std::FILE* file, long manikin, long element, int axis, t3DPoint* mid,
                            double* length) {
  t3DPoint p[2];
  for (int k = 0; k < 2; ++k) {
    char line[257];
    std::string name;
    long id = -1;
    // A name is looked up as a joint first and as a skin point only if that fails, so a joint wins
    // when both kinds share a name.
    if (!NextLine(file, line, sizeof line) || !OneWord(line, &name) ||
        (KVS_MapName2Id(manikin, MPM_JOINT, name.c_str(), &id) != KVSERR_OK &&
         KVS_MapName2Id(manikin, MPM_SKINPOINT, name.c_str(), &id) != KVSERR_OK)) {
      std::fclose(file);
      return 5;
    }
    t3DPoint w{};
    if (KVS_GetBodyPointCoords(manikin, id, &w) != KVSERR_OK ||
        KTCont_WorldToLocal(manikin, element, w, &p[k]) != 0) {
      std::fclose(file);
      return 5;
    }
  }
  *mid = p[0];
  MAT_MiddlePoint(&mid->x, &mid->x, &p[1].x);
  *length += Coord(p[0], axis) - Coord(p[1], axis);
  return 0;
}

// Looks up one entry in the file for the manikin's gender and fills the three axis records from
// it. The records may be partly written when the result is not 0, so use them only after 0. Result
// 5 covers bad content as well as a name that is not in the file.
int KTCont_ReadScaleFactors(const char* name, TamberContourAxisScale* x, TamberContourAxisScale* y,
                            TamberContourAxisScale* z) {
  if (!name || !x || !y || !z) return 101;
  TamberContourAxisScale* rec[3] = {x, y, z};
  const int own[3] = {COORD_X, COORD_Y, COORD_Z};
  for (TamberContourAxisScale* r : rec) {
    r->lengthA = r->lengthB = 0;
    r->defined = 0;
  }
  const long manikin = ActiveManikin();
  if (!manikin) return 102;
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return 102;
  // The state record brings a string that has to be released; only the gender is needed here, so
  // it goes at once, before the many exits below.
  kvsFreeString(&state.shoeModel);
  const char* file = state.gender == GENDER_MAN     ? KTCONT_SCALEF_MAN_FILE
                     : state.gender == GENDER_WOMAN ? KTCONT_SCALEF_WOMAN_FILE
                                                    : nullptr;
  if (!file) return 102;
  char path[kFullNameSize];
  if (int rc = KTCont_FullFileName(KTCONT_DIR_DATA, file, path)) return rc;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 4;
  char line[257];
  long entries = 0;
  if (!NextLine(f, line, sizeof line) || std::sscanf(line, "%ld", &entries) != 1) {
    std::fclose(f);
    return 5;
  }
  for (long e = 0; e < entries; ++e) {
    std::string entry;
    if (!NextLine(f, line, sizeof line) || !OneWord(line, &entry)) break;
    long element = ElementId(manikin, entry.c_str());
    const bool isElement = element >= 0;
    int flags[3];
    char extra[2];
    if (!NextLine(f, line, sizeof line) ||
        std::sscanf(line, "%d %d %d %1s", &flags[0], &flags[1], &flags[2], extra) != 3) {
      std::fclose(f);
      return 5;
    }
    for (int flag : flags) {
      if (flag != 0 && flag != 1) {
        std::fclose(f);
        return 5;
      }
    }
    // Compares at most seven characters, including the terminator of shorter names: "VL1" does not
    // match "VL10", but two names that agree in their first seven characters do.
    if (std::strncmp(entry.c_str(), name, 7) != 0) {
      // An axis with flag 1 takes four point names and a coordinate number, thus 5 lines, plus a
      // line naming the measuring element when the entry itself is no element. Flags 1 0 1
      // therefore skip 10 or 12 lines. A change to the entry layout must be made here as well as
      // in the reading loop below.
      const int skip = (flags[0] + flags[1] + flags[2]) * (isElement ? 5 : 6);
      for (int k = 0; k < skip; ++k) {
        if (!NextLine(f, line, sizeof line)) {
          std::fclose(f);
          return 5;
        }
      }
      continue;
    }
    for (int a = 0; a < 3; ++a) {
      TamberContourAxisScale* r = rec[a];
      if (!flags[a]) {
        SetAxisRecord(r, own[a]);
        continue;
      }
      long measuring = element;
      if (!isElement) {
        std::string en;
        if (!NextLine(f, line, sizeof line) || !OneWord(line, &en) ||
            (measuring = ElementId(manikin, en.c_str())) < 0) {
          std::fclose(f);
          return 5;
        }
      }
      // KTCont_MeasurePointPair adds to the length it is given, so both must start at zero.
      r->lengthA = r->lengthB = 0;
      // If the first pair fails, the || skips the second call, which would otherwise read from a
      // closed file.
      if (KTCont_MeasurePointPair(f, manikin, measuring, own[a], &r->midA, &r->lengthA) ||
          KTCont_MeasurePointPair(f, manikin, measuring, own[a], &r->midB, &r->lengthB))
        return 5;  // the file is closed
      int n = 0;
      if (!NextLine(f, line, sizeof line) || std::sscanf(line, "%d", &n) != 1) {
        std::fclose(f);
        return 5;
      }
      // The lengths were measured along the record's own axis, but this axis, along which a point
      // is later placed between midA and midB, comes from the file and may be a different one.
      r->axis = KTCont_CoordNumberToAxis(n);
      r->defined = 1;
    }
    for (TamberContourAxisScale* r : rec) {
      // The measured differences carry the sign of the order in which the points are named; a
      // length must not depend on that.
      r->lengthA = std::fabs(r->lengthA);
      r->lengthB = std::fabs(r->lengthB);
    }
    std::fclose(f);
    return 0;
  }
  std::fclose(f);
  return 5;
}

// Builds five systems along a bent chain from KT_S1 to KT_T12, worked out in the local system of
// BEC and then converted to world. Index 4 is next to KT_S1 and index 0, T12, is the far end. On
// success the caller owns the array and its names.
int KTCont_ComputeLumbarCoordSystems(TamberContourCoordSys** out, int* count) {
  if (!out || !count) return 101;
  *count = 0;
  const long manikin = ActiveManikin();
  if (!manikin) return 50;
  const long bec = ElementId(manikin, "BEC");
  if (bec < 0) return 32;
  TamberRefPointsList points{};
  if (int rc = KTCont_process_TamberRefPointsInOneCoordSys(bec, &points)) return rc;
  t3DPoint o{}, bx{}, by{}, bz{};
  if (KVS_GetElementCoordSys(manikin, bec, &o, &bx, &by, &bz) != KVSERR_OK) {
    DestroyTamberRefPointsListCont(&points);
    return 32;
  }
  double tlcMin = 0, tlcMax = 0, tlc = 0;
  long tlcState = 0;
  if (KVS_GetTLCData(manikin, &tlcMin, &tlcMax, &tlc, &tlcState) != KVSERR_OK) {
    DestroyTamberRefPointsListCont(&points);
    return 31;
  }
  // A quarter of the kernel's angle, converted from degrees to radians: 20 gives 5 degrees, about
  // 0.0873.
  const double alpha = tlc * 0.25 * kPi / 180.0;
  const TamberRefPoint* t = nullptr;
  const TamberRefPoint* s = nullptr;
  for (int i = 0; i < points.count; ++i) {
    if (std::strcmp(points.records[i].name, "KT_T12") == 0) t = &points.records[i];
    if (std::strcmp(points.records[i].name, "KT_S1") == 0) s = &points.records[i];
  }
  if (!t || !s) {
    DestroyTamberRefPointsListCont(&points);
    return 30;
  }
  // t and s point into the list's records, so the coordinates are copied before the list is freed.
  const t3DPoint T{t->x, t->y, t->z}, S{s->x, s->y, s->z};
  DestroyTamberRefPointsListCont(&points);

  auto* rec = static_cast<TamberContourCoordSys*>(
      MemAlloc0F2(sizeof(TamberContourCoordSys) * 5, kSource, __LINE__));
  if (!rec) return 100;
  // Wraps the array so that the list function can clean up after a failure. The count is 5 from
  // the start, which works because the allocation is zeroed and names not yet set are null.
  TamberContourCoordSystemsList list{5, rec};
  const char* names[5] = {"T12", "VL1", "VL2", "VL3", "VL4"};
  for (int k = 0; k < 5; ++k) {
    rec[k].elementName = NewText(names[k]);
    rec[k].partName = NewText("");
    if (!rec[k].elementName || !rec[k].partName) {
      DestroyTamberContourCoordSystemsListCont(&list);
      return 100;
    }
  }
  const double d[3] = {T.x - S.x, T.y - S.y, T.z - S.z};
  const double L = MAT_VectorLen(d);
  double step[3];
  MAT_ScalarTimesVector(step, 1.0 / 5.0, d);
  t3DPoint origin[5];
  double p[3] = {0, 0, 0};
  // Runs from KT_S1 upwards and adds up the steps, the lowest turned the most. With alpha at 5
  // degrees the steps turn by 25, 20, 15, 10 and 5 degrees, so the line curves. Each point is
  // relative to KT_S1 and builds on the one before, so the order cannot be reversed.
  for (int k = 4; k >= 0; --k) {
    double rz[16], v[3];
    MAT_MakeRotz(rz, (k + 1) * alpha);
    MAT_MulMDirV(v, rz, step);
    MAT_VecAdd(&origin[k].x, p, v);
    std::memcpy(p, &origin[k].x, sizeof p);
  }
  // The turned steps leave the chain's end off the straight line between the two points. This
  // angle is the deviation, and the rotation below takes it back, against the direction of the
  // bend, hence the sign change for a positive angle.
  double beta = std::fabs(MAT_Angle(d, &origin[0].x));
  // A zero-length vector has no angle; the chain then stays unturned.
  if (std::isnan(beta)) beta = 0;
  if (tlc > 0) beta = -beta;
  double rb[16];
  MAT_MakeRotz(rb, beta);
  for (t3DPoint& q : origin) MAT_MulMDirV(&q.x, rb, &q.x);
  const double len0 = MAT_VectorLen(&origin[0].x);
  // A bent chain of equal steps ends closer to its start than a straight one, so it is stretched
  // to the length L. If the end is 96 away and L is 100, the factor is about 1.042. An end at zero
  // distance keeps factor 1 to avoid a division by zero.
  const double f = len0 == 0 ? 1.0 : L / len0;
  t3DPoint prev = S;
  for (int k = 4; k >= 0; --k) {
    t3DPoint local{f * origin[k].x + S.x, f * origin[k].y + S.y, f * origin[k].z + S.z};
    t3DPoint w{}, wp{};
    int rc = KTCont_LocalToWorld(manikin, bec, local, &w);
    if (!rc) rc = KTCont_LocalToWorld(manikin, bec, prev, &wp);
    if (rc) {
      DestroyTamberContourCoordSystemsListCont(&list);
      return rc;
    }
    TamberContourCoordSys& c = rec[k];
    // The x axis points from the previous origin to this one, in world coordinates, starting from
    // KT_S1 itself for VL4. This is why prev is updated only at the end of the pass.
    c.xAxis = {w.x - wp.x, w.y - wp.y, w.z - wp.z};
    MAT_NormalizeVector(&c.xAxis.x);
    c.zAxis = bz;
    // z cross x gives a right-handed system: x = (1, 0, 0) and z = (0, 0, 1) yield y = (0, 1, 0).
    // The result is normalised because x and z need not be exactly at right angles.
    MAT_CrossProduct(&c.yAxis.x, &c.zAxis.x, &c.xAxis.x);
    MAT_NormalizeVector(&c.yAxis.x);
    // All five names, T12 included, need an entry in the scale factor file; one without it ends
    // the whole computation with that result.
    rc = KTCont_ReadScaleFactors(c.elementName, &c.scaleX, &c.scaleY, &c.scaleZ);
    if (rc) {
      DestroyTamberContourCoordSystemsListCont(&list);
      return rc;
    }
    const double ls = MAT_VectorLen(step);
    // Replaces the file's x and y lengths by a fifth of the distance between the two points, the
    // same at both ends, so the scale is constant along the axis: 150 gives 30. The z lengths stay
    // as read.
    c.scaleX.lengthA = c.scaleX.lengthB = ls;
    c.scaleY.lengthA = c.scaleY.lengthB = ls;
    prev = local;
    c.origin = w;
    c.defined = 1;
  }
  *out = rec;
  *count = 5;
  return 0;
}

int KTCont_process_ComputeCoordSystems() {
  const long manikin = ActiveManikin();
  if (!manikin) return 50;
  for (int i = 0; i < 9; ++i) {
    const long element = ElementId(manikin, kTable[i].element);
    if (element < 0) continue;
    StaticSystem& s = g_table[i];
    if (KVS_GetElementCoordSys(manikin, element, &s.origin, &s.xAxis, &s.yAxis, &s.zAxis) !=
        KVSERR_OK)
      return 30;
    if (int rc = KTCont_ReadScaleFactors(kTable[i].element, &s.scaleX, &s.scaleY, &s.scaleZ))
      return rc;
    s.defined = 1;
  }
  TamberContourCoordSys* lumbar = nullptr;
  int count = 0;
  // Must follow the element loop, because its values for VL1 to VL4 replace anything stored there.
  // The fifth record, T12, matches no table entry and is dropped.
  if (int rc = KTCont_ComputeLumbarCoordSystems(&lumbar, &count)) return rc;
  for (int k = 0; k < count; ++k) {
    for (int i = 0; i < 9; ++i) {
      if (std::strcmp(lumbar[k].elementName, kTable[i].element) != 0) continue;
      StaticSystem& s = g_table[i];
      s.defined = lumbar[k].defined;
      s.origin = lumbar[k].origin;
      s.xAxis = lumbar[k].xAxis;
      s.yAxis = lumbar[k].yAxis;
      s.zAxis = lumbar[k].zAxis;
      s.scaleX = lumbar[k].scaleX;
      s.scaleY = lumbar[k].scaleY;
      s.scaleZ = lumbar[k].scaleZ;
    }
  }
  // The table has copied the values it needs, so the temporary records and their names can go.
  TamberContourCoordSystemsList list{count, lumbar};
  DestroyTamberContourCoordSystemsListCont(&list);
  return 0;
}

// Recomputes the systems for the current posture on each call and returns an independent copy,
// which the caller frees. On failure the list stays empty, as it is assigned only after the last
// record is complete.
int KTCont_process_InqCoordSystems(TamberContourCoordSystemsList* out) {
  if (!out) return 101;
  out->count = 0;
  out->records = nullptr;
  if (int rc = KTCont_process_ComputeCoordSystems()) return rc;
  auto* rec = static_cast<TamberContourCoordSys*>(
      MemAlloc0F2(sizeof(TamberContourCoordSys) * 9, kSource, __LINE__));
  if (!rec) return 100;
  TamberContourCoordSystemsList list{9, rec};
  for (int i = 0; i < 9; ++i) {
    TamberContourCoordSys& r = rec[i];
    r.elementName = NewText(kTable[i].element);
    r.partName = NewText(kTable[i].part);
    if (!r.elementName || !r.partName) {
      DestroyTamberContourCoordSystemsListCont(&list);
      return 100;
    }
    const StaticSystem& s = g_table[i];
    // Copied along with the values, so callers must check it before using the axes: a table entry
    // that was never computed has defined 0 and zero vectors.
    r.defined = s.defined;
    r.origin = s.origin;
    r.xAxis = s.xAxis;
    r.yAxis = s.yAxis;
    r.zAxis = s.zAxis;
    r.scaleX = s.scaleX;
    r.scaleY = s.scaleY;
    r.scaleZ = s.scaleZ;
  }
  *out = list;
  return 0;
}

}  // extern "C"
