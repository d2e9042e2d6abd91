// Geometry-manikin connections: the connection list, states, frames, the
// moving of connected geometry and the definition windows.
#include "app/geometry/geoconn.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/manipGOData.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "misc/tools/enum_texts.h"
#include "misc/tools/kv_utils.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs_func_coordsys.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_names.h"

namespace {

// Row 1 of this table holds no connection: the first list entry sits in row 2, so the nth
// connection is in row n + 1. KV_GeoConnectInit writes by this rule and GeoConnSelected reads by
// it, so both must change together.
constexpr const char* kTable = "W_KV_GeoConnect.TF_Connections";
constexpr int kConnectProtection = 8;
// Update reasons registered by KV_GeoConnectInit. This mask makes connected geometry follow the
// manikin, while the next one only refreshes the table and the states.
constexpr int kUpdateFixedMask = 0x2103;
constexpr int kUpdateTableMask = 0x238;

// Doubly linked list that owns its connections. List order is also table row order, so a change to
// the list has to be followed by KV_GeoConnectInit before a selected row is read again.
GeoConnection* gHead = nullptr;
GeoConnection* gTail = nullptr;
// Set while a definition window edits an existing connection. GeoConnResolveState then skips the
// conflict search, and the define functions replace the selected entry instead of adding one.
int gModify = 0;
// When set, KV_GeoConnectDefineFixed skips the property check on the geometry.
int gBypass = 0;
bool gRegistered = false;
// Working copies of the three freedom slots of each kind. The DOF windows write here, and a
// connection sees the values only once KV_GeoConnectDefineGeo2Man copies them into a block.
tTransDofBlock gEditTrans{};
tRotDofBlock gEditRot{};
// The definition window in use and the window it was opened from.
std::string gDefWindow;
std::string gPrevWindow;

// Hands the message number back so that a caller can report and return an error in one statement.
int Show(const char* window, int number, const char* p1 = nullptr, const char* p2 = nullptr) {
  if (p1 && p2)
    KV_MessageModule(window, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, p1,
                     MSG_PAR_STRING, p2, MSG_PAR_END);
  else if (p1)
    KV_MessageModule(window, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, p1,
                     MSG_PAR_END);
  else
    KV_MessageModule(window, "GC", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}
int Warn(const char* window, int number) {
  KV_MessageModule(window, "GC", KV_SEV_WARNING, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

// Returns 0 both when the query fails and when no manikin is active, so callers need only one
// test.
long ActiveManikin() {
  long m = 0;
  return KVS_GetActiveManikin(&m) == 0 && m > 0 ? m : 0;
}

// A missing dialog object and a null content both read as an empty string, so callers can't tell
// them apart from an empty field.
std::string Text(const char* path) {
  DM_ID o = KV_FindObject(path);
  const char* s = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return s ? s : "";
}
void SetText(const char* path, const std::string& text) {
  if (DM_ID o = KV_FindObject(path)) KV_SetStringNoRule(o, DMA_content, 0, text.c_str());
}
std::string OneDecimal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}
// Accepts one finite number with optional trailing blanks: "12.5 " passes, while "12.5 mm", "nan"
// and an empty field fail. The output may already be overwritten when the result is false, so use
// it only after true.
bool ReadNumber(const char* path, double* v) {
  const std::string t = Text(path);
  if (t.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(t.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  return end && *end == 0 && std::isfinite(*v);
}
DM_UInt U(int v) { return static_cast<DM_UInt>(v); }

// Leaves a zero vector unchanged instead of dividing by zero, so callers that need a direction
// must check the length themselves.
void Normalise(double* v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0)
    for (int k = 0; k < 3; ++k) v[k] /= n;
}
void Cross(const double* a, const double* b, double* r) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

// Keeps two outcomes apart: false means the query itself failed, while true with found cleared
// means that the name is empty or unknown. The ids and the type are written only when found, so
// earlier values survive an unsuccessful lookup.
bool Lookup(const std::string& name, unsigned long* global, long* type, unsigned long* local,
            bool* found) {
  long notFound = 1;
  unsigned long l = 0, g = 0;
  long t = 0;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &l, &t, &g, &notFound) != 0) return false;
  *found = notFound == 0 && !name.empty();
  if (*found) {
    *global = g;
    *type = t;
    *local = l;
  }
  return true;
}

// Tests whether something c moves or refers to lies inside something o uses. Targets count only
// for non-fixed kinds, because a fixed connection has none. The test runs one way: with c on a
// part and o on the group holding it there is a conflict, but with the roles swapped this call
// finds none.
bool Conflicts(const GeoConnection* c, const GeoConnection* o) {
  const bool cDof = c->kind != KV_CONN_FIXED, oDof = o->kind != KV_CONN_FIXED;
  if (GeoConnIsInside(c->geoIndex, o->geoIndex)) return true;
  if (cDof && GeoConnIsInside(c->targetIndex, o->geoIndex)) return true;
  if (oDof && GeoConnIsInside(c->geoIndex, o->targetIndex)) return true;
  return cDof && oDof && GeoConnIsInside(c->targetIndex, o->targetIndex);
}

void UpdateOnReason(int) { KV_GeoConnectUpdateFixedConnections(); }
void RefreshOnReason(int) { KV_GeoConnectInit(); }

void Copy16(double* d, const double* s) { std::memcpy(d, s, 16 * sizeof(double)); }

// Captures the element frame of a fixed connection: 0 or 166.
int CaptureFrame(GeoConnection* c) {
  // The element id has to be found first, because GeoConnElementFrame reads c->elementId.
  if (GeoConnFindElement(c) != 0) return 166;
  double e[16];
  if (GeoConnElementFrame(c, e) != 0) return 166;
  // The inverse is stored rather than the frame, since the later update needs new frame times old
  // inverse. hasFrame is set only after the inversion succeeds.
  if (!MAT_InvertTransRotMatrix(c->elementInverse, e)) return 166;
  c->hasFrame = 1;
  return 0;
}

void DefinitionPickStop();

int DefinitionPicked(KDS_InputList* selection);
int DefinitionCancelled(int) {
  DefinitionPickStop();
  return 0;
}

// Shared start of both definition windows. The old cancel handler is removed before the reset
// because DefinitionCancelled would hide the windows and clear the state that is being set up.
// gDefWindow changes only on success, so after a failure picks don't get directed to the new
// window.
int StartDefinitionPick(const char* window) {
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc =
          KV_InitSelection(4, 0, 0x20, 0x7fff, DefinitionPicked, DefinitionCancelled, 3)) {
    Show(window, rc);
    return rc;
  }
  gDefWindow = window;
  return 0;
}

// Translates the rule result to this module's convention, 0 for success and 1 for failure.
int CallRule(const char* rule, int value) {
  DM_Value a{};
  a.type = DT_boolean;
  a.value.boolean = value ? DM_TRUE : DM_FALSE;
  return DM_CallRule(KV_GetDialogID(), rule, 1, &a, nullptr) ? 0 : 1;
}

// Common end of a definition pick, reached by cancel from the selection and by the cancel entry
// points. It drops the handlers, hides the window in use and the one a DOF window was opened from,
// and re-enables the controls of the connection window.
void DefinitionPickStop() {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (!gDefWindow.empty())
    if (DM_ID w = KV_FindObject(gDefWindow.c_str())) BdmSetBoolean(w, DMA_visible, 0, DM_FALSE);
  if (!gPrevWindow.empty())
    if (DM_ID w = KV_FindObject(gPrevWindow.c_str())) BdmSetBoolean(w, DMA_visible, 0, DM_FALSE);
  // Cleared only after the windows were hidden by name. From here on DefinitionPicked and
  // ParentChosen ignore late calls, since both test gDefWindow.
  gDefWindow.clear();
  gPrevWindow.clear();
  CallRule("GeoConn_Geo2Man_Enable", 1);
  if (DM_ID t = KV_FindObject(kTable)) BdmSetBoolean(t, DMA_sensitive, 0, DM_TRUE);
  if (DM_ID b = KV_FindObject("W_KV_GeoConnect.PB_DefineGeo2Man"))
    BdmSetBoolean(b, DMA_sensitive, 0, DM_TRUE);
  KV_Statusline(1, MSG_PAR_END);
}

int ParentChosen(const char* name) {
  if (name && !gDefWindow.empty()) SetText((gDefWindow + ".ET_GeoObject").c_str(), name);
  return 0;
}

// Fills the text fields of the open definition window from the selection. Nothing is connected
// here; the define functions read the fields later. If the selection holds several elements of one
// kind, the last one wins.
int DefinitionPicked(KDS_InputList* selection) {
  if (gDefWindow.empty() || !selection) return 0;
  const long manikin = ActiveManikin();
  for (KDS_InputElem* e = selection->first; e; e = e->next) {
    if (e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.name) {
      std::string name = e->payload.manikin.name;
      long kind = 0;
      char* other = nullptr;
      // The picked name is swapped for its other form only if the mapping succeeds and gives a
      // non-empty text; otherwise the name stays as picked.
      if (manikin && GenOrIndName(manikin, name.c_str(), MPM_BODYPOINT, &kind, &other) == 0 &&
          other && *other)
        name = other;
      // The string may be freed here because its text has already been copied into name.
      StrFreeF2(&other, __FILE__, __LINE__);
      SetText((gDefWindow + ".ET_BodyPoint").c_str(), name);
    } else if (e->kind == KDS_INPUT_ENVIRON && e->payload.environ.name) {
      const std::string name = e->payload.environ.name;
      // A zero result leaves the object field to ParentChosen, which gets the chosen name through
      // the callback. Any other result falls back to the picked object itself.
      if (KV_SelectGeoParent(name.c_str(), ParentChosen) != 0)
        SetText((gDefWindow + ".ET_GeoObject").c_str(), name);
      if (gDefWindow == "W_KV_ConnectGeo2Man")
        SetText((gDefWindow + ".ET_TargetObject").c_str(), name);
    }
  }
  return 0;
}

// ---- DOF windows' picks.
int gDofIndex = 0;
// Tells DofPicked which DOF window to fill. StartDofPick sets it before it starts the selection,
// since the callback gets only the picked elements.
bool gDofRotational = false;

int DofPicked(KDS_InputList* selection);
int DofCancelled(int) { return 0; }

DM_ID Field(const std::string& path) { return KV_FindObject(path.c_str()); }
// True only if all three coordinates are blank; a partly filled group counts as filled and is then
// judged by GetPoint.
bool Empty(const std::string& group) {
  return Text((group + ".ET_x").c_str()).empty() && Text((group + ".ET_y").c_str()).empty() &&
         Text((group + ".ET_z").c_str()).empty();
}
void PutPoint(const std::string& group, const double* p) {
  t3DPoint q{p[0], p[1], p[2]};
  KV_InsertPointIntoETsP(Field(group), &q, 1);
}
// Leaves p untouched on failure, so callers preset it with zeros.
bool GetPoint(const std::string& group, double* p) {
  t3DPoint q{};
  if (KV_GetPointFromETs(Field(group), &q) != 0) return false;
  p[0] = q.x, p[1] = q.y, p[2] = q.z;
  return true;
}

// Meaning of a pick depends on what is already filled in. A line gives the direction, plus the
// axis point for a rotation. A first point fills the point group and a second one gives the
// direction. Later points replace the axis point for a rotation, or measure range and initial
// value for a translation. Only the first selected element is used.
int DofPicked(KDS_InputList* selection) {
  const KDS_InputElem* e = selection ? selection->first : nullptr;
  if (!e || e->kind != KDS_INPUT_ENVIRON) return 1;
  kvs_geometry_object data{};
  if (KGS_GetData(e->payload.environ.storeType,
                  static_cast<unsigned long>(e->payload.environ.storeId), &data) != 0) {
    // The container is released on this path too, as a failed read may have filled part of it.
    DestroyGeoObjCont(&data);
    return Show("W_KV_Main", 56);
  }
  const std::string window = gDofRotational ? "W_KV_DefineRotDOF" : "W_KV_DefineTransDOF";
  const std::string line = window + (gDofRotational ? ".GB_RotAxis" : ".GB_RangeVector");
  const std::string point = line + ".GB_Point", direction = line + ".GB_Direction";
  int rc = 0;
  if (data.type == GT_LINE) {
    const double p[3] = {data.data.line.p1.x, data.data.line.p1.y, data.data.line.p1.z};
    double d[3] = {data.data.line.p2.x, data.data.line.p2.y, data.data.line.p2.z};
    Normalise(d);
    // A translation takes only the direction from a line and keeps its own start point.
    if (gDofRotational) PutPoint(point, p);
    PutPoint(direction, d);
  } else if (data.type == GT_POINT) {
    const double p[3] = {data.data.point.x, data.data.point.y, data.data.point.z};
    double stored[3] = {0, 0, 0};
    // Text that can't be read as a point counts as no point, so the next pick overwrites it.
    const bool havePoint = !Empty(point) && GetPoint(point, stored);
    // Vector from the stored point to the picked one. If both are equal it stays zero, and ReadDof
    // later rejects it as a direction.
    double d[3] = {p[0] - stored[0], p[1] - stored[1], p[2] - stored[2]};
    Normalise(d);
    if (!havePoint) {
      PutPoint(point, p);
    } else if (gDofRotational) {
      if (Empty(direction)) {
        PutPoint(direction, d);
      } else {
        PutPoint(point, p);
      }
    } else if (Empty(direction)) {
      PutPoint(direction, d);
    } else {
      double u[3] = {0, 0, 0};
      GetPoint(direction, u);
      Normalise(u);
      // Distance along the unit direction, not the straight distance. With stored point (0,0,0),
      // direction (0,0,1) and a pick at (30,0,120), the result is 120 and "120.0" is entered. The
      // absolute value makes the side of the pick irrelevant.
      const double dist = std::fabs(u[0] * (p[0] - stored[0]) + u[1] * (p[1] - stored[1]) +
                                    u[2] * (p[2] - stored[2]));
      // The dialog model keeps no keyboard focus: the range first, then the
      // initial value.
      const std::string range = window + ".ET_Range";
      // The first measured pick goes to the empty range field, and further ones go to the initial
      // value.
      SetText((Text(range.c_str()).empty() ? range : window + ".ET_Initial").c_str(),
              OneDecimal(dist));
    }
  } else {
    rc = 1;
  }
  DestroyGeoObjCont(&data);
  return rc;
}

// Replaces the running definition pick by one for the DOF window, then fills that window from the
// edit slot. The fields are filled even if the selection couldn't start, so values can still be
// typed in.
int StartDofPick(bool rotational) {
  gDofRotational = rotational;
  // Remembered so that DefinitionPickStop can also hide the window this one was opened from.
  // gDefWindow itself stays, which lets the DOF cancel function resume that pick.
  gPrevWindow = gDefWindow;
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc = KV_InitSelection(2, 1, 0, 0x7fff, DofPicked, DofCancelled, 23))
    Show("W_KV_ConnectMan2Geo", rc);
  const char* window = rotational ? "W_KV_DefineRotDOF" : "W_KV_DefineTransDOF";
  DM_ID w = KV_FindObject(window);
  gDofIndex = w ? static_cast<int>(BdmGetInteger(w, DMA_userdata, 0)) : 0;
  // The slot number comes from dialog data and indexes three-element arrays, so anything outside 0
  // to 2 falls back to slot 0. The two define functions apply the same limit and so reach the same
  // slot.
  if (gDofIndex < 0 || gDofIndex > 2) gDofIndex = 0;
  const std::string base = window;
  const std::string line = base + (rotational ? ".GB_RotAxis" : ".GB_RangeVector");
  const std::string rangeField = base + (rotational ? ".ET_AngleRange" : ".ET_Range");
  const double* p = rotational ? gEditRot.dof[gDofIndex].point : gEditTrans.dof[gDofIndex].point;
  const double* d =
      rotational ? gEditRot.dof[gDofIndex].direction : gEditTrans.dof[gDofIndex].direction;
  const int used = rotational ? gEditRot.dof[gDofIndex].used : gEditTrans.dof[gDofIndex].used;
  // An unused slot may still hold old numbers, so its fields are cleared rather than filled from
  // it.
  if (used) {
    PutPoint(line + ".GB_Point", p);
    PutPoint(line + ".GB_Direction", d);
    SetText(rangeField.c_str(), OneDecimal(rotational ? gEditRot.dof[gDofIndex].range
                                                      : gEditTrans.dof[gDofIndex].range));
    SetText(
        (base + ".ET_Initial").c_str(),
        OneDecimal(rotational ? gEditRot.dof[gDofIndex].angle : gEditTrans.dof[gDofIndex].value));
  } else {
    DM_Value a{};
    a.type = DT_object;
    a.value.object = Field(line);
    DM_CallRule(KV_GetDialogID(), "ClearLineETs", 1, &a, nullptr);
    SetText(rangeField.c_str(), "");
    SetText((base + ".ET_Initial").c_str(), "");
  }
  return 0;
}

// Reads line, range and initial value of a DOF window; false when invalid
// (the offending fields emptied).
bool ReadDof(const char* window, const char* lineGroup, const char* rangeField, double maxRange,
             double* point, double* direction, double* range, double* value) {
  const std::string base = window;
  bool ok = true;
  double line[6];
  if (KV_GetLineFromETs(Field(base + "." + lineGroup), line) != 0) {
    // A bad line doesn't end the function: range and initial value are still checked, so their
    // invalid fields are emptied in the same pass.
    ok = false;
  } else {
    std::memcpy(point, line, 3 * sizeof(double));
    std::memcpy(direction, line + 3, 3 * sizeof(double));
    // Must come before Normalise, which would pass a zero vector through unchanged.
    if (std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                  direction[2] * direction[2]) == 0)
      ok = false;
    Normalise(direction);
  }
  const std::string r = base + "." + rangeField, i = base + ".ET_Initial";
  // The range must be above 0 and at most maxRange. The negated comparison also turns away values
  // that don't compare.
  if (!ReadNumber(r.c_str(), range) || !(*range > 0) || *range > maxRange) {
    SetText(r.c_str(), "");
    return false;
  }
  // The initial value must lie within 0 and the range, both ends included: with a range of 90, 90
  // is accepted and 95 empties the field. This needs a valid range, hence the order of the two
  // checks.
  if (!ReadNumber(i.c_str(), value) || *value < 0 || *value > *range) {
    SetText(i.c_str(), "");
    return false;
  }
  return ok;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- model

GeoConnection* GeoConnFirst(void) { return gHead; }
int GeoConnCount(void) {
  int n = 0;
  for (GeoConnection* c = gHead; c; c = c->next) ++n;
  return n;
}
// The new connection belongs to the caller until it is appended. It starts active because
// GeoConnResolveState returns at once for an inactive one and would never look up its names.
GeoConnection* GeoConnNew(int kind) {
  auto* c = new GeoConnection();
  c->kind = kind;
  c->state = RESTR_ACTIVE;
  MAT_MakeIdentity(c->elementInverse);
  return c;
}
// Takes over ownership. The node must not be in the list already, as its links are overwritten.
void GeoConnAppend(GeoConnection* c) {
  c->next = nullptr;
  c->prev = gTail;
  if (gTail)
    gTail->next = c;
  else
    gHead = c;
  gTail = c;
}
// Takes the node out without freeing it. The checks against head and tail make this harmless for a
// node that was never appended.
void GeoConnUnlink(GeoConnection* c) {
  if (c->prev)
    c->prev->next = c->next;
  else if (gHead == c)
    gHead = c->next;
  if (c->next)
    c->next->prev = c->prev;
  else if (gTail == c)
    gTail = c->prev;
  c->next = c->prev = nullptr;
}
// Freedom blocks can be shared by several connections, so a block goes only with its last user.
// The list isn't touched: a linked node must be unlinked first, or its neighbours keep pointers to
// freed memory.
void GeoConnFree(GeoConnection* c) {
  if (!c) return;
  if (c->trans && --c->trans->refCount <= 0) delete c->trans;
  if (c->rot && --c->rot->refCount <= 0) delete c->rot;
  delete c;
}
void GeoConnClearAll(void) {
  // The head is read anew each round because the previous one is gone.
  while (GeoConnection* c = gHead) {
    GeoConnUnlink(c);
    GeoConnFree(c);
  }
}
void GeoConnSetModifyMode(int on) { gModify = on ? 1 : 0; }
int GeoConnModifyMode(void) { return gModify; }
tTransDofBlock* GeoConnEditTransBlock(void) { return &gEditTrans; }
tRotDofBlock* GeoConnEditRotBlock(void) { return &gEditRot; }

// Climbs from object through its fathers until it meets other. An object counts as inside itself,
// and index 0 is inside nothing, so unresolved connections match nothing. For a surface in group A
// within group B, asking with B as other gives 1; asking for B inside the surface gives 0.
int GeoConnIsInside(unsigned long object, unsigned long other) {
  if (object == 0 || other == 0) return 0;
  unsigned long at = object;
  // The step limit ends the climb should the father links form a loop.
  for (int guard = 0; guard < 100000; ++guard) {
    if (at == other) return 1;
    unsigned long fl = 0, fg = 0;
    char* name = nullptr;
    const long rc = KGS_GetFather(at, &fl, &fg, &name);
    // Only the father's index is needed, so the returned name is freed before the result is
    // checked, which covers every exit.
    StrFreeF2(&name, __FILE__, __LINE__);
    if (rc != 0 || fg == 0) return 0;
    at = fg;
  }
  return 0;
}

// Looks up the names again and derives the state from the result. An inactive connection is left
// alone, so it stays off until KV_GeoConnectActivate turns it on. Missing parts aren't an error:
// they give an inconsistent state and return 0, and a later call can make the connection active
// again. Only a failing geometry query returns 23.
int GeoConnResolveState(GeoConnection* c) {
  if (!c || c->state == RESTR_INACTIVE) return 0;
  c->state = RESTR_ACTIVE;
  bool manMissing = false, geoMissing = false;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0 ||
      KVS_MapName2Id(manikin, MPM_BODYPOINT, c->bodyPointName.c_str(), &c->bodyPointId) != 0)
    manMissing = true;
  // A fixed connection may name the body element itself.
  long element = 0;
  if (manMissing && c->kind == KV_CONN_FIXED && manikin > 0 &&
      KVS_MapName2Id(manikin, MPM_ELEMENT, c->bodyPointName.c_str(), &element) == 0)
    manMissing = false;
  bool found = false;
  if (!Lookup(c->geoName, &c->geoIndex, &c->geoType, &c->geoLocalIndex, &found)) return 23;
  if (!found) geoMissing = true;
  if (c->kind != KV_CONN_FIXED) {
    if (!Lookup(c->targetName, &c->targetIndex, &c->targetType, &c->targetLocalIndex, &found))
      return 23;
    if (!found) geoMissing = true;
  }
  if (manMissing) {
    // A missing manikin side and a missing geometry side are recorded separately, so the table can
    // show which one failed.
    c->state = geoMissing ? RESTR_BOTH_INCONSISTENT : RESTR_MAN_INCONSISTENT;
    return 0;
  }
  if (geoMissing) {
    c->state = RESTR_GEOM_INCONSISTENT;
    return 0;
  }
  bool conflict = false;
  // While modifying, the entry being replaced is still in the list with probably the same geometry
  // and would be reported as a conflict with its own successor.
  if (!gModify)
    for (GeoConnection* o = gHead; o && !conflict; o = o->next)
      if (o != c && o->state == RESTR_ACTIVE && Conflicts(c, o)) conflict = true;
  if (!conflict && KV_AttGeomIsConnected(c->geoIndex) == 1) conflict = true;
  if (conflict) {
    // A conflict switches the connection off but still returns 0, so a definition with a conflict
    // is kept in the list as inactive.
    c->state = RESTR_INACTIVE;
    Show("W_KV_GeoConnect", 283);
  }
  return 0;
}

// Finds the element that carries the connection and stores its id. The name is tried as an element
// first; a joint then leads to its incoming element, and another body point to the element it maps
// to. Returns 0 or 166.
int GeoConnFindElement(GeoConnection* c) {
  const long manikin = ActiveManikin();
  if (!manikin) return 166;
  if (KVS_MapName2Id(manikin, MPM_ELEMENT, c->bodyPointName.c_str(), &c->elementId) == 0) return 0;
  long joint = 0;
  char* element = nullptr;
  if (KVS_IsJoint(manikin, c->bodyPointName.c_str(), &joint) != 0) return 166;
  if (joint) {
    long id = 0;
    if (KVS_MapName2Id(manikin, MPM_BODYPOINT, c->bodyPointName.c_str(), &id) != 0 ||
        KVS_GetIncomingElement(manikin, id, &element) != 0) {
      // The element name is freed on the failure paths as well, since a failed call may have left
      // a string behind.
      kvsFreeString(&element);
      return 166;
    }
  } else {
    long type = 0;
    if (KVS_MapElement2Type(manikin, c->bodyPointName.c_str(), &element, &type) != 0) {
      kvsFreeString(&element);
      return 166;
    }
  }
  const long rc = element ? KVS_MapName2Id(manikin, MPM_ELEMENT, element, &c->elementId) : 1;
  kvsFreeString(&element);
  return rc == 0 ? 0 : 166;
}

// Writes the current element axes and origin as columns of a matrix. It relies on c->elementId, so
// GeoConnFindElement must have succeeded before.
int GeoConnElementFrame(const GeoConnection* c, double* frame) {
  const long manikin = ActiveManikin();
  t3DPoint o{};
  t3DVector x{}, y{}, z{};
  if (!manikin || KVS_GetElementCoordSys(manikin, c->elementId, &o, &x, &y, &z) != 0) return 166;
  const double cx[3] = {x.x, x.y, x.z}, cy[3] = {y.x, y.y, y.z}, cz[3] = {z.x, z.y, z.z},
               co[3] = {o.x, o.y, o.z};
  MAT_FillMatrixByColumns(frame, cx, cy, cz, co);
  return 0;
}

// Builds a frame at the axis point whose x axis is the rotation axis, so that
// GeoConnComposeRotation can turn about x. Point and direction must be set before the call; the
// direction is normalised in place.
void GeoConnSetupAxisFrame(tRotDof* dof) {
  double d[3] = {dof->direction[0], dof->direction[1], dof->direction[2]};
  Normalise(d);
  std::memcpy(dof->direction, d, sizeof d);
  static const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
  double y[3], z[3];
  Cross(d, ex, y);
  // An axis along x gives a zero cross product with ex, so ey is used instead. For direction
  // (1,0,0) this gives y = (0,0,1) and z = (0,-1,0); for (0,0,1) the first attempt already gives y
  // = (0,1,0).
  if (std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]) < 0.00001) Cross(d, ey, y);
  Normalise(y);
  Cross(d, y, z);
  Normalise(z);
  MAT_FillMatrixByColumns(dof->frame, d, y, z, dof->point);
  MAT_InvertTransRotMatrix(dof->inverse, dof->frame);
}

// Multiplies the rotations of the used slots in slot order into t. Rotations don't commute in
// general, so the order of the slots matters. A null block or one without used slots gives the
// identity.
void GeoConnComposeRotation(const tRotDofBlock* block, double* t) {
  MAT_MakeIdentity(t);
  if (!block) return;
  for (const tRotDof& d : block->dof) {
    if (!d.used) continue;
    // Only the turn away from the reference counts: reference 30 and angle 90 give 60 degrees,
    // about 1.047 rad, and angle 30 gives no motion.
    const double phi = (d.angle - d.reference) * 3.141592653589793 / 180;
    double r[16];
    MAT_MakeIdentity(r);
    r[5] = std::cos(phi), r[6] = -std::sin(phi);
    r[9] = std::sin(phi), r[10] = std::cos(phi);
    double f[16];
    Copy16(f, d.frame);
    // Frame times rotation times inverse frame: into axis coordinates, turn about x, and back.
    // This is what makes the axis pass through the stored point instead of the origin.
    MAT_MulMat(f, r);
    MAT_MulMat(f, d.inverse);
    MAT_MulMat(t, f);
  }
}

int GeoConnScrollFactor(double range, int* factor) {
  // Picks the largest power of ten up to 1000 that keeps range times factor within 32767, for
  // ranges up to that value: 32 gives 32000, 250 gets 100 and gives 25000, and 5000 gets 1. A
  // range that isn't positive returns 23 and leaves factor unset.
  if (!(range > 0)) return 23;
  *factor = range <= 32 ? 1000 : range <= 327 ? 100 : range <= 3276 ? 10 : 1;
  return 0;
}

// Lists the objects to move: the members of a group on all levels without the groups themselves,
// or the single object. On success the caller frees the array with MemFreeF2, even if the count is
// 0. Returns 1 if the group query fails and 8 if memory runs out.
int GeoConnMovedObjects(const GeoConnection* c, unsigned long** ids, int* count) {
  *ids = nullptr;
  *count = 0;
  std::vector<unsigned long> list;
  std::vector<long> types;
  if (c->geoType == GT_GROUP) {
    tGeoIDList objects{0, nullptr, nullptr, nullptr};
    tIDList fathers{0, nullptr}, layers{0, nullptr};
    const long rc = KGS_InquireGeomObjects(c->geoIndex, KGS_SELECT_TYPE, KGS_MATCH_NOT_EQUAL,
                                           GT_GROUP, KGS_MATCH_EQUAL, 0, KGS_MEMBERS_ALL_LEVELS,
                                           &objects, &fathers, &layers);
    for (long k = 0; rc == 0 && k < objects.count; ++k) {
      list.push_back(static_cast<unsigned long>(objects.globalIDs[k]));
      types.push_back(objects.types[k]);
    }
    // The query results are copied by now and are freed before rc is tested, so a failed query
    // doesn't leak them.
    MemFreeF2(&objects.types, __FILE__, __LINE__);
    MemFreeF2(&objects.localIDs, __FILE__, __LINE__);
    MemFreeF2(&objects.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&fathers.ids, __FILE__, __LINE__);
    MemFreeF2(&layers.ids, __FILE__, __LINE__);
    if (rc != 0) return 1;
  } else {
    list.push_back(c->geoIndex);
    types.push_back(c->geoType);
  }
  // Faces and curves on surfaces follow their supporting surfaces.
  const std::size_t n = list.size();
  // The bound was taken before the loop, so surfaces appended here aren't examined themselves.
  for (std::size_t k = 0; k < n; ++k) {
    if (types[k] != GT_CONS && types[k] != GT_FACE) continue;
    long st = 0;
    unsigned long surface = 0, global = 0;
    if (GetSurfInfo(types[k], list[k], &st, &surface) != 0 || !surface) continue;
    if (KGS_GetGlobalIndex(st, surface, &global) != 0) continue;
    bool present = false;
    // Two faces can share one surface. Listing it twice would apply the motion to it twice.
    for (unsigned long id : list) present = present || id == global;
    if (!present) {
      list.push_back(global);
      types.push_back(st);
    }
  }
  *ids = static_cast<unsigned long*>(
      MemAlloc0F2((list.size() + 1) * sizeof(unsigned long), __FILE__, __LINE__));
  if (!*ids) return 8;
  for (std::size_t k = 0; k < list.size(); ++k) (*ids)[k] = list[k];
  *count = static_cast<int>(list.size());
  return 0;
}

// Applies t in two passes: first all data is changed, then all displayed objects are updated. A
// failing object doesn't stop the others, and the last error is returned.
int GeoConnMoveGeometry(const GeoConnection* c, const double* t) {
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return 104;
  unsigned long* ids = nullptr;
  int count = 0;
  if (const int rc = GeoConnMovedObjects(c, &ids, &count)) return rc;
  int result = 0;
  for (int k = 0; k < count; ++k) {
    long type = 0;
    unsigned long local = 0;
    KGS_GetLocalIndex(ids[k], &type, &local);
    // These types are skipped because their shape comes from elsewhere: GeoConnMovedObjects has
    // added the supporting surfaces, and those carry the motion. The second pass still redraws
    // them.
    if (type == GT_CONS || type == GT_FACE || type == GT_GROUP) continue;
    kvs_geometry_object data{};
    if (KGS_GetData(type, local, &data) != 0) {
      result = 56;
    } else if (manipulateGeoObjData(&data, t) != 0 || KGS_SetData(local, &data) != 0) {
      result = 1;
    }
    DestroyGeoObjCont(&data);
  }
  for (int k = 0; k < count; ++k) {
    long type = 0;
    unsigned long local = 0;
    KGS_GetLocalIndex(ids[k], &type, &local);
    int graph = 0;
    if (KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(local),
                                      &graph) == 0)
      if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph)) KDS_EnvironObj_Update(o);
  }
  MemFreeF2(&ids, __FILE__, __LINE__);
  return result;
}

int KV_AttGeomIsConnected(unsigned long) { return 0; }

int KV_GeoConnIsConnected(unsigned long globalIndex) {
  // Tells whether the object is, or lies inside, the geometry of an active connection. Targets
  // aren't considered.
  for (GeoConnection* c = gHead; c; c = c->next)
    if (c->state == RESTR_ACTIVE && GeoConnIsInside(globalIndex, c->geoIndex)) return 1;
  return 0;
}

// Switches off connections whose geometry is the given object or contains it. The refresh at the
// end can't turn them on again, because GeoConnResolveState leaves inactive ones alone.
int KV_GeoConnDeactivateIfConnected(unsigned long globalIndex) {
  int changed = 0;
  for (GeoConnection* c = gHead; c; c = c->next) {
    // An index of 0 means the name was never resolved, and GeoConnIsInside would then find no
    // match, so it is looked up first.
    if (c->geoIndex == 0) {
      bool found = false;
      Lookup(c->geoName, &c->geoIndex, &c->geoType, &c->geoLocalIndex, &found);
    }
    if (GeoConnIsInside(globalIndex, c->geoIndex)) {
      c->state = RESTR_INACTIVE;
      changed = 1;
    }
  }
  KV_GeoConnectInit();
  return changed;
}

int KV_ConnectSwitchBypassFlag(int on) {
  gBypass = on;
  return 0;
}

// Moves the geometry of the active fixed connections by what their element moved since the last
// call. States are refreshed first, because names may have appeared or vanished. One failure
// doesn't stop the rest; the last error is shown once at the end and returned.
int KV_GeoConnectUpdateFixedConnections(void) {
  int result = 0;
  bool moved = false;
  for (GeoConnection* c = gHead; c; c = c->next) {
    GeoConnResolveState(c);
    if (c->kind != KV_CONN_FIXED || c->state != RESTR_ACTIVE) continue;
    // A connection defined while its manikin side was missing captures its
    // frame when it first resolves active, and moves nothing then.
    if (!c->hasFrame) {
      if (CaptureFrame(c) != 0) result = 167;
      continue;
    }
    double e[16];
    if (GeoConnElementFrame(c, e) != 0) {
      result = 167;
      continue;
    }
    double t[16];
    Copy16(t, e);
    // New frame times old inverse is the motion since the last capture. If the element was shifted
    // from x = 100 to x = 130 without turning, t is a shift by 30.
    MAT_MulMat(t, c->elementInverse);
    if (const int rc = GeoConnMoveGeometry(c, t)) result = rc;
    moved = true;
    // The current frame becomes the new reference. Without this step the next call would apply the
    // same motion again on top of the geometry already moved.
    MAT_InvertTransRotMatrix(c->elementInverse, e);
  }
  // Workspaces and analysis are refreshed once after the loop rather than for each connection.
  if (moved) {
    UpdateExistingWorkspaces(8);
    KV_UpdateAnalysis(16);
  }
  if (result) Show("W_KV_Main", result);
  return result;
}

// Finds the first active table row and counts the list up to it. The result is right only while
// table and list agree, and is null without a table or a selection.
GeoConnection* GeoConnSelected(void) {
  DM_ID t = KV_FindObject(kTable);
  if (!t) return nullptr;
  const int rows = static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0));
  for (int r = 2; r <= rows; ++r) {
    if (!BdmGetBooleanIdx(t, DMA_active, U(r), 1)) continue;
    int k = 2;
    for (GeoConnection* c = gHead; c; c = c->next, ++k)
      if (k == r) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------- table

int KV_GeoConnectInit(void) {
  if (!gRegistered) {
    // The callbacks must be added only once, as this function runs after nearly every change and
    // is itself called by one of them.
    gRegistered = true;
    KV_AddUpdateFunction("", kUpdateFixedMask, UpdateOnReason);
    KV_AddUpdateFunction("W_KV_GeoConnect", kUpdateTableMask, RefreshOnReason);
  }
  DM_ID t = KV_FindObject(kTable);
  int row = 2, rc = 0;
  for (GeoConnection* c = gHead; c; c = c->next, ++row) {
    if (const int r = GeoConnResolveState(c)) rc = r;
    if (!t) continue;
    KV_SetStringIdxNoRule(t, DMA_content, U(row), 1, c->bodyPointName.c_str());
    KV_SetStringIdxNoRule(t, DMA_content, U(row), 2, c->geoName.c_str());
    const char* kind = c->kind == KV_CONN_FIXED   ? "TX_KV_Fixed"
                       : c->kind == KV_CONN_TRANS ? "TX_KV_TransGeo2Man"
                                                  : "TX_KV_RotGeo2Man";
    const char* kindText = KV_GetStringFromISA(kind);
    KV_SetStringIdxNoRule(t, DMA_content, U(row), 3, kindText ? kindText : "");
    char* state = nullptr;
    KV_RestrictionStateText(c->state, &state);
    KV_SetStringIdxNoRule(t, DMA_content, U(row), 4, state ? state : "");
    StrFreeF2(&state, __FILE__, __LINE__);
    BdmSetIntegerIdx(t, DMA_userdata, U(row), 1, static_cast<DM_Int>(row - 1));
    BdmSetIntegerIdx(t, DMA_userdata, U(row), 3, c->kind);
    BdmSetIntegerIdx(t, DMA_userdata, U(row), 4, c->state);
  }
  // After the loop row is one past the last entry: three connections fill rows 2 to 4 and leave
  // row at 5, so the count is 4. An empty list leaves only row 1.
  if (t) BdmSetInteger(t, DMA_rowcount, 0, row - 1);
  return rc;
}

// ---------------------------------------------------------------- definitions

int KV_GeoConnectFixedSelInit(void) { return StartDefinitionPick("W_KV_ConnectMan2Geo"); }

int KV_GeoConnectFixedSelCancel(void) {
  DefinitionPickStop();
  return 0;
}
int KV_GeoConnectSelCancel(void) { return KV_GeoConnectFixedSelCancel(); }

// Builds and checks the new connection outside the list, then swaps it in. If anything fails, the
// old entry and the modify mode remain, so the user can correct the fields and try again.
int KV_GeoConnectDefineFixed(void) {
  GeoConnection* c = GeoConnNew(KV_CONN_FIXED);
  c->bodyPointName = Text("W_KV_ConnectMan2Geo.ET_BodyPoint");
  c->geoName = Text("W_KV_ConnectMan2Geo.ET_GeoObject");
  int rc = GeoConnResolveState(c);
  if (rc == 0 && !gBypass && c->geoIndex) {
    int set = 0;
    if (PM_ManagerIsPropertySetByIndex(c->geoIndex, kConnectProtection, &set) == 0 && set) {
      Warn("W_KV_ConnectGeo2Man", 41);
      // Code 1 marks a refusal that has already been reported, so no second message appears below.
      rc = 1;
    }
  }
  // The frame is captured only for an active connection. One with a missing side is still stored,
  // and KV_GeoConnectUpdateFixedConnections captures its frame once it resolves.
  if (rc == 0 && c->state == RESTR_ACTIVE) rc = CaptureFrame(c);
  if (rc != 0) {
    if (rc != 1) Show("W_KV_ConnectMan2Geo", rc);
    GeoConnFree(c);
    return rc;
  }
  if (gModify) {
    if (GeoConnection* old = GeoConnSelected()) {
      GeoConnUnlink(old);
      GeoConnFree(old);
    }
    // Modify mode ends before the refresh below, so that GeoConnResolveState checks for conflicts
    // again now that the old entry is gone.
    gModify = 0;
  }
  GeoConnAppend(c);
  KV_GeoConnectInit();
  return 0;
}

// Starts a fresh definition. Clearing the used marks is enough to disable old points and
// directions; values and angles are reset as well so that no old setting carries over.
int KV_GeoConnectSelInit(void) {
  for (int k = 0; k < 3; ++k) {
    gEditTrans.dof[k].used = 0;
    gEditTrans.dof[k].value = 0;
    gEditRot.dof[k].used = 0;
    gEditRot.dof[k].angle = 0;
    gEditRot.dof[k].reference = 0;
  }
  gModify = 0;
  return StartDefinitionPick("W_KV_ConnectGeo2Man");
}

// Starts the same pick but keeps the edit slots and the modify mode, as needed when an existing
// connection is loaded into the window.
int KV_GeoConnectSelReInit(void) { return StartDefinitionPick("W_KV_ConnectGeo2Man"); }

// Creates a translation or rotation connection from the window and the edit slots. Connections of
// the same kind on the same geometry share one freedom block, so that a single set of values
// drives that geometry.
int KV_GeoConnectDefineGeo2Man(void) {
  DM_ID type = KV_FindObject("W_KV_ConnectGeo2Man.PT_Type");
  const int item = type ? static_cast<int>(BdmGetInteger(type, DMA_activeitem, 0)) : 1;
  GeoConnection* c = GeoConnNew(item == 1 ? KV_CONN_TRANS : KV_CONN_ROT);
  c->geoName = Text("W_KV_ConnectGeo2Man.ET_GeoObject");
  c->bodyPointName = Text("W_KV_ConnectGeo2Man.ET_BodyPoint");
  c->targetName = Text("W_KV_ConnectGeo2Man.ET_TargetObject");
  if (const int rc = GeoConnResolveState(c)) {
    Show("W_KV_ConnectMan2Geo", rc);
    GeoConnFree(c);
    KV_GeoConnectInit();
    return rc;
  }
  GeoConnection* selected = gModify ? GeoConnSelected() : nullptr;
  GeoConnection* share = nullptr;
  // Kinds must match, since the code below reads trans or rot of the found entry according to the
  // kind of c.
  for (GeoConnection* o = gHead; o && !share; o = o->next)
    if (o != c && o->kind == c->kind && c->geoIndex && o->geoIndex == c->geoIndex &&
        (o->trans || o->rot))
      share = o;
  const int shared =
      share ? (c->kind == KV_CONN_TRANS ? share->trans->refCount : share->rot->refCount) : 0;
  // If the only user of the block is the entry being modified, there is nobody to share with and a
  // new block is made without asking. Otherwise the answer decides whether the edit values replace
  // the shared ones; either way c joins the block.
  if (share && !(gModify && shared < 2 && share == selected)) {
    int answer = 0;
    KV_MessageModule("W_KV_GeoConnect", "GC", KV_SEV_QUERY, KV_MB_YESNO, 17, &answer, MSG_PAR_END);
    if (c->kind == KV_CONN_TRANS) {
      if (answer == KV_ANS_YES) {
        // Copying the edit block overwrites the whole struct, its count included, so the real
        // number of users is saved and put back.
        const int count = share->trans->refCount;
        *share->trans = gEditTrans;
        share->trans->refCount = count;
      }
      c->trans = share->trans;
      ++c->trans->refCount;
    } else {
      if (answer == KV_ANS_YES) {
        const int count = share->rot->refCount;
        *share->rot = gEditRot;
        share->rot->refCount = count;
      }
      c->rot = share->rot;
      ++c->rot->refCount;
    }
  } else if (c->kind == KV_CONN_TRANS) {
    c->trans = new tTransDofBlock(gEditTrans);
    // KV_GeoConnectModify copies a block into the edit data together with its count, so the count
    // of a new block must be set here.
    c->trans->refCount = 1;
  } else {
    c->rot = new tRotDofBlock(gEditRot);
    c->rot->refCount = 1;
  }
  if (c->rot) {
    double t[16];
    // Stores the inverse of the present total rotation with the block. It is recomputed for shared
    // blocks too, because the answer above may have replaced their angles.
    GeoConnComposeRotation(c->rot, t);
    MAT_InvertTransRotMatrix(c->rot->inverse, t);
  }
  if (gModify) {
    if (selected) {
      // The old entry is freed only after c has raised the count. In the other order a block used
      // by both could be deleted while c still points to it.
      GeoConnUnlink(selected);
      GeoConnFree(selected);
    }
    gModify = 0;
  }
  GeoConnAppend(c);
  KV_GeoConnectInit();
  return 0;
}

int KV_GeoConnectTransDOFSelInit(void) { return StartDofPick(false); }
int KV_GeoConnectRotDOFSelInit(void) { return StartDofPick(true); }

// Closes either DOF window and resumes the pick of the definition window underneath. gPrevWindow
// is cleared first because that window is in use again and not just a window to return to.
int KV_GeoConnectTransDOFSelCancel(void) {
  gPrevWindow.clear();
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (DM_ID w = KV_FindObject("W_KV_DefineTransDOF")) BdmSetBoolean(w, DMA_visible, 0, DM_FALSE);
  if (DM_ID w = KV_FindObject("W_KV_DefineRotDOF")) BdmSetBoolean(w, DMA_visible, 0, DM_FALSE);
  if (!gDefWindow.empty()) StartDefinitionPick(gDefWindow.c_str());
  return 0;
}
int KV_GeoConnectRotDOFSelCancel(void) { return KV_GeoConnectTransDOFSelCancel(); }

// Stores the window's values in the chosen edit slot. The input is read into locals first, so a
// rejected entry leaves the old numbers in place but marks the slot unused.
int KV_GeoConnectTransDefineDOF(void) {
  DM_ID w = KV_FindObject("W_KV_DefineTransDOF");
  int k = w ? static_cast<int>(BdmGetInteger(w, DMA_userdata, 0)) : 0;
  if (k < 0 || k > 2) k = 0;
  tTransDof& d = gEditTrans.dof[k];
  double point[3], direction[3], range = 0, value = 0;
  if (!ReadDof("W_KV_DefineTransDOF", "GB_RangeVector", "ET_Range", 32000, point, direction, &range,
               &value)) {
    d.used = 0;
    return Show("W_KV_DefineTransDOF", 43);
  }
  d.used = 1;
  std::memcpy(d.point, point, sizeof point);
  std::memcpy(d.direction, direction, sizeof direction);
  d.range = range;
  d.value = value;
  return 0;
}

int KV_GeoConnectRotDefineDOF(void) {
  DM_ID w = KV_FindObject("W_KV_DefineRotDOF");
  int k = w ? static_cast<int>(BdmGetInteger(w, DMA_userdata, 0)) : 0;
  if (k < 0 || k > 2) k = 0;
  tRotDof& d = gEditRot.dof[k];
  double point[3], direction[3], range = 0, value = 0;
  if (!ReadDof("W_KV_DefineRotDOF", "GB_RotAxis", "ET_AngleRange", 360, point, direction, &range,
               &value)) {
    d.used = 0;
    return Show("W_KV_DefineRotDOF", 43);
  }
  d.used = 1;
  std::memcpy(d.point, point, sizeof point);
  std::memcpy(d.direction, direction, sizeof direction);
  d.range = range;
  d.angle = value;
  // The angle entered describes the geometry as it stands, so it is also the reference. Starting
  // at 30 therefore moves nothing, and a later angle of 50 turns by 20.
  d.reference = value;
  // Needs the point and direction stored just above, so it has to come after the copies.
  GeoConnSetupAxisFrame(&d);
  return 0;
}

// Loads the selected connection into its definition window and starts the pick there. The entry
// stays in the list until the define function replaces it. Without a selection nothing happens.
int KV_GeoConnectModify(void) {
  GeoConnection* c = GeoConnSelected();
  if (!c) return 0;
  if (c->kind == KV_CONN_FIXED) {
    SetText("W_KV_ConnectMan2Geo.ET_GeoObject", c->geoName);
    SetText("W_KV_ConnectMan2Geo.ET_BodyPoint", c->bodyPointName);
    if (DM_ID w = KV_FindObject("W_KV_ConnectMan2Geo")) BdmSetBoolean(w, DMA_visible, 0, DM_TRUE);
    KV_GeoConnectFixedSelInit();
  } else if (c->kind == KV_CONN_TRANS || c->kind == KV_CONN_ROT) {
    // Works on copies, so cancelling the window leaves the connection and others sharing its block
    // unchanged.
    if (c->trans) gEditTrans = *c->trans;
    if (c->rot) gEditRot = *c->rot;
    SetText("W_KV_ConnectGeo2Man.ET_GeoObject", c->geoName);
    SetText("W_KV_ConnectGeo2Man.ET_BodyPoint", c->bodyPointName);
    SetText("W_KV_ConnectGeo2Man.ET_TargetObject", c->targetName);
    if (DM_ID m = KV_FindObject("W_KV_ConnectGeo2Man.PT_Type"))
      KV_SetIntegerNoRule(m, DMA_activeitem, 0, c->kind == KV_CONN_TRANS ? 1 : 2);
    if (DM_ID g = KV_FindObject("W_KV_ConnectGeo2Man.GB_TranslateParams"))
      BdmSetBoolean(g, DMA_visible, 0, c->kind == KV_CONN_TRANS ? DM_TRUE : DM_FALSE);
    if (DM_ID g = KV_FindObject("W_KV_ConnectGeo2Man.GB_RotateParams"))
      BdmSetBoolean(g, DMA_visible, 0, c->kind == KV_CONN_ROT ? DM_TRUE : DM_FALSE);
    if (DM_ID w = KV_FindObject("W_KV_ConnectGeo2Man")) BdmSetBoolean(w, DMA_visible, 0, DM_TRUE);
    // KV_GeoConnectSelInit would clear the slots loaded above, so the variant that keeps them is
    // called.
    KV_GeoConnectSelReInit();
  } else {
    return 1;
  }
  // Set last, so that none of the steps before it can reset the mode or run under it.
  gModify = 1;
  return 0;
}

int KV_GeoConnectActivate(int on) {
  GeoConnection* c = GeoConnSelected();
  if (!c) return 0;
  // The state must be set to active before the refresh, because GeoConnResolveState skips inactive
  // entries. The refresh may still change it to inconsistent or, on a conflict, back to inactive.
  c->state = on ? RESTR_ACTIVE : RESTR_INACTIVE;
  if (on && c->kind == KV_CONN_FIXED) {
    // A new frame is captured at each activation. With the old one, the next update would apply
    // all motion the manikin made while the connection was off.
    if (CaptureFrame(c) != 0) {
      KV_GeoConnectInit();
      return Show("W_KV_GeoConnect", 166);
    }
  }
  return KV_GeoConnectInit();
}

int KV_GeoConnectDisconnect(void) {
  if (!ActiveManikin()) return Show("W_KV_GeoConnect", 10);
  GeoConnection* c = GeoConnSelected();
  if (!c) return 0;
  // Unlinking comes before freeing, and the refresh then renumbers the rows to match the shorter
  // list.
  GeoConnUnlink(c);
  GeoConnFree(c);
  return KV_GeoConnectInit();
}

}  // extern "C"
