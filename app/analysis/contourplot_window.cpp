// The contour plot window: per-workspace plane settings, the contour plane
// of the display, picking, and the contour as geometry.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/analysis/anageo.h"
#include "app/analysis/contourplot.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/refroutines.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdscontour.h"
#include "graphic/kdsworkst.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_points.h"

namespace {

constexpr const char* kWindow = "W_KV_ManikinContourPlot";
// These four arrays and Settings::text are indexed by the plane kind. The distance is the one
// along the plane's normal, so kind 0 (xy) goes with z and kind 2 (yz) with x.
const char* const kFields[4] = {"ET_zDistance", "ET_yDistance", "ET_xDistance", "ET_Plane"};
const char* const kRadios[4] = {"RB_xyPlane", "RB_xzPlane", "RB_yzPlane", "RB_UserDefined"};
const char* const kSelect[4] = {"PB_SelectZ", "PB_SelectY", "PB_SelectX", "PB_SelectPlane"};
const char* const kStop[4] = {"PB_StopZ", "PB_StopY", "PB_StopX", "PB_StopPlane"};

// The texts of all four kinds are kept, not just the chosen one, so a change of kind loses no
// entry.
struct Settings {
  int kind = 0;
  std::string text[4] = {"0.0", "0.0", "0.0", ""};
};
// In the order the workspaces were first connected (looked up by context).
std::vector<std::pair<tWspContext*, Settings>> g_settings;
// May point to a workspace that has been closed since; read it through Connected(), which clears
// it in that case.
tWspContext* g_connected = nullptr;
// The plane kind being picked; 4 while no pick runs.
int g_pick = 4;
// The set counter is raised before use and the face counter after it, so both sets of names start
// at 01.
int g_planeCounter = 1, g_setCounter = 0, g_faceCounter = 1;
long g_contourGroup = 0;
bool g_registered = false;

DM_ID Obj(const char* sub) { return anageo::Obj(kWindow, sub); }
DM_ID PlaneObj(const char* sub) {
  return Obj((std::string("GB_ContourPlot.GB_Plane.") + sub).c_str());
}
void Sensitive(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_sensitive, 0, on ? 1 : 0);
}
void Visible(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_visible, 0, on ? 1 : 0);
}

// Compares addresses only and does not read through w, so it can be asked about a context that is
// already gone. Null gives false.
bool Exists(const tWspContext* w) {
  bool found = false;
  struct Arg {
    const tWspContext* w;
    bool* found;
  } arg{w, &found};
  KV_CallFuncForAllWorkspaces(
      [](tWspContext* c, void* a) {
        auto* p = static_cast<Arg*>(a);
        if (c == p->w) *p->found = true;
        return 0;
      },
      &arg);
  return w && found;
}
tWspContext* Connected() {
  if (g_connected && !Exists(g_connected)) g_connected = nullptr;
  return g_connected;
}
// The pointer in the area's user data is used only when it is one of the present workspaces;
// otherwise the result is null.
tWspContext* ContextOf(DM_ID area) {
  DM_Value v{};
  v.type = DT_pointer;
  if (!area || !DM_GetValue(area, DMA_userdata, 0, &v, 0) || v.type != DT_pointer) return nullptr;
  auto* w = static_cast<tWspContext*>(v.value.pointer);
  return Exists(w) ? w : nullptr;
}
// Finds the settings of w or appends default ones. The reference points into the vector and holds
// only until a later call erases or appends an entry.
Settings& SettingsOf(tWspContext* w) {
  // Settings of closed workspaces go (a new one may get the same address).
  for (std::size_t k = g_settings.size(); k-- > 0;)
    if (!Exists(g_settings[k].first)) g_settings.erase(g_settings.begin() + static_cast<long>(k));
  for (auto& s : g_settings)
    if (s.first == w) return s.second;
  g_settings.emplace_back(w, Settings{});
  return g_settings.back().second;
}

// Null without an active manikin or when it has no graph id; callers have to test it.
KDS_Manikin ManikinRecord() {
  const long man = anageo::ActiveManikin();
  int graph = 0;
  if (!man || KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) != 0) return nullptr;
  return KV_DisplayManikinRecord(graph);
}
// The display's flag works the other way round from its name: nonzero means hidden. That is why
// SetContourVisibility is called with 1 to hide and 0 to show. When the flag cannot be read, the
// contour counts as hidden.
bool ContourHidden(tWspContext* w) {
  int32_t hidden = 1;
  KDS_Manikin m = ManikinRecord();
  if (!m || !w || KDS_Manikin_GetContourVisibility(m, w->workstation, &hidden) != 0) return true;
  return hidden != 0;
}

// The plane with exactly this name of the store: 0 when there is none.
unsigned long NamedPlane(const std::string& name, kvs_geometry_object* record) {
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (name.empty() || KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &id, &notFound) != 0 ||
      notFound || type != GT_PLANE)
    return 0;
  // A plane whose data cannot be read counts as not found. The caller destroys the record in
  // either case.
  if (record && KGS_GetData(GT_PLANE, id, record) != 0) return 0;
  return id;
}

// error stands for a contour that cannot be displayed: Show is offered instead of Hide and nothing
// can be created. A named plane exists already, so kind 3 also blocks the creation of a plane.
void ShowButtons(bool error, int kind) {
  Sensitive(PlaneObj("PB_Create"), !error && kind != 3);
  Sensitive(Obj("PB_CreateGeo"), !error);
  Visible(Obj("PB_Show"), error);
  Visible(Obj("PB_Hide"), !error);
}

// Sets the context's contour plane from its settings.  0, 10, or 1 after
// an unreadable distance (message 43) or no such plane (155).
int SetPlane(tWspContext* w, bool report) {
  if (!anageo::ActiveManikin()) return 10;
  const Settings& s = SettingsOf(w);
  float normal[3] = {0, 0, 0}, distance = 0;
  bool error = false;
  if (s.kind >= 0 && s.kind <= 2) {
    float v = 0;
    if (StrToFloat(s.text[s.kind].c_str(), &v) != 0) {
      error = true;
      if (report) KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 43, nullptr, MSG_PAR_END);
    } else {
      // Kind 0 sets z, 1 sets y and 2 sets x: kind 1 with the text "250.0" gives the normal (0, 1,
      // 0) and the distance 250.
      normal[2 - s.kind] = 1;
      distance = v;
    }
  } else {
    kvs_geometry_object p{};
    if (!NamedPlane(s.text[3], &p)) {
      error = true;
      if (report)
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 155, nullptr, MSG_PAR_STRING, s.text[3].c_str(),
                   MSG_PAR_END);
    } else {
      const CPlanePV& pv = p.data.planePV;
      normal[0] = static_cast<float>(pv.normal.x);
      normal[1] = static_cast<float>(pv.normal.y);
      normal[2] = static_cast<float>(pv.normal.z);
      // The distance is the plane's point projected on its normal: the point (10, 20, 300) with
      // the normal (0, 0, 1) gives 300.
      distance = static_cast<float>(pv.normal.x * pv.point.x + pv.normal.y * pv.point.y +
                                    pv.normal.z * pv.point.z);
    }
    DestroyGeoObjCont(&p);
  }
  // Runs after an error too. The normal is then all zero, which KV_WspContourPlotSetVisibility
  // takes as "no plane set" and so tries again.
  KDS_Workst_Set_ContourPlane(w->workstation, normal, distance);
  // The buttons belong to the connected workspace; KV_WspContourPlotUpdatePlanes also comes here
  // for others, which must not change them.
  if (w == Connected()) ShowButtons(error, s.kind);
  return error ? 1 : 0;
}

// Brings the window in line with the active manikin and the connected workspace. If either is
// missing, a running pick ends and Show stands visible but disabled.
void ManikinUpdate(int) {
  tWspContext* w = Connected();
  if (!anageo::ActiveManikin() || !w) {
    KV_WspContourPlotStopSelect();
    Sensitive(Obj("GB_ContourPlot"), false);
    Visible(Obj("PB_Hide"), false);
    Visible(Obj("PB_Show"), true);
    for (const char* b : {"PB_Hide", "PB_Show", "PB_CreateGeo"}) Sensitive(Obj(b), false);
    return;
  }
  Sensitive(Obj("PB_Hide"), true);
  Sensitive(Obj("PB_Show"), true);
  const bool hidden = ContourHidden(w);
  Visible(Obj("PB_Hide"), !hidden);
  Visible(Obj("PB_Show"), hidden);
  Sensitive(Obj("GB_ContourPlot"), true);
}

void PlaneUpdate(int) { KV_WspContourPlotUpdatePlanes(); }

int StopOnCancel(int) { return KV_WspContourPlotStopSelect(); }

int Pick(KDS_InputList* selected) {
  if (!selected) return 3;
  // An empty selection leaves the pick running.
  if (!selected->first) return 0;
  const KDS_InputElem* e = selected->first;
  // Copied first, because the calls below change g_pick.
  const int kind = g_pick;
  if (kind == 3) {
    char* name = nullptr;
    if (e->kind == KDS_INPUT_ENVIRON)
      KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &name);
    anageo::SetText(PlaneObj("ET_Plane"), name ? name : "");
    if (name) StrFreeF2(&name, __FILE__, __LINE__);
  } else if (kind >= 0 && kind <= 2) {
    t3DPoint p{};
    bool ok = false;
    // A distance can come from a point of the store or from a body point of the manikin; any other
    // element ends the pick with 1.
    if (e->kind == KDS_INPUT_ENVIRON) {
      kvs_geometry_object r{};
      ok = KGS_GetData(GT_POINT, static_cast<unsigned long>(e->payload.environ.storeId), &r) == 0;
      if (ok) p = r.data.point;
      DestroyGeoObjCont(&r);
    } else if (e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.name) {
      const long man = anageo::ActiveManikin();
      long id = -1;
      ok = man && KVS_MapName2Id(man, MPM_BODYPOINT, e->payload.manikin.name, &id) == KVSERR_OK &&
           KVS_GetBodyPointCoords(man, id, &p) == KVSERR_OK;
    }
    if (!ok) {
      KV_WspContourPlotStopSelect();
      return 1;
    }
    // Ordered like the plane kinds, so that c[kind] is the coordinate along the normal: for the
    // point (10, 20, 30), kind 1 takes 20.
    const double c[3] = {p.z, p.y, p.x};
    anageo::SetText(PlaneObj(kFields[kind]), anageo::Num(c[kind], 1));
  } else {
    return 0;
  }
  if (DM_ID rb = PlaneObj(kRadios[kind])) BdmSetBoolean(rb, DMA_active, 0, 1);
  // Apply reads the fields of the window, so the picked value has to be in its field before this
  // call.
  KV_WspContourPlotApply(kind);
  KV_WspContourPlotStopSelect();
  return 0;
}

int StartPick(int kind) {
  int rc = 0;
  if (kind == 3) {
    rc = KV_InitSelection(7, 1, 0, 0x4000, Pick, StopOnCancel, 43);
  } else {
    const long man = anageo::ActiveManikin();
    rc =
        KV_InitSelection(4, 1, man ? KV_Pick_GetManAllPts(man, 2) : 0, 256, Pick, StopOnCancel, 44);
  }
  if (rc) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // The buttons are swapped only once the selection has started, because
  // KV_WspContourPlotStopSelect recognises a running pick by a visible Stop button.
  Visible(PlaneObj(kSelect[kind]), false);
  Visible(PlaneObj(kStop[kind]), true);
  g_pick = kind;
  return 0;
}

// The plane of the settings as origin, spanning vectors and normal.
bool SettingsPlane(const Settings& s, CPlanePV* plane) {
  if (s.kind == 3) {
    kvs_geometry_object p{};
    const bool ok = NamedPlane(s.text[3], &p) != 0;
    if (ok) *plane = p.data.planePV;
    DestroyGeoObjCont(&p);
    return ok;
  }
  double v = 0;
  // The text may be one that Apply stored although it was no number; the result is then false and
  // no plane is written.
  if (StrToDouble(s.text[s.kind].c_str(), &v) != 0) return false;
  double n[3] = {0, 0, 0}, u[3], w[3];
  n[2 - s.kind] = 1;
  MAT_SpanningVectorsFromNormal(u, w, n);
  // The origin is the normal times the distance: kind 2 with "150" gives the point (150, 0, 0) and
  // the normal (1, 0, 0).
  plane->point = {n[0] * v, n[1] * v, n[2] * v};
  plane->u = {u[0], u[1], u[2]};
  plane->v = {w[0], w[1], w[2]};
  plane->normal = {n[0], n[1], n[2]};
  return true;
}

// Creates the record's object named on the analysis layer; records it.
int CreateNamed(kvs_geometry_object* r, const char* name, long* global) {
  long local = 0;
  const int rc = KV_UtilCreateGeoObjectWithName(r, 2, global, &local, name, 0);
  // A taken name is no failure here: the object is recorded for undo like any other, and the
  // caller gets 0.
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return rc;
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(*global));
  return 0;
}
// Groups take their members by name, so the name is looked up first; an object without one is left
// out.
void JoinGroup(long id, long group) {
  char* name = nullptr;
  KGS_GetName(static_cast<unsigned long>(id), &name);
  if (name) KV_AddElementToGeoGroup(name, group);
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
}

}  // namespace

extern "C" {

int KV_WspContourPlotInit(DM_ID area) {
  tWspContext* w = ContextOf(area);
  if (!w) return 3;
  // The window can be connected many times, but the update functions are to be registered once.
  if (!g_registered) {
    g_registered = true;
    KV_AddUpdateFunction("", 16, PlaneUpdate);
    KV_AddUpdateFunction(kWindow, 32, ManikinUpdate);
  }
  // Has to be set before ManikinUpdate below, which asks Connected().
  g_connected = w;
  const Settings& s = SettingsOf(w);
  const char* title = w->window ? BdmGetStringEx(w->window, DMA_title, 0, 0) : nullptr;
  if (DM_ID t = Obj("GB_ContourPlot.ST_CurrentContext"))
    BdmSetString(t, DMA_text, 0, title ? title : "");
  // Brings back the plane last applied for this workspace, or the defaults on its first
  // connection.
  for (int k = 0; k < 4; ++k) anageo::SetText(PlaneObj(kFields[k]), s.text[k]);
  if (DM_ID rb = PlaneObj(kRadios[s.kind])) BdmSetBoolean(rb, DMA_active, 0, 1);
  Sensitive(PlaneObj("PB_Create"), s.kind != 3);
  for (const char* o : {"GB_ContourPlot", "PB_Show", "PB_Hide"}) Sensitive(Obj(o), true);
  const bool hidden = !anageo::ActiveManikin() || ContourHidden(w);
  Visible(Obj("PB_Show"), hidden);
  Visible(Obj("PB_Hide"), !hidden);
  Sensitive(Obj("PB_CreateGeo"), !hidden);
  if (hidden) Sensitive(PlaneObj("PB_Create"), false);
  // Comes after the states set above, so that it can disable everything again when no manikin is
  // active.
  ManikinUpdate(32);
  Visible(Obj(""), true);
  return 0;
}

int KV_WspContourPlotInitToFirstWsp() {
  tWspContext* w = KV_GetWspContextPointer(1);
  if (!w) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 507, nullptr, MSG_PAR_END);
    return 507;
  }
  // Goes through the canvas because the init function finds the context in the drawing area's user
  // data.
  return KV_WspContourPlotInit(w->input.canvas);
}

// Only the connection ends; the settings stay in g_settings and return when the same workspace is
// connected again.
int KV_WspContourPlotDeInit() {
  KV_WspContourPlotStopSelect();
  g_connected = nullptr;
  for (const char* o : {"GB_ContourPlot", "PB_Hide", "PB_Show", "PB_CreateGeo"})
    Sensitive(Obj(o), false);
  return 0;
}

int KV_WspContourPlotIsConnToWsp(DM_ID area) {
  tWspContext* w = ContextOf(area);
  return w && w == Connected() ? 1 : 0;
}

// Checks the field of the given kind, stores all fields for the connected workspace, sets the
// plane and shows the contour. After a failure the contour is hidden and the result is 1.
int KV_WspContourPlotApply(int kind) {
  if (kind < 0 || kind > 3) return 2;
  if (!anageo::ActiveManikin()) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  tWspContext* w = Connected();
  if (!w) return 3;
  bool failed = false;
  DM_ID field = PlaneObj(kFields[kind]);
  if (kind == 3) {
    std::string name = anageo::Reduced(anageo::Text(field));
    // An empty name is taken as a request to pick the plane: the selection starts and message 319
    // is shown. The call still returns 1, since there is no plane yet.
    if (name.empty()) {
      StartPick(3);
      g_pick = 3;
      KV_Message(kWindow, KV_SEV_INFO, KV_MB_OK, 319, nullptr, MSG_PAR_END);
      failed = true;
    } else {
      // The name is looked up in upper case, and the field then shows it that way.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      anageo::SetText(field, name);
      if (!NamedPlane(name, nullptr)) {
        if (DM_ID win = Obj("")) BdmSetBoolean(win, DMA_active, 0, 1);
        anageo::Focus(field);
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 155, nullptr, MSG_PAR_STRING, name.c_str(),
                   MSG_PAR_END);
        failed = true;
      }
    }
  } else {
    double v = 0;
    if (StrToDouble(anageo::Text(field).c_str(), &v) != 0) {
      if (DM_ID win = Obj("")) BdmSetBoolean(win, DMA_active, 0, 1);
      anageo::Focus(field);
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 43, nullptr, MSG_PAR_END);
      failed = true;
    }
  }
  // Stored after a failure as well, so the workspace keeps what the user typed.
  Settings& s = SettingsOf(w);
  s.kind = kind;
  // Each text is cut to nine characters: "12345.67890" is kept as "12345.678".
  for (int k = 0; k < 4; ++k) s.text[k] = anageo::Text(PlaneObj(kFields[k])).substr(0, 9);
  // When the checks above have failed, their message is already shown; SetPlane then stays silent
  // so the same error is not reported twice.
  const int rc = SetPlane(w, !failed);
  if (!failed && rc == 0) KV_WspContourPlotSetVisibility(1);
  if (failed || rc) {
    ShowButtons(true, kind);
    KDS_Manikin m = ManikinRecord();
    if (m) KDS_Manikin_SetContourVisibility(m, w->workstation, 1);
  }
  if (DM_ID rb = PlaneObj(kRadios[kind])) BdmSetBoolean(rb, DMA_active, 0, 1);
  return failed || rc ? 1 : 0;
}

int KV_WspContourPlotSelect(int kind) {
  if (kind < 0 || kind > 3) return 2;
  return StartPick(kind);
}

// Can be called at any time: without a visible Stop button it returns at once and leaves the
// selection alone. Update, disconnection and Pick rely on this.
int KV_WspContourPlotStopSelect() {
  bool running = false;
  for (const char* b : kStop)
    if (DM_ID o = PlaneObj(b)) running |= BdmGetBoolean(o, DMA_visible, 0) != 0;
  if (!running) return 0;
  // Both functions are taken out before the selection is reset, since the cancel function leads
  // back here.
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  DM_CallRule(KV_GetDialogID(), "ContourPlotStopSelect", 0, nullptr, nullptr);
  g_pick = 4;
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

// Without a manikin record or a connected workspace nothing happens, and the result is still 0.
int KV_WspContourPlotSetVisibility(int show) {
  KDS_Manikin m = ManikinRecord();
  tWspContext* w = Connected();
  if (!m || !w) return 0;
  if (show) {
    KDS_Manikin_SetContourVisibility(m, w->workstation, 0);
    float n[3] = {0, 0, 0}, d = 0;
    // An all-zero normal means that no usable plane has been set for this workspace. It is then
    // built from the settings, and the contour is hidden again if that fails.
    if (KDS_Workst_Get_ContourPlane(w->workstation, n, &d) != 0 || (!n[0] && !n[1] && !n[2]))
      if (SetPlane(w, true) != 0) KDS_Manikin_SetContourVisibility(m, w->workstation, 1);
    // Asked from the display rather than taken from show, because the step above may have hidden
    // the contour again.
    const bool hidden = ContourHidden(w);
    Visible(Obj("PB_Show"), hidden);
    Visible(Obj("PB_Hide"), !hidden);
    Sensitive(Obj("PB_CreateGeo"), !hidden);
  } else {
    KDS_Manikin_SetContourVisibility(m, w->workstation, 1);
    Visible(Obj("PB_Show"), true);
    Visible(Obj("PB_Hide"), false);
  }
  UpdateExistingWorkspaces(2);
  return 0;
}

int KV_WspContourPlotCreatePlane(int kind) {
  if (kind < 0 || kind > 2) return 2;
  DM_ID field = PlaneObj(kFields[kind]);
  double v = 0;
  if (StrToDouble(anageo::Text(field).c_str(), &v) != 0) {
    // Unreadable text is no error here: the field is reset and the plane goes through the origin.
    anageo::SetText(field, "0.0");
    v = 0;
  }
  kvs_geometry_object normalForm{}, plane{};
  normalForm.type = plane.type = GT_PLANE;
  // Unit normal and distance: kind 1 with 250 gives {0, 1, 0, 250}.
  normalForm.data.plane = {kind == 2 ? 1.0 : 0.0, kind == 1 ? 1.0 : 0.0, kind == 0 ? 1.0 : 0.0, v};
  char name[32];
  // The counter has a field of two characters.
  if (g_planeCounter < 100)
    std::snprintf(name, sizeof name, "CTRPLN%d", g_planeCounter);
  else
    std::snprintf(name, sizeof name, "CTRPLN**");
  // From the hundredth plane on the requested name stays the same; CreateNamed accepts a taken
  // name, so creation goes on.
  ++g_planeCounter;
  KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  long global = 0;
  // rbrenaC turns the normal form into the record that is stored; the object is created only if
  // that worked.
  if (rbrenaC(&normalForm, &plane) != 0 || CreateNamed(&plane, name, &global) != 0) {
    DestroyGeoObjCont(&plane);
    // Drops the step opened above, so that a failure leaves no empty undo step.
    KV_GeoUndoCancelUndo();
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 54, nullptr, MSG_PAR_END);
    return 54;
  }
  DestroyGeoObjCont(&plane);
  KV_GeoUndoSetUndo("TX_KV_CreateGeo");
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  return 0;
}

// Copies the contour lines from the display, makes polylines, a face or both from them within one
// undo step, and groups the two when both were made.
int KV_WspContourPlotCreateGeo(int polylines, int face) {
  KDS_Manikin m = ManikinRecord();
  if (!anageo::ActiveManikin()) return 0;
  if (!polylines && !face) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 8012, nullptr, MSG_PAR_END);
    return 1;
  }
  tWspContext* w = Connected();
  int32_t count = 0;
  KDS_ContourLine** lines = nullptr;
  if (!w || !m || KDS_Workst_Get_ContourLine(w->workstation, m, &count, &lines) != 0 || count < 1) {
    if (lines) KDS_Manikin_FreeContourLines(count, &lines);
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 56, nullptr, MSG_PAR_END);
    return 56;
  }
  // Holds copies, so the display's lines can be freed before any geometry is made. The polygons
  // point into these inner vectors, which must therefore stay unchanged until the face is built.
  std::vector<std::vector<t3DPoint>> points(static_cast<std::size_t>(count));
  std::vector<t3DPolygon> polygons(static_cast<std::size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    for (int32_t i = 0; i < lines[k]->count; ++i)
      points[k].push_back({lines[k]->points[i][0], lines[k]->points[i][1], lines[k]->points[i][2]});
    polygons[k] = {static_cast<int>(points[k].size()), points[k].data()};
  }
  KDS_Manikin_FreeContourLines(count, &lines);
  // Opened before the face is built, because KV_ContourPlotCreateFace passes on whether an undo
  // record is open.
  KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  long lineObject = 0, faceObject = 0;
  bool linesMade = false, faceMade = false;
  if (polylines) {
    ++g_setCounter;
    long group = 0;
    // Several lines get a group of their own. lineObject is that group, or the single polyline,
    // and stands for the lines in the common group below.
    if (count > 1) {
      long number = g_setCounter;
      if (KV_CreateGeoGroup("CONTOUR_POLYLINES", &number, &group) == 0) {
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
        lineObject = group;
      }
    }
    for (int32_t k = 0; k < count; ++k) {
      char name[48];
      if (count == 1)
        std::snprintf(name, sizeof name, "CONTOUR_POLYLINE_%02d", g_setCounter);
      else
        std::snprintf(name, sizeof name, "CONTOUR_POLYLINE_%02d_%02d", g_setCounter, k + 1);
      kvs_geometry_object r{};
      r.type = GT_POLYLINE;
      r.data.polyline.numOfPoints = polygons[k].numOfPoints;
      // The record gets memory of its own, because DestroyGeoObjCont is called on it below while
      // the vector's points are still needed for the face.
      r.data.polyline.points = static_cast<t3DPoint*>(
          MemAllocF2(sizeof(t3DPoint) * static_cast<std::size_t>(polygons[k].numOfPoints), __FILE__,
                     __LINE__));
      std::memcpy(r.data.polyline.points, polygons[k].points,
                  sizeof(t3DPoint) * static_cast<std::size_t>(polygons[k].numOfPoints));
      long global = 0;
      const int rc = CreateNamed(&r, name, &global);
      DestroyGeoObjCont(&r);
      if (rc) {
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 54, nullptr, MSG_PAR_END);
        // One line that fails does not stop the others, and the face is still attempted.
        continue;
      }
      linesMade = true;
      if (group) JoinGroup(global, group);
      if (count == 1) lineObject = global;
    }
  }
  if (face) {
    CPlanePV plane{};
    if (!SettingsPlane(SettingsOf(w), &plane)) {
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 56, nullptr, MSG_PAR_END);
    } else {
      const int rc =
          KV_ContourPlotCreateFace(count, polygons.data(), &plane, g_faceCounter++, &faceObject);
      // A taken name still counts when a face came out of it, so the identifier is tested as well
      // as the code.
      if ((rc == 0 || rc == KV_GEO_NAME_TAKEN) && faceObject) {
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(faceObject));
        faceMade = true;
      }
    }
  }
  // The common group is made only when both kinds were asked for and at least one polyline and the
  // face exist.
  if (polylines && face && linesMade && faceMade) {
    long group = 0;
    ++g_contourGroup;
    if (KV_CreateGeoGroup("CONTOUR", &g_contourGroup, &group) == 0) {
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
      JoinGroup(lineObject, group);
      JoinGroup(faceObject, group);
      long ids[1] = {group};
      const tIDList list{1, ids};
      // The group goes in through the second list, so the list of single objects stays empty.
      const tGeoIDList none{};
      KV_AddObjectsToEnvironment(&none, &list);
    }
  }
  // No path returns between the opening of the undo step and this line, so the step is closed also
  // after partial failures.
  KV_GeoUndoSetUndo("TX_KV_CreateContourPlotGeo");
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  return 0;
}

// A distance plane does not depend on the geometry, so only workspaces on a named plane are set
// again. It runs at geometry updates, where a vanished plane shows no message; in the connected
// workspace it only changes the buttons.
int KV_WspContourPlotUpdatePlanes() {
  KV_CallFuncForAllWorkspaces(
      [](tWspContext* w, void*) {
        for (auto& s : g_settings)
          if (s.first == w && s.second.kind == 3) SetPlane(w, false);
        return 0;
      },
      nullptr);
  // Redraws once after all planes are set.
  UpdateExistingWorkspaces(2);
  return 0;
}

}  // extern "C"
