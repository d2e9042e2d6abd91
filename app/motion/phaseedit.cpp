// The phase editor: speed diagrams of the position trajectories and the
// timing edits on their support points.
#include "app/motion/phaseedit.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/motion/traject.h"
#include "app/toolkit/select.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "geomkvs/konvGOD.h"
#include "graphic/bdm.h"
#include "graphic/kdsdiagr2d.h"
#include "graphic/kdsdiagr2daxis.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"

namespace {

constexpr const char* kWindow = "W_KV_PhaseEdit";
constexpr const char* kModule = "PHE";

struct Diagram {
  // Not owned by the diagram. It becomes null once the trajectory is no longer valid or drawable,
  // and only the next KV_PhaseEditInit sets it again.
  tTrajectory* trajectory = nullptr;
  bool axis = false;
  DM_ID object = 0;
  tWspContext* workspace = nullptr;  // of the diagram's canvas
  KDS_Diagr2DHandle diagram = nullptr;
  int lines = 0;  // lines drawn (speed and support points)
};

// One shared state serves the whole window: KV_PhaseEditInit fills it, the selection callbacks
// find the picked diagram and point through it, and the edit functions change the trajectory and
// redraw. Pointers into the diagrams vector hold only until the next Init or Deinit, which rebuild
// or clear it.
struct State {
  std::vector<Diagram> diagrams;
  // The time range common to all diagrams and the time per unit of window width. Init alone sets
  // them; dt is also the smallest gap PhaseEdit_MoveTo leaves between the points it pushes.
  double start = 0, end = 0, dt = 0;
  // The window height before the diagrams were added; 0 means there is nothing to restore.
  int formerHeight = 0;
  bool registered = false;
  int mode = 0;  // 1 new, 2 move, 3 delete while selecting
};
State g;

// Returns the message number as an int, so that a caller can report and leave in one statement, as
// in "return Error(533)".
int Message(int severity, long number, const char* parameter = nullptr) {
  if (parameter)
    KV_MessageModule(kWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     parameter, MSG_PAR_END);
  else
    KV_MessageModule(kWindow, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}
int Error(long number, const char* parameter = nullptr) {
  return Message(KV_SEV_ERROR, number, parameter);
}

// The support points with a position, as indices into suppPtList.
std::vector<int> Positioned(const tTrajectory* t) {
  std::vector<int> out;
  for (int i = 0; i < t->numSupportPoints; ++i)
    if (t->suppPtList[i].pointUsed) out.push_back(i);
  return out;
}

// The guarded access to a diagram: null for an index out of range, and a trajectory that the
// administration no longer knows is cleared here. Callers therefore test both the diagram and its
// trajectory.
Diagram* At(int k) {
  if (k < 0 || k >= static_cast<int>(g.diagrams.size())) return nullptr;
  Diagram& d = g.diagrams[static_cast<size_t>(k)];
  if (d.trajectory && !KV_TrajAdminTrajValid(d.trajectory)) d.trajectory = nullptr;
  return &d;
}

void DropWorkspace(Diagram& d) {
  if (d.diagram) KDS_Diagr2D_Delete(&d.diagram);
  d.diagram = nullptr;
  KV_WorkspaceOffCanvas(&d.workspace);
}

// The speed over time with a line at each support point with a position,
// the time axis under the last diagram, in the common time range.
int Draw(Diagram& d) {
  // Without a trajectory or a workstation nothing can be drawn. The workstation exists only once
  // the window shows, so Draw may fail before that and succeed on a later call.
  if (!d.trajectory || !d.workspace || !d.workspace->workstation) return 1;
  if (!d.diagram && KDS_Diagr2D_Create(&d.diagram) != 0) return 1;
  const int width = d.workspace->clientWidth > 1 ? d.workspace->clientWidth : 2;
  // One speed sample per pixel of width, between 2 and 2000. Two is the least
  // PhaseEdit_SampleSpeed accepts, since it divides by n - 1.
  const int n = std::min(width, 2000);
  std::vector<double> times(static_cast<size_t>(n)), speeds(static_cast<size_t>(n));
  double vmax = 0;
  if (const int rc = PhaseEdit_SampleSpeed(d.trajectory, n, times.data(), speeds.data(), &vmax))
    return rc;
  std::vector<float> xy;
  for (int k = 0; k < n; ++k) {
    xy.push_back(static_cast<float>(times[static_cast<size_t>(k)]));
    xy.push_back(static_cast<float>(speeds[static_cast<size_t>(k)]));
  }
  // The speed curve takes key 0 and the support point lines take the keys from 1 upwards.
  // PickedLine relies on this numbering to tell a marker from the curve.
  const KDS_Diagr2DLineDef speed{CM_GetColor(static_cast<tColorEnum>(1)), 0, 0.3f, n, xy.data()};
  if (KDS_Diagr2D_DrawLine(d.diagram, 0, &speed) != 0) return 1;
  // The markers of the previous drawing go first, because a deleted support point leaves fewer
  // lines than before and the highest key would otherwise stay on the diagram.
  for (int k = d.lines; k > 0; --k) KDS_Diagr2D_DrawLine(d.diagram, k, nullptr);
  d.lines = 0;
  for (int i : Positioned(d.trajectory)) {
    const float t = static_cast<float>(d.trajectory->suppPtList[i].time);
    const float line[4] = {t, 0.0f, t, static_cast<float>(vmax)};
    const KDS_Diagr2DLineDef mark{CM_GetColor(static_cast<tColorEnum>(1)), 0, 0.3f, 2, line};
    if (KDS_Diagr2D_DrawLine(d.diagram, ++d.lines, &mark) != 0) return 1;
  }
  if (d.axis) {
    // The time axis along the foot of the last diagram, ticks in seconds.
    KDS_Diagr2DAxisDef axis{};
    axis.colour = CM_GetColor(static_cast<tColorEnum>(1));
    axis.type = 0;
    axis.position = 0.0f;
    axis.start = static_cast<float>(g.start);
    axis.end = static_cast<float>(g.end);
    float first = axis.start, last = axis.end, step = 0;
    // When no round tick values can be computed, the axis gets ticks at its two ends only, with a
    // step of 1 for an empty range so that the step is not zero.
    if (KDS_Diagr2D_ComputeAxisValues(axis.start, axis.end, &first, &last, &step) != 0) {
      first = axis.start;
      last = axis.end;
      step = last > first ? last - first : 1.0f;
    }
    axis.firstTick = first;
    axis.lastTick = last;
    axis.tickStep = step;
    axis.decimals = 1;
    axis.label = "s";
    axis.tickLength = static_cast<float>(vmax > 0 ? vmax / 20 : 0.05);
    KDS_Diagr2D_DrawAxis(d.diagram, 0, &axis);
  }
  // The fallbacks of 1 keep the view from collapsing when the range is empty or the trajectory
  // rests. For a range of 0 to 3 s and a top speed of 2, the view spans -0.1 to 3.1 in time and
  // reaches up to 2.1; its foot is at -0.5 with the axis, which needs the room, and at -0.1
  // without.
  const double span = g.end > g.start ? g.end - g.start : 1.0;
  const double top = vmax > 0 ? vmax : 1.0;
  KDS_ViewData2D view{static_cast<float>(g.start - span / 30),
                      static_cast<float>(g.end + span / 30),
                      static_cast<float>(d.axis ? -top / 4 : -top / 20),
                      static_cast<float>(1.05 * top),
                      0,
                      width,
                      d.workspace->clientHeight > 0 ? d.workspace->clientHeight : 1};
  // The view is created on the first drawing and only changed afterwards, so a redraw takes over a
  // new canvas size or top speed without a second view.
  if (!d.workspace->view) {
    KDS_View created = nullptr;
    if (KDS_View_Create(KDS_VIEW_2D, &view, &created) != 0) return 1;
    d.workspace->view = created;
    KDS_Workst_View(d.workspace->workstation, created);
  } else {
    KDS_View_Change(d.workspace->view, KDS_VIEW_2D, &view);
  }
  KDS_Workst_BackgroundColour(d.workspace->workstation,
                              CM_GetConstColor(static_cast<tColorEnum>(0)));
  if (!KDS_Diagr2D_IsDisplayed(d.diagram, d.workspace->workstation))
    KDS_Diagr2D_Display(d.diagram, d.workspace->workstation);
  KDS_Workst_Update(d.workspace->workstation);
  return 0;
}

// The edited trajectory in the editor and the analyses.
void Edited(tTrajectory* t) {
  // Redraws each diagram that shows this trajectory, then passes the change on to the analyses and
  // the trajectory info. PhaseEdit_MoveTo leaves this out, and DragRelease does the passing on
  // once at the end.
  for (Diagram& d : g.diagrams)
    if (d.trajectory == t) Draw(d);
  KV_UpdateAnalysis(16);
  KV_ShowTrajectInfo(t->name);
}

// A point object at the trajectory's position at t, in the curve's group;
// *name the new object's name (StrFreeF2).
int NewPointAt(tTrajectory* t, double time, char** name) {
  double p[3];
  if (KV_TrajAdminEvalAtTime(t, time, p) != 0) return Error(1);
  kvs_geometry_object o{};
  o.type = GT_POINT;
  o.data.point = t3DPoint{p[0], p[1], p[2]};
  long global = 0, local = 0;
  const int rc = KV_UtilCreateGeoObjectOnAnyLayer(&o, t->suppPtLayerIndex, &global, &local);
  DestroyGeoObjCont(&o);
  // A name that is already taken does not count as a failure here; the object is used, and its
  // actual name is read back below.
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return Error(rc);
  int has = 0;
  char* parent = nullptr;
  unsigned long parentId = 0;
  if (const int q = KV_TrajGeoObjectHasParent(t->geomName, &has, &parent, &parentId)) {
    StrFreeF2(&parent, __FILE__, __LINE__);
    return Error(q);
  }
  // Only a curve with a named parent group passes the new point on to that group; otherwise the
  // point stays ungrouped.
  const bool named = has && parent && *parent;
  StrFreeF2(&parent, __FILE__, __LINE__);
  if (named && KGS_InsertGeoObjectIntoGroup(static_cast<unsigned long>(global), parentId, 1) != 0) {
    Error(23);
    return 1;
  }
  if (KGS_GetName(static_cast<unsigned long>(global), name) != 0 || !*name) return Error(23);
  return 0;
}

// The diagram whose workspace the last input came from (-1 none) and the
// time under the pointer there.
int PickedDiagram(double* time) {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0 || !c || !c->workspace) return -1;
  tWspContext* w = KV_WspOfInput(c->workspace);
  for (size_t k = 0; k < g.diagrams.size(); ++k) {
    if (g.diagrams[k].workspace != w || !w->workstation) continue;
    float world[3] = {0, 0, 0};
    const int x = c->workspace->event.x, y = c->workspace->event.y;
    if (x < 0 || y < 0 ||
        KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(x),
                                  static_cast<uint32_t>(y), 0, world) != 0)
      return -1;
    if (time) *time = world[0];
    return static_cast<int>(k);
  }
  return -1;
}

// The picked support point line (from 1 among the positioned ones); 0 none.
int PickedLine(const KDS_InputList* selected, int diagram) {
  if (!selected || diagram < 0) return 0;
  for (const KDS_InputElem* e = selected->first; e; e = e->next)
    if (e->kind == KDS_INPUT_DIAGR2D &&
        e->payload.diagr2d.diagram == g.diagrams[static_cast<size_t>(diagram)].diagram &&
        e->payload.diagr2d.elemKey >= 1 &&
        e->payload.diagr2d.elemKey <=
            static_cast<int>(
                Positioned(g.diagrams[static_cast<size_t>(diagram)].trajectory).size()))
      return e->payload.diagr2d.elemKey;
  return 0;
}

// The lines of every diagram admitted, the selection cursor, the cancel.
void StartSelection(int mode) {
  KV_SelectInit();
  std::vector<KDS_InputObject> filter;
  for (const Diagram& d : g.diagrams)
    if (d.diagram) filter.push_back(KDS_InputObject{KDS_INPUT_DIAGR2D, d.diagram, 1});
  const KDS_InputObjectList list{static_cast<int32_t>(filter.size()), filter.data()};
  KV_SelectSetSelectFilter(&list);
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetCancelFunc([](int) { return KV_PhaseEditSelectStop(); });
  g.mode = mode;
}

int NewPicked(KDS_InputList*) {
  double t = 0;
  const int k = PickedDiagram(&t);
  return k < 0 ? 0 : PhaseEdit_AddAt(k, t);
}

int DeletePicked(KDS_InputList* selected) {
  const int k = PickedDiagram(nullptr);
  const int line = PickedLine(selected, k);
  return line ? PhaseEdit_DeleteAt(k, line) : 0;
}

// The drag of a support point line: each motion moves it, the release ends.
struct Drag {
  int diagram = -1;
  int index = -1;
  tAppCntxtFunc motion = nullptr, release = nullptr;
} g_drag;

int DragMotion(tAppCntxt*) {
  double t = 0;
  // Motion over another diagram or outside the canvases is ignored, and the point stays at its
  // last time until the pointer returns.
  if (g_drag.diagram >= 0 && PickedDiagram(&t) == g_drag.diagram)
    PhaseEdit_MoveTo(g_drag.diagram, g_drag.index, t);
  return 0;
}

int DragRelease(tAppCntxt* c) {
  if (c) {
    // The former handlers must come back before g_drag is reset, since it holds the only copy of
    // them.
    c->motion = g_drag.motion;
    c->releaseLeft = g_drag.release;
  }
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  if (g_drag.diagram >= 0)
    if (tTrajectory* t = g.diagrams[static_cast<size_t>(g_drag.diagram)].trajectory) {
      KV_UpdateAnalysis(16);
      KV_ShowTrajectInfo(t->name);
    }
  g_drag = Drag{};
  return 0;
}

int MovePicked(KDS_InputList* selected) {
  const int k = PickedDiagram(nullptr);
  const int line = PickedLine(selected, k);
  if (!line) return 0;
  const std::vector<int> used = Positioned(g.diagrams[static_cast<size_t>(k)].trajectory);
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0 || !c) return 0;
  g_drag.diagram = k;
  g_drag.index = used[static_cast<size_t>(line - 1)];
  g_drag.motion = c->motion;
  g_drag.release = c->releaseLeft;
  c->motion = DragMotion;
  c->releaseLeft = DragRelease;
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(4, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  return 0;
}

}  // namespace

extern "C" {

// Samples the speed at n evenly spaced times from the first to the last break: for a polyline from
// the differences between its points, for a curve from its derivative. Returns 0, 1 for bad
// arguments or a failed evaluation, 8 without memory and 23 for geometry that does not fit.
int PhaseEdit_SampleSpeed(const tTrajectory* t, int n, double* times, double* speeds,
                          double* maximum) {
  if (!t || n < 2 || !times || !speeds || !maximum) return 1;
  kvs_geometry_object render{};
  if (KV_TrajAdminGetRender(t, &render) != 0) {
    DestroyGeoObjCont(&render);
    return 1;
  }
  const std::vector<int> used = Positioned(t);
  std::vector<double> breaks;
  for (int i : used) breaks.push_back(t->suppPtList[i].time);
  *maximum = 0;
  int rc = 0;
  if (render.type == GT_POLYLINE) {
    const tPolyline& l = render.data.polyline;
    const int m = l.numOfPoints;
    // Vertex k of the polyline is passed at the time of the k-th positioned support point, so
    // there must be at least as many times as vertices.
    if (m < 2 || static_cast<int>(breaks.size()) < m) rc = 23;
    for (int k = 0; rc == 0 && k < n; ++k) {
      const double x = breaks[0] + (breaks[static_cast<size_t>(m - 1)] - breaks[0]) * k / (n - 1);
      // Finds the segment containing x; a sample exactly on a break counts to the earlier segment.
      // With breaks at 0, 1 and 3 and n = 4, the samples 0, 1, 2 and 3 fall into segments 0, 0, 1
      // and 1.
      int s = 0;
      while (s < m - 2 && x > breaks[static_cast<size_t>(s + 1)]) ++s;
      const double d = breaks[static_cast<size_t>(s + 1)] - breaks[static_cast<size_t>(s)];
      const t3DPoint &a = l.points[s], &b = l.points[s + 1];
      const double v[3] = {(b.x - a.x) / d, (b.y - a.y) / d, (b.z - a.z) / d};
      times[k] = x;
      speeds[k] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
  } else {
    kvs_geometry_object poly{};
    // Points either at the rendered object or at the converted one, so both must stay alive until
    // the sampling is done.
    const kvs_geometry_object* curve = &render;
    if (render.type == GT_BSPLINE_CURVE) {
      if (konvGeoObjDataC(&render, GT_POLYNOMIAL_CURVE, &poly) != 0) rc = 23;
      curve = &poly;
    } else if (render.type != GT_POLYNOMIAL_CURVE) {
      rc = 23;
    }
    // The derivative: order g - 1 with coefficients j c(j) / dt.
    kvs_geometry_object deriv{};
    if (rc == 0) {
      const tPolyCurve& c = curve->data.polyCurve;
      tPolyCurve& d = deriv.data.polyCurve;
      deriv.type = GT_POLYNOMIAL_CURVE;
      d.polyType = BT_POLYNOMIAL;
      d.numOfSegments = c.numOfSegments;
      d.limits = static_cast<double*>(MemAllocF2(
          sizeof(double) * static_cast<size_t>(c.numOfSegments + 1), __FILE__, __LINE__));
      d.segments = static_cast<tPolyCurveSegment*>(MemAlloc0F2(
          sizeof(tPolyCurveSegment) * static_cast<size_t>(c.numOfSegments), __FILE__, __LINE__));
      if (!d.limits || !d.segments) rc = 8;
      for (int s = 0; rc == 0 && s <= c.numOfSegments; ++s) d.limits[s] = c.limits[s];
      for (int s = 0; rc == 0 && s < c.numOfSegments; ++s) {
        const tPolyCurveSegment& a = c.segments[s];
        tPolyCurveSegment& b = d.segments[s];
        // Each segment's polynomial runs over a local parameter from 0 to 1, so the derivative
        // with respect to time needs the division by the segment's length. For 3u + 4u² over 2 s
        // the coefficients become 1.5 and 4.
        const double len = c.limits[s + 1] - c.limits[s];
        b.order = a.order > 1 ? a.order - 1 : 1;
        b.weights = static_cast<tCoefficient*>(
            MemAlloc0F2(sizeof(tCoefficient) * static_cast<size_t>(b.order), __FILE__, __LINE__));
        if (!b.weights) {
          rc = 8;
          break;
        }
        if (a.order <= 2) continue;  // a resting segment
        for (int j = 1; j < a.order; ++j)
          b.weights[j - 1] = tCoefficient{j * a.weights[j].u / len, j * a.weights[j].v / len,
                                          j * a.weights[j].w / len};
      }
      const double first = rc == 0 ? c.limits[0] : 0,
                   last = rc == 0 ? c.limits[c.numOfSegments] : 0;
      for (int k = 0; rc == 0 && k < n; ++k) {
        const double x = first + (last - first) * k / (n - 1);
        t3DPoint v{};
        if (EvalPolyCurve(&deriv, x, &v) != 0) {
          rc = 1;
          break;
        }
        times[k] = x;
        speeds[k] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      }
    }
    DestroyGeoObjCont(&deriv);
    DestroyGeoObjCont(&poly);
  }
  DestroyGeoObjCont(&render);
  if (rc) return rc;
  // The maximum is taken from the samples, so a peak between two of them shows slightly too low.
  for (int k = 0; k < n; ++k)
    if (speeds[k] > *maximum) *maximum = speeds[k];
  return 0;
}

int PhaseEdit_Range(double* start, double* end, double* timePerPixel) {
  if (start) *start = g.start;
  if (end) *end = g.end;
  if (timePerPixel) *timePerPixel = g.dt;
  return 0;
}

int PhaseEdit_DiagramCount(int* scrolls) {
  const int n = static_cast<int>(g.diagrams.size());
  if (scrolls) *scrolls = n >= PHASEEDIT_MAX_SHOWN ? 1 : 0;
  return n;
}

tTrajectory* PhaseEdit_Trajectory(int k) {
  Diagram* d = At(k);
  return d ? d->trajectory : nullptr;
}

tWspContext* PhaseEdit_Workspace(int k) {
  Diagram* d = At(k);
  return d ? d->workspace : nullptr;
}

int KV_PhaseEditInit(void) {
  if (!g.registered) {
    KV_AddUpdateFunction(kWindow, 16, KV_PhaseEditUpdate);
    g.registered = true;
  }
  // Clears the diagrams of an earlier opening and restores the height first; otherwise the window
  // would grow with each opening and the old canvases would remain.
  KV_PhaseEditDeinit();
  int count = 0;
  tTrajectory** all = nullptr;
  if (KV_TrajAdminGetAllTrajectories(&count, &all, 5) != 0) return Error(135);
  if (count == 0) {
    MemFreeF2(&all, __FILE__, __LINE__);
    return Error(533);
  }
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(Positioned(all[i]).size()) > PHASEEDIT_MAX_POINTS) {
      MemFreeF2(&all, __FILE__, __LINE__);
      return Error(527, "50");
    }
  DM_ID window = KV_FindObject(kWindow), group = KV_FindObject("W_KV_PhaseEdit.GB_PhaseEdit"),
        model = KV_FindObject("M_PhaseCanvas");
  const int width = window ? BdmGetInteger(window, DMA_width, 0) : 0;
  // Start values beyond the expected times, so that the first drawable trajectory replaces both in
  // the minimum and maximum below.
  g.start = 100000;
  g.end = -100000;
  for (int i = 0; i < count; ++i) {
    tTrajectory* t = all[i];
    if (!KV_TrajAdminTrajectoryIsDrawable(t)) continue;
    Diagram d;
    d.trajectory = t;
    if (model && group) {
      d.object = DM_CreateObject(model, group, 0);
      if (d.object) {
        BdmSetInteger(d.object, DMA_width, 0, width > 2 ? width - 2 : width);
        BdmSetInteger(d.object, DMA_height, 0, 3);
        // Each diagram takes 3 units of height in the group. Two diagrams sit at 0 and 3, and the
        // group's virtual height becomes 7.
        BdmSetInteger(d.object, DMA_ytop, 0, 3 * static_cast<int>(g.diagrams.size()));
        if (DM_ID text = DM_PathToID(d.object, "ST_Description"))
          BdmSetString(text, DMA_text, 0, t->name ? t->name : "");
        d.workspace = KV_WorkspaceOnCanvas(DM_PathToID(d.object, "C_PhaseDiagram"), window);
      }
    }
    const std::vector<int> used = Positioned(t);
    g.start = std::min(g.start, t->suppPtList[used.front()].time);
    g.end = std::max(g.end, t->suppPtList[used.back()].time);
    g.diagrams.push_back(d);
  }
  // Frees the array only; the trajectories in it belong to the administration, and the diagrams go
  // on pointing to them.
  MemFreeF2(&all, __FILE__, __LINE__);
  // Only now is it known which diagram is last, as trajectories that cannot be drawn were skipped.
  if (!g.diagrams.empty()) g.diagrams.back().axis = true;
  g.dt = width > 0 ? (g.end - g.start) / width : 0;
  if (g.diagrams.empty()) return 194;
  const int n = static_cast<int>(g.diagrams.size());
  const int shown = n < PHASEEDIT_MAX_SHOWN ? n : PHASEEDIT_MAX_SHOWN;
  if (group) {
    if (DM_Attribute a = KV_GetUserAttribute(".vheight")) BdmSetInteger(group, a, 0, 3 * n + 1);
    if (DM_Attribute a = KV_GetUserAttribute(".vsb_visible"))
      BdmSetBoolean(group, a, 0, n >= PHASEEDIT_MAX_SHOWN ? 1 : 0);
  }
  if (window) {
    g.formerHeight = BdmGetInteger(window, DMA_height, 0);
    BdmSetInteger(window, DMA_height, 0, g.formerHeight + 3 * shown);
    DM_OpenWindow(window);
    // The canvases get their workstations as the window shows.
    for (int k = 0; k < 20; ++k) DM_EventLoop(1);
  }
  // Must follow the event loop above, because Draw gives up on a canvas without a workstation.
  for (Diagram& d : g.diagrams) Draw(d);
  // The trajectory editor is locked while this window is open, and KV_PhaseEditClose unlocks it.
  if (DM_ID editor = KV_FindObject("W_KV_TrajectoryEditor"))
    BdmSetBoolean(editor, DMA_sensitive, 0, 0);
  return 0;
}

// The workspace is dropped before its dialog object is destroyed, since the canvas is a child of
// that object. A second call does nothing, as the list is empty and the former height is 0.
int KV_PhaseEditDeinit(void) {
  for (Diagram& d : g.diagrams) {
    DropWorkspace(d);
    if (d.object) DM_Destroy(d.object, 0);
  }
  g.diagrams.clear();
  DM_ID window = KV_FindObject(kWindow);
  if (window && g.formerHeight > 0) BdmSetInteger(window, DMA_height, 0, g.formerHeight);
  g.formerHeight = 0;
  return 0;
}

int KV_PhaseEditClose(void) {
  // A running selection ends first, because its callbacks refer to the diagrams that are removed
  // next.
  if (g.mode) KV_PhaseEditSelectStop();
  KV_PhaseEditDeinit();
  if (DM_ID window = KV_FindObject(kWindow)) DM_CloseWindow(window);
  if (DM_ID editor = KV_FindObject("W_KV_TrajectoryEditor"))
    BdmSetBoolean(editor, DMA_sensitive, 0, 1);
  BdmUpdateScreen(KV_GetDialogID());
  return 0;
}

void KV_PhaseEditUpdate(int) {
  for (size_t k = 0; k < g.diagrams.size(); ++k) {
    Diagram* d = At(static_cast<int>(k));
    if (!d->trajectory || !KV_TrajAdminTrajectoryIsDrawable(d->trajectory)) {
      // The diagram is greyed and stays in the list, so the indices of the others do not shift.
      d->trajectory = nullptr;
      if (d->object) BdmSetBoolean(d->object, DMA_sensitive, 0, 0);
      continue;
    }
    Draw(*d);
  }
}

int KV_PhaseEditNewSupportPoint(void) {
  StartSelection(1);
  KV_SelectSetWorkFunc(NewPicked);
  return 0;
}
int KV_PhaseEditModifySupportPoint(void) {
  StartSelection(2);
  KV_SelectSetMoveFunc(MovePicked);
  return 0;
}
int KV_PhaseEditDeleteSupportPoint(void) {
  StartSelection(3);
  KV_SelectSetWorkFunc(DeletePicked);
  return 0;
}

// Runs the handler of a mode directly. A mode other than 1 or 2 counts as deleting.
int PhaseEdit_Picked(int mode, KDS_InputList* selected) {
  return mode == 1   ? NewPicked(selected)
         : mode == 2 ? MovePicked(selected)
                     : DeletePicked(selected);
}

int KV_PhaseEditSelectStop(void) {
  g.mode = 0;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetMoveFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  DM_Value result{};
  result.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), "PhaseEditMaskInit", 0, nullptr, &result)) {
    DM_ErrorCode codes[16];
    // When the dialog rule cannot be called, the queued errors are read out until none is left, so
    // that they do not turn up at a later, unrelated query.
    while (DM_QueryError(codes, 16, 0)) {
    }
  }
  return 0;
}

int PhaseEdit_AddAt(int diagram, double time) {
  Diagram* d = At(diagram);
  if (!d || !d->trajectory) return 1;
  tTrajectory* t = d->trajectory;
  const std::vector<int> used = Positioned(t);
  // A new point must lie between the first and last positioned points, as the trajectory has no
  // position to evaluate outside them.
  if (used.empty() || time < t->suppPtList[used.front()].time ||
      time > t->suppPtList[used.back()].time)
    return Error(193);
  for (int i = 0; i < t->numSupportPoints; ++i) {
    tSupportPoint& s = t->suppPtList[i];
    // Within 0.001 of an existing entry no second one is made. If that entry has a position
    // already, the user is told; if it has only a direction, it receives the position, keeps its
    // time and moves from the direction-only count to the 6D count.
    if (std::fabs(s.time - time) >= 0.001) continue;
    if (s.pointUsed) return Message(KV_SEV_INFO, 38), 1;
    char* name = nullptr;
    if (const int rc = NewPointAt(t, time, &name)) return rc;
    s.name = name;
    s.pointUsed = 1;
    --t->numSupportPoints3DOri;
    ++t->numSupportPoints6D;
    Edited(t);
    return 0;
  }
  char* name = nullptr;
  if (const int rc = NewPointAt(t, time, &name)) return rc;
  auto* list = static_cast<tSupportPoint*>(MemAlloc0F2(
      sizeof(tSupportPoint) * static_cast<size_t>(t->numSupportPoints + 1), __FILE__, __LINE__));
  if (!list) {
    StrFreeF2(&name, __FILE__, __LINE__);
    return Error(8);
  }
  // The new entry goes before the first one that is not earlier, which keeps the list sorted by
  // time. For times 0, 1 and 3 and a new time of 2, at is 2: two entries are copied before it and
  // one after.
  int at = 0;
  while (at < t->numSupportPoints && t->suppPtList[at].time < time) ++at;
  std::memcpy(list, t->suppPtList, sizeof(tSupportPoint) * static_cast<size_t>(at));
  std::memcpy(list + at + 1, t->suppPtList + at,
              sizeof(tSupportPoint) * static_cast<size_t>(t->numSupportPoints - at));
  list[at].time = time;
  list[at].name = name;
  list[at].pointUsed = 1;
  // Only the array is freed. The entries were copied bytewise, so their names now belong to the
  // new list.
  MemFreeF2(&t->suppPtList, __FILE__, __LINE__);
  t->suppPtList = list;
  ++t->numSupportPoints;
  ++t->numSupportPoints3DPos;
  if (!(t->type & 1)) t->type |= 1;
  Edited(t);
  return 0;
}

int PhaseEdit_MoveTo(int diagram, int m, double x) {
  Diagram* d = At(diagram);
  if (!d || !d->trajectory) return 1;
  tTrajectory* t = d->trajectory;
  const std::vector<int> used = Positioned(t);
  if (used.empty() || m < 0 || m >= t->numSupportPoints) return 1;
  const int f = used.front(), l = used.back();
  // The limits leave room for the other points, each dt apart. With a range of 0 to 10, dt = 0.1,
  // m = 2 and l = 5, x is held between 0.2 and 9.7.
  const double lo = g.start + m * g.dt, hi = g.end - (l - m) * g.dt;
  if (x < lo) x = lo;
  if (x > hi) x = hi;
  if (x < t->suppPtList[m].time) {
    // Earlier points in the way are pushed ahead at a spacing of dt, and the loop stops at the
    // first one that is far enough off. For times 0, 1 and 1.5 with dt = 0.1, moving the last to
    // 0.95 puts the middle one at 0.85 and leaves 0. Entries with only a direction are pushed too.
    for (int i = 0; m - i >= f && x - i * g.dt < t->suppPtList[m - i].time; ++i)
      t->suppPtList[m - i].time = x - i * g.dt;
  } else if (x > t->suppPtList[m].time) {
    for (int i = 0; m + i <= l && x + i * g.dt > t->suppPtList[m + i].time; ++i)
      t->suppPtList[m + i].time = x + i * g.dt;
  }
  Draw(*d);
  return 0;
}

int PhaseEdit_DeleteAt(int diagram, int position) {
  Diagram* d = At(diagram);
  if (!d || !d->trajectory) return 1;
  tTrajectory* t = d->trajectory;
  const std::vector<int> used = Positioned(t);
  // The position counts from 1 among the positioned points, as the line keys do. The first and
  // last are refused, so the trajectory keeps its ends and the common time range stays true.
  if (position <= 1 || position >= static_cast<int>(used.size())) return Error(523);
  const int k = used[static_cast<size_t>(position - 1)];
  // The entry is copied out because its name is still needed after the old array is freed: first
  // to ungroup the point object, then to be freed itself.
  tSupportPoint gone = t->suppPtList[k];
  auto* list = static_cast<tSupportPoint*>(MemAlloc0F2(
      sizeof(tSupportPoint) * static_cast<size_t>(t->numSupportPoints - 1), __FILE__, __LINE__));
  if (!list) return Error(8);
  std::memcpy(list, t->suppPtList, sizeof(tSupportPoint) * static_cast<size_t>(k));
  std::memcpy(list + k, t->suppPtList + k + 1,
              sizeof(tSupportPoint) * static_cast<size_t>(t->numSupportPoints - k - 1));
  MemFreeF2(&t->suppPtList, __FILE__, __LINE__);
  t->suppPtList = list;
  KV_PhaseEditUngroupGeoObject(gone.name);
  StrFreeF2(&gone.name, __FILE__, __LINE__);
  --t->numSupportPoints;
  // The whole entry goes, including its directions, so the count that drops depends on whether it
  // had any.
  if (gone.specifiedDirections)
    --t->numSupportPoints6D;
  else
    --t->numSupportPoints3DPos;
  Edited(t);
  return 0;
}

}  // extern "C"
