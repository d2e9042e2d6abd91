// The CAD export tools beside Open CASCADE's IGES writer alone: a store SAT
// file of 1,000 bicubic B-spline surfaces and 500 trimmed faces through
// vdawriter (SAT to VDA-FS 2.0) and through igeswriter (SAT to IGES), each
// a whole run of the program; and the same shapes written by
// IGESControl_Writer.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/process.h"
#include "geom/cad_import.h"
#include "geom/cad_services.h"
#include "geom/tests/surface_fixture.h"
#include "korvel_source_dir.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

namespace {

void Name(ENTITY* e, const std::string& name) {
  api_add_generic_named_attribute(e, "Name", name.c_str());
}

// Makes one boundary piece: a straight line in the surface's parameter plane from (u0, v0) to (u1,
// v1). The PCURVE gets a copy of the surface definition, so it does not share the one held by s.
// The range 0 to 1 given to insertEdge has to agree with the two curveOnSurface attributes below.
COEDGE* Cons(SPLINE* s, const std::string& name, double u0, double v0, double u1, double v1) {
  auto* c = new COEDGE();
  c->set_geometry(
      new PCURVE(bs2_curve_of(korvel_test::Line2d(u0, v0, u1, v1)), bs3_surface_copy(s->def())));
  insertEdge(c, 0.0, 1.0, nullptr, nullptr);
  Name(c, name);
  api_add_generic_named_attribute(c, "curveOnSurfaceLower", 0.0);
  api_add_generic_named_attribute(c, "curveOnSurfaceUpper", 1.0);
  return c;
}

struct Fixture {
  std::string dir;
  std::string sat;
  std::vector<TopoDS_Shape> shapes;
  Fixture() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/cad_export_bench_XXXXXX";
    dir = mkdtemp(pattern);
    sat = dir + "/store.sat";
    ENTITY_LIST list;
    for (int i = 0; i < 1000; ++i) {
      auto* s = new SPLINE(bs3_surface_of(korvel_test::WavySurface(i * 0.01)));
      Name(s, "S" + std::to_string(i));
      list.add(s);
    }
    for (int i = 0; i < 500; ++i) {
      // The argument runs from 20.0 to 24.99 here and from 0 to 9.99 above, so no trimmed face
      // repeats a free surface.
      auto* s = new SPLINE(bs3_surface_of(korvel_test::WavySurface(20.0 + i * 0.01)));
      Name(s, "FS" + std::to_string(i));
      auto* face = new FACE(nullptr, nullptr, s);
      // The first corner is repeated as the fifth, so piece k can run from c[k] to c[k + 1] for
      // all four pieces and the last one closes the square.
      const double c[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
      COEDGE* ring[4];
      for (int k = 0; k < 4; ++k)
        ring[k] = Cons(s, "C" + std::to_string(i) + "_" + std::to_string(k), c[k][0], c[k][1],
                       c[k + 1][0], c[k + 1][1]);
      auto* loop = new LOOP(ring[0], nullptr);
      // Links the four pieces into a closed ring. Adding 3 modulo 4 steps back by one without
      // going negative: for k = 0 the previous piece is 3.
      for (int k = 0; k < 4; ++k) {
        ring[k]->set_next(ring[(k + 1) % 4]);
        ring[k]->set_previous(ring[(k + 3) % 4]);
        ring[k]->set_owner(loop);
      }
      loop->set_face(face);
      face->set_loop(loop);
      Name(face, "F" + std::to_string(i));
      // Only the face is listed; its surface is reached through it. The list therefore ends with
      // 1,500 entries.
      list.add(face);
    }
    // A free surface becomes a face over its full natural bounds, while a trimmed face goes
    // through occt_shape_of and is left out if that fails. This must happen before the list is
    // deleted below.
    for (ENTITY* e = list.first(); e != nullptr; e = list.next()) {
      TopoDS_Shape shape;
      if (auto* s = dynamic_cast<SPLINE*>(e)) {
        shapes.push_back(TopoDS_Shape(BRepBuilderAPI_MakeFace(occt_surface_of(s), 1e-7).Face()));
      } else if (occt_shape_of(e, shape).ok()) {
        shapes.push_back(shape);
      }
    }
    saveEntitiesAsSat(sat.c_str(), list);
    api_del_entity_list(list);
    // Set in this process so that the spawned programs can inherit the values; the final 1
    // replaces a value that is already there.
    setenv("TEMP", dir.c_str(), 1);
    setenv("KORVEL_PID", "1", 1);
    setenv("KORVEL_RT", (std::string(KORVEL_SOURCE_DIR) + "/runtime").c_str(), 1);
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

// Runs one program per iteration, so start-up and exit are part of the measured time. The argv
// entries point into the strings of args, which stay alive for the whole call, and the closing
// nullptr marks the end of the list.
void RunTool(benchmark::State& state, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  for (auto _ : state) {
    // Starting from -1 means that a launch which never fills in a status counts as a failure.
    int status = -1;
    PrcSpawn(argv.data(), PRC_WAIT, &status);
    if (status != 0) state.SkipWithError("the tool failed");
  }
}

void BM_VdaWriter(benchmark::State& state) {
  const std::string rt = std::string(KORVEL_SOURCE_DIR) + "/runtime/vdawriter/";
  // F() is evaluated while the argument list is built, so the fixture exists before RunTool starts
  // its timed loop.
  RunTool(state, {std::string(KORVEL_BIN_DIR) + "/vdawriter", F().sat, F().dir + "/out.vda",
                  F().dir + "/out.proto", rt + "header.templ", rt + "proto.templ"});
}
// Each iteration is a whole program run, so the count is fixed at two instead of being left to the
// library.
BENCHMARK(BM_VdaWriter)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IgesWriter(benchmark::State& state) {
  RunTool(state, {std::string(KORVEL_BIN_DIR) + "/igeswriter", F().sat, F().dir + "/out.igs",
                  F().dir + "/iges.log"});
}
BENCHMARK(BM_IgesWriter)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OcctIgesWriterAlone(benchmark::State& state) {
  IGESControl_Controller::Init();
  for (auto _ : state) {
    // A new writer is needed in each iteration because its model collects the shapes added to it;
    // reuse would make every file larger than the last. Mode 0 writes faces rather than B-Rep
    // entities.
    IGESControl_Writer writer("MM", 0);
    for (const TopoDS_Shape& s : F().shapes) writer.AddShape(s);
    writer.ComputeModel();
    writer.Write((F().dir + "/occt.igs").c_str());
  }
}
BENCHMARK(BM_OcctIgesWriterAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
