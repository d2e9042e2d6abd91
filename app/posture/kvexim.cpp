// Reading the target geometry exchange file (kvexim.h).
#include "app/posture/kvexim.h"

#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/geometry/kvlayer.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "miscgeom/geoobjconv.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The name has no directory, so the file is looked for in the current working directory of the
// process.
const char* const kFileName = "KorvelTargetGeometry.dat";
const char* const kSeparator = "+++++";
constexpr std::size_t kMaxName = 511;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Both pointers are shared by all imports in the process. While they are null, objects go to
// KVS_DefineTargetRestriObject and lines to standard output.
tKvExImDefineFunc g_define = nullptr;
tKvExImLineFunc g_print = nullptr;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  // A line longer than 1023 characters is cut by vsnprintf. A record name holds at most 511, so
  // the line announcing a record fits.
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (g_print) {
    // The line function gets the text without a newline; only the output to stdout adds one.
    g_print(line);
  } else {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
  }
}

// A fixed set of characters, so the splitting into words does not depend on the locale as isspace
// would.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// How a record's reading ended.
enum class State {
  kRead,     // complete
  kBroken,   // a count of -1: the record ends there
  kRefused,  // read to its end but unusable
  kDamaged,  // unreadable or impossible data: go on at the next separator
  kEnd       // the file ended inside it
};

// The words of the file.
class Words {
 public:
  // Only pointers into the text are kept, so the string must outlive this object and must not
  // change meanwhile.
  explicit Words(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

  // The next word; false at the end of the file.
  bool next(const char*& word, std::size_t& length) {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
    if (p_ == end_) return false;
    word = p_;
    while (p_ < end_ && !IsSpace(*p_)) ++p_;
    length = static_cast<std::size_t>(p_ - word);
    return true;
  }
  // The word just read is read again next time.
  void unread(const char* word) { p_ = word; }
  // The most words the rest of the file can hold.
  std::uint64_t capacity() const { return (static_cast<std::uint64_t>(end_ - p_) + 1) / 2; }
  // Up to the next separator word (left to be read).
  void skipToSeparator() {
    const char* word = nullptr;
    std::size_t length = 0;
    while (next(word, length)) {
      if (length == std::strlen(kSeparator) && std::memcmp(word, kSeparator, length) == 0) {
        // The separator stays unread because Importer::run starts every record by consuming one
        // word as its separator. Swallowing it here would make the next record's name pass for the
        // separator.
        unread(word);
        return;
      }
    }
  }

 private:
  const char* p_;
  const char* end_;
};

// Parses the whole word; a leading '+' is allowed as the C readers allow it.
template <class T>
bool Parse(const char* word, std::size_t length, T& value) {
  const char* begin = word;
  const char* end = word + length;
  // from_chars takes no leading plus, so one is stripped: "+5" gives 5. "+-5" keeps its plus and
  // fails, "++5" still has one left and fails, and so does the separator word.
  if (begin < end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  const auto r = std::from_chars(begin, end, value);
  // The end pointer must reach the end of the word, so "12abc" is refused instead of being read as
  // 12.
  return r.ec == std::errc() && r.ptr == end;
}

// The summary counts the bytes asked for and never subtracts what is freed, so allocated is a
// running total and not the memory in use. Zero bytes give null, which callers must not take for a
// failure without checking the size.
void* Alloc(std::size_t bytes, KvExImSummary& summary) {
  if (bytes == 0) return nullptr;
  void* p = MemAlloc0F2(bytes, __FILE__, __LINE__);
  if (p) summary.allocated += bytes;
  return p;
}

template <class T>
void Free(T*& p) {
  if (p) MemFreeF2(&p, __FILE__, __LINE__);
}

void FreeRef(kvs_geometry_object_ref& ref) { Free(ref.objName); }

// Frees every array the record owns, whatever its counts say (a record read
// in part has counts and arrays that need not agree with each other's
// emptiness), then clears it.
void FreeRecord(kvs_geometry_object& o) {
  // The type selects which member of data is looked at below, so it must be set before anything is
  // read into the record and must not change while the record owns arrays.
  Free(o.name);
  auto& d = o.data;
  switch (o.type) {
    case GT_POLYLINE:
      Free(d.polyline.points);
      break;
    case GT_POLYNOMIAL_CURVE:
      if (d.polyCurve.segments) {
        for (int i = 0; i < d.polyCurve.numOfSegments; ++i) {
          Free(d.polyCurve.segments[i].weights);
          Free(d.polyCurve.segments[i].denominator);
        }
      }
      Free(d.polyCurve.segments);
      Free(d.polyCurve.limits);
      break;
    case GT_POLYNOMIAL_SURFACE: {
      tPolySurface& s = d.polySurface;
      Free(s.limitsS);
      Free(s.limitsT);
      // Any level may be missing when reading stopped early. The arrays come zeroed, so a null
      // pointer marks what was never reached, and each level is tested before it is entered.
      for (int i = 0; s.segments && i < s.numOfSegmentsU; ++i) {
        for (int j = 0; s.segments[i] && j < s.numOfSegmentsV; ++j) {
          tPolySurfacePatch& p = s.segments[i][j];
          // Weights and denominators are arrays of ordU rows. The rows go first, since their
          // addresses are lost with the outer array.
          for (int a = 0; a < p.ordU; ++a) {
            if (p.weights) Free(p.weights[a]);
            if (p.denominators) Free(p.denominators[a]);
          }
          Free(p.weights);
          Free(p.denominators);
        }
        Free(s.segments[i]);
      }
      Free(s.segments);
      break;
    }
    case GT_BSPLINE_CURVE:
      Free(d.bsplineCurve.knots);
      Free(d.bsplineCurve.controlPts);
      Free(d.bsplineCurve.weights);
      break;
    case GT_BSPLINE_SURFACE: {
      tBSplineSurface& s = d.bsplineSurface;
      Free(s.knotsU);
      Free(s.knotsV);
      for (int i = 0; i < s.numOfControlPtsU; ++i) {
        // The two outer arrays are allocated one after the other, so one can exist without the
        // other and each is tested on its own.
        if (s.controlPts) Free(s.controlPts[i]);
        if (s.weights) Free(s.weights[i]);
      }
      Free(s.controlPts);
      Free(s.weights);
      break;
    }
    case GT_CONS:
      Free(d.cons.knots);
      Free(d.cons.ctrlPoints);
      Free(d.cons.weights);
      FreeRef(d.cons.actualSurface);
      FreeRef(d.cons.sekCurveId);
      break;
    case GT_FACE:
      for (int b = 0; d.face.boundaries && b < d.face.numOfBoundaries; ++b) {
        tFaceBoundary& loop = d.face.boundaries[b];
        for (int i = 0; loop.curveOnSurfaceParts && i < loop.numOfCurveOnSurface; ++i)
          FreeRef(loop.curveOnSurfaceParts[i].curveOnSurfaceId);
        Free(loop.curveOnSurfaceParts);
      }
      Free(d.face.boundaries);
      FreeRef(d.face.actualSurface);
      break;
    case GT_TRIANGLE_LIST:
      // The vertices of the triangles point into listOfPoints and own nothing, so freeing the
      // arrays themselves is enough.
      Free(d.triangleList.listOfTriangles);
      Free(d.triangleList.listOfPoints);
      Free(d.triangleList.listOfNormals);
      Free(d.triangleList.listOfTexCoords);
      Free(d.triangleList.textureFile);
      break;
    default:
      break;
  }
  // With all pointers and counts zero, a second call on the same record finds nothing to free. The
  // destructor relies on this after a record has been moved from or cleared.
  std::memset(&o, 0, sizeof o);
}

// A geometry record that releases what it owns.
class Record {
 public:
  Record() : r_() {}
  ~Record() { FreeRecord(r_); }
  // The pointers are taken over bit by bit and the source is zeroed, so exactly one record frees
  // them. Pointers into the record's own arrays, such as triangle vertices, stay valid because the
  // arrays do not move.
  Record(Record&& other) noexcept : r_(other.r_) { std::memset(&other.r_, 0, sizeof other.r_); }
  Record& operator=(Record&& other) noexcept {
    if (this != &other) {
      // What the target held is released before it is overwritten. Assigning an empty Record is
      // how Importer drops its pending surface.
      FreeRecord(r_);
      r_ = other.r_;
      std::memset(&other.r_, 0, sizeof other.r_);
    }
    return *this;
  }
  // A copy would share the arrays with its source, and both destructors would free them.
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  kvs_geometry_object& operator*() { return r_; }
  kvs_geometry_object* operator->() { return &r_; }
  kvs_geometry_object* get() { return &r_; }

 private:
  kvs_geometry_object r_;
};

// The lines a type prints: its name in the count lines and the line of an
// abandoned record (none for a curve on a surface broken at a count).
struct TypeLines {
  const char* name;
  const char* abandoned;
};

// The texts are not uniform in spacing and case, so a program that matches these lines must take
// each one as it stands. An unlisted type gives empty strings, not null.
TypeLines LinesOf(long type) {
  switch (type) {
    case GT_POINT:
      return {"Point", "#KVExIm# -> Reading Point aborted. Skipping to next geometry"};
    case GT_LINE:
      return {"Line", "#KVExIm# -> Reading Line aborted. Skipping to next geometry"};
    case GT_LINE_SEGMENT:
      return {"LineSegment", "#KVExIm# -> Reading LineSegment aborted. Skipping to next geometry"};
    case GT_POLYLINE:
      return {"PolyLine", "#KVExIm# -> Reading PolyLine aborted. Skipping to next geometry"};
    case GT_POLYNOMIAL_CURVE:
      return {"PolyCurve", " #KVExIm# ->Reading PolyCurve aborted. Skipping to next geometry"};
    case GT_CIRCLE:
      return {"Circle", "#KVExIm# -> Reading Circle aborted. Skipping to next geometry"};
    case GT_PLANE:
      return {"Plane", "#KVExIm# -> Reading Plane aborted. Skipping to next geometry"};
    case GT_POLYNOMIAL_SURFACE:
      return {"PolySurface", "#KVExIm# -> Reading PolySurface aborted. Skipping to next geometry"};
    case GT_BSPLINE_CURVE:
      return {"BSplineCurve",
              "#KVExIm# -> Reading BSplineCurve aborted. Skipping to next geometry"};
    case GT_BSPLINE_SURFACE:
      return {"BSplineSurface",
              "#KVExIm# -> Reading BSplineSurface aborted. Skipping to next geometry"};
    case GT_CONS:
      return {"Cons", "#KVExIm# -> Reading Cons aborted. Skipping to next geometry"};
    case GT_FACE:
      return {"face", "#KVExIm# -> Reading Face aborted. Skipping to next geometry"};
    case GT_TRIANGLE_LIST:
      return {"triangleList",
              "#KVExIm# -> Reading TriangleList aborted. Skipping to next geometry"};
    default:
      return {"", ""};
  }
}

const char* const kFaceAborted = "#KVExIm# -> Reading Face aborted. Skipping to next geometry";

// Reads the body of one record into a geometry record.
class BodyReader {
 public:
  // The state starts as kRead and changes at the first failure. From then on every reading method
  // returns false without consuming a word, so calls can be chained with && and checked once at
  // the end.
  BodyReader(Words& words, KvExImSummary& summary, long type)
      : words_(words), summary_(summary), type_(type) {}

  State state() const { return state_; }

  bool ok() const { return state_ == State::kRead; }

  // A real number (finite).
  bool real(double& x) {
    if (!ok()) return false;
    const char* word = nullptr;
    std::size_t length = 0;
    if (!words_.next(word, length)) return fail(State::kEnd);
    // from_chars also accepts "inf" and "nan". For those x - x is not a number, so the comparison
    // fails and the word is refused; for a finite value the difference is 0.
    if (!Parse(word, length, x) || !(x - x == 0.0)) {
      // The word that could not be read may be the next record's separator, as when a body is too
      // short. Putting it back lets skipToSeparator find it, so that the following record is not
      // lost.
      words_.unread(word);
      return fail(State::kDamaged);
    }
    return true;
  }
  bool point(t3DPoint& p) { return real(p.x) && real(p.y) && real(p.z); }
  bool reals(double* x, long n) {
    for (long i = 0; i < n && ok(); ++i) real(x[i]);
    return ok();
  }
  // An integer that is kept as it stands.
  bool integer(int& n) {
    long value = 0;
    if (!whole(value)) return false;
    // long can be wider than int, so the range is checked before the cast. A value outside it
    // damages the record instead of being cut down.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      return fail(State::kDamaged);
    }
    n = static_cast<int>(value);
    return true;
  }
  // A count of entries of at least `words` words each (more when the
  // entries are read behind further counts); -1 breaks the record, a count
  // below -1, one the rest of the file cannot hold and one that cannot be
  // read are illegal.  The count lines name `what`.
  bool count(int& n, std::uint64_t words, const char* what) {
    if (!ok()) return false;
    long value = 0;
    const char* word = nullptr;
    std::size_t length = 0;
    if (!words_.next(word, length)) return fail(State::kEnd);
    const bool number = Parse(word, length, value);
    // -1 is tested before the other illegal counts because it ends the record in a regular way:
    // run then goes straight on to the next word, while a damaged record is first skipped to a
    // separator.
    if (number && value == -1) {
      illegal(what);
      return fail(State::kBroken);
    }
    // The bound is checked before anything is allocated, so a huge count in a short file cannot
    // ask for huge arrays. With 20 words left at most, a count of 7 points at 3 words each needs
    // 21 and is refused.
    if (!number || value < 0 || value > std::numeric_limits<int>::max() ||
        static_cast<std::uint64_t>(value) * words > words_.capacity()) {
      // Only a word that is no number can be a separator, so only that is put back. An illegal
      // number stays consumed.
      if (!number) words_.unread(word);
      illegal(what);
      return fail(State::kDamaged);
    }
    n = static_cast<int>(value);
    return true;
  }
  // The rest of the file must hold this many further words.
  bool fits(std::uint64_t words, const char* what) {
    if (!ok()) return false;
    // Serves where the need depends on two counts together, which count() cannot judge from one of
    // them.
    if (words <= words_.capacity()) return true;
    illegal(what);
    return fail(State::kDamaged);
  }
  // An array of n zeroed values (none for n 0).
  template <class T>
  bool array(T*& p, long n) {
    if (!ok()) return false;
    // With n of 0 the pointer stays null and this is still a success, so the loops over such an
    // array must be bounded by the count.
    if (n <= 0) return true;
    p = static_cast<T*>(Alloc(sizeof(T) * static_cast<std::size_t>(n), summary_));
    // Running out of memory is treated as damage to this record only: it is abandoned, and reading
    // goes on at the next separator.
    return p ? true : fail(State::kDamaged);
  }
  void refuse() {
    // An earlier failure keeps its state, because that state decides where reading goes on. A
    // refused record is not skipped, so this belongs after the last word of the body.
    if (ok()) state_ = State::kRefused;
  }
  // A count that contradicts another: the record is damaged.
  bool reject(const char* what) {
    if (!ok()) return false;
    illegal(what);
    return fail(State::kDamaged);
  }

 private:
  bool whole(long& value) {
    if (!ok()) return false;
    const char* word = nullptr;
    std::size_t length = 0;
    if (!words_.next(word, length)) return fail(State::kEnd);
    if (!Parse(word, length, value)) {
      words_.unread(word);
      return fail(State::kDamaged);
    }
    return true;
  }
  void illegal(const char* what) {
    const char* name = LinesOf(type_).name;
    // This one count line is printed without the #KVExIm# tag that all the others carry.
    if (type_ == GT_BSPLINE_SURFACE && std::strcmp(what, "numOfKnotsU") == 0) {
      Say("Error reading %s. %s was illegal", name, what);
    } else {
      Say("#KVExIm# -> Error reading %s. %s was illegal", name, what);
    }
  }
  bool fail(State s) {
    state_ = s;
    return false;
  }

  // The words are shared with Importer::run, so the position this reader stops at is where run
  // goes on.
  Words& words_;
  KvExImSummary& summary_;
  long type_;
  State state_ = State::kRead;
};

void ReadPolyline(BodyReader& in, tPolyline& p) {
  if (!in.count(p.numOfPoints, 3, "numOfPoints") || !in.array(p.points, p.numOfPoints)) return;
  for (int i = 0; i < p.numOfPoints; ++i) {
    if (!in.point(p.points[i])) return;
  }
}

void ReadPolyCurve(BodyReader& in, tPolyCurve& c) {
  int n = 0;
  // Per segment its order and one limit, then the last limit and the type.
  if (!in.count(n, 2, "numOfSegments") ||
      !in.fits(static_cast<std::uint64_t>(n) * 2 + 2, "numOfSegments"))
    return;
  // The count is stored before the array exists. FreeRecord tests the segments pointer first, so a
  // failed allocation does no harm.
  c.numOfSegments = n;
  if (!in.array(c.segments, n) || !in.array(c.limits, static_cast<long>(n) + 1)) return;
  for (int s = 0; s < n; ++s) {
    tPolyCurveSegment& g = c.segments[s];
    // Each of the order entries takes four words, x, y, z and the denominator; an order of 3
    // therefore needs 12 more words.
    if (!in.count(g.order, 4, "order") || !in.array(g.weights, g.order) ||
        !in.array(g.denominator, g.order))
      return;
    for (int k = 0; k < g.order; ++k) {
      t3DPoint p{};
      if (!in.point(p) || !in.real(g.denominator[k])) return;
      g.weights[k] = {p.x, p.y, p.z};
    }
  }
  // There is one limit more than there are segments: 3 segments have 4 limits. The type follows
  // and is read only if all limits were.
  if (in.reals(c.limits, static_cast<long>(n) + 1)) in.integer(c.polyType);
}

void ReadCircle(BodyReader& in, tCircle& c) {
  if (in.real(c.radius) && in.real(c.startAngle) && in.real(c.endAngle) && in.point(c.center) &&
      in.point(c.majorAxis) && in.point(c.minorAxis)) {
    // The file gives degrees and the record holds radians: 90 becomes about 1.5708. The conversion
    // waits until the whole circle has been read, so no half-read value is scaled.
    c.startAngle *= kDegree;
    c.endAngle *= kDegree;
  }
}

void ReadPolySurface(BodyReader& in, tPolySurface& s) {
  int nu = 0, nv = 0;
  if (!in.count(nu, 1, "numOfSegmentsU") || !in.count(nv, 1, "numOfSegmentsV")) return;
  // Limits, then ordU and ordV per segment, then the type.
  const std::uint64_t words = static_cast<std::uint64_t>(nu) + static_cast<std::uint64_t>(nv) +
                              2 * static_cast<std::uint64_t>(nu) * static_cast<std::uint64_t>(nv);
  // Each count passed on its own, but the patches grow with their product: 2 by 3 segments need 2
  // + 3 limits and 12 orders, 17 words. The sum is taken in 64 bits so that it cannot wrap.
  if (!in.fits(words, "numOfSegmentsV")) return;
  // The record's limit arrays hold one limit more than the file gives.
  if (!in.array(s.limitsS, static_cast<long>(nu) + 1) ||
      !in.array(s.limitsT, static_cast<long>(nv) + 1))
    return;
  // The counts are set before the segments are allocated, because FreeRecord needs them to reach
  // every patch if reading stops part way.
  s.numOfSegmentsU = nu;
  s.numOfSegmentsV = nv;
  if (!in.reals(s.limitsS, nu) || !in.reals(s.limitsT, nv)) return;
  // Without segments in V there are no patches, so no outer array is made and the loop is skipped.
  if (nv > 0 && !in.array(s.segments, nu)) return;
  for (int i = 0; nv > 0 && i < nu; ++i) {
    if (!in.array(s.segments[i], nv)) return;
    for (int j = 0; j < nv; ++j) {
      tPolySurfacePatch& p = s.segments[i][j];
      int ordU = 0, ordV = 0;
      if (!in.count(ordU, 1, "ordU") || !in.count(ordV, 1, "ordV") ||
          !in.fits(static_cast<std::uint64_t>(ordU) * static_cast<std::uint64_t>(ordV) * 4, "ordV"))
        return;
      // The orders are stored before the rows are allocated, since FreeRecord walks ordU rows to
      // release a patch that was read only in part.
      p.ordU = ordU;
      p.ordV = ordV;
      // A patch with an order of 0 has no coefficients in the file. Its pointers stay null and
      // reading goes on with the next patch.
      if (ordU == 0 || ordV == 0) continue;
      if (!in.array(p.weights, ordU) || !in.array(p.denominators, ordU)) return;
      for (int a = 0; a < ordU; ++a) {
        if (!in.array(p.weights[a], ordV) || !in.array(p.denominators[a], ordV)) return;
        for (int b = 0; b < ordV; ++b) {
          t3DPoint c{};
          if (!in.point(c) || !in.real(p.denominators[a][b])) return;
          p.weights[a][b] = {c.x, c.y, c.z};
        }
      }
    }
  }
  in.integer(s.polyType);
}

void ReadBSplineCurve(BodyReader& in, tBSplineCurve& c) {
  if (!in.integer(c.bspType) || !in.integer(c.order) || !in.count(c.numOfKnots, 1, "numOfKnots") ||
      !in.array(c.knots, c.numOfKnots) || !in.reals(c.knots, c.numOfKnots) ||
      !in.count(c.numOfControlPts, 4, "numOfControlPts") ||
      !in.array(c.controlPts, c.numOfControlPts) || !in.array(c.weights, c.numOfControlPts))
    return;
  // Each control point is followed directly by its weight, which is why the count above asks for
  // four words per point. The file mixes the two; the record keeps them in separate arrays.
  for (int i = 0; i < c.numOfControlPts; ++i) {
    if (!in.point(c.controlPts[i]) || !in.real(c.weights[i])) return;
  }
  if (in.real(c.tmin)) in.real(c.tmax);
}

void ReadBSplineSurface(BodyReader& in, tBSplineSurface& s) {
  if (!in.integer(s.bspType) || !in.integer(s.ordU) || !in.integer(s.ordV) ||
      !in.count(s.numOfKnotsU, 1, "numOfKnotsU") || !in.array(s.knotsU, s.numOfKnotsU) ||
      !in.reals(s.knotsU, s.numOfKnotsU) || !in.count(s.numOfKnotsV, 1, "numOfKnotsV") ||
      !in.array(s.knotsV, s.numOfKnotsV) || !in.reals(s.knotsV, s.numOfKnotsV))
    return;
  // The sizes are read into locals and reach the record only after their product has been checked:
  // 3 by 4 control points need 48 words, three coordinates and a weight each.
  int nu = 0, nv = 0;
  if (!in.count(nu, 1, "numOfControlPtsU") || !in.count(nv, 1, "numOfControlPtsV") ||
      !in.fits(static_cast<std::uint64_t>(nu) * static_cast<std::uint64_t>(nv) * 4,
               "numOfControlPtsV"))
    return;
  s.numOfControlPtsU = nu;
  s.numOfControlPtsV = nv;
  if (nv > 0) {
    // The rows are allocated one by one in the loop below. Both outer arrays start zeroed, so rows
    // not reached stay null for FreeRecord.
    if (!in.array(s.controlPts, nu) || !in.array(s.weights, nu)) return;
    for (int i = 0; i < nu; ++i) {
      if (!in.array(s.controlPts[i], nv) || !in.array(s.weights[i], nv)) return;
      for (int j = 0; j < nv; ++j) {
        if (!in.point(s.controlPts[i][j]) || !in.real(s.weights[i][j])) return;
      }
    }
  }
  if (in.real(s.umin) && in.real(s.umax) && in.real(s.vmin)) in.real(s.vmax);
}

void ReadCons(BodyReader& in, tCurveOnSurface& c) {
  if (!in.count(c.numKnots, 1, "numKnots") || !in.array(c.knots, c.numKnots) ||
      !in.reals(c.knots, c.numKnots) || !in.count(c.numCtrlPoints, 2, "numCtrlPoints") ||
      !in.array(c.ctrlPoints, c.numCtrlPoints))
    return;
  for (int i = 0; i < c.numCtrlPoints; ++i) {
    if (!in.real(c.ctrlPoints[i].u) || !in.real(c.ctrlPoints[i].v)) return;
  }
  // The weights are one per control point, or none.
  int w = 0;
  // The weights have a count of their own, but its error lines carry the same name as that of the
  // control points.
  if (!in.count(w, 1, "numCtrlPoints")) return;
  // With 5 control points only 0 or 5 weights are accepted. Any other count damages the record,
  // because the code behind would index weights by control point.
  if (w != 0 && w != c.numCtrlPoints) {
    in.reject("numCtrlPoints");
    return;
  }
  if (!in.array(c.weights, w) || !in.reals(c.weights, w)) return;
  if (in.integer(c.order) && in.real(c.sekCurveLower)) in.real(c.sekCurveUpper);
}

void ReadTriangles(BodyReader& in, tTriangleListData& t, KvExImSummary& summary) {
  int nt = 0, np = 0;
  if (!in.count(nt, 9, "numOfTriangles") || !in.count(np, 3, "numOfPoints") ||
      !in.fits(9 * static_cast<std::uint64_t>(nt) + 3 * static_cast<std::uint64_t>(np),
               "numOfPoints"))
    return;
  // The file gives the corners as coordinates ahead of the point list, so they are held here until
  // the points they must match have been read. 2 triangles give 6 corners.
  std::vector<t3DPoint> corners(static_cast<std::size_t>(nt) * 3);
  summary.allocated += corners.size() * sizeof(t3DPoint);
  for (t3DPoint& c : corners) {
    if (!in.point(c)) return;
  }
  t.numOfPoints = np;
  if (!in.array(t.listOfPoints, np)) return;
  for (int i = 0; i < np; ++i) {
    if (!in.point(t.listOfPoints[i])) return;
  }
  t.numOfTriangles = nt;
  if (!in.array(t.listOfTriangles, nt)) return;
  // The corners point into the list of points, to the first point equal to
  // them; a corner that is not in the list makes the record unusable.
  using Key = std::tuple<double, double, double>;
  // Comparison is exact, without a tolerance. The reader lets only finite numbers through, so NaN
  // cannot upset the order of the keys, and -0.0 and 0.0 count as equal.
  std::map<Key, int> index;
  // Running backwards lets the lowest index win: if points 1 and 4 are equal, 4 is entered first
  // and then overwritten by 1.
  for (int i = np - 1; i >= 0; --i) {
    const t3DPoint& p = t.listOfPoints[i];
    index[Key(p.x, p.y, p.z)] = i;
  }
  // The map's memory is not measured; the summary takes a flat 64 bytes for each distinct point.
  summary.allocated += index.size() * 64;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const auto found = index.find(Key(corners[k].x, corners[k].y, corners[k].z));
    // By now all corners and points have been read, so refusing leaves the words at the next
    // record and nothing has to be skipped.
    if (found == index.end()) return in.refuse();
    // Three corners in a row make a triangle: corner 7 is vertex 1 of triangle 2. The pointers
    // rely on listOfPoints keeping its place as long as the triangles are used.
    t.listOfTriangles[k / 3].vertices[k % 3] = &t.listOfPoints[found->second];
  }
}

void ReadFace(BodyReader& in, tFace& f) {
  int n = 0;
  if (!in.count(n, 1, "numOfBoundaries") || !in.array(f.boundaries, n)) return;
  f.numOfBoundaries = n;
  for (int b = 0; b < n; ++b) {
    // A minimum of 0 words switches the size check off, since the curves are not in this record
    // but came before it. Importer::face compares the sum with the curves at hand before anything
    // is allocated from it.
    if (!in.count(f.boundaries[b].numOfCurveOnSurface, 0, "numOfCurveOnSurface")) return;
  }
  // An outer boundary with curves and at most one inner boundary.
  if (n < 1 || n > 2 || f.boundaries[0].numOfCurveOnSurface < 1) in.refuse();
}

// The object a reference names in the store, made for the face when the
// store does not hold one of that name; what was made is remembered for its
// removal.
bool StoreCopy(long type, int layerKind, const char* name, kvs_geometry_object_ref& ref,
               std::vector<std::string>& made) {
  // The store may alter a name that is in use; changed then says so and unique holds the name
  // actually given.
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  if (KGS_Create(type, KV_GetDefaultLayer(layerKind), name, &changed, &local, &global, &unique) !=
      0) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return false;
  }
  if (changed) {
    // The name is taken: the object that has it stands for the reference
    // (only its name matters when the reference is converted).
    unsigned long l = 0, g = 0;
    long t = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name, &l, &t, &g, &notFound);
    if (!notFound) {
      // The new object is not needed, since the one holding the wanted name is used with its
      // identifiers. As it was not made here, it is not entered in made and survives the cleanup.
      KGS_DeleteByName(unique);
      local = l;
      global = g;
    } else {
      // No object could be looked up under the wanted name, so the new one stays in use and is
      // remembered under its altered name, the one by which it must be deleted.
      made.emplace_back(unique);
    }
  } else {
    // The name is copied into the list before unique is released.
    made.emplace_back(unique ? unique : name);
  }
  StrFreeF2(&unique, __FILE__, __LINE__);
  ref.typeOfObj = static_cast<int>(type);
  ref.objLocalID = static_cast<int>(local);
  ref.objGlobalID = static_cast<long>(global);
  // FreeRecord frees objName through each reference, so it is left null here and the object is
  // named by its identifiers alone.
  ref.objName = nullptr;
  return true;
}

// A healed object was accepted by the kernel with corrections and counts as success.
bool Defined(long result) { return result == KVSERR_OK || result == KVSERR_TARGET_OBJECT_HEALED; }

// Surfaces and curves on surfaces are not handed over as they are read, because a later face may
// need them. They wait in surface_ and curves_ until a face uses them or something discards them.
class Importer {
 public:
  Importer(long manikin, KvExImSummary& summary) : manikin_(manikin), summary_(summary) {}

  void run(const std::string& text) {
    Words words(text);
    const char* word = nullptr;
    std::size_t length = 0;
    // The first word of a record is consumed without being compared with the separator. This works
    // as long as each body leaves the words exactly at its end or at a separator.
    while (words.next(word, length)) {  // the separator
      if (!words.next(word, length)) return endOfFile();
      Record record;
      std::string name(word, length < kMaxName ? length : kMaxName);
      for (char& c : name) {
        // Only the letters a to z are raised; other bytes, such as those of accented letters, stay
        // as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      ++summary_.records;
      Say("************** now importing geom: %s", name.c_str());
      long type = 0;
      if (!words.next(word, length)) return endOfFile();
      if (!Parse(word, length, type)) {
        ++summary_.abandoned;
        Say("#KVExIm# -> Unknown geometry type. Reading aborted");
        // An unreadable or unknown type ends the whole import, unlike a damaged body, after which
        // reading goes on with the next record.
        return;
      }
      // Such a record has no body, so the next word is already the separator of the following one.
      // It is counted in records but not in abandoned.
      if (type == GT_GROUP || type == 0) continue;
      if (!Known(type)) {
        ++summary_.abandoned;
        Say("#KVExIm# -> Unknown geometry type %ld. Reading aborted", type);
        return;
      }
      record->name = StrNewF2(name.c_str(), __FILE__, __LINE__);
      // The type must be in place before the body is read, since both body() and FreeRecord choose
      // the member of data by it.
      record->type = static_cast<int>(type);
      summary_.allocated += name.size() + 1;
      // There is room for one pending surface. An earlier one is handed over now, before the new
      // body is read, so it goes even if the new surface turns out to be unusable.
      if (type == GT_POLYNOMIAL_SURFACE || type == GT_BSPLINE_SURFACE) alone();
      BodyReader in(words, summary_, type);
      if (!record->name) {
        in.refuse();
      } else {
        body(in, *record);
      }
      switch (in.state()) {
        case State::kRead:
          take(std::move(record));
          break;
        case State::kEnd:
          return endOfFile();
        case State::kDamaged:
          abandon(type);
          // Skipping is needed only here: a damaged body stops at an arbitrary word, while a
          // broken or refused one ends where the next record begins.
          words.skipToSeparator();
          break;
        case State::kBroken:
        case State::kRefused:
          abandon(type, in.state() == State::kBroken);
          break;
      }
    }
  }

 private:
  // Takes the type numbers from GT_POINT to GT_TRIANGLE_LIST as one unbroken range. A type added
  // outside it stops the import until this test is changed as well.
  static bool Known(long type) { return type >= GT_POINT && type <= GT_TRIANGLE_LIST; }

  void body(BodyReader& in, kvs_geometry_object& o) {
    auto& d = o.data;
    switch (o.type) {
      case GT_POINT:
        in.point(d.point);
        break;
      case GT_LINE:
      case GT_LINE_SEGMENT:
        if (in.point(d.line.p1)) in.point(d.line.p2);
        break;
      case GT_POLYLINE:
        ReadPolyline(in, d.polyline);
        break;
      case GT_POLYNOMIAL_CURVE:
        ReadPolyCurve(in, d.polyCurve);
        break;
      case GT_CIRCLE:
        ReadCircle(in, d.circle);
        break;
      case GT_PLANE:
        if (in.real(d.plane.nx) && in.real(d.plane.ny) && in.real(d.plane.nz)) in.real(d.plane.d);
        break;
      case GT_POLYNOMIAL_SURFACE:
        ReadPolySurface(in, d.polySurface);
        break;
      case GT_BSPLINE_CURVE:
        ReadBSplineCurve(in, d.bsplineCurve);
        break;
      case GT_BSPLINE_SURFACE:
        ReadBSplineSurface(in, d.bsplineSurface);
        break;
      case GT_CONS:
        ReadCons(in, d.cons);
        break;
      case GT_FACE:
        ReadFace(in, d.face);
        break;
      case GT_TRIANGLE_LIST:
        ReadTriangles(in, d.triangleList, summary_);
        break;
      default:
        break;
    }
  }

  // The record is refused: its line, and what a face needed goes with a
  // curve on a surface or a face.  A curve broken at a count has no line of
  // its own.
  void abandon(long type, bool broken = false) {
    // The record itself is freed by its destructor in run; only the pending pieces need attention
    // here.
    ++summary_.abandoned;
    if (type != GT_CONS || !broken) Say("%s", LinesOf(type).abandoned);
    // A face needs all its curves in order. With one of them lost, the remaining ones would be
    // matched to the wrong places, so the surface and all curves are dropped together.
    if (type == GT_CONS || type == GT_FACE) discard();
  }

  void endOfFile() {
    ++summary_.abandoned;
    Say("#KVExIm# -> Reading aborted at end of file");
  }

  void discard() {
    surface_ = Record();
    hasSurface_ = false;
    curves_.clear();
  }

  long define(kvs_geometry_object* o) {
    // Counts attempts, so objects the kernel refuses are included. The identifier it returns is
    // not used.
    ++summary_.handedOver;
    long id = -1;
    return g_define ? g_define(manikin_, o, &id) : KVS_DefineTargetRestriObject(manikin_, o, &id);
  }

  // Converted and defined; the kernel's answer is not looked at.
  void handOver(kvs_geometry_object* o) {
    // An object that cannot be converted is left out without a line and without being counted as
    // abandoned.
    if (ConvertGeoBaseObjectToTempArchObject(o) == 0) define(o);
  }

  // A pending surface that no face took goes to the kernel on its own.
  void alone() {
    if (!hasSurface_) return;
    handOver(surface_.get());
    surface_ = Record();
    hasSurface_ = false;
  }

  void take(Record record) {
    switch (record->type) {
      case GT_POLYNOMIAL_SURFACE:
      case GT_BSPLINE_SURFACE:
        surface_ = std::move(record);
        hasSurface_ = true;
        return;
      case GT_CONS:
        curves_.push_back(std::move(record));
        return;
      case GT_FACE:
        return face(std::move(record));
      default:
        // The pending surface goes first, so the kernel receives it ahead of the object that
        // followed it in the file.
        alone();
        handOver(record.get());
        return;
    }
  }

  void face(Record record) {
    const tFace& f = record->data.face;
    // Boundaries with 3 and 2 curves need 5 pending curves, and with 4 the face is abandoned.
    // Having more is accepted: build uses the first ones, and the rest go with discard.
    if (!hasSurface_ || curves_.empty() || needed(f) > curves_.size()) {
      ++summary_.abandoned;
      Say("#KVExIm# -> Reading Face aborted. Previous data missing. Skipping to next geometry");
      discard();
      return;
    }
    // build enters the copies as it makes them: the surface, then the curves, then the face.
    // Walking the list backwards therefore deletes the face first and the surface last.
    std::vector<std::string> made;
    const bool done = build(record, made);
    // The store copies go again in every case: curves, face, surface.
    for (auto it = made.rbegin(); it != made.rend(); ++it) KGS_DeleteByName(it->c_str());
    if (!done) {
      ++summary_.abandoned;
      Say("%s", kFaceAborted);
    }
    // The pending surface and curves serve one face only, whether it succeeded or not.
    discard();
  }

  bool build(Record& record, std::vector<std::string>& made) {
    tFace& f = record->data.face;
    kvs_geometry_object& surface = *surface_;
    // The surface comes first because every curve and the face itself refer to it through the
    // reference filled here.
    if (!StoreCopy(surface.type, KV_LAYER_KIND_CONSTRUCTION, surface.name, f.actualSurface, made))
      return false;
    // Counts on across the boundaries: with 3 outer and 2 inner curves, the outer boundary takes
    // curves 0 to 2 and the inner one 3 and 4. The order in the file therefore decides which loop
    // a curve belongs to.
    std::size_t next = 0;
    for (int b = 0; b < f.numOfBoundaries; ++b) {
      tFaceBoundary& loop = f.boundaries[b];
      const int n = loop.numOfCurveOnSurface;
      // A boundary without curves gets no parts, so nothing is lost when an empty inner boundary
      // is dropped from the count further down.
      if (n == 0) continue;
      loop.curveOnSurfaceParts = static_cast<tCurveOnSurfacePart*>(
          Alloc(sizeof(tCurveOnSurfacePart) * static_cast<std::size_t>(n), summary_));
      if (!loop.curveOnSurfaceParts) return false;
      for (int i = 0; i < n; ++i) {
        // The index stays in range because face() has compared needed(f) with the number of
        // pending curves.
        tCurveOnSurface& c = curves_[next++]->data.cons;
        c.actualSurface = f.actualSurface;
        // The curve's record frees its own objName, so it must not share that pointer with the
        // face's reference.
        c.actualSurface.objName = nullptr;
        tCurveOnSurfacePart& part = loop.curveOnSurfaceParts[i];
        if (!StoreCopy(GT_CONS, KV_LAYER_KIND_CONSTRUCTION, curves_[next - 1]->name,
                       part.curveOnSurfaceId, made))
          return false;
        // The part covers the whole curve, from its first to its last knot: knots 0, 0, 1, 1 give
        // 0 to 1. A curve without knots gets 0 to 0 instead of a read outside the array.
        part.curveOnSurfaceLower = c.numKnots > 0 ? c.knots[0] : 0.0;
        part.curveOnSurfaceUpper = c.numKnots > 0 ? c.knots[c.numKnots - 1] : 0.0;
      }
    }
    // One loop, or two when the inner boundary has curves.
    if (f.numOfBoundaries == 2 && f.boundaries[1].numOfCurveOnSurface == 0) f.numOfBoundaries = 1;
    kvs_geometry_object_ref self{};
    if (!StoreCopy(GT_FACE, KV_LAYER_KIND_ANALYSIS, record->name, self, made)) return false;

    // The store now holds everything the references name, so conversion can begin. The kernel gets
    // the surface, then the curves, then the face, so each object arrives after those it refers
    // to, and the first failure ends the sequence.
    if (ConvertGeoBaseObjectToTempArchObject(&surface) != 0) {
      Say("#KVExIm# -> Creating Face aborted. Failed to convert target obj (face)(%d). Skipping "
          "to next geometry",
          0);
      return false;
    }
    if (!Defined(define(&surface))) {
      Say("#KVExIm# -> Creating Face aborted. Failed to define target obj (surf). Skipping to "
          "next geometry");
      return false;
    }
    // Only the curves the face uses are defined. Dropping an empty inner boundary above does not
    // change this number, as it added 0.
    for (std::size_t i = 0; i < needed(f); ++i) {
      kvs_geometry_object* c = curves_[i].get();
      if (ConvertGeoBaseObjectToTempArchObject(c) != 0) {
        Say("#KVExIm# -> Creating Face aborted. Failed to convert target obj (cons)(%d). "
            "Skipping to next geometry",
            0);
        return false;
      }
      if (!Defined(define(c))) {
        Say("#KVExIm# -> Creating Face aborted. Failed to define target obj (cons)(%d). "
            "Skipping to next geometry",
            0);
        return false;
      }
    }
    if (ConvertGeoBaseObjectToTempArchObject(record.get()) != 0) {
      Say("#KVExIm# -> Creating Face aborted. Failed to convert target obj (face)(%d). Skipping "
          "to next geometry",
          0);
      return false;
    }
    if (!Defined(define(record.get()))) {
      Say("#KVExIm# -> Creating Face aborted. Failed to define target obj (face)(%d). Skipping "
          "to next geometry",
          0);
      return false;
    }
    return true;
  }

  // Sums the curves of all boundaries. ReadFace has already refused negative counts, so the cast
  // cannot turn one into a huge number.
  static std::size_t needed(const tFace& f) {
    std::size_t n = 0;
    for (int b = 0; b < f.numOfBoundaries; ++b)
      n += static_cast<std::size_t>(f.boundaries[b].numOfCurveOnSurface);
    return n;
  }

  long manikin_;
  KvExImSummary& summary_;
  Record surface_;
  bool hasSurface_ = false;
  std::vector<Record> curves_;
};

}  // namespace

KvExImSummary KV_ExImRead(long manikin) {
  KvExImSummary summary;
  std::FILE* file = std::fopen(kFileName, "rb");
  if (!file) {
    Say("#KVExIm# -> Unable to open file !!");
    // Without a file the summary comes back with opened still unset, which tells this case from a
    // file that holds no records.
    return summary;
  }
  summary.opened = true;
  // The whole file is read before parsing, because Words puts words back and estimates what the
  // rest can hold, and both need the full text in memory.
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  summary.fileSize = text.size();
  // The importer lives only for this statement. Its destructor frees any surface or curves still
  // pending, and text outlives it.
  Importer(manikin, summary).run(text);
  // Flushed only when the lines went to stdout; with a line function set, nothing was written
  // there.
  if (!g_print) std::fflush(stdout);
  return summary;
}

extern "C" {

void KV_ExImReadTargetGeometry(long manikin) { KV_ExImRead(manikin); }

// Passing null restores the kernel call. The pointer is read at each definition, so it must stay
// callable while an import runs.
void KV_ExImSetDefineFunc(tKvExImDefineFunc define) { g_define = define; }

void KV_ExImSetLineFunc(tKvExImLineFunc print) { g_print = print; }

}  // extern "C"
