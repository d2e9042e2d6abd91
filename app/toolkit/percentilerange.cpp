#include "app/toolkit/percentilerange.h"

#include <cstdio>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/geoops.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_PercentileRange";
constexpr const char* kCreate = "W_KV_PercentileRange.PB_Create";
constexpr const char* kFields[KV_PERCRANGE_FIELDS] = {
    "W_KV_PercentileRange.GB_HPoint.GB_X.ET_current",
    "W_KV_PercentileRange.GB_Eyes.GB_X.ET_current",
    "W_KV_PercentileRange.GB_Eyes.GB_Z.ET_current",
    "W_KV_PercentileRange.GB_Percentile.ET_Percentile",
    "W_KV_PercentileRange.GB_HPoint.GB_X.ET_min",
    "W_KV_PercentileRange.GB_HPoint.GB_X.ET_max",
    "W_KV_PercentileRange.GB_Eyes.GB_X.ET_min",
    "W_KV_PercentileRange.GB_Eyes.GB_X.ET_max",
    "W_KV_PercentileRange.GB_Eyes.GB_Z.ET_min",
    "W_KV_PercentileRange.GB_Eyes.GB_Z.ET_max",
};
enum { kHx = 0, kEx, kEz, kPercentile, kHxMin, kHxMax, kExMin, kExMax, kEzMin, kEzMax };
// Change bits of the range geometry: the workspaces redraw the environment,
// the analyses hear of new geometry.
constexpr int kRedrawEnvironment = 8;
constexpr int kGeometryChanged = 16;
constexpr double kTick = 10.0;

struct State {
  bool registered = false;
  bool lookedUp = false;
  bool rangesValid = false;
  double values[KV_PERCRANGE_FIELDS] = {};
};
State g_state;

void Update(int) { KV_PercentileRangeInit(); }

void Show(long number) { KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, 0); }

void SetCreateSensitive(bool sensitive) {
  if (DM_ID button = KV_FindObject(kCreate))
    BdmSetBoolean(button, DMA_sensitive, 0, sensitive ? 1 : 0);
}

// Writes the field without firing its rule (the percentile field's rule
// would fill the window again).
void SetField(int field, const char* text) {
  if (DM_ID object = KV_FindObject(kFields[field]))
    KV_SetStringNoRule(object, DMA_content, 0, text);
}
void SetField(int field, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  SetField(field, text);
}
void EmptyFields(int first, int last) {
  for (int f = first; f <= last; ++f) SetField(f, "");
}
// The current positions in fields 0 to 2, fields 3 to 9 empty.
void ShowCurrentOnly() {
  for (int f = kHx; f <= kEz; ++f) SetField(f, g_state.values[f]);
  EmptyFields(kPercentile, kEzMax);
}

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The H-point and the eye point of the manikin with their identifiers;
// false when either cannot be found or read.
bool ReadPoints(long manikin, long* hpoint, long* eye, t3DPoint* h, t3DPoint* e) {
  return KVS_MapName2Id(manikin, MPM_SKELETON, "PHPT", hpoint) == KVSERR_OK &&
         KVS_MapName2Id(manikin, MPM_JOINT, "GAUM", eye) == KVSERR_OK &&
         KVS_GetBodyPointCoords(manikin, *hpoint, h) == KVSERR_OK &&
         KVS_GetBodyPointCoords(manikin, *eye, e) == KVSERR_OK;
}

// One segment of the range geometry: a polyline of two points without a
// name, put into the group.  0 or 54.
int CreateSegment(const t3DPoint& from, const t3DPoint& to, long group) {
  t3DPoint points[2] = {from, to};
  ScopedGeoObject segment;
  segment.r.type = GT_POLYLINE;
  segment.r.data.polyline.numOfPoints = 2;
  segment.r.data.polyline.points = points;
  long global = 0, local = 0;
  const int rc =
      KV_GetGeoOps()->createGeoObject(&segment.r, KV_LAYER_KIND_ENVIRONMENT, &global, &local);
  // The points are ours; the record keeps only the name it was given.
  segment.r.data.polyline.numOfPoints = 0;
  segment.r.data.polyline.points = nullptr;
  if ((rc != 0 && rc != KV_GEO_NAME_TAKEN) || !segment.r.name) return 54;
  if (KV_GetGeoOps()->addElementToGeoGroup(segment.r.name, group) != 0) return 54;
  KV_GetGeoOps()->geoUndoAddObjectByGlobInd(static_cast<unsigned long>(global));
  return 0;
}

}  // namespace

extern "C" {

int KV_PercentileRangeInit() {
  State& s = g_state;
  if (!s.registered) {
    KV_AddUpdateFunction(kWindow, KV_PERCRANGE_UPDATE_MASK, Update);
    s.registered = true;
  }
  const long manikin = ActiveManikin();
  if (!manikin) {
    SetCreateSensitive(false);
    Show(10);
    if (s.lookedUp) EmptyFields(0, KV_PERCRANGE_FIELDS - 1);
    return 10;
  }
  if (!s.lookedUp) {
    EmptyFields(0, KV_PERCRANGE_FIELDS - 1);
    s.lookedUp = true;
  }
  long hpoint = 0, eye = 0;
  t3DPoint h{}, e{};
  if (!ReadPoints(manikin, &hpoint, &eye, &h, &e)) {
    SetCreateSensitive(false);
    Show(55);
    return 55;
  }
  s.values[kHx] = h.x;
  s.values[kEx] = e.x;
  s.values[kEz] = e.z;

  DM_ID field = KV_FindObject(kFields[kPercentile]);
  const char* text = field ? BdmGetString(field, DMA_content, 0) : nullptr;
  if (!text || !*text) {
    ShowCurrentOnly();
    SetCreateSensitive(false);
    return 0;
  }
  double percentile = 0;
  if (StrToDouble(text, &percentile) != 0) {
    EmptyFields(0, KV_PERCRANGE_FIELDS - 1);
    SetCreateSensitive(false);
    return 1;
  }
  const double p = percentile / 100.0;
  if (!(p > 0.0 && p < 1.0)) {
    Show(272);
    ShowCurrentOnly();
    SetCreateSensitive(false);
    return 1;
  }
  double range[6] = {};
  if (KVS_GetCoordRange(manikin, hpoint, COORD_X, p, &range[0], &range[1]) != KVSERR_OK ||
      KVS_GetCoordRange(manikin, eye, COORD_X, p, &range[2], &range[3]) != KVSERR_OK ||
      KVS_GetCoordRange(manikin, eye, COORD_Z, p, &range[4], &range[5]) != KVSERR_OK) {
    ShowCurrentOnly();
    SetCreateSensitive(false);
    return 1;
  }
  s.values[kPercentile] = percentile;
  for (int k = 0; k < 6; ++k) s.values[kHxMin + k] = range[k];
  s.rangesValid = true;
  for (int f = 0; f < KV_PERCRANGE_FIELDS; ++f) SetField(f, s.values[f]);
  SetCreateSensitive(true);
  return 0;
}

int KV_PercentileRangeCreateGeo() {
  const State& s = g_state;
  const long manikin = ActiveManikin();
  if (!manikin) {
    Show(10);
    return 10;
  }
  long hpoint = 0, eye = 0;
  t3DPoint h{}, e{};
  if (!ReadPoints(manikin, &hpoint, &eye, &h, &e)) {
    Show(55);
    return 55;
  }
  // Nothing to draw before a calculation has succeeded (the window keeps
  // its button insensitive until then).
  if (!s.rangesValid) return 1;
  long group = 0;
  // The whole drawing is one undo step.
  KV_GetGeoOps()->geoUndoInit(KV_GEOUNDO_CREATED);
  if (KV_GetGeoOps()->createGeoGroup("PERCENTILE", nullptr, &group) != 0) {
    KV_GetGeoOps()->geoUndoCancelUndo();
    Show(54);
    return 54;
  }
  KV_GetGeoOps()->geoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
  const double* v = s.values;
  const t3DPoint segments[15][2] = {
      {{v[kHxMin], h.y, h.z}, {v[kHxMax], h.y, h.z}},
      {{v[kExMin], e.y, e.z}, {v[kExMax], e.y, e.z}},
      {{e.x, e.y, v[kEzMin]}, {e.x, e.y, v[kEzMax]}},
      {{v[kHxMin], h.y + kTick, h.z}, {v[kHxMin], h.y - kTick, h.z}},
      {{v[kHxMin], h.y, h.z + kTick}, {v[kHxMin], h.y, h.z - kTick}},
      {{v[kHxMax], h.y + kTick, h.z}, {v[kHxMax], h.y - kTick, h.z}},
      {{v[kHxMax], h.y, h.z + kTick}, {v[kHxMax], h.y, h.z - kTick}},
      {{v[kExMin], e.y + kTick, e.z}, {v[kExMin], e.y - kTick, e.z}},
      {{v[kExMin], e.y, e.z + kTick}, {v[kExMin], e.y, e.z - kTick}},
      {{v[kExMax], e.y + kTick, e.z}, {v[kExMax], e.y - kTick, e.z}},
      {{v[kExMax], e.y, e.z + kTick}, {v[kExMax], e.y, e.z - kTick}},
      {{e.x + kTick, e.y, v[kEzMin]}, {e.x - kTick, e.y, v[kEzMin]}},
      {{e.x, e.y + kTick, v[kEzMin]}, {e.x, e.y - kTick, v[kEzMin]}},
      {{e.x + kTick, e.y, v[kEzMax]}, {e.x - kTick, e.y, v[kEzMax]}},
      {{e.x, e.y + kTick, v[kEzMax]}, {e.x, e.y - kTick, v[kEzMax]}},
  };
  for (const auto& segment : segments) {
    if (CreateSegment(segment[0], segment[1], group) != 0) {
      // What was made so far stays undoable.
      KV_GetGeoOps()->geoUndoSetUndo("TX_KV_CreatePercentileRanges");
      Show(54);
      return 54;
    }
  }
  if (const int rc = KV_GetGeoOps()->geoUndoSetUndo("TX_KV_CreatePercentileRanges")) {
    Show(rc);
    return rc;
  }
  UpdateExistingWorkspaces(kRedrawEnvironment);
  KV_UpdateAnalysis(kGeometryChanged);
  return 0;
}

int KV_PercentileRangeGetValues(double values[KV_PERCRANGE_FIELDS], int* rangesValid) {
  if (!values || !rangesValid) return 3;
  for (int f = 0; f < KV_PERCRANGE_FIELDS; ++f) values[f] = g_state.values[f];
  *rangesValid = g_state.rangesValid ? 1 : 0;
  return 0;
}

void KV_PercentileRangeEnd() {
  if (g_state.registered) KV_RemUpdateFunction(kWindow, KV_PERCRANGE_UPDATE_MASK, Update);
  g_state = State{};
}

}  // extern "C"
