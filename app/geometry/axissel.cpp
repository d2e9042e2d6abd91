// Axis selection: typed and picked axes of a window group, shown as a 3D
// vector while the selection runs.
#include "app/geometry/axissel.h"

#include <cmath>
#include <map>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/geodir.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/evalbyid.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_points.h"

namespace {

// Keeps one record per window object and lets the user define its axis by typing or by picking in
// the workspace. Typed texts go through KV_AxisSelectETModified, picks through
// KV_AxisSelectPicked; both normalise the direction, create or update the object's 3D vector and
// then call the success callback. KV_AxisSelectInit must have made the record before a selection
// can start. One selection takes picks at a time: KV_AxisSelectInitSel marks its object in
// gRunning, and KV_AxisSelectCancel removes the vector and clears the mark.
constexpr int kVectorKind = 1;
constexpr double kLength = 250;
constexpr int kRedraw = 256;
// The owner key of the axis vector in the graph administration.
constexpr int kVectorOwner = 0x41584953;

struct Record {
  tAxisSelectFunc success = nullptr;
  tAxisSelectErrorFunc error = nullptr;
  // Set once the selection has started and cleared by cancelling; a cancel without it changes
  // neither texts nor buttons.
  int running = 0;
  int vector = 0;  // display graph, 0 none
  // Handed back unchanged to both callbacks.
  long user = 0;
};

// The records by window object (an ordered map of identifiers, no
// addresses).
std::map<DM_ID, Record>& Records() {
  // Map nodes do not move when others are inserted, so a Record pointer stays valid while further
  // objects are registered.
  static std::map<DM_ID, Record> records;
  return records;
}
// The object that receives the picks, 0 for none.
DM_ID gRunning = 0;
// The axis as it was when the selection began, written back on cancel if the texts no longer form
// a valid one.
tKvAxis gLast{{0, 0, 0}, {1, 0, 0}};
double gFirst[3] = {0, 0, 0};
// True between the first and the second pick of a two-point axis; only then does gFirst count.
bool gHaveFirst = false;

// Looks up without inserting, so an unregistered object gives null and not an empty record.
Record* RecordOf(DM_ID object) {
  auto it = Records().find(object);
  return it == Records().end() ? nullptr : &it->second;
}
DM_ID Child(DM_ID object, const char* name) { return object ? DM_PathToID(object, name) : 0; }
std::string Content(DM_ID o) {
  const char* s = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return s ? s : "";
}
void SetContent(DM_ID o, const char* text) {
  if (o) KV_SetStringNoRule(o, DMA_content, 0, text ? text : "");
}
void Visible(DM_ID object, const char* name, bool on) {
  if (DM_ID o = Child(object, name)) BdmSetBoolean(o, DMA_visible, 0, on ? DM_TRUE : DM_FALSE);
}

// The two flags let the first pick of a pair fill the start point while the direction text stays
// empty.
void WriteTexts(DM_ID object, const tKvAxis& a, bool point = true, bool direction = true) {
  if (direction) {
    char* d = nullptr;
    const t3DVector v{a.direction[0], a.direction[1], a.direction[2]};
    VectorToString(&v, &d, 3);
    SetContent(Child(object, "ET_Direction"), d);
    StrFreeF2(&d, __FILE__, __LINE__);
  }
  if (point) {
    char* p = nullptr;
    const t3DPoint q{a.point[0], a.point[1], a.point[2]};
    PointToString(&q, &p, 1);
    SetContent(Child(object, "ET_StartPoint"), p);
    StrFreeF2(&p, __FILE__, __LINE__);
  }
}

bool Normalise(double* v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // The negated comparison also catches NaN. On failure the vector is left as it was; on success
  // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
  if (!(n > 0) || !std::isfinite(n)) return false;
  for (int k = 0; k < 3; ++k) v[k] /= n;
  return true;
}

int ShowVector(Record* r, const tKvAxis& a) {
  const float s[3] = {float(a.point[0]), float(a.point[1]), float(a.point[2])};
  const float d[3] = {float(a.direction[0]), float(a.direction[1]), float(a.direction[2])};
  if (r->vector) {
    if (KV_DisplayVectorUpdate(r->vector, s, d, kLength) != 0) return 200;
  } else {
    int graph = 0;
    if (KV_DisplayVectorCreate(kVectorKind, s, d, kLength, nullptr, &graph) != 0) return 201;
    const tGAVector entry{kVectorOwner, kVectorKind, graph};
    if (KV_GraphAdminInsertVector(&entry) != 0) {
      // A graph that could not be registered is deleted again, and r->vector stays 0, so the next
      // call tries a fresh creation.
      KV_DisplayVectorDelete(graph);
      return 201;
    }
    r->vector = graph;
  }
  UpdateExistingWorkspaces(kRedraw);
  return 0;
}

// Returns the code itself and drops the callback's result, unlike KV_AxisSelectETModified, which
// returns what the callback answers to an invalid text.
int Fail(Record* r, int code) {
  if (r && r->error) r->error(code, r->user);
  return code;
}

int Cancelled(int) { return KV_AxisSelectCancel(); }

}  // namespace

extern "C" {

int KV_AxisSelectInit(DM_ID object, tAxisSelectFunc success, tAxisSelectErrorFunc error,
                      long user) {
  // Creates the record or reuses an existing one. The vector field is left alone, so a vector
  // already on display is still known and can be updated or deleted.
  Record& r = Records()[object];
  r.success = success;
  r.error = error;
  r.user = user;
  r.running = 0;
  return 0;
}

int KV_AxisSelectGet(DM_ID object, tKvAxis* axis) {
  if (!axis) return 3;
  t3DVector d{};
  t3DPoint p{};
  const std::string dt = Content(Child(object, "ET_Direction"));
  const std::string pt = Content(Child(object, "ET_StartPoint"));
  if (dt.empty() || pt.empty() || StringToVector(dt.c_str(), &d) != 0 ||
      StringToPoint(pt.c_str(), &p) != 0)
    return 43;
  // The output is written only after both texts have been converted; on 43 the caller's axis is
  // unchanged.
  axis->direction[0] = d.x, axis->direction[1] = d.y, axis->direction[2] = d.z;
  axis->point[0] = p.x, axis->point[1] = p.y, axis->point[2] = p.z;
  return 0;
}

int KV_AxisSelectSet(DM_ID object, tKvAxis* axis) {
  if (!axis) return 3;
  Normalise(axis->direction);
  WriteTexts(object, *axis);
  return 0;
}

int KV_AxisSelectVectorOf(DM_ID object) {
  Record* r = RecordOf(object);
  return r ? r->vector : 0;
}

int KV_AxisSelectETModified(DM_ID object) {
  Record* r = RecordOf(object);
  if (!r) return 3;
  tKvAxis a{};
  if (KV_AxisSelectGet(object, &a) != 0 || !Normalise(a.direction)) {
    const int rc = r->error ? r->error(43, r->user) : 0;
    return rc;
  }
  if (const int rc = ShowVector(r, a)) return Fail(r, rc);
  // The callback gets the normalised direction, while the edit text keeps what the user typed.
  const int rc = r->success ? r->success(&a, r->user) : 0;
  return rc;
}

int KV_AxisSelectDeleteVector(DM_ID object) {
  Record* r = RecordOf(object);
  if (!r) return 3;
  if (!r->vector) return 0;
  const int a = KV_GraphAdminDeleteVector(r->vector);
  // Both deletions are tried whatever the first one returns, and the graph is forgotten
  // afterwards, so a second call returns 0.
  const int b = KV_DisplayVectorDelete(r->vector);
  r->vector = 0;
  UpdateExistingWorkspaces(kRedraw);
  return a || b ? Fail(r, 199) : 0;
}

int KV_AxisSelectInitSel(DM_ID object) {
  Record* r = RecordOf(object);
  if (!r) return 3;
  tKvAxis a{};
  // Saved before the texts are cleared below; without a valid axis the x axis through the origin
  // takes its place.
  if (KV_AxisSelectGet(object, &a) == 0)
    gLast = a;
  else
    gLast = tKvAxis{{0, 0, 0}, {1, 0, 0}};
  SetContent(Child(object, "ET_Direction"), "");
  SetContent(Child(object, "ET_StartPoint"), "");
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc = KV_InitSelection(4, 0, 211, 0x54f00, KV_AxisSelectPicked, Cancelled, 11)) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  gRunning = object;
  r->running = 1;
  // Drops a first point left over from an earlier, unfinished pair.
  gHaveFirst = false;
  Visible(object, "BI_Direction", false);
  Visible(object, "PB_Stop", true);
  return 0;
}

int KV_AxisSelectPicked(KDS_InputList* selection) {
  Record* r = RecordOf(gRunning);
  if (!r || !selection || !selection->first) return 1;
  // Only the first element of the selection is used.
  const KDS_InputElem* e = selection->first;
  bool isPoint = false, hasDirection = false;
  double point[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
  if (e->kind == KDS_INPUT_MANIKIN) {
    long manikin = 0, id = 0;
    t3DPoint p{};
    if (!e->payload.manikin.name || KVS_GetActiveManikin(&manikin) != 0 ||
        KVS_MapName2Id(manikin, MPM_BODYPOINT, e->payload.manikin.name, &id) != 0 ||
        KVS_GetBodyPointCoords(manikin, id, &p) != 0)
      return Fail(r, 55);
    point[0] = p.x, point[1] = p.y, point[2] = p.z;
    isPoint = true;
  } else if (e->kind == KDS_INPUT_ENVIRON && e->payload.environ.payloadKind == 0) {
    const long type = e->payload.environ.storeType;
    const unsigned long local = static_cast<unsigned long>(e->payload.environ.storeId);
    kvs_geometry_object data{};
    if (KGS_GetData(type, local, &data) != 0) {
      DestroyGeoObjCont(&data);
      return Fail(r, 56);
    }
    int rc = 0;
    if (data.type == GT_POINT) {
      point[0] = data.data.point.x, point[1] = data.data.point.y, point[2] = data.data.point.z;
      isPoint = true;
    } else if (!KV_ObjectSpecifiesDirection(&data, direction)) {
      rc = 47;
    } else {
      hasDirection = true;
      // Kinds that give a direction but have no case below keep the origin as their start point,
      // as does a polyline without points.
      t3DPoint anchor{0, 0, 0};
      unsigned long global = 0;
      switch (data.type) {
        case GT_LINE:
        case GT_LINE_SEGMENT:
          anchor = data.data.line.p1;
          break;
        case GT_PLANE:
          anchor = data.data.planePV.point;
          break;
        case GT_POLYLINE:
          if (data.data.polyline.numOfPoints > 0) anchor = data.data.polyline.points[0];
          break;
        case GT_BSPLINE_CURVE:
          if (KGS_GetGlobalIndex(type, local, &global) == 0)
            EvalBSplineCurveById(global, data.data.bsplineCurve.tmin, &anchor);
          break;
        case GT_CONS:
          if (KGS_GetGlobalIndex(type, local, &global) != 0)
            rc = 56;
          else if (data.data.cons.numKnots > 0)
            EvalConS3DById(global, data.data.cons.knots[0], &anchor);
          break;
        default:
          break;
      }
      point[0] = anchor.x, point[1] = anchor.y, point[2] = anchor.z;
    }
    // Released before any error is reported, so the paths through the switch need no cleanup of
    // their own.
    DestroyGeoObjCont(&data);
    if (rc) return Fail(r, rc);
  }
  tKvAxis a{};
  if (gHaveFirst) {
    gHaveFirst = false;
    // With two points the direction runs from first to second: (100, 0, 0) and (100, 0, 50) give
    // (0, 0, 50), normalised to (0, 0, 1). If the second pick is an object with a direction, that
    // direction is used, but the axis still starts at the first point.
    if (isPoint)
      for (int k = 0; k < 3; ++k) direction[k] = point[k] - gFirst[k];
    for (int k = 0; k < 3; ++k) a.point[k] = gFirst[k];
    for (int k = 0; k < 3; ++k) a.direction[k] = direction[k];
    if (!Normalise(a.direction)) {
      // Two equal points have no direction. The start text is emptied and, as gHaveFirst is
      // already false, the next picked point begins a new pair.
      SetContent(Child(gRunning, "ET_StartPoint"), "");
      return Fail(r, 43);
    }
    WriteTexts(gRunning, a);
  } else if (isPoint) {
    for (int k = 0; k < 3; ++k) gFirst[k] = point[k];
    gHaveFirst = true;
    tKvAxis first{{point[0], point[1], point[2]}, {1, 0, 0}};
    WriteTexts(gRunning, first, true, false);
    // Half an axis is no result yet: neither the vector nor the success callback is touched.
    return 0;
  } else if (hasDirection) {
    for (int k = 0; k < 3; ++k) a.point[k] = point[k], a.direction[k] = direction[k];
    if (!Normalise(a.direction)) return Fail(r, 43);
    WriteTexts(gRunning, a);
  } else {
    return 1;
  }
  if (const int rc = ShowVector(r, a)) return Fail(r, rc);
  // The selection is not ended here, so further picks can replace the axis until it is cancelled.
  if (r->success) return r->success(&a, r->user);
  return 0;
}

int KV_AxisSelectCancel(void) {
  Record* r = RecordOf(gRunning);
  if (!r || !r->running) {
    gRunning = 0;
    return 0;
  }
  Visible(gRunning, "BI_Direction", true);
  Visible(gRunning, "PB_Stop", false);
  // Both hooks are taken out before KV_SelectInit, so that call finds none leading back into this
  // selection.
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
  if (const int rc = KV_AxisSelectDeleteVector(gRunning)) return rc;
  tKvAxis a{};
  // A complete picked axis stays in the texts. After a lone first point the direction is still
  // empty, the read fails and the earlier axis returns.
  if (KV_AxisSelectGet(gRunning, &a) != 0) WriteTexts(gRunning, gLast);
  r->running = 0;
  gRunning = 0;
  return 0;
}

}  // extern "C"
