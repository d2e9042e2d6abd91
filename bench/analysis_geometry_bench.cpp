// Geometry from analyses on the standard Man: the kernel's three vision
// circles as circles and as cones, and the face of the contour at hip
// height; beside the bare calls they make (the vision circles and the cone
// surfaces built and stored without groups, undo or display; the contour
// lines turned into curves and stored).  Run with
// KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/analysis/contourplot.h"
#include "app/analysis/visfield.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoundo.h"
#include "app/shell/manikincreate.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "graphic/bdm.h"
#include "graphic/kdscontour.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"
#include "platform/dialog/dm.h"

namespace {

long g_man = 0;
tWspContext* g_workspace = nullptr;

void Scene() {
  static const bool ready = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    // The workspace window comes from the GUI tests' own dialog, its canvas
    // drawn by the workspace function.
    DM_ID dialog = 0;
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    if (!DM_Initialize(nullptr, nullptr, 0) || !DM_BindFunctions(kCanvas, 1, 0, 0, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        !(dialog = DM_LoadDialog((root + "/app/tests/shell_fixture.dlg").c_str(), 0)) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0 ||
        KV_InitUndoRedo(5, nullptr, nullptr) != 0 ||
        KV_WorkspaceCreate(dialog, 0, 0, &g_workspace) != 0 || !g_workspace->workstation)
      std::abort();
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams typology{};
    typology.mode = MDT_TYPOLOGY;
    typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    typology.typologyCorpulence = TC_MEDIUM_WAIST;
    typology.typologyProportion = TP_MEDIUM_TORSO;
    typology.ageGroup = AGE_ALL;
    typology.nation = NATION_USA;
    typology.accelerationYear = 2012;
    if (KV_CreateManikin("Man", &definition, &typology, "", &g_man) != 0) std::abort();
    // The contour plane at hip height in the workspace.
    if (KV_WspContourPlotInit(g_workspace->input.canvas) != 0) std::abort();
    BdmSetString(KV_FindObject("W_KV_ManikinContourPlot.GB_ContourPlot.GB_Plane.ET_zDistance"),
                 DMA_content, 0, "950");
    if (KV_WspContourPlotApply(0) != 0) std::abort();
    return true;
  }();
  (void)ready;
}

void VisionCircles(benchmark::State& state) {
  Scene();
  for (auto _ : state)
    if (KV_ComputeVisualField() != 0) std::abort();
}
BENCHMARK(VisionCircles)->Unit(benchmark::kMillisecond);

void VisionCones(benchmark::State& state) {
  Scene();
  for (auto _ : state)
    if (KV_CreateVisualFieldGeometry() != 0) std::abort();
}
BENCHMARK(VisionCones)->Unit(benchmark::kMillisecond);

// The circles' and the cones' own work: the kernel's circles, the apex, the
// three surfaces built and stored.
void BareVisionCones(benchmark::State& state) {
  Scene();
  long apexId = -1;
  if (KVS_MapName2Id(g_man, MPM_BODYPOINT, "GAUM", &apexId) != KVSERR_OK) std::abort();
  for (auto _ : state) {
    long eye = 0;
    tVisCircles c{};
    t3DPoint apex{};
    if (KVS_GetCurVisCircles(g_man, &eye, &c) != KVSERR_OK ||
        KVS_GetBodyPointCoords(g_man, apexId, &apex) != KVSERR_OK)
      std::abort();
    for (int i = 0; i < 3; ++i) {
      kvs_geometry_object s{};
      if (KV_VisualFieldConeSurface(&apex, &c.normal, &c.centre, c.radius[i], &s) != 0)
        std::abort();
      unsigned long local = 0, global = 0;
      long changed = 0;
      char* name = nullptr;
      if (KGS_Create(GT_BSPLINE_SURFACE, 0, "", &changed, &local, &global, &name) != 0 ||
          KGS_SetData(global, &s) != 0)
        std::abort();
      StrFreeF2(&name, __FILE__, __LINE__);
      DestroyGeoObjCont(&s);
    }
  }
}
BENCHMARK(BareVisionCones)->Unit(benchmark::kMillisecond);

// The contour of the standard Man at hip height (the display's own
// computation, which builds the skin it cuts).
std::vector<std::vector<t3DPoint>> ContourLines() {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(g_man), &graph) != 0) std::abort();
  void* record = KV_DisplayManikinRecord(graph);
  const KDS_ContourPlane plane{1, {0, 0, 1}, 950};
  int32_t count = 0;
  KDS_ContourLine** lines = nullptr;
  if (KDS_Manikins_GetContourLine(&plane, &record, 1, &count, &lines) != 0 || count < 1)
    std::abort();
  std::vector<std::vector<t3DPoint>> out(static_cast<std::size_t>(count));
  for (int32_t k = 0; k < count; ++k)
    for (int32_t i = 0; i < lines[k]->count; ++i)
      out[k].push_back({lines[k]->points[i][0], lines[k]->points[i][1], lines[k]->points[i][2]});
  KDS_Manikin_FreeContourLines(count, &lines);
  return out;
}

// The contour's face as the contour plot builds it (outer boundary, holes,
// curves on the plane).
void ContourFace(benchmark::State& state) {
  Scene();
  std::vector<std::vector<t3DPoint>> lines = ContourLines();
  std::vector<t3DPolygon> polygons;
  for (auto& l : lines) polygons.push_back({static_cast<int>(l.size()), l.data()});
  const CPlanePV plane{{0, 0, 950}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int counter = 1;
  for (auto _ : state) {
    long face = 0;
    const int rc = KV_ContourPlotCreateFace(static_cast<int>(polygons.size()), polygons.data(),
                                            &plane, counter++ % 99, &face);
    if (rc != 0 && rc != 1102) std::abort();
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(ContourFace)->Unit(benchmark::kMillisecond);

// The bare curve-library and store calls: each line made a curve of order 2
// and stored with a polyline of its points.
void BareContourCurves(benchmark::State& state) {
  Scene();
  const std::vector<std::vector<t3DPoint>> lines = ContourLines();
  for (auto _ : state) {
    for (const auto& points : lines) {
      const t3DPolygon polygon{static_cast<int>(points.size()),
                               const_cast<t3DPoint*>(points.data())};
      kvs_geometry_object curve{}, line{};
      curve.type = GT_BSPLINE_CURVE;
      line.type = GT_POLYLINE;
      line.data.polyline = {
          polygon.numOfPoints,
          static_cast<t3DPoint*>(MemAllocF2(sizeof(t3DPoint) * points.size(), __FILE__, __LINE__))};
      std::memcpy(line.data.polyline.points, points.data(), sizeof(t3DPoint) * points.size());
      if (KGSU_CreateBSplineCurveFromPolygonOrd2(&polygon, &curve.data.bsplineCurve) != 0)
        std::abort();
      for (kvs_geometry_object* r : {&curve, &line}) {
        unsigned long local = 0, global = 0;
        long changed = 0;
        char* name = nullptr;
        if (KGS_Create(r->type, 0, "", &changed, &local, &global, &name) != 0 ||
            KGS_SetData(global, r) != 0)
          std::abort();
        StrFreeF2(&name, __FILE__, __LINE__);
        DestroyGeoObjCont(r);
      }
    }
  }
}
BENCHMARK(BareContourCurves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
