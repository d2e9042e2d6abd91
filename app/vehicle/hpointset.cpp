// H-point set-up.
#include "app/vehicle/hpointset.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/optsections.h"
#include "base/baseutils.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsdiagr2d.h"
#include "graphic/kdsmanikin.h"
#include "misc/cfg_handler.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_HPointSetup";
constexpr const char* kModule = "HP";
constexpr const char* kHeader = "HPOINTDATA_VER_1_0";
// Smaller differences between support points or measures count as none; this keeps the divisions
// by those differences away from zero.
constexpr double kEps = 0.001;

// The state shared by the window callbacks, the file and configuration readers and the update
// functions. setup is the working copy that the window edits, kept is the kernel definition last
// read back, and the kernel itself changes in Apply and KV_HPointSetUserDefined.
struct State {
  HPointSetup setup{};
  HPointMeasureTable table{};
  // The measure name of this definition is held in keptMeasure, because ReadKernel frees the
  // kernel's string.
  tSeatDefinition kept{};
  std::string keptMeasure;
  int haveKept = 0;
  // Set when the window is prepared and cleared by KV_HPointForgetWindow. Closing the window only
  // hides it, so updates from the kernel are still followed then.
  int opened = 0;
  // Set while this code writes the definition to the kernel, so that the update functions ignore a
  // change that comes from here.
  int suppressed = 0;
  // An update came while no manikin was active and the window was hidden; the next one with a
  // manikin clears it.
  int missing = 0;
  // A typed value has been accepted since the last load or save. It makes KV_HPointUpdate take the
  // kernel's values even when the kernel definition is the one kept.
  int changed = 0;
  int notApplied = 0;
  int fine = 0;
  // The text put into the status line. It stays from call to call, so a status set without a text
  // names the file or configuration given last.
  char status[51] = "----";
  char directory[256] = "";
  int initialised = 0;
  // The diagram: its workspace on "GB_Diagram.CA_Diagram", the 2D diagram
  // and the colours of the points.
  tWspContext* diagramWsp = nullptr;
  // Created at the first drawing and deleted when its workspace ends or is found to be gone.
  KDS_Diagr2DHandle diagram = nullptr;
  ColorMaterial* green = nullptr;
  ColorMaterial* red = nullptr;
};
State g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

// Gives 0 both when the kernel call fails and when no manikin is active; callers treat the two
// alike.
long ActiveManikin() {
  long id = 0;
  if (KVS_GetActiveManikin(&id) != KVSERR_OK || id <= 0) return 0;
  return id;
}

void Error(long number) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// Both limits belong to the range, and a NaN is outside every range.
bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

void SetName(HPointSetup* s, const char* name) {
  std::snprintf(s->measureName, sizeof s->measureName, "%s", name ? name : "");
}

// Searches by the generic name, which stays the same whatever the menu displays. The pointer leads
// into g.table and holds until the table is built again.
const HPointMeasureEntry* FindMeasure(const char* generic) {
  for (int i = 0; i < g.table.count; ++i)
    if (std::strcmp(g.table.entries[i].generic, generic) == 0) return &g.table.entries[i];
  return nullptr;
}

std::string Text(DM_ID id, int attribute) {
  const char* t = BdmGetStringEx(id, static_cast<DM_Attribute>(attribute), 0, 0);
  return t ? t : "";
}

void ShowNumber(const char* path, double v, bool known = true) {
  char text[32];
  if (known)
    std::snprintf(text, sizeof text, "%7.1f", v);
  else
    std::snprintf(text, sizeof text, "-");
  if (DM_ID id = Obj(path)) BdmSetString(id, DMA_content, 0, text);
}

// Keys of the diagram's elements.
enum { kNormalAxis = 1, kTangentAxis = 2, kSupportLine = 1, kCurrentLine = 2 };
// Axes, lines and markers are counted apart, so the same key may stand for one of each.
enum { kSupport1 = 1, kSupport2 = 2, kCurrentPoint = 3 };

// The two ends of the support line: its intersections with the circle of
// radius 200 about the origin, or, for a constant coordinate, a line along
// the other axis from -200 to 200.  Points are (normal, tangent).  False
// for two equal support points.
bool SupportLine(const HPointSetup& s, float* ends) {
  const double n1 = s.normal1, t1 = s.tangent1, n2 = s.normal2, t2 = s.tangent2;
  if (std::fabs(t1 - t2) < 1e-9 && std::fabs(n1 - n2) < 1e-9) return false;
  double a[2], b[2];
  if (std::fabs(t1 - t2) < 1e-9) {
    // A constant tangent coordinate gives a line across the diagram at that height; the next
    // branch does the same upright for a constant normal coordinate.
    a[0] = -200, a[1] = t1, b[0] = 200, b[1] = t1;
  } else if (std::fabs(n1 - n2) < 1e-9) {
    a[0] = n1, a[1] = -200, b[0] = n1, b[1] = 200;
  } else {
    // With d as the unit direction, a point at distance u along the line lies on the circle when u
    // * u + 2 * p * u + q = 0. For the points (0, 0) and (30, 40), d is (0.6, 0.8), p is 0 and q
    // is -40000, so u is -200 and 200 and the ends are (-120, -160) and (120, 160).
    const double len = std::hypot(n2 - n1, t2 - t1);
    const double d[2] = {(n2 - n1) / len, (t2 - t1) / len};
    const double p = n1 * d[0] + t1 * d[1];
    const double q = n1 * n1 + t1 * t1 - 200.0 * 200.0;
    // Points within 100 on both coordinates lie inside the circle, so the root is real. The lower
    // bound of 0 covers a line that misses the circle, whose two ends then coincide.
    const double root = std::sqrt(std::max(0.0, p * p - q));
    for (int k = 0; k < 2; ++k) {
      const double u = k ? -p + root : -p - root;
      double* e = k ? b : a;
      e[0] = n1 + u * d[0];
      e[1] = t1 + u * d[1];
    }
  }
  ends[0] = static_cast<float>(a[0]), ends[1] = static_cast<float>(a[1]);
  ends[2] = static_cast<float>(b[0]), ends[3] = static_cast<float>(b[1]);
  return true;
}

// The diagram: the normal coordinate across, the tangent coordinate up,
// the support line and points of a depending set-up, the current H-point.
// 0; 0 also while the canvas has no workstation yet; 1 when a part cannot
// be drawn.
// Whether the diagram's workspace still exists (whoever ends every
// workspace ends it too); a lost one is forgotten.
bool DiagramAlive() {
  // The stored pointer is only compared with the live contexts, not followed, since what it points
  // to may already be gone.
  for (tWspContext* c = KV_GetAllExistingWspCntxts(); c; c = c->next)
    if (c == g.diagramWsp) return true;
  g.diagramWsp = nullptr;
  if (g.diagram) KDS_Diagr2D_Delete(&g.diagram);
  g.diagram = nullptr;
  return false;
}

// Draws the current set-up, creating the diagram, the colours and the view at first use. Later
// calls pass the same keys and the same view again, with null for elements that do not apply, so
// it can be called after every change.
int DrawDiagram() {
  if (!g.diagramWsp || !DiagramAlive()) return 0;
  tWspContext* w = g.diagramWsp;
  if (!w->workstation) return 0;
  if (!g.diagram && KDS_Diagr2D_Create(&g.diagram) != 0) return 1;
  if (!g.green) CM_CreateFromRGB(0.0f, 0.7f, 0.0f, &g.green);
  if (!g.red) CM_CreateFromRGB(1.0f, 0.1f, 0.1f, &g.red);
  const HPointSetup& s = g.setup;
  const bool depending = s.valid && !s.isConstant;
  // The largest absolute coordinate among the points shown sets the scale. With 15 as the largest
  // and coarse ticks the axes run from -20 to 20 in steps of 5.
  double h = s.currentValid ? std::max(std::fabs(s.tangent), std::fabs(s.normal)) : 0;
  if (depending)
    for (double v : {s.tangent1, s.tangent2, s.normal1, s.normal2}) h = std::max(h, std::fabs(v));
  double range = 10, step = 2;
  KV_HPointDiagramRange(h, g.fine, &range, &step);
  const float l = static_cast<float>(range);
  const ColorMaterial* grey = CM_GetConstColor(CE_DARK_GREY);
  for (int axisKey : {kNormalAxis, kTangentAxis}) {
    KDS_Diagr2DAxisDef axis{};
    axis.colour = grey;
    axis.type = axisKey == kNormalAxis ? 0 : 2;
    axis.start = -l;
    axis.end = l;
    axis.firstTick = -l;
    axis.lastTick = l;
    axis.tickStep = static_cast<float>(step);
    axis.hideZero = 1;
    axis.label = axisKey == kNormalAxis ? "Nor" : "Tan";
    // Tied to the range, so that the ticks keep the same length on screen at every scale.
    axis.tickLength = l / 40;
    if (KDS_Diagr2D_DrawAxis(g.diagram, axisKey, &axis) != 0) return 1;
  }
  // Two points as normal, tangent, normal, tangent; the line definition refers to this array,
  // which has to exist during the draw call.
  float ends[4];
  if (depending && SupportLine(s, ends)) {
    const KDS_Diagr2DLineDef line{CM_GetConstColor(CE_BLUE), 0, 1.0f, 2, ends};
    if (KDS_Diagr2D_DrawLine(g.diagram, kSupportLine, &line) != 0) return 1;
  } else {
    KDS_Diagr2D_DrawLine(g.diagram, kSupportLine, nullptr);
  }
  // A constant set-up hides both support points. The current point also needs currentValid, as its
  // coordinates may be left over from before the last change.
  const struct {
    int key;
    bool shown;
    double normal, tangent;
    const ColorMaterial* colour;
  } points[] = {{kSupport1, depending, s.normal1, s.tangent1, g.green},
                {kSupport2, depending, s.normal2, s.tangent2, g.green},
                {kCurrentPoint, s.valid && s.currentValid != 0, s.normal, s.tangent, g.red}};
  for (const auto& p : points) {
    if (!p.shown) {
      KDS_Diagr2D_DrawMarker(g.diagram, p.key, nullptr);
      continue;
    }
    const KDS_Diagr2DMarkerDef marker{p.colour, 3, 1.0f, static_cast<float>(p.normal),
                                      static_cast<float>(p.tangent)};
    if (KDS_Diagr2D_DrawMarker(g.diagram, p.key, &marker) != 0) return 1;
  }
  if (s.valid && s.currentValid) {
    const float toCurrent[4] = {0, 0, static_cast<float>(s.normal), static_cast<float>(s.tangent)};
    const KDS_Diagr2DLineDef line{g.red, 0, 1.0f, 2, toCurrent};
    if (KDS_Diagr2D_DrawLine(g.diagram, kCurrentLine, &line) != 0) return 1;
  } else {
    KDS_Diagr2D_DrawLine(g.diagram, kCurrentLine, nullptr);
  }
  // Leaves a margin of 15 percent around the axes and 25 percent on the right: a range of 20 shows
  // -23 to 25 across and -23 to 23 up. A client area without size counts as 1 by 1.
  KDS_ViewData2D view{-1.15f * l,
                      1.25f * l,
                      -1.15f * l,
                      1.15f * l,
                      0,
                      w->clientWidth > 0 ? w->clientWidth : 1,
                      w->clientHeight > 0 ? w->clientHeight : 1};
  // The view is created once and stored in the workspace; afterwards its limits and size are
  // changed in place.
  if (!w->view) {
    KDS_View created = nullptr;
    if (KDS_View_Create(KDS_VIEW_2D, &view, &created) != 0) return 1;
    w->view = created;
    KDS_Workst_View(w->workstation, created);
  } else {
    KDS_View_Change(w->view, KDS_VIEW_2D, &view);
  }
  KDS_Workst_BackgroundColour(w->workstation, CM_GetConstColor(CE_WHITE));
  if (!KDS_Diagr2D_IsDisplayed(g.diagram, w->workstation))
    KDS_Diagr2D_Display(g.diagram, w->workstation);
  KDS_Workst_Update(w->workstation);
  return 0;
}

// The kind and the values in the window.
void ShowSetup() {
  const HPointSetup& s = g.setup;
  auto visible = [](const char* path, bool on) {
    if (DM_ID id = Obj(path)) BdmSetBoolean(id, DMA_visible, 0, on ? 1 : 0);
  };
  visible("GB_ConstHPoint", s.isConstant);
  visible("ST_ConstHPoint", s.isConstant);
  visible("GB_SPoints", !s.isConstant);
  visible("ST_SPoints", !s.isConstant);
  if (DM_ID m = Obj("GB_SetupKind.MT_Measure")) BdmSetBoolean(m, DMA_sensitive, 0, !s.isConstant);
  if (DM_ID r = Obj("GB_SetupKind.RB_Constant")) BdmSetBoolean(r, DMA_active, 0, s.isConstant);
  if (DM_ID r = Obj("GB_SetupKind.RB_Dependent")) BdmSetBoolean(r, DMA_active, 0, !s.isConstant);
  ShowNumber("GB_ConstHPoint.ET_HPTan", s.tangent);
  ShowNumber("GB_ConstHPoint.ET_HPNor", s.normal);
  ShowNumber("GB_SPoints.ET_STan1", s.tangent1);
  ShowNumber("GB_SPoints.ET_SNor1", s.normal1);
  ShowNumber("GB_SPoints.ET_SM1", s.measure1);
  ShowNumber("GB_SPoints.ET_STan2", s.tangent2);
  ShowNumber("GB_SPoints.ET_SNor2", s.normal2);
  ShowNumber("GB_SPoints.ET_SM2", s.measure2);
  // The third row is the point for the manikin's own measure and reads "-" until
  // KV_HPointComputeCurrent has produced it.
  ShowNumber("GB_SPoints.ET_STan3", s.tangent, s.currentValid);
  ShowNumber("GB_SPoints.ET_SNor3", s.normal, s.currentValid);
  ShowNumber("GB_SPoints.ET_SM3", s.measureValue, s.currentValid);
  // The dialog has no scroll bars: the two axis positions are texts.
  if (DM_ID sb = Obj("GB_Diagram.SB_TanAxis"))
    BdmSetString(sb, DMA_text, 0, std::to_string(std::lround(-s.tangent)).c_str());
  if (DM_ID sb = Obj("GB_Diagram.SB_NorAxis"))
    BdmSetString(sb, DMA_text, 0, std::to_string(std::lround(s.normal)).c_str());
  DrawDiagram();
}

// Items follow the order of g.table and count from 1, which KV_HPointMaskDataChanged relies on to
// turn the chosen item back into an entry. The individual name is displayed, while the generic
// name marks the active item.
void FillMeasureMenu() {
  DM_ID menu = Obj("GB_SetupKind.MT_Measure");
  if (!menu) return;
  BdmSetInteger(menu, DMA_itemcount, 0, 0);
  int active = 0;
  for (int i = 0; i < g.table.count; ++i) {
    BdmSetString(menu, DMA_content, static_cast<DM_UInt>(i + 1), g.table.entries[i].individual);
    if (std::strcmp(g.table.entries[i].generic, g.setup.measureName) == 0) active = i + 1;
  }
  if (active) BdmSetInteger(menu, DMA_activeitem, 0, active);
}

// The factor counts for linear coordinates alone, since a constant one does not use it. A missing
// measure equals an empty one.
bool SameDefinition(const tSeatDefinition& a, const tSeatDefinition& b) {
  auto coord = [](const tSeatCoordDefinition& x, const tSeatCoordDefinition& y) {
    if (x.kind != y.kind || x.value != y.value) return false;
    return x.kind != RF_LINEAR || x.factor == y.factor;
  };
  const std::string ma = a.measure ? a.measure : "", mb = b.measure ? b.measure : "";
  return ma == mb && coord(a.tangent, b.tangent) && coord(a.normal, b.normal);
}

// The kernel definition of the active manikin, kept (measure copied).
int ReadKernel(tSeatDefinition* out, std::string* measure) {
  const long man = ActiveManikin();
  if (!man) return 10;
  long type = 0;
  tSeatDefinition d{};
  if (KVS_GetSeatDefinition(man, &type, &d) != KVSERR_OK) return 1;
  *measure = d.measure ? d.measure : "";
  if (d.measure) kvsFreeString(&d.measure);
  *out = d;
  return 0;
}

// Recomputes the current point and brings the window up to date if it is visible. An invalid
// set-up is passed over with 0.
int Refresh() {
  if (!g.setup.valid) return 0;
  if (KV_HPointComputeCurrent(&g.setup) != 0) return 1;
  const DM_ID w = KV_FindObject(kWindow);
  if (w && BdmGetBoolean(w, DMA_visible, 0)) {
    ShowSetup();
    FillMeasureMenu();
  }
  return 0;
}

// Applies the set-up to the active manikin.
int Apply(bool report) {
  g.suppressed = 1;
  tSeatDefinition d{};
  int rc = KV_HPointSetupToKernel(&g.setup, &d);
  const long man = ActiveManikin();
  if (rc == 0 && man) {
    if (KVS_SetSeatDefinition(man, &d) != KVSERR_OK) rc = 1;
    int graph = 0;
    if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
      if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
    UpdateExistingWorkspaces(442);
    if (report) KV_UpdateAnalysis(8650753);
  }
  // The name was allocated by KV_HPointSetupToKernel, so it is freed here whether or not the
  // kernel took the definition.
  StrFreeF2(&d.measure, "hpointset.c", __LINE__);
  if (rc == 0 && man) {
    std::string m;
    // Reads back what the kernel now holds. Without this KV_HPointUpdate would find a definition
    // other than the kept one and overwrite the set-up.
    ReadKernel(&g.kept, &g.keptMeasure);
    g.kept.measure = nullptr;
    g.haveKept = 1;
  }
  if (rc == 0 && report) KV_HPointSetStatus(1, nullptr);
  // Every path comes through here; a return added further up would leave the updates switched off.
  g.suppressed = 0;
  return rc;
}

// Carries out a load or a save once the user has chosen a file. A refused overwrite gives 292
// without a message. Loading fills the set-up and the window but leaves the kernel alone until the
// set-up is applied.
int SelectedFile(const char* path, bool save) {
  if (save && access(path, F_OK) == 0) {
    int answer = 0;
    KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path,
                     MSG_PAR_END);
    if (answer != KV_ANS_YES) return 292;
  }
  int rc = save ? KV_HPointWriteFile(path, &g.setup) : KV_HPointReadFile(path, &g.setup);
  if (rc == 292) return rc;
  if (rc != 0) {
    // A load that cannot open the file returns 13 without a message here; other failures show 318
    // for saving and 317 for loading.
    if (rc != 13 || save) Error(save ? 318 : 317);
    return rc;
  }
  FlnComponents c{};
  std::string name = "???";
  if (FlnSplit(path, &c) == 0) name = std::string("'") + c.fnc_name + "'";
  if (save) {
    g.changed = 0;
    KV_HPointSetStatus(3, name.c_str());
  } else {
    // Reading marks the current point as unknown, so it is computed before the window shows it.
    KV_HPointComputeCurrent(&g.setup);
    ShowSetup();
    g.notApplied = 0;
    g.changed = 0;
    KV_HPointSetStatus(2, name.c_str());
  }
  return 0;
}

}  // namespace

extern "C" {

// Hands out the shared set-up itself, not a copy: what a caller writes through the pointer changes
// the state of the window.
HPointSetup* KV_HPointGetSetup() { return &g.setup; }
HPointMeasureTable* KV_HPointGetMeasureTable() { return &g.table; }

// Leaves valid at 0, which makes KV_HPointInitSetup fetch the definition from the kernel. The
// measures 0 and 2000 lie apart, so an interpolation between them has no zero divisor.
void KV_HPointResetSetup(HPointSetup* s) {
  *s = HPointSetup{};
  s->measure1 = 0;
  s->measure2 = 2000;
  s->measureValue = 0;
  SetName(s, "TU");
}

// Picks the smallest of four ranges that holds h, with a limit belonging to the smaller range: 20
// gives 20, while 20.1 gives 40 with steps of 10, or 5 when fine. Anything above 40 gets 100.
void KV_HPointDiagramRange(double h, int fine, double* range, double* step) {
  if (h <= 10) {
    *range = 10, *step = fine ? 1 : 2;
  } else if (h <= 20) {
    *range = 20, *step = fine ? 2 : 5;
  } else if (h <= 40) {
    *range = 40, *step = fine ? 5 : 10;
  } else {
    *range = 100, *step = fine ? 10 : 25;
  }
}

int KV_HPointBuildMeasureTable() {
  // Invalid from the start, so that after a failure the next user of the table builds it again.
  g.table.valid = 0;
  g.table.count = 0;
  const long man = ActiveManikin();
  tListObject all{}, lead{};
  bool ok = man && KVS_CalcBodyMeasures(man, BMD_ALL_MEASURES, &all.bodyMeasIds) == KVSERR_OK &&
            KVS_GetLeadMeasIds(man, &lead.ids) == KVSERR_OK;
  if (ok) {
    // Lead measures first, then the others in the kernel's order.
    std::vector<int> order;
    // Collects indices into the list of all measures. With the measures 5, 6, 7, 8 and the lead
    // measures 7, 5 the order becomes 2, 0, 1, 3. As the table may fill up below, this also gives
    // the lead measures the first places.
    for (int k = 0; k < lead.ids.count; ++k)
      for (int i = 0; i < all.bodyMeasIds.count; ++i)
        if (all.bodyMeasIds.ids[i] == lead.ids.ids[k]) order.push_back(i);
    for (int i = 0; i < all.bodyMeasIds.count; ++i) {
      bool isLead = false;
      for (int k = 0; k < lead.ids.count; ++k) isLead |= all.bodyMeasIds.ids[i] == lead.ids.ids[k];
      if (!isLead) order.push_back(i);
    }
    for (int i : order) {
      if (g.table.count == HPOINT_MAX_MEASURES) break;
      HPointMeasureEntry& e = g.table.entries[g.table.count];
      e.id = all.bodyMeasIds.ids[i];
      e.value = all.bodyMeasIds.values[i];
      char* generic = nullptr;
      char* individual = nullptr;
      // The generic name is the key for FindMeasure and for the kernel, so an entry without one
      // gives up the whole table. A missing individual name is replaced by the generic one.
      if (KVS_MapId2Name(man, MPM_BODYMEAS, e.id, OF_GENERIC, &generic) != KVSERR_OK || !generic) {
        ok = false;
        break;
      }
      std::snprintf(e.generic, sizeof e.generic, "%s", generic);
      kvsFreeString(&generic);
      if (KVS_MapId2Name(man, MPM_BODYMEAS, e.id, OF_INDIVIDUAL, &individual) == KVSERR_OK &&
          individual && *individual)
        std::snprintf(e.individual, sizeof e.individual, "%s", individual);
      else
        std::memcpy(e.individual, e.generic, sizeof e.generic);
      if (individual) kvsFreeString(&individual);
      // Changes the displayed name only; the generic one has to keep its spelling to be found
      // again.
      for (char* p = e.individual; *p; ++p)
        if (*p == '-') *p = ' ';
      ++g.table.count;
    }
  }
  // Released on failure as well, since the first call may have delivered its list before the
  // second one failed.
  if (all.bodyMeasIds.count > 0) DestroyListObjectCont(&all, LT_BODYMEAS_W_IDS);
  if (lead.ids.count > 0) DestroyListObjectCont(&lead, LT_IDS);
  if (!ok) {
    g.table.count = 0;
    Error(313);
    return 6;
  }
  g.table.valid = 1;
  return 0;
}

// Turns the kernel's definition, one value or a line over a measure for each coordinate, into the
// fields of the window. It notes the definition in g.kept even when s is a copy. An empty measure
// name in the kernel leaves the name in s as it is.
int KV_HPointSetupFromKernel(HPointSetup* s) {
  tSeatDefinition d{};
  std::string measure;
  if (ReadKernel(&d, &measure) != 0) return 1;
  g.kept = d;
  g.keptMeasure = measure;
  g.haveKept = 1;
  if (!measure.empty()) SetName(s, measure.c_str());
  // One linear coordinate is enough to make the set-up a depending one.
  s->isConstant = d.tangent.kind == RF_CONSTANT && d.normal.kind == RF_CONSTANT;
  if (s->isConstant) {
    // The window takes constants from -100 to 100; a kernel value beyond that, say 120, is
    // replaced by 0.
    s->tangent = std::fabs(d.tangent.value) > 100 ? 0 : d.tangent.value;
    s->normal = std::fabs(d.normal.value) > 100 ? 0 : d.normal.value;
  } else {
    if (!g.table.valid && KV_HPointBuildMeasureTable() != 0) return 1;
    const HPointMeasureEntry* e = FindMeasure(s->measureName);
    const double m = e ? e->value : 0;
    // The kernel knows a line but no support points, so two are placed at about half and one and a
    // half times the manikin's measure. For a measure of 1750 they lie at 875 and 2625.
    s->measure1 = std::floor((5 * m + 1) / 10);
    s->measure2 = std::floor(15 * m / 10);
    auto at = [](const tSeatCoordDefinition& c, double v) {
      return c.kind == RF_LINEAR ? c.value + c.factor * v : c.value;
    };
    s->tangent1 = at(d.tangent, s->measure1);
    s->tangent2 = at(d.tangent, s->measure2);
    s->normal1 = at(d.normal, s->measure1);
    s->normal2 = at(d.normal, s->measure2);
    // Preliminary: the first support point stands in until KV_HPointComputeCurrent has found the
    // point for the manikin's measure.
    s->tangent = s->tangent1;
    s->normal = s->normal1;
  }
  s->valid = 1;
  return 0;
}

// Finds the H-point for the active manikin's measure on the line through the support points, along
// with the line's slopes and axis crossings. A constant set-up has its point already and needs
// neither manikin nor table. currentValid is set at the end, so a failure leaves it as it was.
int KV_HPointComputeCurrent(HPointSetup* s) {
  if (s->isConstant) {
    s->currentValid = 1;
    s->normalConstant = s->tangentConstant = 1;
    return 0;
  }
  // The fraction below divides by this difference.
  if (std::fabs(s->measure2 - s->measure1) < kEps) {
    Error(312);
    return 312;
  }
  if (!g.table.valid && KV_HPointBuildMeasureTable() != 0) return 1;
  const HPointMeasureEntry* e = FindMeasure(s->measureName);
  if (!e) return 1;
  const double m = e->value;
  s->measureValue = m;
  // The share of the way from the first support point to the second: a measure of 1750 between 875
  // and 2625 gives 0.5. It is not limited to 0 to 1, so a measure outside the two extends the
  // line.
  const double f = (m - s->measure1) / (s->measure2 - s->measure1);
  const bool normalVaries = std::fabs(s->normal2 - s->normal1) >= kEps;
  const bool tangentVaries = std::fabs(s->tangent2 - s->tangent1) >= kEps;
  s->tangentConstant = s->normalConstant = 0;
  if (normalVaries) {
    if (!tangentVaries) {
      // A constant coordinate leaves no usable slope and no crossing with one axis; these fields
      // are set to 0, and tangentConstant tells that they carry no value.
      s->tangentConstant = 1;
      s->tangentAtNormalZero = s->tangent2;
      s->normalAtTangentZero = s->tangentPerNormal = s->normalPerTangent = 0;
      s->tangent = s->tangent1;
      s->normal = s->normal1 + (s->normal2 - s->normal1) * f;
    } else {
      // For normal 0, tangent 10 and normal 20, tangent 50 the slope is 2 and its inverse 0.5. The
      // line crosses the tangent axis at 50 - 20 * 2 = 10 and the normal axis at 20 - 50 * 0.5 =
      // -5.
      s->tangentPerNormal = (s->tangent1 - s->tangent2) / (s->normal1 - s->normal2);
      s->normalPerTangent = 1 / s->tangentPerNormal;
      s->tangentAtNormalZero = s->tangent2 - s->normal2 * s->tangentPerNormal;
      s->normalAtTangentZero = s->normal2 - s->tangent2 * s->normalPerTangent;
      s->tangent = s->tangent1 + (s->tangent2 - s->tangent1) * f;
      s->normal = s->normal1 + (s->normal2 - s->normal1) * f;
    }
  } else {
    // Neither coordinate varies, so the two support points are the same and define no line.
    if (!tangentVaries) {
      Error(312);
      return 312;
    }
    s->normalConstant = 1;
    s->normalAtTangentZero = s->normal2;
    s->tangentAtNormalZero = s->tangentPerNormal = s->normalPerTangent = 0;
    s->normal = s->normal1;
    s->tangent = s->tangent1 + (s->tangent2 - s->tangent1) * f;
  }
  s->currentValid = 1;
  return 0;
}

// The way back from KV_HPointSetupFromKernel. On success the caller owns out->measure and frees it
// with StrFreeF2; on an error it stays null.
int KV_HPointSetupToKernel(const HPointSetup* s, tSeatDefinition* out) {
  *out = tSeatDefinition{};
  // Turns two support values into a factor and the value at measure 0. With 10 at measure 1000 and
  // 30 at 2000 the factor is 0.02 and the value -10, which gives 20 at 1500.
  auto linear = [s](double a1, double a2, tSeatCoordDefinition* c) {
    c->kind = RF_LINEAR;
    c->factor = (a2 - a1) / (s->measure2 - s->measure1);
    c->value = a1 - s->measure1 * c->factor;
  };
  if (s->isConstant) {
    out->tangent = {RF_CONSTANT, s->tangent, 0};
    out->normal = {RF_CONSTANT, s->normal, 0};
  } else {
    const bool normalVaries = std::fabs(s->normal2 - s->normal1) >= kEps;
    const bool tangentVaries = std::fabs(s->tangent2 - s->tangent1) >= kEps;
    if (!normalVaries && !tangentVaries) {
      Error(312);
      return 312;
    }
    // Has to come before linear, which divides by this difference.
    if (std::fabs(s->measure2 - s->measure1) < kEps) {
      Error(312);
      return 312;
    }
    // A coordinate that does not vary is passed as a constant taken from the current point, so
    // KV_HPointComputeCurrent should have run after the last change to a support point.
    if (!tangentVaries)
      out->tangent = {RF_CONSTANT, s->tangent, 0};
    else
      linear(s->tangent1, s->tangent2, &out->tangent);
    if (!normalVaries)
      out->normal = {RF_CONSTANT, s->normal, 0};
    else
      linear(s->normal1, s->normal2, &out->normal);
  }
  out->measure = StrNewF2(s->measureName, "hpointset.c", __LINE__);
  return 0;
}

// Writes the normal coordinate with its sign turned, and KV_HPointReadText turns it back: a normal
// of 12.5 stands in the file as -12.500000. The order is normal, tangent, then the measure.
// Changing the sign or the order here means changing the reader too.
int KV_HPointWriteText(std::FILE* file, const HPointSetup* s) {
  if (!file || !s) return 3;
  if (!s->valid) {
    std::fprintf(file, "HPOINT_INVALID\n");
    return 0;
  }
  std::fprintf(file, "IsConstant = %s\n", s->isConstant ? "TRUE" : "FALSE");
  if (s->isConstant) {
    // 0 - x, not -x: a normal of 0 is written "0.000000", not "-0.000000".
    std::fprintf(file, "HPoint = %f, %f\n", 0.0 - s->normal, s->tangent);
  } else {
    std::fprintf(file, "Measure = \"%s\"\n", s->measureName);
    std::fprintf(file, "SupportPoint1 = %f, %f, %f\n", 0.0 - s->normal1, s->tangent1, s->measure1);
    std::fprintf(file, "SupportPoint2 = %f, %f, %f\n", 0.0 - s->normal2, s->tangent2, s->measure2);
  }
  return 0;
}

// Reads one set-up from the open configuration scanner, either from a file after its header or
// from a configuration section. It returns 0 or 83, and out is written at the very end, so a
// refused text leaves it as it was.
int KV_HPointReadText(HPointSetup* out) {
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  auto word = [&buffer](const char* w) { return strcasecmp(buffer, w) == 0; };
  // For a number the scanner puts the bytes of a double into the buffer; copying them out avoids
  // reading through a pointer that may not be aligned.
  auto number = [&buffer] {
    double v = 0;
    std::memcpy(&v, buffer, sizeof v);
    return v;
  };
  int t = CFG_GetToken(buffer);
  if (t != CFG_TOKEN_WORD) return 83;
  // An empty section or one marked invalid is accepted and leaves the set-up unchanged.
  if (word("ENDSECTION") || word("INVALID") || word("HPOINT_INVALID")) return 0;
  // An optional name entry in front is skipped; its last call fetches the word that the IsConstant
  // test expects.
  if (word("HPointName")) {
    if (CFG_GetToken(buffer) != CFG_TOKEN_EQUALS || CFG_GetToken(buffer) != CFG_TOKEN_STRING ||
        CFG_GetToken(buffer) != CFG_TOKEN_WORD)
      return 83;
  }
  // The calls run from left to right and stop at the first mismatch, each one replacing the buffer
  // for the test after it.
  if (!word("IsConstant") || CFG_GetToken(buffer) != CFG_TOKEN_EQUALS ||
      CFG_GetToken(buffer) != CFG_TOKEN_WORD || !(word("TRUE") || word("FALSE")))
    return 83;
  // Starts from the present values, so whatever the text does not mention is carried over.
  HPointSetup s = *out;
  s.isConstant = word("TRUE") ? 1 : 0;
  // Counts the entries after IsConstant: a constant set-up takes exactly one and a depending one
  // exactly three.
  int counted = 0;
  // Reads n comma-separated numbers.
  auto numbers = [&](int n, double* v) {
    for (int i = 0; i < n; ++i) {
      if (i > 0 && CFG_GetToken(buffer) != CFG_TOKEN_COMMA) return false;
      if (CFG_GetToken(buffer) != CFG_TOKEN_NUMBER) return false;
      v[i] = number();
    }
    return true;
  };
  for (;;) {
    t = CFG_GetToken(buffer);
    if (t == CFG_TOKEN_EOF) break;
    if (t != CFG_TOKEN_WORD) return 83;
    if (std::strcmp(buffer, "ENDSECTION") == 0) break;
    // Copied because the next token overwrites the buffer.
    const std::string key = buffer;
    if (CFG_GetToken(buffer) != CFG_TOKEN_EQUALS) return 83;
    auto starts = [&key](const char* prefix) {
      return strncasecmp(key.c_str(), prefix, std::strlen(prefix)) == 0;
    };
    double v[3];
    if (strcasecmp(key.c_str(), "SupportPoint1") == 0 ||
        strcasecmp(key.c_str(), "SupportPoint2") == 0) {
      if (!numbers(3, v)) return 83;
      const bool first = key.back() == '1';
      (first ? s.normal1 : s.normal2) = -v[0];
      (first ? s.tangent1 : s.tangent2) = v[1];
      (first ? s.measure1 : s.measure2) = v[2];
      // The first support point also serves as current point until the real one is computed.
      if (first) {
        s.normal = -v[0];
        s.tangent = v[1];
      }
    } else if (starts("Measure")) {
      // A name of 24 characters passes and one of 25 is refused.
      if (CFG_GetToken(buffer) != CFG_TOKEN_STRING || std::strlen(buffer) > 24) return 83;
      SetName(&s, buffer);
    } else if (starts("HPoint")) {
      if (!numbers(2, v)) return 83;
      s.normal = -v[0];
      s.tangent = v[1];
    } else {
      return 83;
    }
    ++counted;
  }
  if (s.isConstant) {
    if (counted != 1) return 83;
    SetName(&s, "TU");
    if (!InRange(s.tangent, -100, 100) || !InRange(s.normal, -100, 100)) return 83;
  } else {
    if (counted != 3) return 83;
    for (double c : {s.tangent1, s.tangent2, s.normal1, s.normal2})
      if (!InRange(c, -100, 100)) return 83;
  }
  s.valid = 1;
  // The current point depends on the active manikin, so it counts as unknown until the caller runs
  // KV_HPointComputeCurrent.
  s.currentValid = 0;
  *out = s;
  return 0;
}

// Writes a temporary file beside the target and renames it at the end, so a failed write leaves an
// existing file as it was. Every failure gives 318.
int KV_HPointWriteFile(const char* path, const HPointSetup* s) {
  if (!path || !s) return 318;
  const std::string temp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 318;
  std::fprintf(f, "%s\n", kHeader);
  KV_HPointWriteText(f, s);
  // The single prints are not tested; the stream keeps an error mark that is looked at here after
  // the flush.
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  // fclose comes first so that the file is closed in every case, and the rename is reached only
  // when all before it has succeeded.
  if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return 318;
  }
  return 0;
}

// Returns 13 when the file cannot be opened and 83 for a wrong header or text. Once the file is
// open every path leads to CFG_CloseFile; keep it so when adding a check.
int KV_HPointReadFile(const char* path, HPointSetup* s) {
  if (!path || CFG_OpenFile(path) != 0) return 13;
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  int rc = 83;
  if (CFG_GetToken(buffer) == CFG_TOKEN_WORD && std::strcmp(buffer, kHeader) == 0)
    rc = KV_HPointReadText(s);
  if (CFG_ScanFailed()) rc = 83;
  CFG_CloseFile();
  return rc;
}

int KV_HPointSectionWriter(std::FILE* file) {
  if (CFG_GetWriteType() == 1 || KV_OptionsAmIExpertUser()) KV_HPointWriteText(file, &g.setup);
  KV_HPointSetStatus(3, "Configuration");
  return 0;
}

// Reads the section into the shared set-up and computes the current point. The kernel is not told;
// that is left to Apply or KV_HPointSetUserDefined.
int KV_HPointSectionReader(int) {
  if (KV_HPointReadText(&g.setup) != 0) return 2;
  KV_HPointComputeCurrent(&g.setup);
  KV_HPointSetStatus(2, "Configuration");
  return 0;
}

int KV_HPointInit() {
  if (!g.initialised) {
    KV_HPointResetSetup(&g.setup);
    g.initialised = 1;
  }
  // The configuration registry keeps its handlers for the process.
  static int registered = 0;
  if (!registered) {
    if (CFG_RegisterCfgHandler("USER_HPOINT_DATA", CFG_KIND_BOTH, KV_HPointSectionWriter,
                               KV_HPointSectionReader) != 0)
      return 23;
    registered = 1;
  }
  // Two separate updates: the first compares the seat definition with the one kept, the second
  // follows a change of the manikin's measures.
  KV_AddUpdateFunction("", 262177, KV_HPointUpdate);
  KV_AddUpdateFunction("", 2, KV_HPointUpdateMeasures);
  return 0;
}

// Prepares and opens the window. Each step needs the one before: the manikin supplies the
// measures, the measures allow the set-up to be derived, and the set-up gives the current point.
int KV_HPointInitSetup() {
  if (!g.initialised) {
    KV_HPointResetSetup(&g.setup);
    g.initialised = 1;
  }
  if (!ActiveManikin()) {
    Error(10);
    return 10;
  }
  if (!g.table.valid && KV_HPointBuildMeasureTable() != 0) return 6;
  // A set-up that is already valid, from a file or the configuration, is kept in preference to the
  // kernel's definition.
  if (!g.setup.valid && KV_HPointSetupFromKernel(&g.setup) != 0) return 1;
  if (int rc = KV_HPointComputeCurrent(&g.setup)) return rc;
  if (!g.opened) {
    g.fine = 0;
    // The number goes into each object's user data and is what KV_HPointMaskDataChanged switches
    // on, so this table and those cases have to agree. The empty path stands for the window
    // itself.
    static const struct {
      const char* path;
      int number;
    } kObjects[] = {{"", 0},
                    {"GB_SPoints.ET_STan1", 1},
                    {"GB_SPoints.ET_SNor1", 2},
                    {"GB_SPoints.ET_SM1", 3},
                    {"GB_SPoints.ET_STan2", 4},
                    {"GB_SPoints.ET_SNor2", 5},
                    {"GB_SPoints.ET_SM2", 6},
                    {"GB_ConstHPoint.ET_HPTan", 7},
                    {"GB_ConstHPoint.ET_HPNor", 8},
                    {"GB_Diagram.SB_TanAxis", 9},
                    {"GB_Diagram.SB_NorAxis", 10},
                    {"GB_Diagram.CA_Diagram", 11},
                    {"GB_SetupKind.RB_Constant", 12},
                    {"GB_SetupKind.RB_Dependent", 13},
                    {"GB_SetupKind.MT_Measure", 14},
                    {"PB_Apply", 15},
                    {"PB_Close", 16},
                    {"PB_Load", 17},
                    {"PB_Save", 18}};
    for (const auto& o : kObjects) {
      const DM_ID id = *o.path ? Obj(o.path) : KV_FindObject(kWindow);
      if (!id) {
        Error(315);
        return 315;
      }
      BdmSetInteger(id, DMA_userdata, 0, o.number);
    }
    FillMeasureMenu();
  }
  g.notApplied = 0;
  g.opened = 1;
  if (DM_ID w = KV_FindObject(kWindow)) {
    // The diagram's canvas gets its workstation as the window shows.
    if (!g.diagramWsp || !DiagramAlive())
      g.diagramWsp = KV_WorkspaceOnCanvas(Obj("GB_Diagram.CA_Diagram"), w);
    DM_OpenWindow(w);
    // Lets the dialog handle events until the canvas has its workstation, 20 rounds at most. If
    // none appears DrawDiagram does nothing and the window works without its diagram.
    for (int k = 0; k < 20 && g.diagramWsp && !g.diagramWsp->workstation; ++k) DM_EventLoop(1);
  }
  ShowSetup();
  return 0;
}

// Handles a change in the window. The object's number selects the field or button; an edit goes
// into g.setup and is then compared with the earlier state to decide what has to be derived or
// computed again. Resizing, Apply, Close, Load and Save return from their own case.
int KV_HPointMaskDataChanged(DM_ID, DM_ID object) {
  if (!object) return 3;
  HPointSetup& s = g.setup;
  const HPointSetup before = s;
  const int number = BdmGetInteger(object, DMA_userdata, 0);
  // Reads one field in full and within its limits. Otherwise it shows message 316 with the letter
  // and the limits, puts the old value back into the field and leaves the target alone.
  auto field = [&](double lo, double hi, const char* letter, double* target) {
    const std::string text = Text(object, DMA_content);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const bool ok = !text.empty() && end && *end == '\0' && std::isfinite(v) && InRange(v, lo, hi);
    if (!ok) {
      KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, 316, nullptr, MSG_PAR_STRING,
                       letter, MSG_PAR_DOUBLE, lo, MSG_PAR_DOUBLE, hi, MSG_PAR_END);
      char shown[32];
      std::snprintf(shown, sizeof shown, "%7.1f", *target);
      BdmSetString(object, DMA_content, 0, shown);
      if (DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_active, 0, 1);
      BdmSetBoolean(object, static_cast<DM_Attribute>(137), 0, 1);
      return false;
    }
    *target = v;
    g.changed = 1;
    return true;
  };
  switch (number) {
    case 0: {
      // The window: fine ticks once it is more than twice its least height.
      const long height = BdmGetInteger(object, DMA_height, 0);
      const long least = BdmGetInteger(object, DMA_minheight, 0);
      g.fine = height > 2 * least ? 1 : 0;
      return DrawDiagram();
    }
    case 1:
      if (!field(-100, 100, "X", &s.tangent1)) return 316;
      break;
    case 4:
      if (!field(-100, 100, "X", &s.tangent2)) return 316;
      break;
    case 7:
      if (!field(-100, 100, "X", &s.tangent)) return 316;
      break;
    case 2:
      if (!field(-100, 100, "Z", &s.normal1)) return 316;
      break;
    case 5:
      if (!field(-100, 100, "Z", &s.normal2)) return 316;
      break;
    case 8:
      if (!field(-100, 100, "Z", &s.normal)) return 316;
      break;
    case 3:
      if (!field(0, 9999, "M", &s.measure1)) return 316;
      break;
    case 6:
      if (!field(0, 9999, "M", &s.measure2)) return 316;
      break;
    case 9:
      // ShowSetup writes the tangent position with its sign turned, so it is turned back here: a
      // tangent of 35 appears as "-35".
      s.tangent = -std::atof(Text(object, DMA_text).c_str());
      break;
    case 10:
      s.normal = std::atof(Text(object, DMA_text).c_str());
      break;
    case 12:
      s.isConstant = 1;
      break;
    case 13:
      s.isConstant = 0;
      break;
    case 14: {
      // Menu items count from 1 and table entries from 0; without a chosen item the index is
      // negative and nothing changes.
      const int index = BdmGetInteger(object, DMA_activeitem, 0) - 1;
      if (index >= 0 && index < g.table.count) SetName(&s, g.table.entries[index].generic);
      break;
    }
    case 15: {
      if (Apply(true) != 0) return 1;
      g.notApplied = 0;
      return 0;
    }
    case 16:
      // Hides the window and gives up the diagram's workspace, while g.opened stays set.
      // KV_HPointInitSetup attaches a new workspace when the window is shown again.
      if (DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 0);
      KV_HPointDiagramEnd();
      g.notApplied = 0;
      return 0;
    case 17:
    case 18: {
      const bool save = number == 18;
      if (!*g.directory) KV_UserProfileDir(g.directory, sizeof g.directory);
      // The plus turns each lambda into a plain function pointer; the two closures have different
      // types, and the conditional would not compile without it.
      auto callback = save ? +[](const char* p) { return KV_HPointFileSelected(p, 1); }
                           : +[](const char* p) { return KV_HPointFileSelected(p, 0); };
      const int rc = KV_FileSelect(save ? "TX_KV_Save" : "TX_KV_Open", "TX_KV_HPoint", 0, 0,
                                   callback, g.directory, sizeof g.directory, nullptr);
      if (rc == 3) {
        KV_MessageModule(save ? kWindow : "W_KV_HPointData", kModule, KV_SEV_ERROR, KV_MB_OK,
                         save ? 24 : 13, nullptr, MSG_PAR_END);
        return save ? 24 : 13;
      }
      return 0;
    }
    default:
      break;
  }
  const bool kindOrMeasure =
      before.isConstant != s.isConstant || std::strcmp(before.measureName, s.measureName) != 0;
  const bool support = before.tangent1 != s.tangent1 || before.tangent2 != s.tangent2 ||
                       before.normal1 != s.normal1 || before.normal2 != s.normal2 ||
                       before.measure1 != s.measure1 || before.measure2 != s.measure2;
  const bool current = before.tangent != s.tangent || before.normal != s.normal;
  if (kindOrMeasure || support || current) g.notApplied = 1;
  if (kindOrMeasure) {
    const int isConstant = s.isConstant;
    const std::string name = s.measureName;
    if (g.haveKept) {
      // A new kind or measure starts again from the kernel's definition, which brings its own kind
      // and measure name; the user's choice is therefore saved and put back afterwards. Working on
      // a copy keeps a failed read from leaving half-derived values in the set-up.
      HPointSetup derived = s;
      if (KV_HPointSetupFromKernel(&derived) != 0) return 1;
      derived.isConstant = isConstant;
      SetName(&derived, name.c_str());
      s = derived;
    }
  }
  // A change of support points, measure or kind moves the current point of a depending set-up. If
  // it cannot be computed the window is left undrawn.
  if (!s.isConstant && (kindOrMeasure || support)) {
    if (KV_HPointComputeCurrent(&s) != 0) {
      g.notApplied = 0;
      return 0;
    }
  }
  ShowSetup();
  return 0;
}

int KV_HPointCanvasFunc(DM_ID, int) { return 0; }

// After this the updates are ignored, and the next KV_HPointInitSetup numbers the window's objects
// anew.
void KV_HPointForgetWindow() {
  KV_HPointDiagramEnd();
  g.opened = 0;
}

void KV_HPointDiagramEnd() {
  // DiagramAlive is asked before the workspace is used, as it may have ended elsewhere. The
  // diagram is taken off the workstation before the workspace goes and deleted after that.
  if (g.diagramWsp && DiagramAlive()) {
    if (g.diagram && g.diagramWsp->workstation)
      KDS_Diagr2D_UnDisplay(g.diagram, g.diagramWsp->workstation);
    KV_WorkspaceOffCanvas(&g.diagramWsp);
  }
  if (g.diagram) KDS_Diagr2D_Delete(&g.diagram);
  g.diagram = nullptr;
  g.diagramWsp = nullptr;
  CM_Destroy(&g.green);
  CM_Destroy(&g.red);
}

tWspContext* KV_HPointDiagramWorkspace() { return g.diagramWsp; }

int KV_HPointFileSelected(const char* path, int save) {
  if (!path) return 3;
  return SelectedFile(path, save != 0);
}

// Shows one of four status texts: 0 not modified, 1 modified, 2 loaded, 3 saved. A null text keeps
// the earlier parameter, so "modified" after a load still names the loaded file. The parameter is
// stored even when the window's objects are not found.
int KV_HPointSetStatus(int kind, const char* text) {
  // The optimal angles own the plain status texts; these are the set-up's.
  static const char* const kTexts[4] = {"TX_KV_HPointStatusNotModified",
                                        "TX_KV_HPointStatusModified", "TX_KV_HPointStatusLoaded",
                                        "TX_KV_HPointStatusSaved"};
  if (kind < 0 || kind > 3) return 3;
  if (text) std::snprintf(g.status, sizeof g.status, "%s", text);
  // In the German dialog (language 0 of the set-up object) the
  // configuration is spelt with "K".
  if (std::strcmp(g.status, "Configuration") == 0)
    if (const DM_ID setup = KV_FindObject("setup"))
      if (BdmGetInteger(setup, DMA_language, 0) == 0) g.status[0] = 'K';
  const DM_ID t = KV_FindObject(kTexts[kind]);
  const DM_ID st = Obj("ST_Status");
  if (!t || !st) return 0;
  // The parameter is replaced in place, so the dialog's text is copied to a local buffer and the
  // original keeps its placeholder.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", Text(t, DMA_text).c_str());
  int size = sizeof buffer;
  MsgReplaceParameter(buffer, &size, MSG_PAR_STRING, g.status, MSG_PAR_END);
  BdmSetString(st, DMA_text, 0, buffer);
  return 0;
}

// Follows changes of the kernel's seat definition made elsewhere. If it equals the kept one and
// nothing has been typed, the set-up stays; otherwise it is derived from the kernel again,
// replacing the values in the window. Without a manikin the window is hidden.
void KV_HPointUpdate(int) {
  if (g.suppressed || !g.opened) return;
  if (!ActiveManikin()) {
    g.missing = 1;
    if (DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 0);
    return;
  }
  tSeatDefinition d{};
  std::string measure;
  if (ReadKernel(&d, &measure) != 0) return;
  // The copies borrow the two strings so that SameDefinition can compare the names. It only reads
  // them, which is why the const_cast does no harm.
  tSeatDefinition a = d, b = g.kept;
  a.measure = const_cast<char*>(measure.c_str());
  b.measure = const_cast<char*>(g.keptMeasure.c_str());
  if (g.haveKept && SameDefinition(a, b) && !g.changed) {
    if (g.missing) Refresh();
    g.missing = 0;
    return;
  }
  g.missing = 0;
  KV_HPointSetupFromKernel(&g.setup);
  Refresh();
}

// Follows changes of body measures. A constant set-up does not depend on them and is passed over.
void KV_HPointUpdateMeasures(int) {
  if (g.suppressed || !g.opened || g.setup.isConstant) return;
  if (!ActiveManikin()) {
    g.missing = 1;
    if (DM_ID w = KV_FindObject(kWindow)) BdmSetBoolean(w, DMA_visible, 0, 0);
    return;
  }
  if (KV_HPointBuildMeasureTable() != 0) {
    Refresh();
    return;
  }
  const HPointMeasureEntry* e = FindMeasure(g.setup.measureName);
  // The new table may lack the chosen measure; the set-up then falls back to "TU", which is looked
  // up in its turn.
  if (!e) SetName(&g.setup, "TU");
  e = FindMeasure(g.setup.measureName);
  // Recomputes when the measure has moved by more than 0.001; a step from 1750 to 1750.0005
  // changes nothing.
  if (e && std::fabs(e->value - g.setup.measureValue) > kEps) {
    g.setup.measureValue = e->value;
    KV_HPointComputeCurrent(&g.setup);
    const DM_ID w = KV_FindObject(kWindow);
    if (w && BdmGetBoolean(w, DMA_visible, 0)) ShowSetup();
  }
  FillMeasureMenu();
}

// Applies the set-up without the status line and the analyses that Apply can serve. The updates
// stay switched off until the window has been refreshed, and the result is 0 in every case.
int KV_HPointSetUserDefined() {
  g.suppressed = 1;
  if (KV_HPointComputeCurrent(&g.setup) == 0) {
    tSeatDefinition d{};
    const long man = ActiveManikin();
    if (man && KV_HPointSetupToKernel(&g.setup, &d) == 0) {
      KVS_SetSeatDefinition(man, &d);
      int graph = 0;
      if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
        if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
      UpdateExistingWorkspaces(442);
    }
    StrFreeF2(&d.measure, "hpointset.c", __LINE__);
  }
  if (g.opened) Refresh();
  g.suppressed = 0;
  return 0;
}

}  // extern "C"
