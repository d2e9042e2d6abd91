/*
 * Measures the angle between two elements (pairs of points, lines, segments, planes or typed
 * vectors), lists the results in a table and draws an arc for each. Element names come from
 * picking, table cells or a file into a DataSet. UpdateDataSet resolves them to coordinates,
 * CalcAngle derives status, angle and arc position, HandleArc creates or removes the arc, and
 * FillRow writes the texts. All of them share the one State behind S(). A set's modified flag asks
 * for a new computation and stays set until FillRow has written the row, so resolving must come
 * before filling.
 */
#include "app/analysis/angleana.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/BaseFile.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectjoints.h"
#include "base/cm_interface.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsarc.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_AngleAna";
constexpr const char* kModule = "ANG";
constexpr double kPi = 3.141592653589793;

enum Kind { kPoint = 1, kLine = 2, kSegment = 3, kPlane = 4, kVector = 5 };

// One named operand. found tells whether the name could be resolved, valid whether its coordinates
// are usable, and fromGeometry whether it came from the geometry store instead of a body point.
// The layout of data depends on kind: a point or vector uses 0 to 2, a line has point then
// direction, a segment its two ends, and a plane its point in 0 to 2, a direction within the plane
// in 3 to 5 and the normal in 9 to 11.
struct Element {
  int found = 0;
  int valid = 0;
  int fromGeometry = 0;
  std::string name;
  int kind = 0;
  double data[12] = {};
};

struct Line {
  double p[3] = {0, 0, 0};
  double d[3] = {1, 0, 0};
};

// One table row. e1a and e2a are the second points that complete e1 and e2 when those are points.
// status 1 means an angle was computed; 2 unusable input, 4 and 5 wrong kinds, 7 and 8 no
// direction, 9 and 10 an unknown name, 11 a missing element, 12 and 14 coinciding, 13 parallel and
// 15 skew elements. angle is 999 while there is no result.
struct DataSet {
  std::string name;
  int active = 0;
  int modified = 0;
  int status = 0;
  std::unique_ptr<Element> e1, e1a, e2, e2a;
  double angle = 999;
  int arc = 0;  // graph identifier of the arc, 0: none
  int arcGroup = 0;
  // The axes are kept as computed, without the flips of displayMode; these are applied to copies
  // when an arc is drawn.
  KDS_CircleDef circle{};
  bool placed = false;
  double centre[3] = {0, 0, 0};
  Line l1, l2;
  int displayMode = 0;
  DataSet() { l2.d[0] = 0, l2.d[2] = 1; }
};

using DataSetList = std::vector<std::unique_ptr<DataSet>>;

// The state of the window, which outlives its closing. showAngles is 0 or 1, picking is 0 when
// idle and 1 to 4 for the element expected next, and valueOnly limits FillRow to the value column.
struct State {
  bool haveList = false;
  DataSetList list;
  int listModified = 0;
  int picking = 0;
  int showAngles = 1;
  bool valueOnly = false;
  bool registered = false;
  char directory[256] = "";
};
State& S() {
  static State s;
  return s;
}

DM_ID Obj(const char* sub) { return KV_FindObject((std::string(kWindow) + "." + sub).c_str()); }
DM_ID Table() { return Obj("TF_AngleAna"); }

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

bool WindowVisible() {
  DM_ID w = KV_FindObject(kWindow);
  return w && BdmGetBoolean(w, DMA_visible, 0);
}

// Hands the message number back, so that a caller can report and return it in one statement.
int Error(long number, const char* text = nullptr) {
  if (text)
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     text, MSG_PAR_END);
  else
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

std::string Upper(std::string s) {
  // The cast to unsigned char is required: toupper is undefined for negative values, which a plain
  // char may hold for letters beyond ASCII.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* c) {
  // The results go through locals, so c may be the same array as a or b.
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2],
               z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}
double Norm(const double* a) { return std::sqrt(Dot(a, a)); }
bool Normalise(double* a) {
  const double n = Norm(a);
  // A zero vector is left unchanged and reported, instead of being divided by zero.
  if (n <= 0) return false;
  for (int k = 0; k < 3; ++k) a[k] /= n;
  return true;
}
double PointDist(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Norm(d);
}
// The distance of point q from the line (p, unit d).
double LineDist(const Line& l, const double* q) {
  // Relies on l.d having unit length; the length of the cross product is then the distance itself.
  const double v[3] = {q[0] - l.p[0], q[1] - l.p[1], q[2] - l.p[2]};
  double c[3];
  Cross(v, l.d, c);
  return Norm(c);
}

// a*x + b*y = e, c*x + d*y = f by elimination with partial pivoting.
bool Solve2(double a, double b, double c, double d, double e, double f, double* x, double* y) {
  // The larger x coefficient becomes the pivot. For 2x + y = 5 and 4x - y = 1 the rows are
  // swapped, m is 0.5, d2 is 1.5 and f2 is 4.5, which gives y = 3 and x = 1.
  if (std::fabs(c) > std::fabs(a)) std::swap(a, c), std::swap(b, d), std::swap(e, f);
  // After the swap a zero here means that both x coefficients are zero, so there is no single
  // solution.
  if (a == 0) return false;
  const double m = c / a;
  const double d2 = d - m * b, f2 = f - m * e;
  if (d2 == 0) return false;
  *y = f2 / d2;
  *x = (e - b * *y) / a;
  return true;
}

// The coordinate pairs xy, xz and yz. PlaceArc tries them in turn, since two directions that
// differ in space may still coincide in one projection.
constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

// ---------------------------------------------------------------- parsing

// Splits at ";" into at most three trimmed fields of at most 99 characters;
// false on more fields or a longer field.
bool SplitFields(const std::string& text, bool stopAtBracket, std::vector<std::string>* fields) {
  fields->clear();
  std::string cur;
  for (std::size_t i = 0; i < text.size() && i < 255; ++i) {
    const char c = text[i];
    if (stopAtBracket && c == ']') break;
    if (c == ';') {
      fields->push_back(cur);
      cur.clear();
      // A third semicolon means that a fourth field would follow: "a;b;c" passes, "a;b;c;" does
      // not.
      if (fields->size() >= 3) return false;
      continue;
    }
    cur += c;
    // The length is tested before trimming, so blanks around a field count towards the 99.
    if (cur.size() > 99) return false;
  }
  // The last field is added even when empty, so a successful split yields at least one field, also
  // for an empty text.
  fields->push_back(cur);
  for (std::string& f : *fields) f = Trim(f);
  return fields->size() <= 3;
}

bool ParseVector(const std::string& name, double* v) {
  // Without a bracket find gives npos, and npos + 1 wraps to 0, so the whole text is split. On
  // failure v may already be partly written; callers pass a scratch array.
  std::string t = name.substr(name.find('[') + 1);
  std::vector<std::string> f;
  if (!SplitFields(t, true, &f) || f.size() != 3) return false;
  for (int k = 0; k < 3; ++k)
    if (f[k].empty() || StrToDouble(f[k].c_str(), &v[k]) != 0) return false;
  return true;
}

// ---------------------------------------------------------------- resolving

int ResolveBodyPoint(Element& e, bool* changed) {
  // Looks the name up in the active manikin, so the same data set follows whichever manikin is
  // active. Returns 10 without a manikin and 1 for an unknown point, and leaves e untouched in
  // both cases. changed is only set here and never cleared, since the caller collects it over
  // several elements.
  const long man = ActiveManikin();
  if (!man) return 10;
  long id = 0;
  t3DPoint p{};
  if (KVS_MapName2Id(man, MPM_BODYPOINT, e.name.c_str(), &id) != KVSERR_OK ||
      KVS_GetBodyPointCoords(man, id, &p) != KVSERR_OK)
    return 1;
  const double v[3] = {p.x, p.y, p.z};
  // The comparison is exact: the smallest movement of the point counts as a change.
  if (e.kind != kPoint || std::memcmp(e.data, v, sizeof v) != 0) *changed = true;
  // A change of source counts even at equal coordinates, because Group chooses the arc's group by
  // it.
  if (e.fromGeometry) *changed = true;
  e.kind = kPoint;
  std::memcpy(e.data, v, sizeof v);
  e.fromGeometry = 0;
  e.found = e.valid = 1;
  return 0;
}

int ResolveGeometry(Element& e, bool* changed) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(e.name.c_str(), &local, &type, &global, &notFound) != 0 || notFound)
    return 1;
  // count is the number of doubles that carry meaning for the kind; only these are compared with
  // the old data.
  int kind = 0, count = 0;
  switch (type) {
    case GT_POINT:
      kind = kPoint, count = 3;
      break;
    case GT_LINE:
      kind = kLine, count = 6;
      break;
    case GT_LINE_SEGMENT:
      kind = kSegment, count = 6;
      break;
    case GT_PLANE:
      kind = kPlane, count = 12;
      break;
    default:
      return 1;
  }
  kvs_geometry_object rec{};
  if (KGS_GetData(type, global, &rec) != 0) {
    // The record is released on the failure path as well as after the copying below.
    DestroyGeoObjCont(&rec);
    return 1;
  }
  double v[12] = {};
  if (kind == kPoint) {
    v[0] = rec.data.point.x, v[1] = rec.data.point.y, v[2] = rec.data.point.z;
  } else if (kind == kPlane) {
    // Copies twelve doubles starting at planePV. ElementToLine and PlaceArc depend on this order.
    std::memcpy(v, &rec.data.planePV, sizeof v);
  } else {
    // Lines and segments are both read through the line member as six doubles. What the last three
    // mean, a direction or the second end, is decided later by kind.
    std::memcpy(v, &rec.data.line, 6 * sizeof(double));
  }
  DestroyGeoObjCont(&rec);
  if (e.kind != kind || std::memcmp(e.data, v, count * sizeof(double)) != 0) *changed = true;
  if (!e.fromGeometry) *changed = true;
  e.kind = kind;
  std::memcpy(e.data, v, sizeof v);
  e.fromGeometry = 1;
  e.found = e.valid = 1;
  return 0;
}

int ResolveElement(Element& e, bool* changed) {
  const std::size_t b = e.name.find_first_not_of(' ');
  const std::string name = b == std::string::npos ? "" : e.name.substr(b);
  // A leading bracket marks a typed vector such as "[1;0;0]", which needs no lookup. A malformed
  // one counts as found but not valid, so this returns 0 and CalcAngle reports status 2.
  if (!name.empty() && name[0] == '[') {
    double v[3];
    e.found = 1;
    if (!ParseVector(name, v)) {
      e.valid = 0;
      return 0;
    }
    if (e.kind != kVector || std::memcmp(e.data, v, sizeof v) != 0) *changed = true;
    e.kind = kVector;
    std::memcpy(e.data, v, sizeof v);
    e.valid = 1;
    e.fromGeometry = 0;
    return 0;
  }
  int rc;
  // The source that answered last is asked first. If a body point and a geometry object share a
  // name, the element stays with the one it had, and the other is used only when that one is gone.
  if (e.fromGeometry) {
    rc = ResolveGeometry(e, changed);
    if (rc) rc = ResolveBodyPoint(e, changed);
  } else {
    rc = ResolveBodyPoint(e, changed);
    if (rc) rc = ResolveGeometry(e, changed);
  }
  // rc is that of the second attempt. Kind and coordinates keep their last values, so CalcAngle
  // has to look at found.
  if (rc) e.found = 0;
  return rc;
}

// ---------------------------------------------------------------- computing

int ElementToLine(const Element& e, const Element* c, Line* l) {
  // Turns an element into a point and a unit direction. A companion c is required for a point and
  // refused for the other kinds. Returns 11 for a missing companion, 3 for an unsuitable kind and
  // 6 for a direction shorter than 0.001.
  switch (e.kind) {
    case kPoint:
      if (!c) return 11;
      if (c->kind != kPoint) return 3;
      std::memcpy(l->p, e.data, 3 * sizeof(double));
      // The direction runs from the point to its companion: (0,0,0) and (0,3,4) give (0,3,4),
      // which is normalised to (0,0.6,0.8).
      for (int k = 0; k < 3; ++k) l->d[k] = c->data[k] - e.data[k];
      break;
    case kLine:
      if (c) return 3;
      std::memcpy(l->p, e.data, 3 * sizeof(double));
      std::memcpy(l->d, e.data + 3, 3 * sizeof(double));
      break;
    case kSegment:
      if (c) return 3;
      std::memcpy(l->p, e.data, 3 * sizeof(double));
      for (int k = 0; k < 3; ++k) l->d[k] = e.data[3 + k] - e.data[k];
      break;
    case kPlane:
      if (c) return 3;
      std::memcpy(l->p, e.data, 3 * sizeof(double));
      // A plane is represented by its normal, which is why CalcAngle adds 90 degrees for a plane
      // against a line.
      std::memcpy(l->d, e.data + 9, 3 * sizeof(double));
      break;
    case kVector:
      if (c) return 3;
      // A vector sets only the direction and leaves l->p as the caller passed it.
      std::memcpy(l->d, e.data, 3 * sizeof(double));
      break;
    default:
      return 3;
  }
  if (Norm(l->d) < 0.001) return 6;
  Normalise(l->d);
  return 0;
}

// The arc's centre and directions; false when nothing can be placed.
bool PlaceArc(DataSet& ds, double* dir1, double* dir2) {
  // Expects l1 and l2 with unit directions and ds.angle already computed, as CalcAngle leaves
  // them. Two lines meet in a point, two planes in a line, and a line pierces a plane; each case
  // finds ds.centre and two perpendicular directions in its own way.
  const bool plane1 = ds.e1->kind == kPlane, plane2 = ds.e2->kind == kPlane;
  Line a = ds.l1, b = ds.l2;
  if (!plane1 && !plane2) {
    for (const auto& pr : kPairs) {
      const int i = pr[0], j = pr[1];
      double t = 0, s = 0;
      // p1 + t d1 = p2 + s d2  ->  t d1 - s d2 = p2 - p1
      if (a.d[i] * -b.d[j] - a.d[j] * -b.d[i] == 0) continue;
      // Two coordinates suffice, because CalcAngle has already ruled out parallel and skew lines.
      // A line from the origin along x and one from (5,-2,0) along y give t = 5 and s = 2, so the
      // centre is (5,0,0).
      if (!Solve2(a.d[i], -b.d[i], a.d[j], -b.d[j], b.p[i] - a.p[i], b.p[j] - a.p[j], &t, &s))
        continue;
      for (int k = 0; k < 3; ++k) ds.centre[k] = a.p[k] + t * a.d[k];
      std::memcpy(dir1, a.d, sizeof a.d);
      double n[3];
      // (a x b) x a is the part of b perpendicular to a. For a = (1,0,0) and b = (0.6,0.8,0) it
      // becomes (0,1,0) after normalising, so that b lies at the computed angle from dir1 towards
      // dir2.
      Cross(a.d, b.d, n);
      Cross(n, a.d, dir2);
      Normalise(dir2);
      return true;
    }
    return false;
  }
  if (plane1 && plane2) {
    // Each plane is written as normal times x = e. One coordinate is set to 0 and the other two
    // are solved for, which gives one point of the common line. The planes x = 3 and y = 4 give
    // (3,4,0).
    const double e1 = Dot(a.d, a.p), e2 = Dot(b.d, b.p);
    for (const auto& pr : kPairs) {
      const int i = pr[0], j = pr[1];
      if (a.d[i] * b.d[j] - a.d[j] * b.d[i] == 0) continue;
      double x = 0, y = 0;
      if (!Solve2(a.d[i], a.d[j], b.d[i], b.d[j], e1, e2, &x, &y)) continue;
      ds.centre[0] = ds.centre[1] = ds.centre[2] = 0;
      ds.centre[i] = x, ds.centre[j] = y;
      double c[3];
      // c runs along the common line. dir1 is perpendicular to it and lies in the first plane;
      // dir2 is that plane's normal.
      Cross(a.d, b.d, c);
      Normalise(c);
      Cross(a.d, c, dir1);
      Normalise(dir1);
      std::memcpy(dir2, a.d, sizeof a.d);
      return true;
    }
    return false;
  }
  // One plane P and one line L.
  Line L = plane1 ? b : a;
  // L is a copy because its point is moved below, while P is only read; the plane's point that may
  // move is the separate copy pp.
  const Line& P = plane1 ? a : b;
  const Element& pe = plane1 ? *ds.e1 : *ds.e2;
  double pp[3] = {P.p[0], P.p[1], P.p[2]};
  const double dn = Dot(L.d, P.d);
  // A line parallel to the plane has no piercing point to divide for.
  if (dn == 0) return false;
  auto meet = [&](double* c) {
    const double v[3] = {pp[0] - L.p[0], pp[1] - L.p[1], pp[2] - L.p[2]};
    // For the plane z = 0 and a line through (0,0,5) along (0,0.6,0.8), t is -5 / 0.8 = -6.25 and
    // the meeting point is (0,-3.75,0).
    const double t = Dot(v, P.d) / dn;
    for (int k = 0; k < 3; ++k) c[k] = L.p[k] + t * L.d[k];
  };
  // Moving the point along its own line leaves the line, and so the meeting point, unchanged. It
  // only gives the points enough distance for directions to be formed from them.
  if (PointDist(L.p, pp) <= 0.1)
    for (int k = 0; k < 3; ++k) L.p[k] += 100 * L.d[k];
  meet(ds.centre);
  if (PointDist(ds.centre, pp) <= 0.1) {
    double u[3], v[3];
    MAT_SpanningVectorsFromNormal(u, v, P.d);
    // The shift follows the plane's spanning vectors, so pp stays in the plane.
    for (int k = 0; k < 3; ++k) pp[k] += 100 * (u[k] + v[k]);
  }
  if (PointDist(ds.centre, L.p) <= 0.1)
    for (int k = 0; k < 3; ++k) L.p[k] += 100 * L.d[k];
  const double w[3] = {pp[0] - L.p[0], pp[1] - L.p[1], pp[2] - L.p[2]};
  // s is the signed distance from the line's point to the plane along the normal, and f is the
  // foot of the perpendicular. For the point (0,0,5) and the plane z = 0, s is -5 and f is the
  // origin.
  const double s = Dot(w, P.d);
  double f[3], ld[3], pn[3] = {P.d[0], P.d[1], P.d[2]};
  for (int k = 0; k < 3; ++k) f[k] = L.p[k] + s * P.d[k];
  // When the foot coincides with the centre, the line is perpendicular to the plane and has no
  // projection in it. The plane's stored direction is used instead.
  if (PointDist(f, ds.centre) <= 0.1) {
    std::memcpy(ld, pe.data + 3, sizeof ld);
    Normalise(ld);
  } else {
    // The direction in the plane runs along the projection of the line, towards the foot for
    // angles up to 90 degrees and away from it for larger ones, so that the arc spans the computed
    // angle.
    for (int k = 0; k < 3; ++k) ld[k] = ds.angle > 90 ? ds.centre[k] - f[k] : f[k] - ds.centre[k];
    Normalise(ld);
  }
  // Turns the normal to the side of the plane on which the line's point lies.
  if (s > 0)
    for (double& x : pn) x = -x;
  // dir1 goes with the first element and dir2 with the second, whichever of them is the plane.
  if (plane1) {
    std::memcpy(dir1, ld, sizeof ld);
    std::memcpy(dir2, pn, sizeof pn);
  } else {
    std::memcpy(dir1, pn, sizeof pn);
    std::memcpy(dir2, ld, sizeof ld);
  }
  return true;
}

int Group(const DataSet& ds) {
  // Group 1 holds arcs whose elements all come from the geometry store. One body point or typed
  // vector puts the arc into group 0, which ShowInWorkspace ties to the display of the manikin.
  for (const Element* e : {ds.e1.get(), ds.e1a.get(), ds.e2.get(), ds.e2a.get()})
    if (e && !e->fromGeometry) return 0;
  return 1;
}

int Mode(const DataSet& ds) {
  // A file can bring in other integers for displayMode; these are drawn as mode 0.
  return ds.displayMode >= 0 && ds.displayMode <= 3 ? ds.displayMode : 0;
}

void RemoveArc(DataSet& ds) {
  // The identifier is cleared after deletion, so a repeated call does nothing.
  if (!ds.arc) return;
  KV_DisplayArc3DDelete(ds.arc);
  KV_GraphAdminDeleteArc3D(ds.arc);
  ds.arc = 0;
}

struct ShowArg {
  int show;
};
int ShowInWorkspace(tWspContext* ws, void* arg) {
  const int show = static_cast<ShowArg*>(arg)->show;
  if (!ws || !ws->workstation) return 0;
  // displayed stays 0 without an active manikin, without its graph or without the hook, and group
  // 0 is then hidden. Group 1 depends on show alone.
  int displayed = 0;
  const long man = ActiveManikin();
  int graph = 0;
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  if (man && KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0 && hooks &&
      hooks->manikinDisplayed)
    hooks->manikinDisplayed(ws->workstation, graph, &displayed);
  if (show) {
    KDS_Arc3D_Display(ws->workstation, 1);
    if (displayed)
      KDS_Arc3D_Display(ws->workstation, 0);
    else
      KDS_Arc3D_UnDisplay(ws->workstation, 0);
  } else {
    KDS_Arc3D_UnDisplay(ws->workstation, 1);
    KDS_Arc3D_UnDisplay(ws->workstation, 0);
  }
  KDS_Workst_Update(ws->workstation);
  return 0;
}
void DisplayAll(int show) {
  ShowArg a{show};
  KV_CallFuncForAllWorkspaces(ShowInWorkspace, &a);
}

// Creates, updates or removes the arc; treatInactive removes it.
int HandleArc(DataSet& ds, bool treatInactive, bool redisplay) {
  // Needs active to be set, which UpdateDataSet does before it computes. Returns 0, or 357 when
  // the arc can't be created and 356 when it can't be updated.
  if (treatInactive || !ds.active || ds.status != 1 || !ds.placed) {
    RemoveArc(ds);
  } else {
    const int mode = Mode(ds);
    KDS_CircleDef c{};
    c.radius = 250.0;
    c.start = 0;
    // The four modes are the four sectors between two crossing lines. At 60 degrees, mode 0 draws
    // 60, mode 1 turns the first axis and draws 120, mode 2 turns both and draws the opposite 60,
    // and mode 3 turns the second and draws 120.
    c.end = (mode == 0 || mode == 2 ? ds.angle : 180 - ds.angle) * kPi / 180;
    std::memcpy(c.centre, ds.centre, sizeof c.centre);
    for (int k = 0; k < 3; ++k) {
      c.axis1[k] = (mode == 1 || mode == 2) ? -ds.circle.axis1[k] : ds.circle.axis1[k];
      c.axis2[k] = (mode == 2 || mode == 3) ? -ds.circle.axis2[k] : ds.circle.axis2[k];
    }
    const int group = Group(ds);
    // The group is given when the arc is created and the update call takes none, so a change of
    // group needs a new arc.
    if (ds.arc && group != ds.arcGroup) RemoveArc(ds);
    ds.arcGroup = group;
    ds.circle.end = c.end;
    if (!ds.arc) {
      int graph = 0;
      if (KV_DisplayArc3DCreate(CM_GetConstColor(static_cast<tColorEnum>(7)), &c, group, &graph))
        return 357;
      const tGAArc3D entry{group, graph};
      if (KV_GraphAdminInsertArc3D(&entry)) {
        // If the arc can't be entered in the administration, it is deleted again; no data set
        // would hold its identifier.
        KV_DisplayArc3DDelete(graph);
        return 357;
      }
      ds.arc = graph;
    } else if (KV_DisplayArc3DUpdate(ds.arc, &c)) {
      return 356;
    }
  }
  if (redisplay) DisplayAll(S().showAngles);
  return 0;
}

void CalcAngle(DataSet& ds) {
  // The old result is cleared first, so every early end leaves 999 and no place for an arc.
  ds.angle = 999;
  ds.status = 0;
  ds.placed = false;
  Element *e1 = ds.e1.get(), *e2 = ds.e2.get(), *c1 = ds.e1a.get(), *c2 = ds.e2a.get();
  // The order of the tests decides what the user sees and keeps null elements from being read. A
  // point without companion is reported as lacking a direction before any unknown name is
  // considered.
  if (!ds.active)
    ds.status = 2;
  else if (!e1 || !e2)
    ds.status = 11;
  else if (e1->kind == kPoint && !c1)
    ds.status = 7;
  else if (e2->kind == kPoint && !c2)
    ds.status = 8;
  else if (c1 && !c1->found)
    ds.status = 9;
  else if (c2 && !c2->found)
    ds.status = 10;
  else if (!e1->found)
    ds.status = 9;
  else if (!e2->found)
    ds.status = 10;
  else if (!e1->valid || !e2->valid || (c1 && !c1->valid) || (c2 && !c2->valid))
    ds.status = 2;
  if (ds.status == 0) {
    Line l1 = ds.l1, l2 = ds.l2;
    int r = ElementToLine(*e1, c1, &l1);
    if (r)
      ds.status = r == 6 ? 7 : 4;
    else if ((r = ElementToLine(*e2, c2, &l2)) != 0)
      ds.status = r == 6 ? 8 : 5;
    ds.l1 = l1, ds.l2 = l2;
  }
  double c = 0;
  int planes = 0;
  if (ds.status == 0) {
    // Rounding can push the product of two unit vectors just beyond 1, where acos would return
    // NaN.
    c = std::max(-1.0, std::min(1.0, Dot(ds.l1.d, ds.l2.d)));
    planes = (e1->kind == kPlane) + (e2->kind == kPlane);
    const double a = std::acos(c);
    // The limits are 0.01 degrees from 0 and from 180, so opposite directions count as parallel
    // too.
    const bool parallel = a < 0.00017453292519943296 || a > 3.141418120664594;
    // A typed vector has no position, so coinciding, parallel and skew don't apply and an angle
    // always results.
    if (e1->kind == kVector || e2->kind == kVector) {
      ds.status = 1;
    } else if (planes == 1) {
      // A normal within 0.01 degrees of perpendicular to the line means that the line runs
      // parallel to the plane. The distance along the normal then tells whether it lies in the
      // plane (14) or beside it (13).
      if (a > 1.570621793869697 && a < 1.570970859720096) {
        const double v[3] = {ds.l2.p[0] - ds.l1.p[0], ds.l2.p[1] - ds.l1.p[1],
                             ds.l2.p[2] - ds.l1.p[2]};
        const double* n = e1->kind == kPlane ? ds.l1.d : ds.l2.d;
        ds.status = std::fabs(Dot(v, n)) < 0.01 ? 14 : 13;
      } else {
        ds.status = 1;
      }
    } else if (parallel) {
      if (planes == 2) {
        const double v[3] = {ds.l2.p[0] - ds.l1.p[0], ds.l2.p[1] - ds.l1.p[1],
                             ds.l2.p[2] - ds.l1.p[2]};
        ds.status = std::fabs(Dot(v, ds.l1.d)) < 0.01 ? 12 : 13;
      } else {
        const double o[3] = {0, 0, 0};
        // The distances from the origin are compared first as a quick test. If they are equal and
        // not near zero, the lines may still be apart: at x = 5 and x = -5 along z both are 5
        // away, but LineDist between them is 10, which gives 13.
        const double d1 = LineDist(ds.l1, o), d2 = LineDist(ds.l2, o);
        if (std::fabs(d1 - d2) >= 0.1)
          ds.status = 13;
        else if (std::fabs(d1) <= 0.1)
          ds.status = 12;
        else
          ds.status = LineDist(ds.l1, ds.l2.p) <= 0.1 ? 12 : 13;
      }
    } else if (planes == 2) {
      ds.status = 1;
    } else {
      const double v[3] = {ds.l1.p[0] - ds.l2.p[0], ds.l1.p[1] - ds.l2.p[1],
                           ds.l1.p[2] - ds.l2.p[2]};
      double n[3];
      Cross(ds.l1.d, ds.l2.d, n);
      // The triple product is the shortest distance between the lines times the sine of their
      // angle. A gap of 2 at 30 degrees gives 1, so the lines are skew and have no common centre.
      ds.status = std::fabs(Dot(v, n)) >= 0.01 ? 15 : 1;
    }
  }
  if (ds.status != 1) {
    HandleArc(ds, true, false);
    return;
  }
  ds.angle = std::acos(c) * (180 / kPi);
  if (planes == 1) ds.angle += 90;
  if (ds.angle > 180) ds.angle -= 180;
  if (e1->kind == kVector || e2->kind == kVector) {
    // A typed vector has no place: the arc stands at the other element's
    // point, or at the origin.
    ds.placed = true;
    std::memcpy(ds.centre, e1->kind == kVector ? ds.l2.p : ds.l1.p, sizeof ds.centre);
    std::memcpy(ds.circle.axis1, ds.l1.d, sizeof ds.l1.d);
    double n[3];
    Cross(ds.l1.d, ds.l2.d, n);
    Cross(n, ds.l1.d, ds.circle.axis2);
    // Parallel vectors have no perpendicular axis. The angle is still shown, but without an arc.
    if (!Normalise(ds.circle.axis2)) ds.placed = false;
  } else {
    ds.placed = PlaceArc(ds, ds.circle.axis1, ds.circle.axis2);
  }
  if (S().showAngles && HandleArc(ds, false, false))
    std::printf("CALC_Angle: Fehler in GraphicHandleArc3D\n");
}

// Resolves up to four elements and stops at the first failure, whose code it returns. On success
// it recomputes only if something changed now or modified is still set.
int UpdateDataSet(DataSet& ds) {
  ds.active = 0;
  bool changed = false;
  for (Element* e : {ds.e1.get(), ds.e1a.get(), ds.e2.get(), ds.e2a.get()}) {
    if (!e) continue;
    if (int rc = ResolveElement(*e, &changed)) {
      ds.modified = 1;
      // The data set shows why: the computation runs on what is known.
      ds.active = 1;
      CalcAngle(ds);
      // Made inactive only after the computation, since CalcAngle would otherwise report status 2
      // at once and hide which element is missing.
      ds.active = 0;
      // A set with an unresolved element must not show a number.
      if (ds.status == 1 || ds.status == 0) ds.status = 2;
      return rc;
    }
  }
  if (changed) ds.modified = 1;
  ds.active = 1;
  if (ds.modified) CalcAngle(ds);
  return 0;
}

void UpdateAll() {
  State& s = S();
  // Sets listModified but doesn't clear it; KV_AngleAnaUpdate does that before calling.
  for (auto& ds : s.list)
    if (UpdateDataSet(*ds) || ds->modified) s.listModified = 1;
}

// ---------------------------------------------------------------- texts

std::string Num(double v) {
  char t[40];
  StrFromDoubleDP(t, sizeof t, v, 2);
  return t;
}

std::string ValueText(const DataSet& ds) {
  switch (ds.status) {
    case 1: {
      const int m = Mode(ds);
      const double a = ds.angle, b = 180 - ds.angle;
      // The angle of the drawn sector comes first and its supplement in brackets. For 30 degrees,
      // modes 0 and 2 put 30 first, modes 1 and 3 put 150 first.
      return (m == 0 || m == 2) ? Num(a) + "  (" + Num(b) + ")" : Num(b) + "  (" + Num(a) + ")";
    }
    case 2:
      return "!!!";
    case 4:
      return "! E1 !";
    case 5:
      return "! E2 !";
    case 7:
      return "E1 = [0,0,0]";
    case 8:
      return "E2 = [0,0,0]";
    case 9:
      return "? E1 ?";
    case 10:
      return "? E2 ?";
    case 12:
    case 14:
      return "0 (E1 = E2)";
    case 13:
      return "(E1 || E2)";
    case 15:
      return "{ }";
    default:
      return "----";
  }
}

std::string ElementsText(const Element* e, const Element* c) {
  if (!e || e->name.empty()) return "---";
  return c ? e->name + " ; " + c->name : e->name;
}

// Cells in the error colour per status (bit k: column k + 1).
int ErrorCells(int status) {
  // An error of the first element marks columns 2 and 4: status 9 gives 0x2 | 0x8 = 0xA. Parallel
  // and skew elements mark the value alone, and the remaining statuses the whole row.
  switch (status) {
    case 1:
    case 12:
    case 14:
      return 0;
    case 4:
    case 7:
    case 9:
      return 0x2 | 0x8;
    case 5:
    case 8:
    case 10:
      return 0x4 | 0x8;
    case 13:
    case 15:
      return 0x8;
    default:
      return 0xF;
  }
}

void FillRow(int n, DataSet& ds) {
  DM_ID t = Table();
  if (!t) return;
  // Data sets count from 1 and row 1 is the heading, so set n stands in row n + 1. The table is
  // enlarged here but never shortened.
  const int row = n + 1;
  if (BdmGetInteger(t, DMA_rowcount, 0) < row + 1) BdmSetInteger(t, DMA_rowcount, 0, row + 1);
  const DM_ID err = KV_FindObject("KV_Error_Color"), bg = KV_FindObject("KV_TF_Background");
  const std::string texts[4] = {ds.name, ElementsText(ds.e1.get(), ds.e1a.get()),
                                ElementsText(ds.e2.get(), ds.e2a.get()), ValueText(ds)};
  const int mask = ErrorCells(ds.status);
  for (int c = S().valueOnly ? 4 : 1; c <= 4; ++c) {
    KV_SetStringIdxNoRule(t, DMA_content, row, c, texts[c - 1].c_str());
    const DM_ID colour = (mask >> (c - 1)) & 1 ? err : bg;
    if (colour) BdmSetColorIdx(t, DMA_bgc, row, c, colour);
  }
  // The row now matches the data. UpdateDataSet skips the computation from here on until an
  // element changes.
  ds.modified = 0;
}

void FillTable(bool full) {
  State& s = S();
  DM_ID t = Table();
  if (!t) return;
  // With valueOnly the rows are kept and only their value cells rewritten.
  if (full && !s.valueOnly) KV_DeleteAllTFRows(t);
  // One row for the heading and one empty row at the end for typing a new set: three sets give
  // five rows.
  BdmSetInteger(t, DMA_rowcount, 0, static_cast<int>(s.list.size()) + 2);
  for (std::size_t i = 0; i < s.list.size(); ++i)
    if (full || s.list[i]->modified) FillRow(static_cast<int>(i) + 1, *s.list[i]);
}

void StatusMessage(const DataSet& ds) {
  switch (ds.status) {
    case 4:
      Error(337, "1");
      break;
    case 5:
      Error(337, "2");
      break;
    case 7:
      Error(338, "1");
      break;
    case 8:
      Error(338, "2");
      break;
    case 9:
      Error(336, "1");
      break;
    case 10:
      Error(336, "2");
      break;
    case 13:
      Error(335);
      break;
    case 15:
      Error(334);
      break;
    default:
      break;
  }
}

// Column 2 or 3: element and companion; false on a malformed text.
bool ParseCell(const std::string& text, std::unique_ptr<Element>* e, std::unique_ptr<Element>* c) {
  const std::size_t b = text.find_first_not_of(' ');
  const std::string t = b == std::string::npos ? "" : text.substr(b);
  const bool vector = !t.empty() && t[0] == '[';
  std::vector<std::string> f;
  // For a vector only the opening bracket is dropped before splitting; the closing one is still
  // part of the third field.
  if (t.size() > 255 || !SplitFields(vector ? t.substr(1) : t, false, &f)) return false;
  for (std::size_t k = 0; k + 1 < f.size(); ++k)
    if (f[k].empty()) return false;
  if (!vector) {
    if (t.find(']') != std::string::npos || f.empty() || f.size() > 2 || f[0].empty()) return false;
    if (f.size() == 2 && f[1].empty()) return false;
    auto make = [](const std::string& name) {
      auto x = std::make_unique<Element>();
      x->name = name;
      // Both flags are assumed until UpdateDataSet looks the name up. fromGeometry starts at 0, so
      // body points are tried first.
      x->found = x->valid = 1;
      return x;
    };
    *e = make(f[0]);
    *c = f.size() == 2 ? make(f[1]) : nullptr;
    return true;
  }
  if (f.size() != 3 || t.back() != ']') return false;
  // Removes the closing bracket: "[1; 0; 0]" arrives here as "1", "0" and "0]".
  f[2] = Trim(f[2].substr(0, f[2].size() - 1));
  double v[3];
  for (int k = 0; k < 3; ++k)
    if (f[k].empty() || StrToDouble(f[k].c_str(), &v[k]) != 0) return false;
  auto x = std::make_unique<Element>();
  // The name keeps the brackets, because ResolveElement recognises the vector by them and parses
  // it again at each update, also after it was saved and read back.
  x->name = t;
  x->kind = kVector;
  std::memcpy(x->data, v, sizeof v);
  x->found = x->valid = 1;
  *e = std::move(x);
  *c = nullptr;
  return true;
}

std::string CellText(int row, int column) {
  DM_ID t = Table();
  const char* s = t ? BdmGetStringIdx(t, DMA_content, row, column) : nullptr;
  return s ? s : "";
}

// ---------------------------------------------------------------- file

// Names stand between double quotes; a quote inside becomes an apostrophe.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? '\'' : c;
  return out + "\"";
}

// Holds one token at a time in the scanner's buffer. word compares without regard to case and
// accepts any word when w is null.
struct Tokens {
  char value[CFG_TOKEN_BUFFER_SIZE] = {};
  int kind = CFG_TOKEN_EOF;
  int next() { return kind = CFG_GetToken(value); }
  bool word(const char* w) { return next() == CFG_TOKEN_WORD && (!w || strcasecmp(value, w) == 0); }
  double number() const {
    double d = 0;
    // The scanner leaves a number as the bytes of a double in the buffer, so this is meaningful
    // only right after CFG_TOKEN_NUMBER.
    std::memcpy(&d, value, sizeof d);
    return d;
  }
};

// The file's data sets into *out; 0 or 83.
int ReadDataSets(Tokens& tk, DataSetList* out) {
  // Reads one word ahead: the loops below test a word that is already in tk.value. The number of
  // data sets has to be present, but the loop goes by the Begin words and not by it.
  if (!tk.word("AngleAna_V1_0") || !tk.word("NumOfDataSets") || tk.next() != CFG_TOKEN_EQUALS ||
      tk.next() != CFG_TOKEN_NUMBER || !tk.word(nullptr))
    return 83;
  while (strcasecmp(tk.value, "Begin") == 0) {
    auto ds = std::make_unique<DataSet>();
    // Marked as modified so that the first UpdateAll after loading computes the angle.
    ds->active = ds->modified = 1;
    ds->angle = -1;
    if (tk.next() != CFG_TOKEN_STRING) return 83;
    ds->name = tk.value;
    if (!tk.word(nullptr)) return 83;
    while (strncasecmp(tk.value, "Element", 7) == 0) {
      std::unique_ptr<Element>* slot = nullptr;
      if (strcasecmp(tk.value, "Element1a") == 0)
        slot = &ds->e1a;
      else if (strcasecmp(tk.value, "Element1") == 0)
        slot = &ds->e1;
      else if (strcasecmp(tk.value, "Element2a") == 0)
        slot = &ds->e2a;
      else if (strcasecmp(tk.value, "Element2") == 0)
        slot = &ds->e2;
      else
        return 83;
      // The name is taken as it stands and not looked up here. If an element occurs twice in a
      // block, the later one replaces the earlier.
      if (tk.next() != CFG_TOKEN_EQUALS || tk.next() != CFG_TOKEN_STRING) return 83;
      *slot = std::make_unique<Element>();
      (*slot)->name = tk.value;
      if (!tk.word(nullptr)) return 83;
    }
    if (strcasecmp(tk.value, "DisplayInSegment") == 0) {
      if (tk.next() != CFG_TOKEN_EQUALS || tk.next() != CFG_TOKEN_NUMBER) return 83;
      const double m = std::round(tk.number());
      // Converting a double beyond the range of int is undefined, so the size is checked first.
      // Mode later narrows the value to 0 to 3.
      ds->displayMode = std::fabs(m) < 32768 ? static_cast<int>(m) : 0;
      if (!tk.word(nullptr)) return 83;
    }
    out->push_back(std::move(ds));
    // Moves past the word that closes the block, so that the loop sees the next Begin or the EOF.
    if (!tk.word(nullptr)) return 83;
  }
  return strcasecmp(tk.value, "EOF") == 0 ? 0 : 83;
}

// ---------------------------------------------------------------- picking

int StopPicking(int) {
  // Serves as the cancel function of the selection and is also called by the buttons. The
  // selection is ended only if picking was active, while the two buttons are reset in either case.
  State& s = S();
  if (s.picking >= 1 && s.picking <= 4) {
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
    KV_Statusline(1, MSG_PAR_END);
    s.picking = 0;
  }
  if (DM_ID b = Obj("PB_New")) BdmSetBoolean(b, DMA_visible, 0, 1);
  if (DM_ID b = Obj("PB_Stop")) BdmSetBoolean(b, DMA_visible, 0, 0);
  return 0;
}

std::string StoreName(unsigned long id) {
  char* name = nullptr;
  KGS_GetName(id, &name);
  std::string out = name ? name : "";
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

// One picked element into the data set being picked.
int PickElement(KDS_InputList* selected) {
  // Each pick moves picking on: 1 first element, 2 its companion, 3 second element, 4 its
  // companion. Picks of an unsuitable type are turned down before the list is touched, so they
  // leave no empty row and the same element stays expected.
  State& s = S();
  if (!selected || !selected->first || s.picking < 1 || s.picking > 4) return 0;
  const KDS_InputElem* e = selected->first;
  std::string name;
  bool point = false;
  if (e->kind == KDS_INPUT_ENVIRON) {
    const unsigned long id = static_cast<unsigned long>(e->payload.environ.storeId);
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    if (type != GT_POINT && type != GT_LINE && type != GT_PLANE && type != GT_LINE_SEGMENT)
      return Error(330);
    point = type == GT_POINT;
    name = StoreName(id);
  } else if (e->kind == KDS_INPUT_MANIKIN) {
    const KDS_ManikinSelection& m = e->payload.manikin;
    if (m.selType == 7 || m.selType == 13) return Error(329);
    if (m.selType > 4 || !m.name) return 0;
    name = m.name;
    point = true;
    long kind = 0;
    char* other = nullptr;
    // The generic name, if there is one, replaces the picked one. ResolveBodyPoint looks the
    // stored name up in the active manikin at each update.
    if (GenOrIndName(m.manId, m.name, MPM_BODYPOINT, &kind, &other) == 0 && kind == OF_GENERIC &&
        other && *other)
      name = other;
    if (other) StrFreeF2(&other, __FILE__, __LINE__);
  } else {
    return 0;
  }
  auto element = [&]() {
    auto x = std::make_unique<Element>();
    x->name = name;
    x->found = x->valid = 1;
    return x;
  };
  if (s.picking == 1) {
    s.list.push_back(std::make_unique<DataSet>());
    s.haveList = true;
    if (DM_ID t = Table()) BdmSetInteger(t, DMA_rowcount, 0, static_cast<int>(s.list.size()) + 1);
  }
  DataSet& ds = *s.list.back();
  const int n = static_cast<int>(s.list.size());
  switch (s.picking) {
    case 1:
      // Only a point asks for a companion. Two points and then a line go 1, 2, 3 and back to 1,
      // where the next pick starts a new set.
      ds.e1 = element(), s.picking = point ? 2 : 3;
      break;
    case 2:
      ds.e1a = element(), s.picking = 3;
      break;
    case 3:
      ds.e2 = element(), s.picking = point ? 4 : 1;
      break;
    default:
      ds.e2a = element(), s.picking = 1;
      break;
  }
  ds.modified = 1;
  UpdateDataSet(ds);
  FillRow(n, ds);
  // Back at 1 the set is complete. Before that, a status such as a missing element is expected and
  // not reported.
  if (s.picking == 1) StatusMessage(ds);
  return 0;
}

}  // namespace

extern "C" {

int KV_AngleAnaInit() {
  State& s = S();
  if (!s.registered) {
    KV_AddUpdateFunction("", 74555, [](int) { KV_AngleAnaUpdate(); });
    s.registered = true;
  }
  if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
  // Has to come before the window is shown, because it does nothing while the window is visible.
  // It also sets haveList, so the table is filled next.
  KV_AngleAnaSilentUpdate();
  if (s.haveList) FillTable(true);
  if (DM_ID cb = Obj("CB_ShowAngles")) s.showAngles = BdmGetBoolean(cb, DMA_active, 0) ? 1 : 0;
  if (DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 1);
  if (DM_ID b = Obj("PB_New")) BdmSetBoolean(b, DMA_visible, 0, 1);
  if (DM_ID b = Obj("PB_Stop")) BdmSetBoolean(b, DMA_visible, 0, 0);
  return 0;
}

int KV_AngleAnaSilentUpdate() {
  State& s = S();
  // Keeps the arcs up to date while the window is closed and writes no table. The modified flags
  // therefore stay set until the rows are filled.
  if (WindowVisible()) return 0;
  s.haveList = true;
  UpdateAll();
  DisplayAll(s.showAngles);
  return 0;
}

int KV_AngleAnaUpdate() {
  State& s = S();
  if (!WindowVisible()) return KV_AngleAnaSilentUpdate();
  if (!s.haveList) return 1;
  // Cleared so that UpdateAll can report whether any row changed; only the modified rows are then
  // rewritten.
  s.listModified = 0;
  UpdateAll();
  if (s.listModified) FillTable(false);
  return 0;
}

int KV_AngleAnaShowAngles(int show) {
  State& s = S();
  s.showAngles = show ? 1 : 0;
  bool failed = false;
  for (auto& ds : s.list)
    if (HandleArc(*ds, !show, false)) failed = true;
  if (!failed) DisplayAll(s.showAngles);
  return 0;
}

int KV_AngleAnaTFChanged(int row, int column) {
  State& s = S();
  s.haveList = true;
  // A row behind the last set, normally the empty one, starts a new set. It joins the list only
  // after its text was accepted, so a malformed entry leaves the list alone.
  const int n = row - 1;
  if (n < 1) return 1;
  const bool isNew = n > static_cast<int>(s.list.size());
  std::unique_ptr<DataSet> fresh;
  DataSet* ds = nullptr;
  if (isNew) {
    fresh = std::make_unique<DataSet>();
    ds = fresh.get();
  } else {
    ds = s.list[n - 1].get();
  }
  const std::string text = Upper(Trim(CellText(row, column)));
  if (column == 1) {
    ds->name = text;
  } else if (column == 2 || column == 3) {
    std::unique_ptr<Element> e, c;
    if (!ParseCell(text, &e, &c)) {
      Error(341);
      // Writes the stored texts back over the rejected input.
      if (!isNew) FillRow(n, *ds);
      return 1;
    }
    if (e->kind == kVector) ds->modified = 1;
    if (column == 2)
      ds->e1 = std::move(e), ds->e1a = std::move(c);
    else
      ds->e2 = std::move(e), ds->e2a = std::move(c);
    ds->modified = 1;
  } else if (column == 4) {
    if (isNew) return 1;
    KV_AngleAnaShowAngles(0);
    // Steps through the sectors 0, 1, 2, 3 and back to 0. The arcs are removed before and drawn
    // again afterwards.
    ds->displayMode = ds->displayMode + 1 > 3 ? 0 : ds->displayMode + 1;
    ds->modified = 1;
    UpdateAll();
    FillTable(true);
    KV_AngleAnaShowAngles(1);
    return 0;
  } else {
    return 1;
  }
  if (isNew) {
    // The move hands over ownership but not a new address, so ds still points to the set.
    s.list.push_back(std::move(fresh));
    UpdateDataSet(*ds);
    // The full refill also adds a new empty row below. An existing set gets only its own row
    // rewritten, together with a message on errors.
    FillTable(true);
  } else {
    ds->modified = 1;
    UpdateDataSet(*ds);
    FillRow(n, *ds);
    StatusMessage(*ds);
  }
  return 0;
}

int KV_AngleAnaButtonPressed(int button) {
  State& s = S();
  DM_ID t = Table();
  auto selected = [&](int n) {
    return t && BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(n + 1), 1);
  };
  auto stopPicking = [&]() { StopPicking(0); };
  switch (button) {
    case 0: {
      // The active manikin's points and the environment's points, lines,
      // segments and planes.
      const long man = ActiveManikin();
      int graph = 0;
      // Without a manikin the selection falls back to the environment alone, with an empty mask
      // for manikin points.
      const bool withManikin =
          man && KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0;
      const int manMask = withManikin ? KV_Pick_GetManAllPts(man, 2) : 0;
      if (KV_InitSelection(withManikin ? 4 : 7, 1, manMask, 0x4700, PickElement, StopPicking, 1) !=
          0)
        return 1;
      // Set only after the selection has started; on failure the buttons also stay as they are.
      s.picking = 1;
      KV_StatuslineModule(kModule, 50, MSG_PAR_END);
      if (DM_ID b = Obj("PB_New")) BdmSetBoolean(b, DMA_visible, 0, 0);
      if (DM_ID b = Obj("PB_Stop")) BdmSetBoolean(b, DMA_visible, 0, 1);
      return 0;
    }
    case 1:
    case 8:
      stopPicking();
      return 0;
    case 2:
    case 3:
      return t ? KV_SelectJointsSelDeselectAll(button == 2 ? 1 : 0, t) : 1;
    case 4: {
      if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
      const char* ok = KV_GetStringFromISA("TX_KV_Open");
      const char* title = KV_GetStringFromISA("TX_KV_AngleAnaTitle");
      if (KV_FileSelect(
              ok ? ok : "Open", title ? title : "", 0, 0,
              [](const char* p) {
                const int rc = KV_AngleAnaReadFile(p);
                // The read function itself shows no message for these two codes, while
                // KV_AngleAnaWriteFile reports most failures on its own.
                if (rc == 13 || rc == 83) Error(rc, p);
                return rc == 0 ? 0 : 1;
              },
              s.directory, sizeof s.directory, nullptr) == 3)
        return Error(13);
      return 0;
    }
    case 5: {
      if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
      const char* ok = KV_GetStringFromISA("TX_KV_Save");
      const char* title = KV_GetStringFromISA("TX_KV_AngleAnaTitle");
      if (KV_FileSelect(
              ok ? ok : "Save", title ? title : "", 0, 0,
              [](const char* p) { return KV_AngleAnaWriteFile(p) == 0 ? 0 : 1; }, s.directory,
              sizeof s.directory, nullptr) == 3)
        return Error(24);
      return 0;
    }
    case 6:
      stopPicking();
      if (DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 0);
      return 0;
    case 7: {
      // Picking ends first, because PickElement continues with the last set of the list, which may
      // be deleted here.
      stopPicking();
      bool any = false;
      // Goes backwards, so that erasing a set doesn't shift those still to be visited and the
      // selected rows keep matching their numbers.
      for (int n = static_cast<int>(s.list.size()); n >= 1; --n) {
        if (!selected(n)) continue;
        // The arc has to go first; a DataSet does not delete its arc when destroyed.
        RemoveArc(*s.list[n - 1]);
        s.list.erase(s.list.begin() + (n - 1));
        any = true;
      }
      if (any) {
        FillTable(true);
        DisplayAll(s.showAngles);
      }
      return 0;
    }
    case 9: {
      s.valueOnly = true;
      KV_AngleAnaShowAngles(0);
      // Two rows are the heading and the empty row, so fewer than three means that there is no
      // set.
      if (!t || BdmGetInteger(t, DMA_rowcount, 0) < 3) {
        Error(572);
      } else {
        bool any = false;
        for (int n = static_cast<int>(s.list.size()); n >= 1; --n) {
          if (!selected(n)) continue;
          DataSet& ds = *s.list[n - 1];
          ds.displayMode = ds.displayMode + 1 > 3 ? 0 : ds.displayMode + 1;
          ds.modified = 1;
          any = true;
        }
        if (!any)
          KV_MessageModule(kWindow, kModule, KV_SEV_INFO, KV_MB_OK, 55, nullptr, MSG_PAR_END);
      }
      UpdateAll();
      FillTable(true);
      KV_AngleAnaShowAngles(1);
      s.valueOnly = false;
      return 0;
    }
    default:
      return 1;
  }
}

int KV_GetAngleAnaResultList(tAngleList* list) {
  if (!list) return 3;
  // Old contents are released first, so the caller must pass an initialised list. Returns 3 for a
  // null list and 8 when memory runs out.
  if (list->count > 0 || list->entries)
    DestroyListObjectCont(reinterpret_cast<tListObject*>(list), LT_ANGLES);
  list->count = 0;
  list->entries = nullptr;
  State& s = S();
  if (s.list.empty()) return 0;
  list->entries = static_cast<tAngleEntry*>(
      MemAllocF2(s.list.size() * sizeof(tAngleEntry), __FILE__, __LINE__));
  if (!list->entries) return 8;
  // Zeroed so that entries not yet reached hold null texts if the list has to be destroyed
  // half-way.
  std::memset(list->entries, 0, s.list.size() * sizeof(tAngleEntry));
  for (const auto& ds : s.list) {
    // Counted before its texts are made, so that a failure in this entry releases it along with
    // the others.
    tAngleEntry& e = list->entries[list->count++];
    e.name = StrNewF2(ds->name.c_str(), __FILE__, __LINE__);
    e.elements1 = StrNewF2(ElementsText(ds->e1.get(), ds->e1a.get()).c_str(), __FILE__, __LINE__);
    e.elements2 = StrNewF2(ElementsText(ds->e2.get(), ds->e2a.get()).c_str(), __FILE__, __LINE__);
    e.angleText = StrNewF2(ValueText(*ds).c_str(), __FILE__, __LINE__);
    // The computed angle regardless of the display mode, or 999 without a result; angleText
    // follows the mode.
    e.angle = ds->angle;
    if (!e.name || !e.elements1 || !e.elements2 || !e.angleText) {
      DestroyListObjectCont(reinterpret_cast<tListObject*>(list), LT_ANGLES);
      return 8;
    }
  }
  return 0;
}

int KV_AnalysisTFActiveColumn(DM_ID table) {
  DM_UInt row = 0, column = 0;
  if (!table || BdmGetTFActiveitem(table, &row, &column) != 0) return 0;
  return static_cast<int>(column);
}

int KV_AngleAnaWriteFile(const char* path) {
  if (!path || KV_FileIsNotWriteable(kWindow, path)) return 333;
  // Written under a temporary name and renamed at the end, so a failed write leaves the previous
  // file in place.
  const std::string target = path, temp = target + ".tmp~";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return Error(333, path);
  State& s = S();
  std::string out = "AngleAna_V1_0\nNumOfDataSets = " + std::to_string(s.list.size()) + "\n";
  for (const auto& ds : s.list) {
    out += "Begin " + Quoted(ds->name) + "\n";
    if (ds->e1) out += "  Element1  = " + Quoted(ds->e1->name) + "\n";
    if (ds->e1a) out += "  Element1a = " + Quoted(ds->e1a->name) + "\n";
    if (ds->e2) out += "  Element2  = " + Quoted(ds->e2->name) + "\n";
    if (ds->e2a) out += "  Element2a = " + Quoted(ds->e2a->name) + "\n";
    out += "  DisplayInSegment = " + std::to_string(ds->displayMode) + "\nEnd\n";
  }
  out += "EOF\n";
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that the file is closed even after a short write. The rename is reached
  // only if both succeeded.
  if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return Error(333, path);
  }
  return 0;
}

int KV_AngleAnaReadFile(const char* path) {
  if (!path || CFG_OpenFile(path) != 0) return 13;
  Tokens tk;
  // Read into a separate list, so a file with errors leaves the current data sets untouched.
  DataSetList fresh;
  const int rc = ReadDataSets(tk, &fresh);
  CFG_CloseFile();
  if (rc) return rc;
  State& s = S();
  if (!s.haveList || s.list.empty()) {
    for (auto& ds : s.list) RemoveArc(*ds);
    s.list = std::move(fresh);
  } else {
    unsigned pressed = 0;
    KV_ExtMessageModule(kWindow, kModule, KV_SEV_QUERY, "TX_Replace", "TX_Merge", nullptr, nullptr,
                        nullptr, nullptr, 45, 1, &pressed, nullptr, MSG_PAR_END);
    // Replacing removes the arcs before the sets that hold their identifiers. Any other answer
    // appends the new sets.
    if (pressed == 1) {
      for (auto& ds : s.list) RemoveArc(*ds);
      s.list = std::move(fresh);
    } else {
      for (auto& ds : fresh) s.list.push_back(std::move(ds));
      s.listModified = 1;
    }
  }
  s.haveList = true;
  UpdateAll();
  FillTable(true);
  return 0;
}

}  // extern "C"

int KV_AngleAnaCount() { return static_cast<int>(S().list.size()); }
int KV_AngleAnaStatus(int n) {
  const auto& l = S().list;
  // Sets are numbered from 1 in these queries. Outside the list the status is -1, the angle 999
  // and the arc 0.
  return n >= 1 && n <= static_cast<int>(l.size()) ? l[n - 1]->status : -1;
}
double KV_AngleAnaAngle(int n) {
  const auto& l = S().list;
  return n >= 1 && n <= static_cast<int>(l.size()) ? l[n - 1]->angle : 999;
}
bool KV_AngleAnaArc(int n, KDS_CircleDef* circle, int* group) {
  const auto& l = S().list;
  if (n < 1 || n > static_cast<int>(l.size()) || !l[n - 1]->placed || l[n - 1]->status != 1)
    return false;
  const DataSet& ds = *l[n - 1];
  // Repeats the mode rules of HandleArc, so the two must be changed together. It describes the arc
  // even when none is drawn.
  const int mode = Mode(ds);
  if (circle) {
    *circle = KDS_CircleDef{};
    circle->radius = 250.0;
    circle->end = (mode == 0 || mode == 2 ? ds.angle : 180 - ds.angle) * kPi / 180;
    std::memcpy(circle->centre, ds.centre, sizeof ds.centre);
    for (int k = 0; k < 3; ++k) {
      circle->axis1[k] = (mode == 1 || mode == 2) ? -ds.circle.axis1[k] : ds.circle.axis1[k];
      circle->axis2[k] = (mode == 2 || mode == 3) ? -ds.circle.axis2[k] : ds.circle.axis2[k];
    }
  }
  if (group) *group = Group(ds);
  return true;
}
int KV_AngleAnaArcGraph(int n) {
  const auto& l = S().list;
  return n >= 1 && n <= static_cast<int>(l.size()) ? l[n - 1]->arc : 0;
}
int KV_AngleAnaAppend(const char* name, const char* elements1, const char* elements2) {
  DM_ID t = Table();
  if (!t) return 1;
  // The first free row: with two sets it is row 4. The first column handled creates set 3, and as
  // set n stands in row n + 1, the following columns reach the same set.
  const int row = static_cast<int>(S().list.size()) + 2;
  if (BdmGetInteger(t, DMA_rowcount, 0) < row) BdmSetInteger(t, DMA_rowcount, 0, row);
  const char* texts[3] = {name, elements1, elements2};
  int rc = 0;
  for (int c = 1; c <= 3 && rc == 0; ++c) {
    if (!texts[c - 1]) continue;
    KV_SetStringIdxNoRule(t, DMA_content, row, c, texts[c - 1]);
    rc = KV_AngleAnaTFChanged(row, c);
  }
  return rc;
}
void KV_AngleAnaReset() {
  State& s = S();
  // The arcs are deleted first, since the fresh State drops their identifiers.
  for (auto& ds : s.list) RemoveArc(*ds);
  s = State();
}
