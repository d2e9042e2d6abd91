// Tracking files (positions or orientations of numbered markers per sample)
// and marker lists with their numbered point files.
#include <locale.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis/kvr.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/motion/simulator.h"
#include "app/toolkit/kvprogress.h"
#include "app/vehicle/eichtrans.h"
#include "base/eulerquat.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"

namespace {

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

FilePtr Open(const char* path) { return FilePtr(std::fopen(path, "rb"), std::fclose); }

bool ReadLine(FILE* f, std::string* line) {
  line->clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class CLocale {
 public:
  CLocale() : c_(newlocale(LC_ALL_MASK, "C", nullptr)) {
    if (c_) old_ = uselocale(c_);
  }
  ~CLocale() {
    if (c_) {
      uselocale(old_);
      freelocale(c_);
    }
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;

 private:
  locale_t c_;
  locale_t old_ = nullptr;
};

class Made {
 public:
  ~Made() {
    for (tTrajectory*& t : records_) KV_TrajAdminFreeTrajectory(&t);
    for (const std::string& name : points_)
      if (KV_UtilDeleteGeoObject(name.c_str()) != 0) KGS_DeleteByName(name.c_str());
  }
  std::vector<tTrajectory*> records_;
  std::vector<std::string> points_;
};

// Tokens of one line: numbers, words, "," and "=".
struct Token {
  enum Kind { kNumber, kWord, kComma, kEquals } kind;
  std::string text;
  double value = 0;
};

bool Tokens(const std::string& line, std::vector<Token>* out) {
  out->clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == ',' || c == '=') {
      out->push_back({c == ',' ? Token::kComma : Token::kEquals, std::string(1, c)});
      ++i;
    } else {
      size_t j = i;
      while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
             line[j] != ',' && line[j] != '=')
        ++j;
      Token t{Token::kWord, line.substr(i, j - i)};
      char* end = nullptr;
      t.value = std::strtod(t.text.c_str(), &end);
      if (end && *end == '\0' && !t.text.empty() && std::isfinite(t.value)) t.kind = Token::kNumber;
      out->push_back(t);
      i = j;
    }
  }
  return true;
}

bool IsInteger(const Token& t) {
  if (t.kind != Token::kNumber) return false;
  const char* s = t.text.c_str();
  if (*s == '+' || *s == '-') ++s;
  if (!*s) return false;
  for (; *s; ++s)
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  return std::fabs(t.value) < 2e9;
}

bool BlankLine(const std::string& s) { return Trim(s).empty(); }

// The numbers of a line of a point file.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> v;
  const char* p = line.c_str();
  for (;;) {
    char* end = nullptr;
    const double d = std::strtod(p, &end);
    if (end == p) break;
    v.push_back(d);
    p = end;
  }
  return v;
}

void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void Normalise(double* v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0)
    for (int i = 0; i < 3; ++i) v[i] /= n;
}

// M = Rz(gamma) Ry(beta) Rx(alpha) applied to v, angles in degrees.
void RotateZYX(double alpha, double beta, double gamma, const double* v, double* out) {
  const double a = alpha * M_PI / 180, b = beta * M_PI / 180, g = gamma * M_PI / 180;
  double x[3] = {v[0], v[1] * std::cos(a) - v[2] * std::sin(a),
                 v[1] * std::sin(a) + v[2] * std::cos(a)};
  double y[3] = {x[0] * std::cos(b) + x[2] * std::sin(b), x[1],
                 -x[0] * std::sin(b) + x[2] * std::cos(b)};
  out[0] = y[0] * std::cos(g) - y[1] * std::sin(g);
  out[1] = y[0] * std::sin(g) + y[1] * std::cos(g);
  out[2] = y[2];
}

// The point file into the record; the point objects it made are listed in
// `points` (and deleted by the caller on failure).
int ReadPointFile(const char* path, tTrajectory* t, int kind, std::vector<std::string>* points) {
  if (kind != 1 && kind != 3 && kind != 4) return 1;
  FilePtr f = Open(path);
  if (!f) return 10;
  std::vector<std::string> lines;
  std::string line;
  while (ReadLine(f.get(), &line))
    if (!BlankLine(line)) lines.push_back(Trim(line));
  const int n = static_cast<int>(lines.size());
  int32_t pl = 0, tl = 0;
  if (KV_TrajAdminGenerateTrajectoryLayerIndices(&pl, &tl) != 0)
    pl = tl = static_cast<int32_t>(KV_GetDefaultLayer(1));
  t->suppPtLayerIndex = pl;
  t->trajectLayerIndex = tl;
  t->format = 7;
  t->globalIndexOfGroup = 0;
  // The file's points take the place of those the record held.
  for (int i = 0; t->suppPtList && i < t->numSupportPoints; ++i)
    StrFreeF2(&t->suppPtList[i].name, __FILE__, __LINE__);
  MemFreeF2(&t->suppPtList, __FILE__, __LINE__);
  t->numSupportPoints = t->numSupportPoints3DPos = t->numSupportPoints3DOri =
      t->numSupportPoints6D = 0;
  if (n > 0) {
    t->suppPtList = static_cast<tSupportPoint*>(
        MemAlloc0F2(sizeof(tSupportPoint) * static_cast<size_t>(n), __FILE__, __LINE__));
    if (!t->suppPtList) return 6;
  }
  for (int k = 0; k < n; ++k) {
    const std::vector<double> v = Numbers(lines[static_cast<size_t>(k)]);
    if (v.size() < 3) return 28;
    const size_t need = kind == 1 ? 3 : kind == 3 ? 9 : 6;
    if (kind != 1 && v.size() < need) return 28;
    char* name = nullptr;
    if (TrajAdmin_CreatePointObject(pl, v[0], v[1], v[2], &name) != 0) return 1;
    points->emplace_back(name);
    tSupportPoint& p = t->suppPtList[k];
    p.time = k;
    p.pointUsed = 1;
    p.name = name;
    if (kind == 3) {
      for (int i = 0; i < 3; ++i) {
        p.tangent[i] = v[3 + static_cast<size_t>(i)];
        p.binormal[i] = v[6 + static_cast<size_t>(i)];
      }
      Cross(p.binormal, p.tangent, p.normal);
      p.specifiedDirections = 7;
    } else if (kind == 4) {
      const double ex[3] = {1, 0, 0}, ez[3] = {0, 0, 1};
      RotateZYX(v[3], v[4], v[5], ex, p.tangent);
      RotateZYX(v[3], v[4], v[5], ez, p.binormal);
      Normalise(p.tangent);
      Normalise(p.binormal);
      Cross(p.binormal, p.tangent, p.normal);
      p.specifiedDirections = 7;
    }
    ++t->numSupportPoints;
  }
  t->type = kind == 1 ? 1 : 3;
  if (kind == 1)
    t->numSupportPoints3DPos = n;
  else
    t->numSupportPoints6D = n;
  return 0;
}

struct Entry {
  std::string name;
  int kind;
};

// A direction carried by the calibration transform: T(d) - T(0), the
// transform's rotation and scale without its offset.
void TransformDirection(double* d) {
  double o[3] = {0, 0, 0};
  KV_EichTransform(&o[0], &o[1], &o[2]);
  KV_EichTransform(&d[0], &d[1], &d[2]);
  for (int i = 0; i < 3; ++i) d[i] -= o[i];
}

// The progress display of a long import (half the gauge for reading).
class Progress {
 public:
  explicit Progress(bool shown) : shown_(shown) {
    if (!shown_) return;
    KV_UpdateProgressReset();
    KV_UpdateProgressAbortVisible(0);
    KV_UpdateProgressSetTitleID("TX_KV_RaImportTrajectoriesTitle");
    KV_UpdateProgressShow();
  }
  ~Progress() {
    if (shown_) KV_UpdateProgressHide();
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Report(int done, int total) {
    if (!shown_ || total <= 0) return;
    const int percent = static_cast<int>(50LL * done / total);
    if (percent == last_) return;
    last_ = percent;
    KV_UpdateProgress(percent, nullptr);
  }

 private:
  bool shown_;
  int last_ = -1;
};

}  // namespace

extern "C" {

int TrajAdmin_ReadPointFile(const char* path, tTrajectory* trajectory, int kind) {
  if (!path || !trajectory) return 1;
  CLocale c;
  std::vector<std::string> points;
  const int rc = ReadPointFile(path, trajectory, kind, &points);
  if (rc != 0) {
    for (const std::string& name : points)
      if (KV_UtilDeleteGeoObject(name.c_str()) != 0) KGS_DeleteByName(name.c_str());
    for (int i = 0; trajectory->suppPtList && i < trajectory->numSupportPoints; ++i)
      StrFreeF2(&trajectory->suppPtList[i].name, __FILE__, __LINE__);
    MemFreeF2(&trajectory->suppPtList, __FILE__, __LINE__);
    trajectory->numSupportPoints = trajectory->type = 0;
    trajectory->numSupportPoints3DPos = trajectory->numSupportPoints3DOri =
        trajectory->numSupportPoints6D = 0;
  }
  return rc;
}

int TrajAdmin_ImportMarkerList(const char* path, int* count, tTrajectory*** out) {
  if (!path || !count || !out) return 10;
  *count = 0;
  *out = nullptr;
  FilePtr f = Open(path);
  if (!f) return 10;
  std::vector<Entry> entries;
  std::string line;
  while (ReadLine(f.get(), &line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    char a[100], b[100];
    if (std::sscanf(line.c_str(), "%99s %99s", a, b) != 2) continue;
    entries.push_back({a, KV_GetKVRTrajectoryType(b)});
  }
  f.reset();
  int T = 0;
  for (const Entry& e : entries)
    if (e.kind == 1 || e.kind == 3 || e.kind == 4) ++T;
  if (T == 0) return 1;
  const int width = static_cast<int>(std::to_string(T).size());
  const std::string stem(path, std::strlen(path) >= 4 ? std::strlen(path) - 4 : 0);
  Made made;
  int number = 0;
  for (const Entry& e : entries) {
    if (e.kind < 1 || e.kind == 2 || e.kind > 5) continue;
    ++number;
    if (e.kind == 5) continue;
    auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
    if (!t) return 6;
    made.records_.push_back(t);
    t->name = StrNewF2(Upper(e.name).c_str(), __FILE__, __LINE__);
    t->geomName = StrNewF2(Upper(e.name).c_str(), __FILE__, __LINE__);
    if (!t->name || !t->geomName) return 6;
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "%0*d.inp", width, number);
    // A point file that fails leaves its record empty.
    TrajAdmin_ReadPointFile((stem + leaf).c_str(), t, e.kind);
  }
  auto* array = static_cast<tTrajectory**>(
      MemAllocF2(sizeof(tTrajectory*) * static_cast<size_t>(T), __FILE__, __LINE__));
  if (!array) return 6;
  for (int i = 0; i < T; ++i) array[i] = made.records_[static_cast<size_t>(i)];
  made.records_.clear();
  *count = T;
  *out = array;
  return 0;
}

int TrajAdmin_ImportTrackingFile(const char* path, int* count, tTrajectory*** out, int interactive,
                                 int calibrate) {
  if (!path || !count || !out) return 10;
  *count = 0;
  *out = nullptr;
  if (!interactive && calibrate && KV_EichTransCheck() != 0) return 253;
  CLocale c;
  FilePtr f = Open(path);
  if (!f) return 10;
  std::vector<std::string> lines;
  std::string line;
  while (ReadLine(f.get(), &line)) lines.push_back(line);
  f.reset();
  if (lines.size() < 4) return 11;
  const bool positions = lines[1].compare(0, 5, "Pos3D") == 0;
  if (!positions && lines[1].compare(0, 5, "Ori3D") != 0) return 11;
  const long commas = static_cast<long>(std::count(lines[2].begin(), lines[2].end(), ','));
  if (commas % 2 != 0) return 11;
  const long T = commas / 2;
  if (T < 1 || T > 99) return 11;
  // Every non-blank sample line is a frame.
  std::vector<size_t> samples;
  for (size_t i = 4; i < lines.size(); ++i)
    if (!BlankLine(lines[i])) samples.push_back(i);
  const int F = static_cast<int>(samples.size());
  // The frames to store: from `first` every `step`-th, R of them.
  int step = 1, first = 1, last = F;
  if (interactive && F > 0) {
    const int asked = KV_TrajQueryInit(path, positions ? static_cast<int>(T) : 0,
                                       positions ? 0 : static_cast<int>(T), 0, F, &step, &first,
                                       &last, &calibrate);
    if (asked == 118) return 19;
    if (asked != 0) return 11;
  }
  if (step < 1) step = 1;
  if (first < 1) first = 1;
  if (last > F) last = F;
  const int R = last >= first ? (last - first + step) / step : 0;

  std::vector<Token> tk;
  Tokens(lines[0], &tk);
  if (tk.size() != 3 || tk[0].text != "Version" || tk[1].kind != Token::kEquals ||
      tk[2].kind != Token::kNumber)
    return 11;
  Tokens(lines[1], &tk);
  if (tk.size() != 1 || (tk[0].text != "Pos3D" && tk[0].text != "Ori3D")) return 11;
  // Markers: identifier, name, in pairs; an identifier keeps its first
  // position.
  Tokens(lines[2], &tk);
  if (tk.size() != static_cast<size_t>(T) * 4) return 11;
  std::map<long, int> positionOf;
  std::vector<std::string> names(static_cast<size_t>(T));
  for (long j = 0; j < T; ++j) {
    const Token* p = &tk[static_cast<size_t>(j) * 4];
    if (!IsInteger(p[0]) || p[1].kind != Token::kComma || p[2].kind == Token::kComma ||
        p[2].kind == Token::kEquals || p[3].kind != Token::kComma)
      return 11;
    const auto at = positionOf.emplace(static_cast<long>(p[0].value), static_cast<int>(j)).first;
    std::string name = Upper(Trim(p[2].text));
    if (name.size() > 99) name.resize(99);
    names[static_cast<size_t>(at->second)] = name;
  }

  Made made;
  for (long j = 0; j < T; ++j) {
    auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
    if (!t) return 6;
    made.records_.push_back(t);
    int32_t pl = 0, tl = 0;
    if (KV_TrajAdminGenerateTrajectoryLayerIndices(&pl, &tl) != 0)
      pl = tl = static_cast<int32_t>(KV_GetDefaultLayer(1));
    t->suppPtLayerIndex = pl;
    t->trajectLayerIndex = tl;
    t->format = 6;
    t->type = positions ? 1 : 2;
    if (R > 0) {
      t->suppPtList = static_cast<tSupportPoint*>(
          MemAlloc0F2(sizeof(tSupportPoint) * static_cast<size_t>(R), __FILE__, __LINE__));
      if (!t->suppPtList) return 6;
    }
    if (!names[static_cast<size_t>(j)].empty()) {
      t->name = StrNewF2(names[static_cast<size_t>(j)].c_str(), __FILE__, __LINE__);
      if (!t->name) return 6;
    }
  }

  const size_t values = positions ? 3 : 4;
  Progress progress(T * R > 200);
  int stored = 0;
  for (size_t k = 0; k < samples.size() && stored < R; ++k) {
    const size_t index = samples[k];
    const long frame = static_cast<long>(k) + 1;
    // Lines outside the chosen frames are parsed without storing.
    const bool store = frame >= first && (frame - first) % step == 0;
    if (store) ++stored;
    Tokens(lines[index], &tk);
    if (tk.size() < 2 || tk[0].kind != Token::kNumber || tk[1].kind != Token::kComma) return 11;
    const double time = tk[0].value / 1000;
    size_t i = 2;
    while (i < tk.size()) {
      if (!IsInteger(tk[i]) || i + 1 >= tk.size() || tk[i + 1].kind != Token::kComma) return 11;
      const auto found = positionOf.find(static_cast<long>(tk[i].value));
      if (found == positionOf.end() || found->second >= T) return 11;
      i += 2;
      double v[4] = {0, 0, 0, 0};
      bool present = true;
      for (size_t a = 0; a < values; ++a) {
        if (i < tk.size() && tk[i].kind == Token::kComma) {
          present = false;
          ++i;
          continue;
        }
        if (i + 1 >= tk.size() || tk[i].kind != Token::kNumber || tk[i + 1].kind != Token::kComma)
          return 11;
        v[a] = tk[i].value;
        i += 2;
      }
      if (!present || !store) continue;
      tTrajectory* t = made.records_[static_cast<size_t>(found->second)];
      if (t->numSupportPoints > 0 && !(time > t->suppPtList[t->numSupportPoints - 1].time))
        return 31;
      tSupportPoint& p = t->suppPtList[t->numSupportPoints];
      p.time = time;
      if (positions) {
        double x = v[0] * 10, y = v[1] * 10, z = v[2] * 10;
        if (calibrate) KV_EichTransform(&x, &y, &z);
        char* name = nullptr;
        if (TrajAdmin_CreatePointObject(t->suppPtLayerIndex, x, y, z, &name) != 0) return 11;
        made.points_.emplace_back(name);
        p.name = name;
        p.pointUsed = 1;
        ++t->numSupportPoints3DPos;
      } else {
        double m[16];
        MAT_Quat2RotMat(m, v[0], v + 1);
        for (int r = 0; r < 3; ++r) {
          p.tangent[r] = m[r * 4 + 0];
          p.normal[r] = m[r * 4 + 1];
          p.binormal[r] = m[r * 4 + 2];
        }
        if (calibrate) {
          TransformDirection(p.tangent);
          TransformDirection(p.normal);
          TransformDirection(p.binormal);
        }
        p.specifiedDirections = 7;
        ++t->numSupportPoints3DOri;
      }
      ++t->numSupportPoints;
    }
    progress.Report(stored, R);
  }
  auto* array = static_cast<tTrajectory**>(
      MemAllocF2(sizeof(tTrajectory*) * static_cast<size_t>(T), __FILE__, __LINE__));
  if (!array) return 6;
  for (long j = 0; j < T; ++j) array[j] = made.records_[static_cast<size_t>(j)];
  made.records_.clear();
  made.points_.clear();
  *count = static_cast<int>(T);
  *out = array;
  return 0;
}

}  // extern "C"
