// Seat stiffness models, measurement tables, fits, file blocks and library.
#include "app/vehicle/seatstiffness.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/vehicle/seatdefinition.h"
#include "base/CSVFileReader.h"
#include "base/bsxresult.h"
#include "base/filesacc.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/matrix_NxM.h"
#include "base/str.h"

namespace {

// Grids and polynomials read from files stay within these bounds.
constexpr long kMaxGridPoints = 10000;
constexpr int kMaxDegree = 10;

std::vector<SeatStiffnessEntry> g_backLibrary;
std::vector<SeatStiffnessEntry> g_cushionLibrary;

std::string Cell(int row, int col) {
  char* text = CSVFileReader_getAsString(row, col);
  if (!text) return std::string();
  std::string out(text);
  StrFreeF2(&text, __FILE__, __LINE__);
  return out;
}

bool Empty(int row, int col) { return CSVFileReader_isEmpty(row, col) != 0; }

t3DPoint Point(int row, int col) { return CSVFileReader_getAsPoint(row, col); }

// The anchor cell: "Sitzkennung", else "Seat Identifier".
bool Anchor(int* r, int* c) {
  if (CSVFileReader_findContent("Sitzkennung", r, c)) return true;
  return CSVFileReader_findContent("Seat Identifier", r, c) != 0;
}

void ReadVersion(const std::string& text, int* major, int* minor) {
  *major = 0;
  *minor = 0;
  int a = 0, b = 0;
  if (std::sscanf(text.c_str(), "V%d.%d", &a, &b) == 2) {
    *major = a;
    *minor = b;
  }
}

t3DVector Sub(t3DPoint a, t3DPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(t3DVector a, t3DVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(t3DVector a) { return std::sqrt(Dot(a, a)); }

// Reads a line and compares it with a scanf format holding one conversion.
bool ScanLine(std::FILE* f, const char* format, void* value) {
  char line[512];
  if (!std::fgets(line, sizeof line, f)) return false;
  return std::sscanf(line, format, value) == 1;
}

bool ReadLine(std::FILE* f, char* line, int size) {
  if (!std::fgets(line, size, f)) return false;
  // A line longer than the buffer is consumed whole.
  if (!std::strchr(line, '\n')) {
    int ch;
    while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
    }
  }
  return true;
}

}  // namespace

SeatStiffnessState& KV_SeatStiffnessState() {
  static SeatStiffnessState state;
  return state;
}

const std::vector<SeatStiffnessEntry>& KV_SeatStiffnessLibrary(int cushion) {
  return cushion ? g_cushionLibrary : g_backLibrary;
}

extern "C" int KV_SeatStiffnessStatus(int kind) {
  const SeatStiffnessState& s = KV_SeatStiffnessState();
  switch (kind) {
    case 0:
      if (!s.cushionOrigin.defined) return 1043;
      return s.cushionOrigin.calibrated ? 0 : 1049;
    case 1:
      if (!s.back.defined) return 1044;
      return s.back.calibrated ? 0 : 1050;
    case 2:
      if (!s.cushion.defined) return 1043;
      return s.cushion.calibrated ? 0 : 1049;
    default:
      return 0;
  }
}

extern "C" void KV_FreeSeatPartStiffness(SeatPartStiffness* model) {
  if (!model) return;
  model->points.clear();
  model->rows = model->cols = model->degree = 0;
  model->identifier = "---";
  model->defined = 0;
  model->calibrated = 0;
}

extern "C" void KV_FreeSeatStiffnessMeasurement(SeatStiffnessMeasurement* m) {
  if (!m) return;
  m->loads.clear();
  m->points.clear();
  m->defined = 0;
  m->loadCount = 0;
  m->rows = m->cols = 0;
}

extern "C" void KV_FreeCushionOriginMeasurement(SeatCushionOriginMeasurement* m) {
  if (!m) return;
  m->cases.clear();
  m->defined = 0;
  m->angleDefined = 0;
  m->caseCount = 0;
}

namespace {
void (*g_newHook)() = nullptr;
}  // namespace

extern "C" void KV_SeatStiffnessSetNewHook(void (*hook)()) { g_newHook = hook; }

extern "C" void KV_SeatStiffnessNew() {
  SeatStiffnessState& s = KV_SeatStiffnessState();
  KV_FreeSeatPartStiffness(&s.back);
  KV_FreeSeatPartStiffness(&s.cushion);
  s.cushionOrigin = SeatCushionOriginStiffness();
  KV_FreeSeatStiffnessMeasurement(&s.backMeasurement);
  KV_FreeSeatStiffnessMeasurement(&s.cushionMeasurement);
  KV_FreeCushionOriginMeasurement(&s.originMeasurement);
  if (g_newHook) g_newHook();
}

extern "C" int KV_ReadSeatStiffnessMeasurement(SeatStiffnessMeasurement* m, int kind) {
  const int fail = kind == 1 ? 1042 : 1041;
  if (!m || (kind != 1 && kind != 2)) return 903;
  SeatStiffnessMeasurement out;
  if (Cell(0, 0) != "KORVEL") return fail;
  int major = 0, minor = 0;
  ReadVersion(Cell(0, 2), &major, &minor);
  if (kind == 1) {
    if (Cell(0, 1) != "seat back stiffness measurement") return fail;
  } else {
    if (Cell(0, 1) != "seat cushion stiffness measurement") return fail;
    if (!(major > 1 || minor >= 1)) return fail;
  }
  int r = 0, c = 0;
  if (!Anchor(&r, &c)) return fail;
  out.identifier = Cell(r, c + 2);
  if (!Empty(r + 1, c + 3)) {
    out.angleDefined = 1;
    out.angle = CSVFileReader_getAsDouble(r + 1, c + 3);
  }
  out.referencePressureArea = CSVFileReader_getAsDouble(r + 5, c + 3);
  if (std::fabs(out.referencePressureArea) < 0.0001) out.referencePressureArea = 100.0;
  out.pointS1 = Point(r + 5, c + 8);
  out.pointW1 = Point(r + 6, c + 8);
  out.referencePointsDefined = !Empty(r + 5, c + 8) && !Empty(r + 6, c + 8);

  const int loadRow = r + 10;
  const int slots = std::max(0, (CSVFileReader_getNrColumns(loadRow) - 6) / 3);
  int loadCount = 0;
  for (int i = 0; i < slots; ++i)
    if (!Empty(loadRow, c + 7 + 3 * i)) ++loadCount;
  if (loadCount <= 2) return 1045;
  for (int i = 0; i < loadCount; ++i)
    out.loads.push_back(CSVFileReader_getAsDouble(loadRow, c + 7 + 3 * i));
  out.loadCount = loadCount;

  const int first = r + 12;
  const int nrRows = CSVFileReader_getNrRows();
  std::vector<int> pointRows;
  for (int row = first; row < nrRows; ++row)
    if (!Empty(row, c + 2)) pointRows.push_back(row);
  const int n = static_cast<int>(pointRows.size());
  if (first >= nrRows || n < 1 || (n > 1 && n <= 3)) return 1045;
  int cols = 0;
  for (int row = first; row < nrRows; ++row) {
    if (row > first && !Empty(row, c)) break;
    if (!Empty(row, c + 2)) ++cols;
  }
  // A first group without a measured point gives no grid.
  if (cols == 0) return 1045;
  out.cols = cols;
  out.rows = n / cols;
  out.points.assign(out.rows, std::vector<SeatStiffnessMeasuredPoint>(out.cols));
  for (int k = 0; k < n; ++k) {
    const int gr = k / cols, gc = k % cols;
    if (gr >= out.rows) return 1054;
    SeatStiffnessMeasuredPoint& p = out.points[gr][gc];
    const int row = pointRows[k];
    p.unloaded = Point(row, c + 2);
    for (int l = 0; l < loadCount; ++l) p.loaded.push_back(Point(row, c + 5 + 3 * l));
  }
  out.defined = 1;
  *m = std::move(out);
  return 0;
}

extern "C" int KV_ReadCushionOriginMeasurement(SeatCushionOriginMeasurement* m) {
  if (!m) return 903;
  if (Cell(0, 0) != "KORVEL" || Cell(0, 2) != "V1.0" ||
      Cell(0, 1) != "seat cushion stiffness measurement")
    return 1041;
  int r = 0, c = 0;
  if (!Anchor(&r, &c)) return 1041;
  SeatCushionOriginMeasurement out;
  out.identifier = Cell(r, c + 2);
  if (!Empty(r + 1, c + 3)) {
    out.angleDefined = 1;
    out.angle = CSVFileReader_getAsDouble(r + 1, c + 3);
  }
  out.referencePosition = Point(r + 6, c + 2);
  out.pointS1 = Point(r + 6, c + 8);
  out.pointW1 = Point(r + 7, c + 8);
  const int nrRows = CSVFileReader_getNrRows();
  for (int row = r + 11; row < nrRows && !Empty(row, c + 2); ++row) {
    SeatCushionOriginCase one;
    one.name = Cell(row, c);
    one.p1 = Point(row, c + 2);
    one.p2 = Point(row, c + 5);
    one.p3 = Point(row, c + 8);
    one.p4 = Point(row, c + 11);
    one.load1 = CSVFileReader_getAsDouble(row, c + 15);
    one.load2 = CSVFileReader_getAsDouble(row, c + 16);
    out.cases.push_back(one);
  }
  if (out.cases.size() < 7) return 1045;
  out.caseCount = static_cast<int>(out.cases.size());
  out.defined = 1;
  *m = std::move(out);
  return 0;
}

extern "C" int KV_FitSeatPartStiffness(SeatPartStiffness* model,
                                       const SeatStiffnessMeasurement* m) {
  if (!model || !m) return 903;
  KV_FreeSeatPartStiffness(model);
  model->identifier = m->identifier;
  model->degree = 3;
  model->rows = m->rows;
  model->cols = m->cols;
  const double area = m->referencePressureArea;
  double largest = 0.0;
  for (int i = 0; i < m->loadCount; ++i) largest = std::max(largest, m->loads[i]);
  model->maxPressure = largest / area;
  model->points.assign(model->rows, std::vector<SeatStiffnessPoint>(model->cols));
  for (int r = 0; r < model->rows; ++r)
    for (int c = 0; c < model->cols; ++c) {
      const SeatStiffnessMeasuredPoint& mp = m->points[r][c];
      SeatStiffnessPoint& p = model->points[r][c];
      p.unloadPosition = mp.unloaded;
      p.worldPosition = mp.unloaded;
      p.coefficients.assign(3, 0.0);  // a failed fit leaves zero coefficients
      t3DVector s{0, 0, 0};
      for (int k = 0; k < m->loadCount; ++k) {
        t3DVector d = Sub(mp.unloaded, mp.loaded[k]);
        const double len = Len(d);
        if (len > 0) {
          s.x += d.x / len;
          s.y += d.y / len;
          s.z += d.z / len;
        }
      }
      const double sl = Len(s);
      if (sl > 0) s = {s.x / sl, s.y / sl, s.z / sl};
      tMatrixNxM* A = MAT_AllocMatrixNxM(m->loadCount, 3);
      tMatrixNxM* B = MAT_AllocMatrixNxM(m->loadCount, 1);
      tMatrixNxM* X = MAT_AllocMatrixNxM(1, 3);
      if (A && B && X) {
        for (int k = 0; k < m->loadCount; ++k) {
          const double pk = m->loads[k] / area;
          A->a[k][0] = pk;
          A->a[k][1] = pk * pk;
          A->a[k][2] = pk * pk * pk;
          B->a[k][0] = Dot(Sub(mp.unloaded, mp.loaded[k]), s);
        }
        if (MAT_LeastSquares(A, B, X) == 0)
          for (int j = 0; j < 3; ++j) p.coefficients[j] = X->a[0][j];
      }
      MAT_FreeMatrixNxM(A);
      MAT_FreeMatrixNxM(B);
      MAT_FreeMatrixNxM(X);
    }
  if (model->rows == 1 && model->cols == 1) {
    model->calibrated = 1;
    model->angle = 0.0;
  }
  model->defined = 1;
  return 0;
}

extern "C" int KV_FitCushionOriginStiffness(const SeatCushionOriginMeasurement* m,
                                            SeatCushionOriginStiffness* model, double a, double b,
                                            double w) {
  if (!m || !model) return 903;
  model->identifier = m->identifier;
  const int n = static_cast<int>(m->cases.size());
  if (n == 0) return 1045;
  std::vector<double> d(n), zA(n), zB(n), x(n), y(n);
  double L = 0.0;
  for (int i = 0; i < n; ++i) {
    const SeatCushionOriginCase& k = m->cases[i];
    const t3DPoint A{(k.p1.x + k.p2.x) / 2, (k.p1.y + k.p2.y) / 2, (k.p1.z + k.p2.z) / 2};
    const t3DPoint B{(k.p3.x + k.p4.x) / 2, (k.p3.y + k.p4.y) / 2, (k.p3.z + k.p4.z) / 2};
    d[i] = Len(Sub(A, B));
    zA[i] = A.z - m->referencePosition.z;
    zB[i] = B.z - m->referencePosition.z;
    L += d[i];
  }
  L /= n;
  for (int i = 0; i < n; ++i) {
    x[i] = m->cases[i].load1 / a;
    y[i] = m->cases[i].load2 * L / b;
  }
  model->minPressure[0] = *std::min_element(x.begin(), x.end()) * (1 - w);
  model->minPressure[1] = *std::min_element(y.begin(), y.end()) * (1 - w);
  model->maxPressure[0] = *std::max_element(x.begin(), x.end()) * (1 + w);
  model->maxPressure[1] = *std::max_element(y.begin(), y.end()) * (1 + w);
  tMatrixNxM* A = MAT_AllocMatrixNxM(n, 7);
  tMatrixNxM* B = MAT_AllocMatrixNxM(n, 2);
  tMatrixNxM* X = MAT_AllocMatrixNxM(2, 7);
  int rc = 1;
  if (A && B && X) {
    for (int i = 0; i < n; ++i) {
      const double row[7] = {
          1, x[i], y[i], x[i] * x[i], y[i] * y[i], x[i] * x[i] * x[i], y[i] * y[i] * y[i]};
      for (int j = 0; j < 7; ++j) A->a[i][j] = row[j];
      B->a[i][0] = zA[i];
      B->a[i][1] = L > 0 ? std::sin((zB[i] - zA[i]) / L) * 180.0 / M_PI : 0.0;
    }
    rc = MAT_LeastSquares(A, B, X);
    if (rc == 0) {
      double* dst[7] = {model->c,   model->cx,   model->cy,  model->cxx,
                        model->cyy, model->cxxx, model->cyyy};
      for (int j = 0; j < 7; ++j)
        for (int e = 0; e < 2; ++e) dst[j][e] = X->a[e][j];
      model->defined = 1;
    }
  }
  MAT_FreeMatrixNxM(A);
  MAT_FreeMatrixNxM(B);
  MAT_FreeMatrixNxM(X);
  return rc == 0 ? 0 : 1;
}

double KV_CushionOriginValue(const SeatCushionOriginStiffness& m, int e, double x, double y) {
  if (!m.defined || e < 0 || e > 1) return 0.0;
  return m.c[e] + m.cx[e] * x + m.cy[e] * y + m.cxx[e] * x * x + m.cyy[e] * y * y +
         m.cxxx[e] * x * x * x + m.cyyy[e] * y * y * y;
}

// ---- Blocks of the seat definition file ----

int KV_WriteSeatPartStiffnessBlock(std::FILE* f, const char* part, const SeatPartStiffness& m,
                                   const char* key) {
  if (!f) return 903;
  const bool user = KV_SeatStiffnessNameKind(key) == 0;
  const int defined = user && m.defined ? 1 : 0;
  std::fprintf(f, "seat %s stiffness = \"%s\"\n", part, key ? key : "undefined");
  std::fprintf(f, "seat %s defined = %d\n", part, defined);
  if (defined) {
    std::fprintf(f, "seat %s identifier = \"%s\"\n", part, m.identifier.c_str());
    std::fprintf(f, "dimensions = %d %d\n", m.rows, m.cols);
    std::fprintf(f, "degree = %d\n", m.degree);
    for (int r = 0; r < m.rows; ++r)
      for (int c = 0; c < m.cols; ++c) {
        const SeatStiffnessPoint& p = m.points[r][c];
        std::fprintf(f, "  [measurement point %d %d]\n", r + 1, c + 1);
        std::fprintf(f, "  unload position = %.1lf %.1lf %.1lf\n", p.unloadPosition.x,
                     p.unloadPosition.y, p.unloadPosition.z);
        std::fprintf(f, "  c =");
        for (int i = 0; i < m.degree; ++i)
          std::fprintf(f, " %f",
                       i < static_cast<int>(p.coefficients.size()) ? p.coefficients[i] : 0.0);
        std::fprintf(f, "\n");
      }
    std::fprintf(f, "max pressure = %.3f\n", m.maxPressure);
  }
  std::fprintf(f, "seat %s calibrated = %d\n", part, user ? m.calibrated : 0);
  if (user && m.calibrated) std::fprintf(f, "seat %s angle = %.1f\n", part, m.angle);
  return 0;
}

int KV_WriteCushionOriginBlock(std::FILE* f, const SeatCushionOriginStiffness& m, const char* key) {
  if (!f) return 903;
  const bool user = KV_SeatStiffnessNameKind(key) == 0;
  const int defined = user && m.defined ? 1 : 0;
  std::fprintf(f, "seat cushion stiffness = \"%s\"\n", key ? key : "undefined");
  std::fprintf(f, "seat cushion defined = %d\n", defined);
  if (defined) {
    std::fprintf(f, "seat cushion identifier = \"%s\"\n", m.identifier.c_str());
    std::fprintf(f, "c    = %f %f\n", m.c[0], m.c[1]);
    std::fprintf(f, "cx   = %f %f\n", m.cx[0], m.cx[1]);
    std::fprintf(f, "cy   = %f %f\n", m.cy[0], m.cy[1]);
    std::fprintf(f, "cxx  = %f %f\n", m.cxx[0], m.cxx[1]);
    std::fprintf(f, "cyy  = %f %f\n", m.cyy[0], m.cyy[1]);
    std::fprintf(f, "cxxx = %f %f\n", m.cxxx[0], m.cxxx[1]);
    std::fprintf(f, "cyyy = %f %f\n", m.cyyy[0], m.cyyy[1]);
    std::fprintf(f, "minimum pressure = %.3f %.3f\n", m.minPressure[0], m.minPressure[1]);
    std::fprintf(f, "maximum pressure = %.3f %.3f\n", m.maxPressure[0], m.maxPressure[1]);
    std::fprintf(f, "vpm thigh length = %.1f\n", m.vpmThighLength);
  }
  std::fprintf(f, "seat cushion calibrated = %d\n", user ? m.calibrated : 0);
  if (user && m.calibrated) {
    std::fprintf(f, "seat cushion angle = %.1f\n", m.seatCushionAngle);
    std::fprintf(f, "pan angle = %.1f\n", m.panAngle);
  }
  return 0;
}

extern "C" int KV_WriteCushionStiffness(std::FILE* f, int kind, const char* key) {
  if (!f) return 903;
  const SeatStiffnessState& s = KV_SeatStiffnessState();
  switch (kind) {
    case 0:
      return KV_WriteCushionOriginBlock(f, s.cushionOrigin, key);
    case 1:
      return KV_WriteSeatPartStiffnessBlock(f, "back", s.back, key);
    case 2:
      return KV_WriteSeatPartStiffnessBlock(f, "cushion", s.cushion, key);
    default:
      return 903;
  }
}

int KV_ReadSeatPartStiffness(std::FILE* f, const char* part, SeatPartStiffness* model, char* key) {
  if (!f) return 903;
  SeatPartStiffness m;
  char format[128];
  char text[256];
  std::snprintf(format, sizeof format, "seat %s stiffness", part);
  if (!KV_SeatDefReadString(f, format, key)) return 1;
  std::snprintf(format, sizeof format, "seat %s defined = %%d", part);
  if (!ScanLine(f, format, &m.defined)) return 1;
  if (m.defined) {
    std::snprintf(format, sizeof format, "seat %s identifier", part);
    if (!KV_SeatDefReadString(f, format, text)) return 1;
    m.identifier = (text[0] == '\0' || std::strcmp(text, "[]") == 0) ? "---" : text;
    char line[512];
    if (!ReadLine(f, line, sizeof line) ||
        std::sscanf(line, "dimensions = %d %d", &m.rows, &m.cols) != 2)
      return 1;
    if (!ScanLine(f, "degree = %d", &m.degree)) return 1;
    // Sizes from the file decide allocations: keep them bounded.
    if (m.rows < 0 || m.cols < 0 || static_cast<long>(m.rows) * m.cols > kMaxGridPoints ||
        m.degree < 1 || m.degree > kMaxDegree)
      return 1;
    m.points.assign(m.rows, std::vector<SeatStiffnessPoint>(m.cols));
    for (int r = 0; r < m.rows; ++r)
      for (int c = 0; c < m.cols; ++c) {
        SeatStiffnessPoint& p = m.points[r][c];
        if (!ReadLine(f, line, sizeof line)) return 1;  // the point's header
        if (!ReadLine(f, line, sizeof line) ||
            std::sscanf(line, " unload position = %lf %lf %lf", &p.unloadPosition.x,
                        &p.unloadPosition.y, &p.unloadPosition.z) != 3)
          return 1;
        p.worldPosition = p.unloadPosition;
        if (!ReadLine(f, line, sizeof line)) return 1;
        const char* at = std::strstr(line, "c =");
        if (!at) return 1;
        at += 3;
        p.coefficients.assign(m.degree, 0.0);
        for (int i = 0; i < m.degree; ++i) {
          char* end = nullptr;
          p.coefficients[i] = std::strtod(at, &end);
          if (end == at) return 1;
          at = end;
        }
      }
    if (!ScanLine(f, "max pressure = %lf", &m.maxPressure)) return 1;
  } else {
    m.identifier = "---";
  }
  std::snprintf(format, sizeof format, "seat %s calibrated = %%d", part);
  if (!ScanLine(f, format, &m.calibrated)) return 1;
  if (m.calibrated) {
    std::snprintf(format, sizeof format, "seat %s angle = %%lf", part);
    if (!ScanLine(f, format, &m.angle)) return 1;
  }
  *model = std::move(m);
  return 0;
}

int KV_ReadCushionOriginBlock(std::FILE* f, SeatCushionOriginStiffness* model, char* key) {
  if (!f) return 903;
  SeatCushionOriginStiffness m;
  char text[256];
  if (!KV_SeatDefReadString(f, "seat cushion stiffness", key)) return 1;
  if (!ScanLine(f, "seat cushion defined = %d", &m.defined)) return 23;
  if (m.defined) {
    if (!KV_SeatDefReadString(f, "seat cushion identifier", text)) return 23;
    m.identifier = (text[0] == '\0' || std::strcmp(text, "[]") == 0) ? "---" : text;
    const char* names[7] = {"c", "cx", "cy", "cxx", "cyy", "cxxx", "cyyy"};
    double* dst[7] = {m.c, m.cx, m.cy, m.cxx, m.cyy, m.cxxx, m.cyyy};
    char line[512];
    for (int j = 0; j < 7; ++j) {
      char name[16];
      if (!ReadLine(f, line, sizeof line) ||
          std::sscanf(line, "%15s = %lf %lf", name, &dst[j][0], &dst[j][1]) != 3 ||
          std::strcmp(name, names[j]) != 0)
        return 1;
    }
    if (!ReadLine(f, line, sizeof line) ||
        std::sscanf(line, "minimum pressure = %lf %lf", &m.minPressure[0], &m.minPressure[1]) != 2)
      return 1;
    if (!ReadLine(f, line, sizeof line) ||
        std::sscanf(line, "maximum pressure = %lf %lf", &m.maxPressure[0], &m.maxPressure[1]) != 2)
      return 1;
    if (!ScanLine(f, "vpm thigh length = %lf", &m.vpmThighLength)) return 1;
  } else {
    m.identifier = "---";
  }
  if (!ScanLine(f, "seat cushion calibrated = %d", &m.calibrated)) return 1;
  if (m.calibrated) {
    if (!ScanLine(f, "seat cushion angle = %lf", &m.seatCushionAngle)) return 1;
    if (!ScanLine(f, "pan angle = %lf", &m.panAngle)) return 1;
  }
  *model = m;
  return 0;
}

extern "C" int KV_ReadCushionStiffness(std::FILE* f, int kind, int* keyKind, char* key,
                                       std::string* identifier) {
  if (!f) return 903;
  SeatStiffnessState& s = KV_SeatStiffnessState();
  char buffer[256] = "";
  char* k = key ? key : buffer;
  int rc = 23;
  std::string id;
  if (kind == 0) {
    SeatCushionOriginStiffness m;
    rc = KV_ReadCushionOriginBlock(f, &m, k);
    if (rc == 0) {
      s.cushionOrigin = m;
      KV_FreeCushionOriginMeasurement(&s.originMeasurement);
      s.originMeasurement.identifier = m.identifier;
      id = m.identifier;
    }
  } else if (kind == 1 || kind == 2) {
    SeatPartStiffness m;
    rc = KV_ReadSeatPartStiffness(f, kind == 1 ? "back" : "cushion", &m, k);
    if (rc == 0) {
      SeatStiffnessMeasurement& meas = kind == 1 ? s.backMeasurement : s.cushionMeasurement;
      KV_FreeSeatStiffnessMeasurement(&meas);
      meas.identifier = m.identifier;
      meas.defined = 1;
      meas.referencePointsDefined = 0;
      meas.angleDefined = 0;
      id = m.identifier;
      (kind == 1 ? s.back : s.cushion) = std::move(m);
    }
  }
  if (rc == 0) {
    if (keyKind) *keyKind = KV_SeatStiffnessNameKind(k);
    if (identifier) *identifier = id;
  }
  return rc;
}

// ---- Library, templates, calibration parameters ----

int KV_ReadSeatStiffnessLibrary(const char* path, bool german,
                                std::vector<SeatStiffnessEntry>* backrest,
                                std::vector<SeatStiffnessEntry>* cushion) {
  backrest->clear();
  cushion->clear();
  if (!path || !CSVFileReader_load(path)) return 1040;
  const int nameCol = german ? 1 : 2;
  const int idCol = german ? 3 : 4;
  const int rows = CSVFileReader_getNrRows();
  for (int r = 1; r < rows; ++r) {
    if (Empty(r, 0) || Empty(r, nameCol) || Empty(r, idCol) || Empty(r, 5)) continue;
    std::string part = Cell(r, 0);
    std::transform(part.begin(), part.end(), part.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    SeatStiffnessEntry e{Cell(r, nameCol), Cell(r, 2), Cell(r, idCol), Cell(r, 5)};
    if (part == "backrest")
      backrest->push_back(e);
    else if (part == "cushion")
      cushion->push_back(e);
  }
  CSVFileReader_unload();
  return 0;
}

extern "C" int KV_InitSeatStiffnessLibrary() {
  char path[512] = "%KORVEL_RT%/korvel_sitzt/WP3/StiffnessLibrary/configuration.csv";
  if (FlnEvaluatePath(path, sizeof path) != 0) return 13;
  return KV_ReadSeatStiffnessLibrary(path, false, &g_backLibrary, &g_cushionLibrary);
}

int KV_SeatStiffnessCopyFile(const char* templ, const char* path, bool replace) {
  if (!templ || !path || !*path) return 1;
  std::string target(path);
  const size_t n = target.size();
  if (n < 4 || strcasecmp(target.c_str() + n - 4, ".xls") != 0) target += ".xls";
  if (FileExists(target.c_str()) == 1 && !replace) return 0;
  if (FileCopy(templ, target.c_str()) != 0) return 1;
  // Owner write only: the copy is the user's to fill in.
  FileSetAccess(target.c_str(), "o+w");
  return 0;
}

extern "C" int KV_SeatStiffnessCopyTemplate(int kind, const char* path) {
  const char* names[3] = {"SeatCushionStiffnessTemplateOrigin.xls",
                          "SeatBackStiffnessTemplate_e.xls", "SeatCushionStiffnessTemplate_e.xls"};
  if (kind < 0 || kind > 2) return 903;
  char templ[512];
  std::snprintf(templ, sizeof templ, "%%KORVEL_RT%%/korvel_sitzt/WP3/KinematicSimulation/%s",
                names[kind]);
  if (FlnEvaluatePath(templ, sizeof templ) != 0) return 1;
  return KV_SeatStiffnessCopyFile(templ, path, true);
}

extern "C" int KV_ReadCalibrationParameters(SeatCalibrationParameters* p) {
  if (!p) return 23;
  char path[512] = "%LOCAL_DIR%/CalibrationParameter.txt";
  bool local = FlnEvaluatePath(path, sizeof path) == 0 && FileExists(path) == 1;
  if (local) {
    std::printf("Using local seat calibration parameter file:\n\n%s\n", path);
  } else {
    std::snprintf(path, sizeof path, "%s",
                  "%KORVEL_RT%/korvel_sitzt/WP3/KinematicSimulation/CalibrationParameter.txt");
    if (FlnEvaluatePath(path, sizeof path) != 0) return 13;
  }
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 13;
  char line[256];
  SeatCalibrationParameters out;
  bool ok = ReadLine(f, line, sizeof line) &&
            std::strncmp(line, "[seat angle optimization]", 25) == 0 &&
            ScanLine(f, "offset = %lf", &out.offset) &&
            ScanLine(f, "max_iteration = %d", &out.maxIteration) &&
            ScanLine(f, "stop_eps_distance = %lf", &out.stopEpsDistance) &&
            ScanLine(f, "stop_eps_angle = %lf", &out.stopEpsAngle) &&
            ScanLine(f, "with_update = %d", &out.withUpdate);
  std::fclose(f);
  if (!ok) return 23;
  *p = out;
  return 0;
}
