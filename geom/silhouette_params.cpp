/*
 * Finds the parameter files, loads them as text and scans their values over the defaults. Each
 * read function starts from a default-filled structure, gets a path from
 * findSilhouetteParameterFile, loads it with ReadText and hands the text to the matching parse
 * function. A parse function asks one Scanner for its keys in a fixed order, and the Scanner's
 * cursor carries over from key to key, so the calls must stand in the order of the file's lines.
 * Failures are not reported: a file that cannot be opened gives empty text, and a value that
 * cannot be scanned leaves its field unchanged.
 */
#include "geom/silhouette_params.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/fname.h"

namespace {

// Parameter files are a few lines; more than this is not read.
constexpr std::size_t kMaxFileSize = 1 << 16;

// Formatted scanning of "key = %lf\n" or "key = %d\n" at a position of the
// text, as the C library scans a stream: blanks and the line end match any
// white space (also none), literal characters are consumed while they
// match, and a mismatch ends the attempt where it happened.
class Scanner {
 public:
  // Only the pointer is kept, so the text must outlive the scanner.
  Scanner(const char* text, std::size_t size) : s_(text), n_(size) {}

  // The value is written only after a number was scanned, so a failed attempt keeps the default.
  // The closing Blanks() carries the cursor over the line end to the next key.
  bool Real(const char* key, double& value) {
    if (!Key(key)) return false;
    std::string num;
    if (!Number(true, num)) return false;
    value = std::strtod(num.c_str(), nullptr);
    Blanks();
    return true;
  }
  bool Int(const char* key, int& value) {
    if (!Key(key)) return false;
    std::string num;
    if (!Number(false, num)) return false;
    const long v = std::strtol(num.c_str(), nullptr, 10);
    // strtol has already limited the number to the range of long; this narrows it to int. With a
    // 64-bit long, 3000000000 becomes 2147483647.
    value = v > 2147483647L        ? 2147483647
            : v < -2147483647L - 1 ? -2147483647 - 1
                                   : static_cast<int>(v);
    Blanks();
    return true;
  }
  // An integer stored as a flag.
  bool Flag(const char* key, int& value) {
    int v = 0;
    if (!Int(key, v)) return false;
    value = v != 0 ? 1 : 0;
    return true;
  }

 private:
  bool More() const { return i_ < n_; }
  char Peek() const { return s_[i_]; }
  // The cast matters because isspace is undefined for negative char values other than EOF.
  void Blanks() {
    while (More() && std::isspace(static_cast<unsigned char>(Peek()))) ++i_;
  }
  // Characters matched before a mismatch stay consumed. If the text is at "smoothCosine", trying
  // "selfCalibrate" takes the "s" and stops at "m", so trying "smoothCosine" next fails as well.
  bool Literal(const char* lit) {
    for (; *lit != '\0'; ++lit) {
      if (!More() || Peek() != *lit) return false;
      ++i_;
    }
    return true;
  }
  // White space ahead of the key is not skipped here; the value scanned before it has done that.
  bool Key(const char* key) {
    if (!Literal(key)) return false;
    Blanks();
    if (!Literal("=")) return false;
    Blanks();
    return true;
  }
  bool Digits(std::string& out) {
    bool any = false;
    while (More() && std::isdigit(static_cast<unsigned char>(Peek()))) {
      out += Peek();
      ++i_;
      any = true;
    }
    return any;
  }
  // The longest prefix of a number; false when it holds no digit.
  bool Number(bool real, std::string& out) {
    Blanks();
    if (More() && (Peek() == '+' || Peek() == '-')) {
      out += Peek();
      ++i_;
    }
    bool any = Digits(out);
    // An integer ends at the first non-digit: "3.5" gives 3 and leaves ".5" in front of the next
    // key.
    if (!real) return any;
    if (More() && Peek() == '.') {
      out += '.';
      ++i_;
      // Digits has to be the left operand: the other way round, "5.25" would skip the call and
      // leave "25" unread.
      any = Digits(out) || any;
    }
    if (!any) return false;
    if (More() && (Peek() == 'e' || Peek() == 'E')) {
      // An exponent counts only with digits. For "2e+x" the number is 2 and the cursor returns to
      // the "e".
      const std::size_t mark = i_;
      std::string exp(1, 'e');
      ++i_;
      if (More() && (Peek() == '+' || Peek() == '-')) {
        exp += Peek();
        ++i_;
      }
      if (Digits(exp))
        out += exp;
      else
        i_ = mark;
    }
    return true;
  }

  const char* s_;
  std::size_t n_;
  std::size_t i_ = 0;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::string text;
  char buf[4096];
  while (in && text.size() < kMaxFileSize) {
    in.read(buf, sizeof buf);
    // The last, partial block sets the stream's fail state, yet gcount still tells how many bytes
    // arrived.
    text.append(buf, static_cast<std::size_t>(in.gcount()));
  }
  if (text.size() > kMaxFileSize) text.resize(kMaxFileSize);
  return text;
}

// The expanded path, or empty when it does not expand into 256 characters.
std::string Expand(const std::string& path) {
  char buf[256];
  // A path of 255 characters is the longest that fits, as the terminator takes the last byte.
  if (path.size() >= sizeof buf) return std::string();
  std::strcpy(buf, path.c_str());
  if (FlnEvaluatePath(buf, static_cast<int>(sizeof buf)) != 0) return std::string();
  return buf;
}

}  // namespace

std::string findSilhouetteParameterFile(const char* name) {
  const std::string local = Expand(std::string("%LOCAL_DIR%/") + name);
  if (!local.empty()) {
    // Opening the file only probes that it is readable; ReadText opens it again by the returned
    // path.
    std::FILE* f = std::fopen(local.c_str(), "r");
    if (f != nullptr) {
      std::fclose(f);
      std::printf("using local parameter '%s'\n", local.c_str());
      std::fflush(stdout);
      return local;
    }
  }
  return Expand(std::string("%KORVEL_RT%/sightlimit/") + name);
}

void parsePhlParameters(const char* text, std::size_t size, PhlParameters& p) {
  Scanner s(text, size);
  s.Real("resolution", p.resolution);
  s.Real("sagResolution", p.sagResolution);
  s.Int("selfCalibrate", p.selfCalibrate);
  s.Real("smoothCosine", p.smoothCosine);
  s.Int("selfApproxSurface", p.selfApproxSurface);
}

void parsePhlShowSegment(const char* text, std::size_t size, PhlShowSegment& p) {
  Scanner s(text, size);
  s.Flag("inner", p.inner);
  s.Flag("outer", p.outer);
  s.Flag("visible", p.visible);
  s.Flag("hidden", p.hidden);
}

void parseCalcSilParameters(const char* text, std::size_t size, CalcSilParameters& p) {
  Scanner s(text, size);
  // The plain key is a prefix of the dotted ones, so it has to be tried first. If its line is
  // absent, this call eats "splitEdges" from "splitEdges.rayRadius" and stops at the dot; no later
  // key starts with a dot, so the remaining fields keep their defaults.
  s.Flag("splitEdges", p.splitEdges);
  s.Real("splitEdges.rayRadius", p.splitEdgesRayRadius);
  s.Real("splitEdges.epsDistanceEndPoints", p.splitEdgesEpsDistanceEndPoints);
  s.Real("splitEdges.epsDistanceRay", p.splitEdgesEpsDistanceRay);
  s.Int("splitEdges.maxIterations", p.splitEdgesMaxIterations);
  s.Flag("removeInnerEdges", p.removeInnerEdges);
  s.Real("removeInnerEdges.offSet", p.removeInnerEdgesOffSet);
  s.Int("removeInnerEdges.nrTestPoints", p.removeInnerEdgesNrTestPoints);
  s.Flag("removeIdenticalEdges", p.removeIdenticalEdges);
  s.Real("removeIdenticalEdges.tolerance", p.removeIdenticalEdgesTolerance);
  s.Int("removeIdenticalEdges.nrTestPoints", p.removeIdenticalEdgesNrTestPoints);
  s.Flag("connectEdges", p.connectEdges);
  s.Real("connectEdges.epsDistance", p.connectEdgesEpsDistance);
  s.Flag("removeShortEdges", p.removeShortEdges);
  s.Real("removeShortEdges.maxLength", p.removeShortEdgesMaxLength);
}

PhlParameters readPhlParameters() {
  PhlParameters p;
  const std::string text = ReadText(findSilhouetteParameterFile("PHLParameter.txt"));
  parsePhlParameters(text.data(), text.size(), p);
  return p;
}

PhlShowSegment readPhlShowSegment() {
  PhlShowSegment p;
  const std::string text = ReadText(findSilhouetteParameterFile("PHLShowSegment.txt"));
  parsePhlShowSegment(text.data(), text.size(), p);
  return p;
}

CalcSilParameters readCalcSilParameters() {
  CalcSilParameters p;
  const std::string text = ReadText(findSilhouetteParameterFile("CalcSilParameter.txt"));
  parseCalcSilParameters(text.data(), text.size(), p);
  return p;
}
