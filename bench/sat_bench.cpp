// SAT text of the modeller layer beside Open CASCADE's BRep text: saving and
// restoring 10,000 mixed objects (4,000 points, 3,000 circular arcs, 2,900
// B-spline surfaces of 10 x 10 poles and 100 triangle meshes of 968
// triangles, a 22 x 22 grid), in MB/s and objects/s.  Open CASCADE holds a
// mesh as a compound of planar triangular faces (its triangulation header is
// not usable from the Debian package).
#include <benchmark/benchmark.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "geom/trianglemesh.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/savres.h"

namespace {

const int kPoints = 4000, kArcs = 3000, kSurfaces = 2900, kMeshes = 100;
const int kObjects = kPoints + kArcs + kSurfaces + kMeshes;

Handle(Geom_BSplineSurface) Surface(int k) {
  TColgp_Array2OfPnt poles(1, 10, 1, 10);
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 10; ++j) poles(i, j) = gp_Pnt(i, j, std::sin(0.1 * (i + j + k)));
  TColStd_Array1OfReal knots(1, 8);
  TColStd_Array1OfInteger mults(1, 8);
  for (int i = 1; i <= 8; ++i) {
    knots(i) = i - 1.0;
    mults(i) = (i == 1 || i == 8) ? 4 : 1;
  }
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// The mesh grid: (n + 1) x (n + 1) vertices, 2 n n triangles.
const int kGrid = 22;  // 2 * 22 * 22 = 968, close to 1,000 triangles

struct Scene {
  ENTITY_LIST ours;
  TopoDS_Compound theirs;
};

Scene& TheScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    TopoDS_Builder builder;
    builder.MakeCompound(s->theirs);
    for (int i = 0; i < kPoints; ++i) {
      const double x = i * 0.001, y = std::cos(i), z = 1.0 / (i + 1);
      s->ours.add(new APOINT(x, y, z));
      builder.Add(s->theirs, BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex());
    }
    for (int i = 0; i < kArcs; ++i) {
      const gp_Pnt c(i, 0.5 * i, 0);
      auto* v0 = new VERTEX(new APOINT(c.X() + 1, c.Y(), 0));
      auto* v1 = new VERTEX(new APOINT(c.X(), c.Y() + 1, 0));
      s->ours.add(new EDGE(v0, v1,
                           new ELLIPSE(SPAposition(c.X(), c.Y(), 0), SPAunit_vector(0, 0, 1),
                                       SPAvector(1, 0, 0), 1.0),
                           false, 0.0, M_PI / 2));
      gp_Circ circle(gp_Ax2(c, gp_Dir(0, 0, 1)), 1.0);
      builder.Add(
          s->theirs,
          BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, 0.0, M_PI / 2, true).Value()).Edge());
    }
    for (int i = 0; i < kSurfaces; ++i) {
      Handle(Geom_BSplineSurface) g = Surface(i);
      s->ours.add(new SPLINE(bs3_surface_of(g)));
      builder.Add(s->theirs, BRepBuilderAPI_MakeFace(g, 1e-6).Face());
    }
    for (int i = 0; i < kMeshes; ++i) {
      auto* m = new TRIANGLEMESH();
      const int nv = (kGrid + 1) * (kGrid + 1), nt = 2 * kGrid * kGrid;
      m->set_num_of_vertices(nv);
      m->set_num_of_normals(nv);
      m->set_num_of_triangles(nt);
      std::vector<gp_Pnt> nodes(nv);
      TopoDS_Compound faces;
      builder.MakeCompound(faces);
      for (int v = 0; v < nv; ++v) {
        const double x = v % (kGrid + 1), y = v / (kGrid + 1), z = 0.01 * std::sin(x + y + i);
        m->set_vertex(v, SPAposition(x, y, z));
        m->set_normal(v, SPAvector(0, 0, 1));
        nodes[v] = gp_Pnt(x, y, z);
      }
      int t = 0;
      for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid; ++c) {
          const int a = r * (kGrid + 1) + c, b = a + 1, d = a + kGrid + 1, e = d + 1;
          const int tris[2][3] = {{a, b, e}, {a, e, d}};
          for (const auto& q : tris) {
            auto* tr = new TRIANGLE();
            tr->set_vertex_indices(q[0], q[1], q[2]);
            tr->set_normal_indices(q[0], q[1], q[2]);
            m->set_triangle(t++, tr);
            BRepBuilderAPI_MakePolygon polygon(nodes[q[0]], nodes[q[1]], nodes[q[2]], true);
            builder.Add(faces, BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face());
          }
        }
      }
      s->ours.add(m);
      builder.Add(s->theirs, faces);
    }
    return s;
  }();
  return *scene;
}

void Rates(benchmark::State& state, std::size_t bytes) {
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
  state.counters["objects/s"] = benchmark::Counter(
      static_cast<double>(kObjects) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SatSave(benchmark::State& state) {
  Scene& s = TheScene();
  std::string text;
  for (auto _ : state) {
    api_save_entity_list_text(text, s.ours);
    benchmark::DoNotOptimize(text.data());
  }
  Rates(state, text.size());
}
BENCHMARK(BM_SatSave)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SatRestore(benchmark::State& state) {
  Scene& s = TheScene();
  std::string text;
  api_save_entity_list_text(text, s.ours);
  for (auto _ : state) {
    ENTITY_LIST list;
    api_restore_entity_list_text(text, list);
    state.PauseTiming();
    if (list.iteration_count() != kObjects) state.SkipWithError("restore failed");
    api_del_entity_list(list);
    state.ResumeTiming();
  }
  Rates(state, text.size());
}
BENCHMARK(BM_SatRestore)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OcctBRepWrite(benchmark::State& state) {
  Scene& s = TheScene();
  std::string text;
  for (auto _ : state) {
    std::ostringstream out;
    BRepTools::Write(s.theirs, out);
    text = out.str();
  }
  Rates(state, text.size());
}
BENCHMARK(BM_OcctBRepWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

// BRepTools::Read needs BRep_Builder, whose header does not compile from
// Debian 12's Open CASCADE packages (NCollection_AliasedArray.hxx is missing
// from them); Open CASCADE's binary format is read instead, beside its write.
void BM_OcctBinWrite(benchmark::State& state) {
  Scene& s = TheScene();
  std::string data;
  for (auto _ : state) {
    std::ostringstream out;
    BinTools::Write(s.theirs, out);
    data = out.str();
  }
  Rates(state, data.size());
}
BENCHMARK(BM_OcctBinWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OcctBinRead(benchmark::State& state) {
  Scene& s = TheScene();
  std::ostringstream out;
  BinTools::Write(s.theirs, out);
  const std::string data = out.str();
  for (auto _ : state) {
    std::istringstream in(data);
    TopoDS_Shape shape;
    BinTools::Read(shape, in);
    benchmark::DoNotOptimize(shape);
  }
  Rates(state, data.size());
}
BENCHMARK(BM_OcctBinRead)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
