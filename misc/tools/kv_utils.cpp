/*
 * Converts points and vectors to and from text, reads marker files, translates names and
 * coordinates through the kernel, and writes the model data export. The text functions for points
 * and vectors are thin layers over ValuesToString and StringToValues, and the two coordinate
 * conversions share ElementFrame. Marker reading fills a tMarkerList that
 * KVutils_CorrectVORDAXGlobalCoords can then rotate in place and KVutils_DestroyMarkerListCont
 * empties. The export collects its sections in memory with ModelDataWriter and writes the file
 * only once the requested sections have succeeded. Strings handed out through char** parameters
 * are allocated here or by the kernel and belong to the caller.
 */
#include "misc/tools/kv_utils.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/filestat.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/str.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kNullPointer = 3000;       // KVSERR_NULL_POINTER
constexpr int kInvalidParameter = 3002;  // KVSERR_INVALID_PARAMETER
constexpr int kNotEnoughSpace = 3007;    // KVSERR_NOT_ENOUGH_SPACE

// Formats the values into one text: the first part may take `first_room`
// characters, every further part (with its ", ") `room` characters.
int ValuesToString(const double* values, int n, std::size_t first_room, std::size_t room,
                   char** text, int decimals) {
  std::string out;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    // Two characters of each further part go to its ", ". For a 3D vector that means 21 characters
    // for the first number and 17 for each other one, at most 21 + 19 + 19 = 59 in all.
    const std::size_t size = i == 0 ? first_room : room - 2;
    std::vector<char> part(size + 1);
    if (StrFromDoubleDP(part.data(), part.size(), values[i], decimals) != 0) {
      // A number that does not fit ends the loop, but the caller still receives the text of the
      // numbers before it, together with the error code.
      result = kNotEnoughSpace;
      break;
    }
    if (i > 0) out += ", ";
    out += part.data();
  }
  *text = StrNewF2(out.c_str(), __FILE__, __LINE__);
  return result;
}

// Reads exactly n numbers; false for any text outside the rule.
bool ParseNumbers(const char* text, int n, double* values) {
  const std::size_t length = std::strlen(text);
  // The shortest valid texts are "1,2,3" with five characters and "1,2" with three, so anything up
  // to 4 or 2 characters is refused at once.
  if (length <= static_cast<std::size_t>(n == 3 ? 4 : 2)) return false;
  const char* p = text;
  for (int i = 0; i < n; ++i) {
    // Tracks whether a space or comma stands before this number; the first one needs none. Spaces,
    // one comma, or a comma with spaces around it count as one separator, so "1 , 2" passes and
    // "1,,2" does not.
    bool separated = i == 0;
    while (*p == ' ') {
      ++p;
      separated = true;
    }
    if (*p == ',') {
      if (i == 0) return false;
      ++p;
      separated = true;
      while (*p == ' ') ++p;
      if (*p == ',') return false;
    }
    const char* start = p;
    if (*p == '-') {
      // A minus sign must be followed directly by a digit, so "-5" is accepted while "-.5" and "-
      // 5" are refused.
      if (!separated || !std::isdigit(static_cast<unsigned char>(p[1]))) return false;
      ++p;
    }
    while (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.') ++p;
    const std::size_t size = static_cast<std::size_t>(p - start);
    // The sign and the decimal point count towards the nine characters. Size 0 catches text that
    // ends too early as well as a character that cannot start a number.
    if (size == 0 || size > 9) return false;
    if (!separated) return false;
    const std::string number(start, size);
    // The scan above lets several points through, as in "1.2.3", and leaves the verdict on such
    // text to StrToDouble.
    if (StrToDouble(number.c_str(), &values[i]) != 0) return false;
    // A number must end at a space, a comma or the end of the text, which refuses exponents: "1e5"
    // stops at the e.
    if (*p != '\0' && *p != ' ' && *p != ',') return false;
  }
  while (*p == ' ') ++p;
  // Anything left after the last number makes the whole text invalid, including a trailing comma
  // or a further number.
  return *p == '\0';
}

int StringToValues(const char* text, int n, double* out) {
  // Parsing goes into a local array, so a text that fails at its second number yields all zeros
  // and never a mixture of read and unread values.
  double values[3] = {0, 0, 0};
  const bool ok = ParseNumbers(text, n, values);
  for (int i = 0; i < n; ++i) out[i] = ok ? values[i] : 0.0;
  return ok ? 0 : kInvalidParameter;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  // The carriage return is a separator too, so lines of files with CRLF endings give the same
  // tokens.
  const char* separators = " \t\r\n";
  while (true) {
    i = line.find_first_not_of(separators, i);
    if (i == std::string::npos) break;
    const std::size_t end = line.find_first_of(separators, i);
    tokens.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    if (end == std::string::npos) break;
    i = end;
  }
  return tokens;
}

bool IsInteger(const std::string& token) {
  std::int32_t value = 0;
  return StrToLong(token.c_str(), &value) == 0;
}

bool ReadDouble(const std::vector<std::string>& t, std::size_t i, double& value) {
  // The bounds test comes first, so an absent token counts as a failed read and callers need no
  // length check of their own.
  return i < t.size() && StrToDouble(t[i].c_str(), &value) == 0;
}

char* Upper(const std::string& s) {
  std::string u = s;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // plain char can produce for non-ASCII letters.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return StrNewF2(u.c_str(), __FILE__, __LINE__);
}

template <class T>
T* AllocArray(int n) {
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * static_cast<std::size_t>(n), __FILE__, __LINE__));
}

}  // namespace

extern "C" {

int VectorToString(const t3DVector* vector, char** text, int decimals) {
  if (vector == nullptr || text == nullptr) return kNullPointer;
  const double values[3] = {vector->x, vector->y, vector->z};
  return ValuesToString(values, 3, 59 - 19 - 19, 19, text, decimals);
}

int PointToString(const t3DPoint* point, char** text, int decimals) {
  return VectorToString(point, text, decimals);
}

int Vector2DToString(double x, double y, char** text, int decimals) {
  if (text == nullptr) return kNullPointer;
  const double values[2] = {x, y};
  return ValuesToString(values, 2, 39 - 19, 19, text, decimals);
}

int Point2DToString(const t2DPointD* point, char** text, int decimals) {
  if (point == nullptr || text == nullptr) return kNullPointer;
  return Vector2DToString(point->x, point->y, text, decimals);
}

int StringToVector(const char* text, t3DVector* vector) {
  if (text == nullptr || vector == nullptr) return kNullPointer;
  double values[3];
  // The vector is assigned even when parsing fails, and is then zero; a caller that wants to keep
  // its old value must check the result and hold a copy.
  const int result = StringToValues(text, 3, values);
  *vector = {values[0], values[1], values[2]};
  return result;
}

int StringToPoint(const char* text, t3DPoint* point) { return StringToVector(text, point); }

int StringToVector2D(const char* text, double* x, double* y) {
  if (text == nullptr || x == nullptr || y == nullptr) return kNullPointer;
  double values[2];
  const int result = StringToValues(text, 2, values);
  *x = values[0];
  *y = values[1];
  return result;
}

int StringToPoint2D(const char* text, t2DPointD* point) {
  if (point == nullptr) return kNullPointer;
  return StringToVector2D(text, &point->x, &point->y);
}

// Frees what the list holds but not the list structure itself. The list must be zeroed or validly
// filled beforehand, since its pointers and count are taken as they are.
int KVutils_DestroyMarkerListCont(tMarkerList* list) {
  if (list == nullptr) {
    std::printf("ERROR: null-pointer given as parameter!\n");
    return 3;
  }
  // Runs over the full count, so it also visits entries that a reading broken off halfway has not
  // filled yet.
  for (int i = 0; i < list->count; ++i) {
    if (list->markerNames != nullptr) StrFreeF2(&list->markerNames[i], __FILE__, __LINE__);
    if (list->elementNames != nullptr) StrFreeF2(&list->elementNames[i], __FILE__, __LINE__);
  }
  MemFreeF2(&list->markerNames, __FILE__, __LINE__);
  MemFreeF2(&list->elementNames, __FILE__, __LINE__);
  MemFreeF2(&list->localCoords, __FILE__, __LINE__);
  MemFreeF2(&list->globalCoords, __FILE__, __LINE__);
  // Clearing the structure removes the old pointers and sets the count to 0, and drops the stored
  // rotation angles and centre too.
  std::memset(list, 0, sizeof *list);
  return 0;
}

// Works in two passes over the tokenised lines: the first counts marker lines to size the arrays,
// the second fills them and finds the posture name. Returns 0 on success, 3 for a null argument, 8
// when memory runs out and 1 for the other failures. The list stays untouched until the file is
// known to contain a marker line; later failures leave it empty.
int KVutils_ReadVordaxMRKFile(const char* directory, const char* name, tMarkerList* list,
                              char** posture_file) {
  if (directory == nullptr || name == nullptr || list == nullptr || posture_file == nullptr) {
    std::printf("ERROR! Argument is null pointer\n");
    return 3;
  }
  std::string path = std::string(directory) + "/" + name + ".mrk";
  // The path is cut to 256 characters before the existence test, so a longer one is looked up
  // under its shortened name.
  if (path.size() > 256) path.resize(256);
  if (!FileExists(path.c_str())) {
    std::printf("ERROR: file %s does not exist!\n", path.c_str());
    return 1;
  }
  if (access(path.c_str(), R_OK) != 0) {
    std::printf("ERROR: file %s. Permission denied!\n", path.c_str());
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::printf(" Error opening file %s\n", name);
    return 1;
  }
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 299) line.resize(299);  // longer lines are cut
    // A line is text: a NUL byte ends it.  Otherwise a name whose bytes
    // begin with NUL would pass the checks here and be handed out empty.
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    lines.push_back(Tokens(line));
  }
  int count = 0;
  // A marker line is recognised by an integer as its first token; this must stay the same test as
  // in the second pass, or the arrays could be too small for what is stored.
  for (const auto& t : lines)
    if (!t.empty() && IsInteger(t[0])) ++count;
  if (count == 0) {
    std::printf(" Error: file %s contains no data!\n", path.c_str());
    return 1;
  }
  // The previous content is released only now, so a list passed in for the first time must already
  // be zeroed.
  KVutils_DestroyMarkerListCont(list);
  list->markerNames = AllocArray<char*>(count);
  list->elementNames = AllocArray<char*>(count);
  list->localCoords = AllocArray<t3DPoint>(count);
  list->globalCoords = AllocArray<t3DPoint>(count);
  list->count = count;
  if (list->markerNames == nullptr || list->elementNames == nullptr ||
      list->localCoords == nullptr || list->globalCoords == nullptr) {
    std::printf("ERROR: Out of memory!\n");
    KVutils_DestroyMarkerListCont(list);
    return 8;
  }
  auto fail = [&]() {
    KVutils_DestroyMarkerListCont(list);
    return 1;
  };
  std::string posture;
  bool posture_read = false;
  int filled = 0;
  for (const auto& t : lines) {
    if (t.empty()) continue;
    // If several posture lines occur, the last one wins. The name is a single token, so it ends at
    // the first blank.
    if (t[0] == "posture:") {
      if (t.size() < 2) {
        std::printf("Error reading posture file name!\n");
        std::printf("File %s!\n", path.c_str());
        return fail();
      }
      posture = t[1];
      posture_read = true;
      continue;
    }
    if (!IsInteger(t[0])) continue;
    std::int32_t number = 0;
    StrToLong(t[0].c_str(), &number);
    double v[6];
    // Holds the message of the first problem and doubles as the flag that stops further checks.
    // Every text assigned here must contain exactly one %ld, because it is used as the format for
    // the marker number below.
    const char* error = nullptr;
    for (int i = 0; i < 6 && error == nullptr; ++i)
      if (!ReadDouble(t, 1 + static_cast<std::size_t>(i), v[i]))
        error = i < 3 ? "Error reading local coordinates of marker %ld!\n"
                      : "Error reading global coordinates of marker %ld!\n";
    // The tokens of a marker line are the number, three local and three global coordinates, the
    // marker name at index 7 and the element name at index 8. Further tokens are ignored.
    if (error == nullptr && t.size() < 8) error = "Error reading name of marker %ld!\n";
    if (error == nullptr && t.size() < 9)
      error = "Error reading element name marker %ld belong to!\n";
    if (error != nullptr) {
      std::printf(error, static_cast<long>(number));
      std::printf("Marker %ld was skipped!\n", static_cast<long>(number));
      continue;
    }
    list->localCoords[filled] = {v[0], v[1], v[2]};
    list->globalCoords[filled] = {v[3], v[4], v[5]};
    // Marker names are stored in upper case, while element names keep the spelling of the file.
    list->markerNames[filled] = Upper(t[7]);
    list->elementNames[filled] = StrNewF2(t[8].c_str(), __FILE__, __LINE__);
    if (list->markerNames[filled] == nullptr || list->elementNames[filled] == nullptr) {
      std::printf("ERROR: Out of memory!\n");
      KVutils_DestroyMarkerListCont(list);
      return 8;
    }
    // Advances only for a complete marker, so a skipped line leaves no gap between the stored
    // ones.
    ++filled;
  }
  if (!posture_read) {
    std::printf("ERROR: posture file name couldn't be read! File %s\n", path.c_str());
    return fail();
  }
  // The name is cut at the first ".pos" wherever it occurs, so "walk.pos" becomes "walk" and is
  // then handed out as "WALK". The search is case-sensitive: "walk.POS" is refused.
  const std::size_t ext = posture.find(".pos");
  if (ext == std::string::npos) {
    std::printf("Markerfile %s\n", path.c_str());
    std::printf("ERROR:Extension of the file (%s) is incorrect! \n", posture.c_str());
    std::printf("Expected (%s)! \n", ".pos");
    return fail();
  }
  posture.resize(ext);
  if (posture.empty()) {
    std::printf("Markerfile %s\n", path.c_str());
    std::printf("ERROR:Posture file name ( ) is incorrect!\n");
    return fail();
  }
  *posture_file = Upper(posture);
  if (*posture_file == nullptr) {
    KVutils_DestroyMarkerListCont(list);
    return 8;
  }
  return 0;
}

// Rotates the global coordinates in place about the centre, with angles in degrees. Because the
// coordinates are overwritten, a second call turns the points further instead of starting from the
// values read.
int KVutils_CorrectVORDAXGlobalCoords(tMarkerList* list, const double* angles,
                                      const double* centre) {
  if (list == nullptr || angles == nullptr || centre == nullptr) {
    std::printf("ERROR! Argument is null pointer\n");
    return 3;
  }
  const double pi = 3.141592653589793;
  // The list records the angles and centre of the latest call only, not the sum of several.
  for (int i = 0; i < 3; ++i) {
    list->rotationAngles[i] = angles[i];
    list->rotationCentre[i] = centre[i];
  }
  const double ax = angles[0] * pi / 180, ay = angles[1] * pi / 180, az = angles[2] * pi / 180;
  for (int i = 0; i < list->count; ++i) {
    t3DPoint& p = list->globalCoords[i];
    // The centre becomes the origin for the three rotations and is added back at the end.
    double x = p.x - centre[0], y = p.y - centre[1], z = p.z - centre[2];
    // About x, then y, then z.
    double t = std::cos(ax) * y - std::sin(ax) * z;
    z = std::sin(ax) * y + std::cos(ax) * z;
    y = t;
    t = std::cos(ay) * x + std::sin(ay) * z;
    z = -std::sin(ay) * x + std::cos(ay) * z;
    x = t;
    t = std::cos(az) * x - std::sin(az) * y;
    y = std::sin(az) * x + std::cos(az) * y;
    x = t;
    p = {x + centre[0], y + centre[1], z + centre[2]};
  }
  return 0;
}

int KVutils_MapModCodStr2ModStruct(const char* code, int* sex, int* model_base) {
  if (code == nullptr || sex == nullptr || model_base == nullptr) {
    std::printf("ERROR: null pointer given as parameter!\n");
    return 3;
  }
  // The length test also guarantees that code[5] exists. A code of another length leaves both
  // outputs unchanged.
  if (std::strlen(code) != 8) {
    std::printf("ERROR: Die Laenge der Modelstruktur (%s) ist inkorrekt!\n", code);
    return 1;
  }
  *model_base = std::strncmp(code, "m0597", 5) == 0 ? 21283 : 21280;
  // Only the sixth character decides the sex value; any letter other than m, f or k falls into the
  // default and is not an error.
  switch (code[5]) {
    case 'm':
      *sex = 20561;
      break;
    case 'f':
      *sex = 20562;
      break;
    case 'k':
      *sex = 20563;
      break;
    default:
      *sex = 20564;
  }
  return 0;
}

}  // extern "C"

// Tells whether a name is generic or individual and hands out its counterpart. Returns 0 with a
// counterpart, 1 for a generic name without an individual one, 2 when the generic name cannot be
// found, and 3 for null outputs or other kernel failures.
extern "C" int GenOrIndName(long manikin_id, const char* name, long map_type, long* name_kind,
                            char** other_name) {
  if (name_kind == nullptr || other_name == nullptr) return 3;
  *name_kind = 0;
  *other_name = nullptr;
  long id = 0;
  const long found = KVS_MapName2Id(manikin_id, map_type, name, &id);
  if (found != KVSERR_OK) {
    // A skin surface the kernel does not know is not treated as an error: it counts as generic and
    // its counterpart is an empty string, which the caller owns like any other.
    if (map_type == MPM_SKIN_SURFACE && found == KVSERR_NO_SUCH_SKIN_SURF) {
      *name_kind = OF_GENERIC;
      *other_name = StrNewF2("", __FILE__, __LINE__);
      return 0;
    }
    return 3;
  }
  char* generic = nullptr;
  if (KVS_MapId2Name(manikin_id, map_type, id, OF_GENERIC, &generic) != KVSERR_OK) return 2;
  // A difference from the generic name means the caller gave the individual one. The generic
  // string then passes to the caller and must not be freed here.
  if (std::strcmp(name, generic) != 0) {
    *name_kind = OF_INDIVIDUAL;
    *other_name = generic;
    return 0;
  }
  StrFreeF2(&generic, __FILE__, __LINE__);
  *name_kind = OF_GENERIC;
  const long individual = KVS_MapId2Name(manikin_id, map_type, id, OF_INDIVIDUAL, other_name);
  if (individual == KVSERR_OK) return 0;
  *other_name = nullptr;
  // An absent individual name is an expected outcome and gets its own code, 1, with name_kind
  // already set to generic.
  return individual == KVSERR_UNKNOWN_NAME || individual == KVSERR_INDIVIDUAL_NAME_NOT_FOUND ? 1
                                                                                             : 3;
}

namespace {

// The element's frame as a matrix: the axes in columns 0-2, the origin in
// column 3.  The kernel's code, or KVSERR_OK.
long ElementFrame(long manikin_id, long element_id, double frame[16]) {
  t3DPoint origin{};
  t3DVector axes[3]{};
  const long result =
      KVS_GetElementCoordSys(manikin_id, element_id, &origin, &axes[0], &axes[1], &axes[2]);
  if (result != KVSERR_OK) {
    std::printf("ERROR <%ld> in KVS_GetElementCoordSys\n", result);
    return result;
  }
  const double at[3] = {origin.x, origin.y, origin.z};
  // The matrix is stored row by row, so the components of one axis lie four places apart and the
  // origin lands in elements 3, 7 and 11. KVutils_CoordGlobal2Local reads the elements by this
  // layout.
  for (int c = 0; c < 3; ++c) {
    frame[c] = axes[c].x;
    frame[4 + c] = axes[c].y;
    frame[8 + c] = axes[c].z;
  }
  for (int r = 0; r < 3; ++r) frame[4 * r + 3] = at[r];
  frame[12] = frame[13] = frame[14] = 0.0;
  frame[15] = 1.0;
  return KVSERR_OK;
}

}  // namespace

// Returns 3 for a null argument, 10 for a manikin id below 1 and 1 when the kernel gives no frame;
// global is written only on success.
extern "C" int KVutils_CoordLocal2Global(long manikin_id, long element_id, const t3DPoint* local,
                                         t3DPoint* global) {
  if (local == nullptr || global == nullptr) {
    std::printf("ERROR! Argument is null pointer\n");
    return 3;
  }
  if (manikin_id < 1) {
    std::printf("ERROR: no active manikin!\n");
    return 10;
  }
  double frame[16];
  if (ElementFrame(manikin_id, element_id, frame) != KVSERR_OK) return 1;
  const double p[3] = {local->x, local->y, local->z};
  double r[3];
  // Computes origin + x * first axis + y * second axis + z * third axis. With the origin at (10,
  // 0, 0) and the first axis along global y, local (1, 0, 0) becomes (10, 1, 0).
  MAT_MulMV(r, frame, p);
  *global = t3DPoint{r[0], r[1], r[2]};
  return 0;
}

extern "C" int KVutils_CoordGlobal2Local(long manikin_id, long element_id, const t3DPoint* global,
                                         t3DPoint* local) {
  if (local == nullptr || global == nullptr) {
    std::printf("ERROR! Argument is null pointer\n");
    return 3;
  }
  if (manikin_id < 1) {
    std::printf("ERROR: no active Manikin!\n");
    return 10;
  }
  double frame[16];
  if (ElementFrame(manikin_id, element_id, frame) != KVSERR_OK) return 1;
  // The transposed axes applied to p - o.
  const double d[3] = {global->x - frame[3], global->y - frame[7], global->z - frame[11]};
  double r[3];
  // Transposing replaces the inverse only because the axes are perpendicular unit vectors. In the
  // example of the opposite conversion, global (10, 1, 0) gives d = (0, 1, 0) and, by its product
  // with the first axis, local x = 1.
  for (int c = 0; c < 3; ++c) r[c] = frame[c] * d[0] + frame[4 + c] * d[1] + frame[8 + c] * d[2];
  *local = t3DPoint{r[0], r[1], r[2]};
  return 0;
}

namespace {

// The text of the model data export, section by section.  Every kernel
// failure is reported as "ERROR <code> in <function>" and ends the export.
class ModelDataWriter {
 public:
  // The section methods share one pattern: ok carries the first failure, stops the loop and
  // suppresses the closing line, while the list is destroyed on success and failure alike. A
  // failed section leaves its opening text behind, so the text must not be used after a method has
  // returned false.
  explicit ModelDataWriter(long manikin) : manikin_(manikin) {}

  std::string& text() { return text_; }

  bool SkeletonPoints() {
    tListObject list{};
    const long got = KVS_GetBodyPoints(manikin_, &list.pointNames);
    bool ok = Check(got, "KVS_GetBodyPoints");
    Begin("SKELETON_POINTS");
    for (int i = 0; ok && i < list.pointNames.count; ++i) {
      const char* generic = Safe(list.pointNames.genericNames[i]);
      long id = 0;
      t3DPoint at{};
      ok = Check(KVS_MapName2Id(manikin_, MPM_SKELETON, generic, &id), "KVS_MepName2Id") &&
           Check(KVS_GetBodyPointCoords(manikin_, id, &at), "KVS_GetBodyPointCoords");
      if (ok)
        Add("%8s\t%20s\t%s\n", generic, Safe(list.pointNames.individualNames[i]), Xyz(at).c_str());
    }
    DestroyListObjectCont(&list, LT_POINT_NAMES);
    // End always returns true, so the result is that of ok, and the closing line is added only if
    // nothing failed.
    return ok && End("SKELETON_POINTS");
  }

  // The joints with a generic name, their positions and angles, or their
  // rotation frames.
  bool Joints(bool frames) {
    const char* section = frames ? "JOINTS_COORDINATE_SYSTEMS" : "JOINTS";
    tListObject list{};
    bool ok = Check(KVS_GetJointAngleList(manikin_, &list.joints), "KVS_GetJointAngleList");
    Begin(section);
    for (int i = 0; ok && i < list.joints.count; ++i) {
      const long id = list.joints.ids[i];
      std::string name;
      // A joint without a generic name is passed over and does not end the export.
      if (!GenericName(MPM_JOINT, id, name)) continue;
      if (frames) {
        // The position is read from elements 3, 7 and 11 and the axes from the columns, the same
        // layout that ElementFrame builds.
        double m[16];
        ok = Check(KVS_GetHomogeneJointTrafo(manikin_, id, m), "KVS_GetHomogeneJointTrafo");
        if (ok)
          Add("%8s\t%s\t%s\t%s\t%s\n", name.c_str(), Xyz({m[3], m[7], m[11]}).c_str(),
              Xyz({m[0], m[4], m[8]}).c_str(), Xyz({m[1], m[5], m[9]}).c_str(),
              Xyz({m[2], m[6], m[10]}).c_str());
      } else {
        t3DPoint at{};
        ok = Check(KVS_GetBodyPointCoords(manikin_, id, &at), "KVS_GetBodyPointCoords");
        const double* a = list.joints.angles[i];
        if (ok)
          Add("%8s\t%s\t%s \n", name.c_str(), Xyz(at).c_str(), Xyz({a[0], a[1], a[2]}).c_str());
      }
    }
    DestroyListObjectCont(&list, LT_JOINTS);
    return ok && End(section);
  }

  bool ElementFrames() {
    tListObject list{};
    bool ok = Check(KVS_GetElementNames(manikin_, &list.names), "KVS_GetElementNames");
    Begin("BODY_ELEMENT_COORDINATE_SYSTEMS");
    for (int i = 0; ok && i < list.names.count; ++i) {
      const char* element = Safe(list.names.names[i]);
      // Elements whose names begin with STE are left out before any kernel query is made for them.
      if (std::strncmp(element, "STE", 3) == 0) continue;
      long joint = 0, id = 0;
      std::string joint_name;
      t3DPoint o{};
      t3DVector x{}, y{}, z{};
      // The steps depend on each other: the joint id must be known before its name, and the
      // element id before its frame. The && chain stops at the first failure, so no later call
      // works with an unset id. The row is labelled with the start joint's name, not the
      // element's.
      ok = Check(KVS_GetStartJoint(manikin_, element, &joint), "KVS_GetStartJoint") &&
           Check(MapName(MPM_JOINT, joint, OF_GENERIC, joint_name), "KVS_MapId2Name") &&
           Check(KVS_MapName2Id(manikin_, MPM_ELEMENT, element, &id), "KVS_MepName2Id") &&
           Check(KVS_GetElementCoordSys(manikin_, id, &o, &x, &y, &z), "KVS_GetElementCoordSys");
      if (ok)
        Add("%8s\t%s\t%s\t%s\t%s\n", joint_name.c_str(), Xyz(o).c_str(), Xyz(x).c_str(),
            Xyz(y).c_str(), Xyz(z).c_str());
    }
    DestroyListObjectCont(&list, LT_NAMES);
    return ok && End("BODY_ELEMENT_COORDINATE_SYSTEMS");
  }

  // Every element that has a centre of gravity: its centre (mass false)
  // or its mass.
  bool Gravity(bool mass) {
    const char* section = mass ? "MASS" : "CENTRES_OF_GRAVITY";
    tListObject list{};
    bool ok = Check(KVS_GetElementNames(manikin_, &list.names), "KVS_GetElementNames");
    Begin(section);
    for (int i = 0; ok && i < list.names.count; ++i) {
      const char* element = Safe(list.names.names[i]);
      long found = 0;
      double kg = 0.0;
      t3DPoint centre{};
      ok = Check(KVS_CalcMassAndCOG(manikin_, mass ? KVS_MASS_ONLY : KVS_COG_ONLY, element, &found,
                                    &kg, &centre),
                 "KVS_CalcMassAndCOG");
      // An element for which found stays 0 gets no row, and the export goes on; only a kernel
      // error ends it.
      if (!ok || found == 0) continue;
      if (mass)
        Add("%10s\t%10.3f\n", element, kg);
      else
        Add("%10s\t%s\n", element, Xyz(centre).c_str());
    }
    DestroyListObjectCont(&list, LT_NAMES);
    return ok && End(section);
  }

  bool SkinPoints() {
    tListObject list{};
    bool ok = Check(KVS_GetSkinPoints(manikin_, &list.idPoints), "KVS_GetSkinPoints");
    Begin("SKIN_POINTS");
    for (int i = 0; ok && i < list.idPoints.count; ++i) {
      std::string name;
      if (!GenericName(MPM_BODYPOINT, list.idPoints.ids[i], name)) continue;
      Add("%10s\t%s\n", name.c_str(), Xyz(list.idPoints.points[i]).c_str());
    }
    DestroyListObjectCont(&list, LT_POINTS_AND_IDS);
    return ok && End("SKIN_POINTS");
  }

  bool Markers() {
    tListObject list{};
    bool ok = Check(KVS_GetRefPoints(manikin_, &list.ids), "KVS_GetRefPoints");
    Begin("MARKER");
    for (int i = 0; ok && i < list.ids.count; ++i) {
      const long id = list.ids.ids[i];
      std::string name;
      const long named = MapName(MPM_SKINPOINT, id, OF_INDIVIDUAL_PREFERED, name);
      // In contrast to joints and skin points, a marker whose name cannot be read ends the export,
      // because its element is looked up by that name next.
      if (named != KVSERR_OK) {
        Check(named, "KVS_MapId2Name");
        std::printf("Error retrieving individual name of marker (id=%ld)\n", id);
        ok = false;
        break;
      }
      char* element = nullptr;
      long type = 0;
      const long mapped = KVS_MapElement2Type(manikin_, name.c_str(), &element, &type);
      if (mapped != KVSERR_OK) {
        Check(mapped, "KVS_MapElement2Type");
        std::printf("Error retrieving element name of marker (id=%ld)\n", id);
        kvsFreeString(&element);
        ok = false;
        break;
      }
      // A marker without an element is reported and skipped. The string is freed on this path too,
      // as on each way out of the loop body after the lookup.
      if (element == nullptr || element[0] == '\0') {
        std::printf("Error retrieving element name the marker (%ld) belong to!\n", id);
        kvsFreeString(&element);
        continue;
      }
      t3DPoint at{};
      ok = Check(KVS_GetBodyPointCoords(manikin_, id, &at), "KVS_GetBodyPointCoords");
      if (ok) Add("%10s\t%8s\t%s\n", name.c_str(), element, Xyz(at).c_str());
      kvsFreeString(&element);
    }
    DestroyListObjectCont(&list, LT_IDS);
    return ok && End("MARKER");
  }

  // Without the system body measures the section is left out.
  bool BodyDimensions() {
    tListObject list{};
    const long got = KVS_CalcBodyMeasures(manikin_, BMD_SYSTEM, &list.bodyMeasIds);
    bool ok = got == KVSERR_OK;
    if (ok) {
      // The heading is added only after the measures were read, so a failure here adds nothing to
      // the text.
      Begin("BODY_DIMENSIONS");
      for (int i = 0; i < list.bodyMeasIds.count; ++i) {
        std::string name;
        if (MapName(MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_INDIVIDUAL, name) != KVSERR_OK ||
            name.empty())
          continue;
        // Names are cut to 30 characters and padded to the same width, so the values line up in
        // one column.
        Add("%30.30s\t%8.2lf\n", name.c_str(), list.bodyMeasIds.values[i]);
      }
      End("BODY_DIMENSIONS");
    }
    DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    return ok;
  }

 private:
  static const char* Safe(const char* s) { return s != nullptr ? s : ""; }

  static std::string Xyz(const t3DPoint& p) {
    char buffer[100];
    // Each coordinate takes at least ten characters with three decimals, so 1.5 is written with
    // five leading spaces. An extremely large value is cut at the end of the buffer and does not
    // run past it.
    std::snprintf(buffer, sizeof buffer, "%10.3f %10.3f %10.3f", p.x, p.y, p.z);
    return buffer;
  }

  static bool Check(long code, const char* function) {
    if (code == KVSERR_OK) return true;
    std::printf("ERROR <%ld> in %s\n", code, function);
    return false;
  }

  // Copies the kernel's string and frees it at once, so callers have nothing to release. The name
  // is empty when the kernel gives no text, and the kernel's code is returned unchanged.
  long MapName(long map_type, long id, long form, std::string& name) const {
    char* text = nullptr;
    const long result = KVS_MapId2Name(manikin_, map_type, id, form, &text);
    name = text != nullptr ? text : "";
    kvsFreeString(&text);
    return result;
  }

  bool GenericName(long map_type, long id, std::string& name) const {
    return MapName(map_type, id, OF_GENERIC, name) == KVSERR_OK && !name.empty();
  }

  void Begin(const char* section) { Add("SECTION %s\n", section); }
  bool End(const char* section) {
    Add("ENDSECTION %s\n", section);
    return true;
  }

  template <class... Args>
  void Add(const char* format, Args... args) {
    // The first call only measures the length, so rows of any length fit; the second writes into a
    // string with one more place for the terminating NUL, which is cut off again. Arguments go
    // through C varargs, so strings must be passed as c_str(), whose temporaries live until the
    // calling statement ends.
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return;
    std::string piece(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(piece.data(), piece.size(), format, args...);
    piece.resize(static_cast<std::size_t>(n));
    text_ += piece;
  }

  long manikin_;
  std::string text_;
};

}  // namespace

// Returns 0 on success, 3 for a null argument, 10 for a manikin id below 1 and 1 when the path, a
// section or the writing fails.
extern "C" int KVutils_WriteKorvelModelData(long manikin_id, const char* directory,
                                            const char* name, int flags) {
  if (directory == nullptr || name == nullptr) {
    std::printf("ERROR: null pointer given as parameter!\n");
    return 3;
  }
  if (manikin_id < 1) {
    std::printf("ERROR: no active amnikin!\n");
    return 10;
  }
  std::string path = directory;
  // An empty directory gets no slash, as that would turn a relative name into one at the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  path += ".exp";
  std::vector<char> buffer(path.begin(), path.end());
  // The path is expanded within its own buffer, so 1024 extra characters leave room for variables
  // that grow.
  buffer.resize(path.size() + 1024, '\0');
  if (FlnEvaluatePath(buffer.data(), static_cast<int>(buffer.size())) < 0) {
    std::fprintf(stderr, "%s cannot be written: its name cannot be expanded\n", path.c_str());
    return 1;
  }
  path = buffer.data();

  ModelDataWriter writer(manikin_id);
  writer.text() = "KORVEL_MODEL_DATA_EXPORT_FILE V2.00        \n\n\n";
  bool ok = true;
  // The order of these lines fixes the order of the sections in the file, whatever flags are set.
  // After the first failure ok stays false, so the remaining sections are skipped and no file is
  // written.
  if (ok && (flags & KV_EXP_SKELETON_POINTS)) ok = writer.SkeletonPoints();
  if (ok && (flags & KV_EXP_JOINTS)) ok = writer.Joints(false);
  if (ok && (flags & KV_EXP_JOINTS_COORDINATE_SYSTEMS)) ok = writer.Joints(true);
  if (ok && (flags & KV_EXP_BODY_ELEMENT_COORDINATE_SYSTEMS)) ok = writer.ElementFrames();
  if (ok && (flags & KV_EXP_SKIN_POINTS)) ok = writer.SkinPoints();
  if (ok && (flags & KV_EXP_MARKER)) ok = writer.Markers();
  if (ok && (flags & KV_EXP_CENTRES_OF_GRAVITY)) ok = writer.Gravity(false);
  if (ok && (flags & KV_EXP_MASS)) ok = writer.Gravity(true);
  if (ok && (flags & KV_EXP_BODY_DIMENSIONS) && !writer.BodyDimensions()) ok = false;
  if (!ok) return 1;
  // The caller names the file and the cause (file_detail::TakeWriteFailure).
  if (!NSKorvelMisc::WriteFileBeside(path, writer.text())) return 1;
  return 0;
}
