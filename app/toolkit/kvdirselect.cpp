// The direction selection model.
#include "app/toolkit/kvdirselect.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/geodir.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "geom/evalbyid.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Turns typed text or workspace picks into a three-component direction, keeps it in a record per
// entry and draws it as an arrow. An init function attaches the record, then KV_DirSelectInitSel
// starts a pick with Work and Cancel as its callbacks. Work reduces the picked object or pair of
// points to a vector, which goes through the optional normalising and transform to Show and then
// to the direction callback. Work and Finish get no entry argument, so the running pick is shared
// through g_active and g_object.
const char* const kFields[3] = {"GB_SepCoords.ET_u", "GB_SepCoords.ET_v", "GB_SepCoords.ET_w"};
const char* const kSingle = "ET_Direction";
constexpr double kArrowSize = 250;
constexpr double kShortest = 0.001;

tDirSelectRecord* g_active = nullptr;
DM_ID g_object = 0;
// Raised only around the Finish call in KV_DirSelectCancel, so the cancel callback gets 1 for a
// cancel by call and 0 when the selection ends the pick.
int g_cancelledByCall = 0;
// Number of points held for a two-point pick, 0 or 1. At 0 the next picked point becomes g_first;
// at 1 it completes the vector.
int g_firstCount = 0;
double g_first[3] = {0, 0, 0};
// The vector read from the text when a pick starts, because the fields are blanked for the pick.
double g_typed[3] = {0, 0, 0};
bool g_typedValid = false;
std::vector<std::pair<DM_ID, DM_ID>> g_registered;  // (window, entry), in order

tDirSelectRecord* Rec(DM_ID object) {
  return static_cast<tDirSelectRecord*>(KV_SelectUtilGetRecord(object));
}
DM_ID WindowOf(DM_ID object) {
  const DM_ID w = object ? BdmGetWindow(object) : BDM_NO_OBJECT;
  return w == BDM_NO_OBJECT ? 0 : w;
}
int StyleOf(DM_ID object) {
  const tDirSelectRecord* r = Rec(object);
  return r ? r->style : KV_SelectUtilStyle(object, kSingle);
}
bool Registered(DM_ID object) {
  const DM_ID w = WindowOf(object);
  for (const auto& e : g_registered)
    if (e.first == w && e.second == object) return true;
  return false;
}
void Unregister(DM_ID object) {
  for (auto it = g_registered.begin(); it != g_registered.end();)
    it = it->second == object ? g_registered.erase(it) : it + 1;
}
void Error(tDirSelectRecord* r, int number) {
  if (r && r->error && number) r->error(number, r->user);
}
double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The arrow's graph identifier in the graphic administration.
int GraphOf(KDS_Vect3D v) { return v ? v->number : 0; }

int RemoveVector(tDirSelectRecord* r) {
  if (!r->vector) return 0;
  int rc = 0;
  // The graph number comes from the vector, so the administration entry has to go before the
  // vector is deleted. Both are tried even if the first fails, and the pointer is dropped either
  // way.
  if (KV_GraphAdminDeleteVector(GraphOf(r->vector)) != 0) rc = 199;
  if (KDS_Vect3D_Delete(&r->vector) != 0) rc = 199;
  r->vector = nullptr;
  return rc;
}

// Draws (or removes, for a direction of length 0.001 or less) the arrow of
// the record while the entry's window is shown.
int DrawVector(tDirSelectRecord* r, DM_ID object, bool update) {
  if (!KV_SelectUtilWindowShown(object)) return 0;
  int rc = 0;
  if (Length(r->dir) <= kShortest) {
    rc = RemoveVector(r);
  } else {
    const float start[3] = {static_cast<float>(r->start[0]), static_cast<float>(r->start[1]),
                            static_cast<float>(r->start[2])};
    const float dir[3] = {static_cast<float>(r->dir[0]), static_cast<float>(r->dir[1]),
                          static_cast<float>(r->dir[2])};
    if (r->vector) {
      if (KDS_Vect3D_Update(r->vector, start, dir, kArrowSize) != 0) rc = 200;
    } else if (KDS_Vect3D_Create(1, start, dir, kArrowSize, 1, nullptr, 0, &r->vector) != 0) {
      r->vector = nullptr;
      rc = 201;
    } else {
      const tGAVector entry{GraphOf(r->vector), 1, GraphOf(r->vector)};
      // A vector the administration refuses is deleted again, so a non-null r->vector means an
      // arrow that is registered too, as RemoveVector expects.
      if (KV_GraphAdminInsertVector(&entry) != 0) {
        KDS_Vect3D_Delete(&r->vector);
        r->vector = nullptr;
        rc = 201;
      }
    }
  }
  if (update) UpdateExistingWorkspaces(KV_UPD_VECTORS);
  return rc;
}

// Shows the vector with the decimals (1 without a record or without the
// normalise flag), keeps it as the direction and redraws the arrow.
int Show(DM_ID object, const double* v, int digits) {
  tDirSelectRecord* r = Rec(object);
  const int decimals = r && r->normalise ? digits : 1;
  KV_SelectUtilShow(object, StyleOf(object), kFields, kSingle, v, decimals);
  if (!r || !v) return 0;
  for (int k = 0; k < 3; ++k) r->dir[k] = v[k];
  if (!r->showVector) return 0;
  const int rc = DrawVector(r, object, true);
  Error(r, rc);
  return rc;
}

// Reached from Cancel and from KV_DirSelectCancel. It clears g_active before the cancel callback,
// so a KV_DirSelectCancel made inside that callback returns at once instead of ending the pick
// twice.
void Finish() {
  tDirSelectRecord* r = g_active;
  if (!r || !r->running) return;
  const DM_ID object = g_object;
  KV_SelectUtilSetVisible(object, "PB_Stop", 0);
  KV_SelectUtilSetVisible(object, "BI_Direction", 1);
  KV_SelectUtilSetVisible(object, "PB_Invert", 1);
  KV_Statusline(1, MSG_PAR_END);
  g_active = nullptr;
  g_object = 0;
  g_firstCount = 0;
  if (r->cancel) r->cancel(g_cancelledByCall, r->user);
  r->running = 0;
  // A pick that gave nothing leaves the vector typed before it.
  double now[3];
  if (KV_SelectUtilRead(object, r->style, kFields, kSingle, now) != 0)
    KV_SelectUtilShow(object, r->style, kFields, kSingle, g_typedValid ? g_typed : nullptr,
                      r->normalise ? 3 : 1);
}

int Cancel(int) {
  Finish();
  return 0;
}

// The start point of a direction-giving object: its first defining point,
// or its curve at the start of its definition.
int StartOnObject(const kvs_geometry_object& g, unsigned long id, double* p) {
  t3DPoint at{};
  switch (g.type) {
    case GT_LINE:
    case GT_LINE_SEGMENT:
      at = g.data.line.p1;
      break;
    case GT_PLANE:
      at = g.data.planePV.point;
      break;
    case GT_POLYLINE:
      if (g.data.polyline.numOfPoints < 1 || !g.data.polyline.points) return 56;
      at = g.data.polyline.points[0];
      break;
    case GT_BSPLINE_CURVE:
      if (EvalBSplineCurveById(id, g.data.bsplineCurve.tmin, &at) != 0) return 56;
      break;
    case GT_CONS: {
      unsigned long global = 0;
      // The evaluation takes the global index, while the pick supplies the index within the type.
      // The knot count and array are tested before knots[0] is read.
      if (KGS_GetGlobalIndex(GT_CONS, id, &global) != 0 || g.data.cons.numKnots < 1 ||
          !g.data.cons.knots || EvalConS3DById(global, g.data.cons.knots[0], &at) != 0)
        return 56;
      break;
    }
    case GT_POLYNOMIAL_CURVE:
      // The curve's first breakpoint.
      if (g.data.polyCurve.numOfSegments < 1 || !g.data.polyCurve.limits ||
          EvalPolyCurve(&g, g.data.polyCurve.limits[0], &at) != 0)
        return 56;
      break;
    default:
      return 47;
  }
  p[0] = at.x, p[1] = at.y, p[2] = at.z;
  return 0;
}

// Looks at the first selected element only. Returns 1 when there is nothing it can handle, 0 for a
// usable pick, also while a second point is awaited, and otherwise the message number it gave to
// the error callback.
int Work(KDS_InputList* selected) {
  tDirSelectRecord* r = g_active;
  const DM_ID object = g_object;
  if (!r) return 1;
  const KDS_InputElem* first = selected && selected->count > 0 ? selected->first : nullptr;
  if (!first) return 1;
  double point[3], dir[3];
  bool isPoint = false;
  if (first->kind == KDS_INPUT_MANIKIN) {
    const KDS_ManikinSelection& m = first->payload.manikin;
    long id = 0;
    t3DPoint at{};
    if (!m.name || KVS_MapName2Id(m.manId, MPM_BODYPOINT, m.name, &id) != 0 ||
        KVS_GetBodyPointCoords(m.manId, id, &at) != 0) {
      Error(r, 55);
      return 55;
    }
    point[0] = at.x, point[1] = at.y, point[2] = at.z;
    isPoint = true;
  } else if (first->kind == KDS_INPUT_ENVIRON) {
    const KDS_EnvironSelection& e = first->payload.environ;
    const auto id = static_cast<unsigned long>(e.storeId);
    // Zeroed because DestroyGeoObjCont also runs on it when payloadKind is not 0 and KGS_GetData
    // was never called.
    kvs_geometry_object g{};
    if (e.payloadKind != 0 || KGS_GetData(e.storeType, id, &g) != 0) {
      DestroyGeoObjCont(&g);
      Error(r, 56);
      return 56;
    }
    int rc = 0;
    if (g.type == GT_POINT) {
      point[0] = g.data.point.x, point[1] = g.data.point.y, point[2] = g.data.point.z;
      isPoint = true;
    } else if (r->normalise) {
      double start[3];
      if (!KV_ObjectSpecifiesDirection(&g, dir)) {
        rc = 47;
      } else if ((rc = StartOnObject(g, id, start)) == 0) {
        // A point picked before the object stays the start of the arrow; without one the object's
        // own start point is used. The pending point is then used up.
        if (g_firstCount == 0)
          for (int k = 0; k < 3; ++k) g_first[k] = start[k];
        g_firstCount = 0;
      }
    } else {
      double a[3], b[3];
      if (!KV_ObjectSpecifiesDistance(&g, a, b)) {
        rc = 47;
      } else {
        // The vector keeps its length here: a = (1, 0, 0) and b = (4, 0, 0) give (3, 0, 0)
        // starting at a. A pending first point is overwritten.
        for (int k = 0; k < 3; ++k) {
          g_first[k] = a[k];
          dir[k] = b[k] - a[k];
        }
        g_firstCount = 0;
      }
    }
    DestroyGeoObjCont(&g);
    if (rc) {
      Error(r, rc);
      return rc;
    }
  } else {
    return 1;
  }
  if (isPoint) {
    // Picking (100, 0, 0) stores it and returns; picking (100, 0, 50) next gives (0, 0, 50), or
    // (0, 0, 1) when normalised. The count is then 0 again, so a third point starts a new pair.
    if (g_firstCount == 0) {
      for (int k = 0; k < 3; ++k) g_first[k] = point[k];
      g_firstCount = 1;
      return 0;  // waiting for the second point
    }
    g_firstCount = 0;
    for (int k = 0; k < 3; ++k) dir[k] = point[k] - g_first[k];
  }
  if (r->normalise) {
    const double l = Length(dir);
    // Two picks of one point give length 0, and dividing by it would fill the vector with NaN; it
    // goes on as zero instead.
    if (l > 0)
      for (double& d : dir) d /= l;
  }
  // Runs after normalising, so a length the transform changes is kept.
  if (r->transform) r->transform(dir, r->user);
  // Set before Show, which draws from r->start. A forced start point replaces the picked one on
  // each pick until the entry is initialised again.
  for (int k = 0; k < 3; ++k) r->start[k] = r->forcedStart ? r->forcedStartPoint[k] : g_first[k];
  Show(object, dir, 3);
  if (r->direction) r->direction(dir, r->user);
  return 0;
}

}  // namespace

extern "C" {

// A repeated call reuses the record: callbacks and flags are replaced, while the arrow, start
// point and direction stay.
int KV_DirSelectInitWithSelectTransform(DM_ID object, int normalise, tDirSelectVectorFunc direction,
                                        tDirSelectTransformFunc transform,
                                        tDirSelectErrorFunc error, tDirSelectCancelFunc cancel,
                                        void* user) {
  if (!object) return 3;
  tDirSelectRecord* r = Rec(object);
  if (!r) {
    r = static_cast<tDirSelectRecord*>(MemAlloc0F2(sizeof *r, __FILE__, __LINE__));
    if (!r) return 8;
    KV_SelectUtilKeep(r);
    r->dir[0] = 1;
  }
  r->style = KV_SelectUtilStyle(object, kSingle);
  r->direction = direction;
  r->transform = transform;
  r->error = error;
  r->cancel = cancel;
  r->beingInitialized = 0;
  r->running = 0;
  r->showVector = 1;
  r->normalise = normalise;
  r->forcedStart = 0;
  r->user = user;
  if (int rc = KV_SelectUtilSetRecord(object, r)) return rc;
  if (!Registered(object)) g_registered.emplace_back(WindowOf(object), object);
  return 0;
}

int KV_DirSelectInit(DM_ID object, int normalise, tDirSelectVectorFunc direction,
                     tDirSelectErrorFunc error, tDirSelectCancelFunc cancel, void* user) {
  return KV_DirSelectInitWithSelectTransform(object, normalise, direction, nullptr, error, cancel,
                                             user);
}

int KV_DirSelectInitSel(DM_ID object) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  g_typedValid = KV_SelectUtilRead(object, r->style, kFields, kSingle, g_typed) == 0;
  KV_SelectUtilShow(object, r->style, kFields, kSingle, nullptr, 1);
  r->beingInitialized = 1;
  const int rc = KV_InitSelection(4, 0, 0xd3, r->normalise ? 0x55f00 : 0xd00, Work, Cancel,
                                  r->normalise ? 11 : 58);
  r->beingInitialized = 0;
  if (rc != 0) {
    // The typed vector stays.
    if (g_typedValid)
      KV_SelectUtilShow(object, r->style, kFields, kSingle, g_typed, r->normalise ? 3 : 1);
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // (A pick of this entry that the new one replaced has shown the copy
  // again.)
  KV_SelectUtilShow(object, r->style, kFields, kSingle, nullptr, 1);
  // Set only after KV_InitSelection, since that call can end an earlier pick, whose Finish clears
  // both.
  g_active = r;
  g_object = object;
  r->running = 1;
  g_firstCount = 0;
  KV_SelectUtilSetVisible(object, "BI_Direction", 0);
  KV_SelectUtilSetVisible(object, "PB_Invert", 0);
  KV_SelectUtilSetVisible(object, "PB_Stop", 1);
  return 0;
}

int KV_DirSelectCancel(DM_ID) {
  if (!g_active || !g_active->running) return 0;
  // The callbacks are taken off first, so that KV_SelectInit cannot lead back into Work or Cancel.
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  g_cancelledByCall = 1;
  Finish();
  g_cancelledByCall = 0;
  KV_SelectInit();
  return 0;
}

// Reads the text, not the stored direction, so a picked 0.70710678 shown with 3 decimals comes
// back as 0.707.
int KV_DirSelectGetVector(DM_ID object, double* vector) {
  if (!vector) return 3;
  return KV_SelectUtilRead(object, StyleOf(object), kFields, kSingle, vector) == 0 ? 0 : 1;
}

int KV_DirSelectSetVectorWithDigits(DM_ID object, const double* vector, int digits) {
  Show(object, vector, digits);
  return 0;
}

int KV_DirSelectSetVector(DM_ID object, const double* vector) {
  return KV_DirSelectSetVectorWithDigits(object, vector, 3);
}

int KV_DirSelectClearVector(DM_ID object) {
  return KV_DirSelectSetVectorWithDigits(object, nullptr, 3);
}

// Starts from the text and, unlike a pick, does not run the transform. Unreadable text gives
// message 43 to the error callback but the result 0.
int KV_DirSelectInvert(DM_ID object) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  double v[3];
  if (KV_SelectUtilRead(object, r->style, kFields, kSingle, v) != 0) {
    Error(r, 43);
    return 0;
  }
  for (double& x : v) x = -x;
  Show(object, v, 3);
  if (r->direction) r->direction(v, r->user);
  return 0;
}

// Leaves the text as typed, whereas Show would rewrite it. The direction callback runs before the
// arrow is redrawn.
int KV_DirSelectETModified(DM_ID object) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  double v[3];
  if (KV_SelectUtilRead(object, r->style, kFields, kSingle, v) != 0) {
    Error(r, 43);
    return 0;
  }
  for (int k = 0; k < 3; ++k) r->dir[k] = v[k];
  if (r->direction) r->direction(v, r->user);
  if (!r->showVector) return 0;
  const int rc = DrawVector(r, object, true);
  Error(r, rc);
  return rc;
}

// Moves the arrow at once, but the next pick sets its own start. An arrow failure is returned
// without a call of the error callback.
int KV_DirSelectSetStartPoint(DM_ID object, const double* point) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  if (!point) return 3;
  for (int k = 0; k < 3; ++k) r->start[k] = point[k];
  return r->showVector ? DrawVector(r, object, true) : 0;
}

int KV_DirSelectSetForcedStartPoint(DM_ID object, const double* point) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  if (!point) return 3;
  r->forcedStart = 1;
  for (int k = 0; k < 3; ++k) r->forcedStartPoint[k] = point[k];
  return 0;
}

int KV_DirSelectShowVector(DM_ID object, int on) {
  if (!Registered(object)) return 1;
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  if (!r->showVector) return 0;
  int rc = 0;
  if (on) {
    double v[3];
    // The text decides the direction; if it cannot be read, nothing is drawn and the result is 0.
    if (KV_SelectUtilRead(object, r->style, kFields, kSingle, v) == 0) {
      for (int k = 0; k < 3; ++k) r->dir[k] = v[k];
      rc = DrawVector(r, object, false);
    }
  } else {
    rc = RemoveVector(r);
  }
  UpdateExistingWorkspaces(KV_UPD_VECTORS);
  return rc;
}

// Clears only the flag that drawing tests; initialising sets it again. KV_DirSelectShowVector
// returns early once it is down, so remove an arrow with that function first.
int KV_DirSelectHideVector(DM_ID object) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  r->showVector = 0;
  return 0;
}

// Callbacks, registration and a forced start point survive. If the arrow cannot be removed, the
// start, direction and text are left unchanged.
int KV_DirSelectReinit(DM_ID object) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 1;
  if (int rc = RemoveVector(r)) {
    Error(r, rc);
    return rc;
  }
  for (int k = 0; k < 3; ++k) r->start[k] = 0, r->dir[k] = k == 0 ? 1 : 0;
  r->running = 0;
  KV_SelectUtilShow(object, r->style, kFields, kSingle, nullptr, 1);
  return 0;
}

int KV_DirSelectClearData(DM_ID object) {
  tDirSelectRecord* r = Rec(object);
  if (!r) return 0;
  // Work and Finish reach the record through g_active, which must not point to it once it is
  // freed.
  if (g_active == r) {
    // A running pick of this entry ends first.
    KV_DirSelectCancel(object);
  }
  // The arrow and the registration go with the record, so that nothing
  // reaches an entry without one.
  const bool hadVector = r->vector != nullptr;
  RemoveVector(r);
  if (hadVector) UpdateExistingWorkspaces(KV_UPD_VECTORS);
  Unregister(object);
  KV_SelectUtilSetRecord(object, nullptr);
  KV_SelectUtilForget(r);
  MemFreeF2(&r, __FILE__, __LINE__);
  return 0;
}

// Tells whether a pick is running, not whether a record exists.
int KV_DirSelectIsInit(DM_ID object) {
  const tDirSelectRecord* r = object ? Rec(object) : nullptr;
  return r ? r->running : 0;
}

int KV_DirSelectIsBeingInitialized(DM_ID object) {
  const tDirSelectRecord* r = object ? Rec(object) : nullptr;
  return r ? r->beingInitialized : 0;
}

int KV_DirSelectIsRegistered(DM_ID object) { return Registered(object) ? 0 : 1; }

// The record stays, so the text still works, but KV_DirSelectShowVector refuses the entry until it
// is initialised again.
int KV_DirSelectDeregisterObject(DM_ID object) {
  if (!Registered(object)) return 1;
  int rc = 0;
  if (tDirSelectRecord* r = Rec(object)) {
    if (RemoveVector(r) != 0) rc = 1;
    UpdateExistingWorkspaces(KV_UPD_VECTORS);
  }
  Unregister(object);
  return rc;
}

int KV_DirSelectCheckWindow(DM_ID window, int on) {
  const auto entries = g_registered;  // drawing may not change it, but be safe
  for (const auto& e : entries) {
    if (e.first != window) continue;
    tDirSelectRecord* r = Rec(e.second);
    if (!r) continue;
    if (on) {
      if (r->showVector) DrawVector(r, e.second, false);
    } else {
      RemoveVector(r);
    }
  }
  UpdateExistingWorkspaces(KV_UPD_VECTORS);
  // From here an on call finds none of the window's entries until they are initialised again.
  if (!on)
    for (auto it = g_registered.begin(); it != g_registered.end();)
      it = it->first == window ? g_registered.erase(it) : it + 1;
  return 0;
}

}  // extern "C"
