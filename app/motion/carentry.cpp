// The car entry analysis: reading and fitting the entry path, its
// trajectories and restrictions, the door clearance; the background image
// of a workspace view.
#include "app/motion/carentry.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/analysis/anageo.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/geometry/kvlayer.h"
#include "app/motion/animsim.h"
#include "app/motion/motionlib.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/toolkit/select.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/matrix_NxM.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsview.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Fits a recorded entry path onto the active manikin, builds trajectories from it and pushes their
// inner samples away from the picked door curves. The start and end postures must be captured
// before KV_CarEntryStart runs; it then reads the path, fits its first and last samples to the
// body points in those postures, makes the point objects and calls Clearance. The picked door
// elements are kept as table rows in the dialog, not in `g`, so pick, removal and clearance meet
// through the row's user data. The background functions at the end share `g` but use just its
// window and directory.
constexpr const char* kWin = "W_KV_CarEntry";
constexpr int kMaxNameLength = 31;
// Counts repeats after the first pass, so Clearance makes at most 1001 passes per body point.
constexpr int kMaxRestarts = 1000;

// `p` holds file coordinates until KV_CarEntryStart replaces it with the fitted position. An `id`
// of 0 means that no point object was resolved; Clearance then still moves `p` but updates nothing
// on display.
struct Sample {
  t3DPoint p;
  std::string object;  // the point object's name
  unsigned long id = 0;
};

// `samples[i][k]` belongs to `names[i]` and `times[k]`, so the three are filled and cleared
// together. Each posture is meaningful while its `Defined` flag is set.
struct State {
  tKvManState start{}, end{};
  bool startDefined = false, endDefined = false;
  std::vector<int> times;
  std::vector<std::string> names;
  std::vector<std::vector<Sample>> samples;
  DM_ID background = 0;
  char directory[1024] = "";
} g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWin) + "." + path).c_str()); }
DM_ID Table() { return Obj("GB_DoorElements.TF_DoorElements"); }
// Row 1 is not an element: loops over the table start at 2, and a count of 2 or more means that at
// least one element is present. A missing table gives 0, so such loops do not run.
int Rows() {
  const DM_ID t = Table();
  return t ? BdmGetInteger(t, DMA_rowcount, 0) : 0;
}
// The pick stores the element's global index as user data of column 1 and its geometry type as
// that of column 2. Rows are identified by this index, not by the name shown.
unsigned long RowId(int row) {
  return static_cast<unsigned long>(
      BdmGetIntegerIdx(Table(), DMA_userdata, static_cast<DM_UInt>(row), 1));
}

// A failed query and a non-positive number both become 0, so callers need a single test.
long ActiveManikin() {
  long m = 0;
  return KVS_GetActiveManikin(&m) == 0 && m > 0 ? m : 0;
}

void UpdateOk() {
  const DM_ID ok = Obj("PB_Ok");
  if (ok) BdmSetBoolean(ok, DMA_sensitive, 0, g.startDefined && g.endDefined && Rows() >= 2);
}

int EnvGraph() {
  int graph = 0;
  return KV_GraphAdminGetEnvironmentGraphID(1, &graph) == 0 ? graph : 0;
}
// Goes from the global index to type and local index, from those to the graph number and from
// there to the display record. Callers must expect nullptr and skip the highlight then.
KDS_EnvironObjRec* Display(unsigned long global) {
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(global, &type, &local) != 0) return nullptr;
  int graph = 0;
  if (KV_GraphAdminGetEnvObjGraphID(EnvGraph(), static_cast<int>(type), static_cast<int>(local),
                                    &graph) != 0)
    return nullptr;
  return KV_DisplayEnvObjectRecord(graph);
}

void FreePostures() {
  KV_FreeManState(&g.start);
  KV_FreeManState(&g.end);
  g.startDefined = g.endDefined = false;
}

int SetPosture(tKvManState* state, bool* defined) {
  // This test comes before the old posture is released, so a call without an active manikin leaves
  // the posture captured earlier intact.
  if (!ActiveManikin()) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  // From here the old posture is gone. The flag goes down before the save and up again after it
  // succeeds, so a failed save cannot leave a released posture marked as usable.
  KV_FreeManState(state);
  *defined = false;
  if (const int rc = KV_SaveManState(state, KV_MS_POSTURE | KV_MS_POSITION)) return rc;
  *defined = true;
  UpdateOk();
  return 0;
}

}  // namespace

// The picking work function: every picked environment object not yet in
// the table becomes a row and is highlighted.
extern "C" int KV_CarEntryPickDoorElements(KDS_InputList* selected) {
  if (!selected) return 0;
  const DM_ID t = Table();
  for (KDS_InputElem* e = selected->first; e && t; e = e->next) {
    if (e->kind != KDS_INPUT_ENVIRON) continue;
    const KDS_EnvironSelection& s = e->payload.environ;
    unsigned long global = 0;
    if (KGS_GetGlobalIndex(s.storeType, static_cast<unsigned long>(s.storeId), &global) != 0)
      continue;
    bool present = false;
    // Rows() is read anew for each test, so an element that occurs twice in one selection is found
    // in the row its first occurrence added.
    for (int r = 2; r <= Rows() && !present; ++r) present = RowId(r) == global;
    if (present) continue;
    const int row = Rows() + 1;
    KV_InsertTFRow(t, row);
    char* name = nullptr;
    char* typeName = nullptr;
    unsigned long father = 0, root = 0;
    char* fatherName = nullptr;
    char* rootName = nullptr;
    long top = 1;
    // The chain stops at the first lookup that fails. The row was already inserted, so it is then
    // handed to KV_ClearTFRow instead of being filled in part.
    const bool named =
        KGS_GetName(global, &name) == 0 && name &&
        KV_MapGeoTypeToName(s.storeType, &typeName) == 0 &&
        KGS_GetFatherAndRoot(global, &father, &fatherName, &root, &rootName, &top) == 0;
    if (named) {
      const DM_UInt r = static_cast<DM_UInt>(row);
      KV_SetStringIdxNoRule(t, DMA_content, r, 1, name);
      BdmSetIntegerIdx(t, DMA_userdata, r, 1, static_cast<DM_Int>(global));
      KV_SetStringIdxNoRule(t, DMA_content, r, 2, typeName ? typeName : "");
      BdmSetIntegerIdx(t, DMA_userdata, r, 2, s.storeType);
      // The root column stays blank for an object that is itself at the top.
      KV_SetStringIdxNoRule(t, DMA_content, r, 3, top || !rootName ? "" : rootName);
      if (KDS_EnvironObjRec* d = Display(global)) KDS_EnvironObj_HighLight(d, 0);
    } else {
      KV_ClearTFRow(t, row);
    }
    // Released on both branches, since a chain that stopped early may already have filled some of
    // the names.
    StrFreeF2(&name, __FILE__, __LINE__);
    StrFreeF2(&typeName, __FILE__, __LINE__);
    StrFreeF2(&fatherName, __FILE__, __LINE__);
    StrFreeF2(&rootName, __FILE__, __LINE__);
  }
  if (const DM_ID stop = Obj("GB_DoorElements.PB_StopAddElements"))
    BdmSetBoolean(stop, DMA_sensitive, 0, Rows() >= 2);
  UpdateExistingWorkspaces(8);
  UpdateOk();
  return 0;
}

namespace {

// Adapts KV_CarEntryStopAdding to the cancel callback's signature; the argument is not used.
int PickCancelled(int) { return KV_CarEntryStopAdding(); }

// ---------------------------------------------------------------- the path

bool ParseInt(const std::string& line, long* out) {
  // The number must fill the line apart from blanks: "12 " gives 12, while "12.5" fails at the
  // point and an empty line fails because nothing was converted. errno is cleared first because
  // strtol reports overflow through it.
  const char* s = line.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || errno) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

// Moves `s` past the number on success and leaves it alone on failure. strtod also accepts "inf"
// and "nan", which is why the value must be finite as well.
bool ParseDouble(const char*& s, double* out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s, &end);
  if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
  s = end;
  *out = v;
  return true;
}

// Blanks around the commas are allowed, so "1, 2 ,3" is read as a point. "1,2" fails where the
// second comma is due, and "1,2,3,4" fails because text is left over. `p` is written after the
// whole line has passed.
bool ParsePoint(const std::string& line, t3DPoint* p) {
  const char* s = line.c_str();
  double v[3];
  for (int k = 0; k < 3; ++k) {
    if (!ParseDouble(s, &v[k])) return false;
    while (*s == ' ' || *s == '\t') ++s;
    if (k < 2 && *s++ != ',') return false;
  }
  if (*s) return false;
  *p = {v[0], v[1], v[2]};
  return true;
}

// Outer blanks are cut off, inner ones rejected: " ab " becomes "ab" (a = 1, b = 2, length 2), but
// "a b" fails. A name of 31 characters passes, one of 32 does not.
bool ParseName(const std::string& line, std::string* name) {
  std::size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos) return false;
  const std::size_t b = line.find_last_not_of(" \t");
  *name = line.substr(a, b - a + 1);
  return name->size() <= static_cast<std::size_t>(kMaxNameLength) &&
         name->find_first_of(" \t") == std::string::npos;
}

// `user` points to the manikin's number as a long; the reader passes it through untouched.
bool OnManikin(const char* name, void* user) {
  long id = 0;
  return KVS_MapName2Id(*static_cast<long*>(user), MPM_BODYPOINT, name, &id) == KVSERR_OK;
}

// Takes one end of each body point's samples. front() and back() need at least one sample, which
// KV_CarEntryReadPath ensures by demanding m >= 1.
std::vector<t3DPoint> Column(const std::vector<std::vector<Sample>>& s, bool last) {
  std::vector<t3DPoint> out;
  for (const auto& v : s) out.push_back(last ? v.back().p : v.front().p);
  return out;
}

// The body points' positions in the posture.
bool Positions(long man, const tKvManState& posture, std::vector<t3DPoint>* out) {
  // The coordinates are read from the live manikin, so it is really put into the posture.
  // KV_CarEntryStart asks for the start first and the end second, which leaves the manikin in the
  // end posture.
  if (KV_RestoreManState(&posture, KV_MS_ALL) != 0) return false;
  out->clear();
  for (const std::string& name : g.names) {
    double p[3];
    if (KV_MotionLibGetBodyPointCoords(name.c_str(), man, p) != 0) return false;
    out->push_back({p[0], p[1], p[2]});
  }
  return true;
}

// The point objects and the trajectories, one per body point, with their
// restrictions.
void MakeTrajectories(long man) {
  const long layer = KV_GetDefaultLayer(2);
  for (auto& path : g.samples)
    for (Sample& s : path) {
      char* name = nullptr;
      if (TrajAdmin_CreatePointObject(layer, s.p.x, s.p.y, s.p.z, &name) == 0 && name) {
        s.object = name;
        unsigned long local = 0;
        // `notFound` starts as 1, so a lookup that fails without writing it leaves the id at 0.
        long type = 0, notFound = 1;
        KGS_GetTypeAndIdsByName(name, &local, &type, &s.id, &notFound);
        if (notFound) s.id = 0;
      }
      StrFreeF2(&name, __FILE__, __LINE__);
    }
  std::vector<std::string> made;
  for (std::size_t i = 0; i < g.names.size(); ++i) {
    tTrajectory* t =
        KV_MotionLibNewTrajectory(g.names[i].c_str(), 1, static_cast<int>(g.samples[i].size()));
    if (!t) continue;
    for (std::size_t k = 0; k < g.samples[i].size(); ++k) {
      tSupportPoint& p = t->suppPtList[k];
      p.time = g.times[k];
      p.pointUsed = 1;
      // The support point gets a string of its own and does not point into `g.samples`, which
      // ReleasePath clears while the trajectory lives on.
      p.name = StrNewF2(g.samples[i][k].object.c_str(), __FILE__, __LINE__);
    }
    t->numSupportPoints3DPos = t->numSupportPoints;
    // A trajectory that was not accepted is still owned here and must be freed; an accepted one is
    // left to the administration.
    if (KV_TrajAdminInsertTrajectory(t) != 0) {
      KV_TrajAdminFreeTrajectory(&t);
      continue;
    }
    KV_DrawTrajectory(t);
    made.push_back(t->name ? t->name : "");
  }
  for (std::size_t i = 0; i < made.size() && i < g.names.size(); ++i) {
    int position = 0, orientation = 0;
    double tolerance = 0;
    if (KV_AnimSimGetDefaultPosOriInfoForTrajectory(made[i].c_str(), &position, &tolerance,
                                                    &orientation) != 0 ||
        KV_InsertAnimRestriction(man, g.names[i].c_str(), made[i].c_str(), position, tolerance,
                                 orientation, RESTR_ACTIVE) != 0)
      break;
  }
}

// The 101 points of a door curve; false for another type or a failed read.
bool CurvePoints(unsigned long id, int type, std::vector<t3DPoint>* out) {
  if (type != GT_POLYNOMIAL_CURVE && type != GT_BSPLINE_CURVE) return false;
  kvs_geometry_object record{};
  if (KGS_GetData(type, id, &record) != 0) return false;
  double a = 0, b = 0;
  bool ok = true;
  if (type == GT_POLYNOMIAL_CURVE) {
    const tPolyCurve& c = record.data.polyCurve;
    // `limits` holds one value more than there are segments: segment k runs from limits[k] to
    // limits[k + 1], so the whole curve runs from limits[0] to limits[numOfSegments].
    ok = c.numOfSegments > 0 && c.limits;
    if (ok) a = c.limits[0], b = c.limits[c.numOfSegments];
  } else {
    a = record.data.bsplineCurve.tmin;
    b = record.data.bsplineCurve.tmax;
  }
  out->clear();
  for (int k = 0; ok && k <= 100; ++k) {
    t3DPoint q{};
    // The last step takes `b` itself, so that rounding cannot carry the parameter past the end of
    // the curve. With a = 0 and b = 2, k = 50 gives 1.
    const double t = k == 100 ? b : a + (b - a) * k / 100.0;
    ok = (type == GT_POLYNOMIAL_CURVE ? EvalPolyCurve(&record, t, &q)
                                      : EvalBSplineCurve(&record, t, &q)) == 0;
    out->push_back(q);
  }
  DestroyGeoObjCont(&record);
  return ok;
}

// One element that is not a readable curve ends the whole clearance before any sample has moved.
// Otherwise passes over the curves are repeated for each body point until one pass moves nothing.
void Clearance() {
  std::vector<std::vector<t3DPoint>> curves;
  for (int r = 2; r <= Rows(); ++r) {
    std::vector<t3DPoint> points;
    if (!CurvePoints(RowId(r), BdmGetIntegerIdx(Table(), DMA_userdata, static_cast<DM_UInt>(r), 2),
                     &points))
      return;
    curves.push_back(points);
  }
  if (curves.empty()) return;
  double lo[3] = {100000, 100000, 100000}, hi[3] = {-100000, -100000, -100000};
  for (const auto& c : curves)
    for (const t3DPoint& q : c) {
      const double v[3] = {q.x, q.y, q.z};
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
    }
  // The middle of the bounding box, not the mean of the points: x values of 0, 1 and 10 give 5.
  // Uneven spacing of the curve points therefore does not shift it.
  const t3DPoint centre{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  for (auto& path : g.samples) {
    bool any = false;
    for (int restart = 0; restart <= kMaxRestarts; ++restart) {
      bool moved = false;
      for (const auto& curve : curves)
        for (std::size_t k = 1; k + 1 < path.size(); ++k) {
          Sample& s = path[k];
          for (const t3DPoint& q : curve) {
            t3DPoint d{q.x - centre.x, q.y - centre.y, q.z - centre.z};
            const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // A curve point lying on the centre has no direction to push along; dividing by its
            // length would give values that are not numbers.
            if (!(l > 0)) continue;
            d = {d.x / l, d.y / l, d.z / l};
            if (!KV_CarEntryClearanceMove(&s.p, q, d)) continue;
            moved = true;
            if (s.id) {
              kvs_geometry_object o{};
              o.type = GT_POINT;
              o.data.point = s.p;
              KGS_SetData(s.id, &o);
              if (KDS_EnvironObjRec* rec = Display(s.id)) KDS_EnvironObj_Update(rec);
            }
            // After a move the remaining points of this curve are not tested against the new
            // position. That is left to the next pass, which `moved` brings about.
            break;
          }
        }
      if (!moved) break;
      any = true;
    }
    // The display follows once the body point's test has ended (at most
    // 1000 restarts, so that a sample pushed to and fro cannot loop).
    if (any) {
      UpdateExistingWorkspaces(8);
      KV_UpdateAnalysis(16);
    }
  }
}

// Drops the module's copies only; the point objects and trajectories made from them remain.
void ReleasePath() {
  g.times.clear();
  g.names.clear();
  g.samples.clear();
}

}  // namespace

// ------------------------------------------------------------ shared pieces

bool KV_CarEntryReadPath(const std::string& text, bool (*known)(const char*, void*), void* user,
                         tCarEntryPath* path) {
  *path = tCarEntryPath{};
  std::vector<std::string> lines;
  std::size_t from = 0;
  // A final line break adds no empty line: "a\nb\n" gives two lines, because `from` then equals
  // the text's size.
  while (from < text.size()) {
    std::size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    std::string line = text.substr(from, to - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The parsers work on C strings and would stop at a zero byte, leaving whatever follows it on
    // the line unchecked.
    if (line.find('\0') != std::string::npos) return false;
    lines.push_back(line);
    from = to + 1;
  }
  if (lines.empty()) return false;
  // The first line: two integers.
  std::istringstream first(lines[0]);
  long n = 0, m = 0;
  std::string rest;
  if (!(first >> n >> m) || (first >> rest)) return false;
  // Both counts at least 1 and within what the lines can hold.
  const long available = static_cast<long>(lines.size()) - 1;
  // The order of the tests prevents overflow: `m` is bounded before m + 1 is formed, and the
  // division bounds `n` before the next line multiplies. Two body points with three samples need 3
  // + 2 * 4 = 11 lines; with 10 available, 2 > 10 / 4 is false and the exact sum rejects the text.
  if (n < 1 || m < 1 || m > available || n > available / (m + 1)) return false;
  if (m + n * (m + 1) > available) return false;
  // Collected apart from `path`, so that a failure further down leaves the caller's path empty.
  tCarEntryPath out;
  std::size_t at = 1;
  for (long k = 0; k < m; ++k) {
    long t = 0;
    // The range test precedes the cast, because a long may be wider than the int stored.
    if (!ParseInt(lines[at++], &t) || t < -2147483647L || t > 2147483647L) return false;
    out.times.push_back(static_cast<int>(t));
  }
  for (long i = 0; i < n; ++i) {
    std::string name;
    if (!ParseName(lines[at++], &name)) return false;
    if (known && !known(name.c_str(), user)) return false;
    out.names.push_back(name);
    out.positions.emplace_back();
    for (long k = 0; k < m; ++k) {
      t3DPoint p{};
      if (!ParsePoint(lines[at++], &p)) return false;
      out.positions.back().push_back(p);
    }
  }
  // Only blank lines may follow.
  for (; at < lines.size(); ++at)
    if (lines[at].find_first_not_of(" \t") != std::string::npos) return false;
  *path = std::move(out);
  return true;
}

bool KV_CarEntryFit(const std::vector<t3DPoint>& first, const std::vector<t3DPoint>& last,
                    const std::vector<t3DPoint>& start, const std::vector<t3DPoint>& end,
                    double x[16]) {
  const std::size_t n = first.size();
  // Each body point gives two equations for the four unknowns of an output coordinate, so two body
  // points are the least that yields four equations.
  if (n < 2 || last.size() != n || start.size() != n || end.size() != n) return false;
  tMatrixNxM* A = MAT_AllocMatrixNxM(static_cast<int>(2 * n), 4);
  tMatrixNxM* B = MAT_AllocMatrixNxM(static_cast<int>(2 * n), 4);
  tMatrixNxM* X = MAT_AllocMatrixNxM(4, 4);
  bool ok = A && B && X;
  for (std::size_t i = 0; ok && i < n; ++i) {
    const t3DPoint* in[2] = {&first[i], &last[i]};
    const t3DPoint* out[2] = {&start[i], &end[i]};
    for (int k = 0; k < 2; ++k) {
      // The first and last samples of a body point take neighbouring rows: body point 3 fills rows
      // 6 and 7.
      double* a = A->a[2 * i + k];
      double* b = B->a[2 * i + k];
      // The constant 1 in the fourth column lets the solution contain a translation.
      a[0] = in[k]->x, a[1] = in[k]->y, a[2] = in[k]->z, a[3] = 1;
      b[0] = out[k]->x, b[1] = out[k]->y, b[2] = out[k]->z, b[3] = 1;
    }
  }
  ok = ok && MAT_LeastSquares(A, B, X) == 0;
  for (int r = 0; ok && r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      x[4 * r + c] = X->a[r][c];
      // Catches a solution that the solver reports as good but that holds infinities or values
      // that are not numbers.
      ok = ok && std::isfinite(x[4 * r + c]);
    }
  if (A) MAT_FreeMatrixNxM(A);
  if (B) MAT_FreeMatrixNxM(B);
  if (X) MAT_FreeMatrixNxM(X);
  return ok;
}

bool KV_CarEntryClearanceMove(t3DPoint* p, const t3DPoint& q, const t3DPoint& d) {
  // `w` leads from the curve point to the sample. It is split into `h` along `d` and the remainder
  // `off` across it, which needs `d` to have length 1.
  const t3DPoint w{p->x - q.x, p->y - q.y, p->z - q.z};
  const double h = d.x * w.x + d.y * w.y + d.z * w.z;
  const t3DPoint off{w.x - h * d.x, w.y - h * d.y, w.z - h * d.z};
  const double r2 = off.x * off.x + off.y * off.y + off.z * off.z;
  const double l = 500 * (h + 50) - r2;
  if (!(l > 0)) return false;
  // A negative move goes back towards the box centre, a positive one away from it. A sample on the
  // curve point has h = 0 and r2 = 0, so l = 25000 and the move is 5 - 79.06 = -74.06; the next
  // test has h = -74.06, l below 0, and the sample rests. For l between 0 and 100 the move is
  // positive.
  const double move = 5 - std::sqrt(l) / 2;
  // Near l = 100 the move vanishes; counting it would make Clearance repeat its pass for no
  // change.
  if (std::fabs(move) < 1e-9) return false;
  *p = {p->x + move * d.x, p->y + move * d.y, p->z + move * d.z};
  return true;
}

// ------------------------------------------------------------ callbacks

extern "C" {

int KV_CarEntryStopAdding() {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_CarEntryInitAnalysis() {
  FreePostures();
  anageo::CallRule("CarEntryChangeMaskState", 0);
  return 0;
}

int KV_CarEntrySetStartPosture() { return SetPosture(&g.start, &g.startDefined); }
int KV_CarEntrySetEndPosture() { return SetPosture(&g.end, &g.endDefined); }

int KV_CarEntryAddElements() {
  const int rc = KV_InitSelection(7, 2, 0, 0x41000, KV_CarEntryPickDoorElements, PickCancelled, 9);
  // Code 104 is the one announced here; other codes go back to the caller without a message.
  if (rc == 104) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 104, nullptr, MSG_PAR_END);
    return 104;
  }
  return rc;
}

int KV_CarEntryRemoveElements() {
  const DM_ID t = Table();
  if (!t) return 0;
  // Goes from the bottom up, because deleting a row moves the later ones up. Deleting row 3 turns
  // row 4 into row 3, which has been visited already.
  for (int r = Rows(); r >= 2; --r)
    if (BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(r), 1)) {
      // The highlight has to go first, since the element's index is read from the row about to be
      // deleted.
      if (KDS_EnvironObjRec* d = Display(RowId(r))) KDS_EnvironObj_HighLight(d, 1);
      KV_DeleteTFRow(t, r);
    }
  UpdateExistingWorkspaces(8);
  return 0;
}

int KV_CarEntryStart() {
  KV_CarEntryStopAdding();
  const long man = ActiveManikin();
  if (!man || !g.startDefined || !g.endDefined) return 1;
  char path[1024] = "%KORVEL_RT%/MotionInfo";
  if (FlnEvaluatePath(path, sizeof path) != 0) return 1;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  std::ostringstream text;
  text << in.rdbuf();
  long manikin = man;
  tCarEntryPath read;
  // The text is checked completely before ReleasePath runs, so a malformed file leaves the path
  // read earlier in place.
  if (!KV_CarEntryReadPath(text.str(), OnManikin, &manikin, &read)) return 1;
  ReleasePath();
  g.times = read.times;
  g.names = read.names;
  for (const auto& v : read.positions) {
    g.samples.emplace_back();
    for (const t3DPoint& p : v) g.samples.back().push_back(Sample{p, "", 0});
  }
  std::vector<t3DPoint> start, end;
  double x[16];
  // Both postures must be restored and measured before the fit. If one of these steps fails, no
  // trajectories are made, but the highlights are still taken off and the result is 0.
  const bool fitted =
      Positions(man, g.start, &start) && Positions(man, g.end, &end) &&
      KV_CarEntryFit(Column(g.samples, false), Column(g.samples, true), start, end, x);
  if (fitted) {
    for (auto& path : g.samples)
      for (Sample& s : path) {
        const double p[3] = {s.p.x, s.p.y, s.p.z};
        double r[3];
        MAT_MulMV(r, x, p);
        s.p = {r[0], r[1], r[2]};
      }
    // Must precede Clearance, which updates the point objects through the ids that are set here.
    MakeTrajectories(man);
    Clearance();
  }
  for (int r = 2; r <= Rows(); ++r)
    if (KDS_EnvironObjRec* d = Display(RowId(r))) KDS_EnvironObj_HighLight(d, 1);
  UpdateExistingWorkspaces(8);
  return 0;
}

int KV_CarEntryEnd() {
  KV_CarEntryStopAdding();
  ReleasePath();
  FreePostures();
  return 0;
}

// ------------------------------------------------------------ background

namespace {
tWspContext* WorkspaceOf(DM_ID window) {
  tWspContext* head = KV_GetAllExistingWspCntxts();
  // The list is a ring, so the walk stops on reaching the head again; a null `next` ends it too.
  for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next)
    if (c->window == window) return c;
  return nullptr;
}
// The file selection delivers its result through the callback below. The name is cleared before
// each selection, so a stale one cannot pass for a new choice.
std::string gChosen;
int Chosen(const char* path) {
  gChosen = path ? path : "";
  return 0;
}
}  // namespace

int KV_LoadBackground(DM_ID window) {
  if (!g.directory[0]) {
    KV_UserProfileDir(g.directory, sizeof g.directory);
  }
  const char* button = KV_GetStringFromISA("TX_KV_Open");
  const char* title = KV_GetStringFromISA("TX_KV_LoadBackground");
  gChosen.clear();
  const int rc = KV_FileSelect(button ? button : "Open", title ? title : "Load background", 0, 0,
                               Chosen, g.directory, sizeof g.directory, "*.gif");
  // A result of 1 ends quietly; any other failure, or success without a file name, shows message
  // 13.
  if (rc != 0 || gChosen.empty()) {
    if (rc != 1) KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 13, nullptr, MSG_PAR_END);
    return 1;
  }
  // Remembered before the image is loaded, because KV_RemBackground and a KV_ModifyBackground call
  // with window 0 find their workspace through it.
  g.background = window;
  tWspContext* w = WorkspaceOf(window);
  if (!w || !w->view || KDS_View_CreateBgnd(w->view, gChosen.c_str()) != 0) return 1;
  UpdateExistingWorkspaces(8);
  return 0;
}

int KV_ModifyBackground(DM_ID window) {
  tWspContext* w = WorkspaceOf(window ? window : g.background);
  const char* prompts[3] = {
      "Neue Breite (Viewkoordinaten): ", "Linke untere Ecke x (Viewkoordinaten): ",
      "Linke untere Ecke y (Viewkoordinaten): "};
  double v[3];
  // Waits for console input: width, then x and y of the corner. The first entry that is not a
  // finite number ends the call with the view unchanged.
  for (int k = 0; k < 3; ++k) {
    std::fputs(prompts[k], stdout);
    // The prompt has no line break, so without the flush it could stay in the buffer while scanf
    // waits.
    std::fflush(stdout);
    if (std::scanf("%lf", &v[k]) != 1 || !std::isfinite(v[k])) return 1;
  }
  if (!w || !w->view) return 1;
  const float corner[2] = {static_cast<float>(v[1]), static_cast<float>(v[2])};
  if (KDS_View_ModifyBgnd(w->view, static_cast<float>(v[0]), corner) != 0) return 1;
  UpdateExistingWorkspaces(8);
  return 0;
}

int KV_RemBackground() {
  tWspContext* w = WorkspaceOf(g.background);
  if (!w || !w->view) return 1;
  KDS_View_DeleteBgnd(w->view);
  UpdateExistingWorkspaces(8);
  return 0;
}

}  // extern "C"
