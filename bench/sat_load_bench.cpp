// Loading a 10,000-object SAT file into the store (6,000 points, 3,000
// circular arcs, 1,000 B-spline surfaces of 6 x 6 poles): the whole load,
// and the modeller's restore of the same text alone as the peer.  With
// KORVEL_LOADSAT_PRINT_TIMES set, each load prints its restore, checks and
// insertion times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <list>
#include <sstream>
#include <string>

#include "geom/check_entities.h"
#include "geom/geom_manager.h"
#include "geom/modeller_services.h"
#include "geom/tests/surface_fixture.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/savres.h"

namespace {

struct File {
  std::string path;
  std::string text;
  File() {
    char tmpl[] = "/tmp/korvel-satload-bench-XXXXXX";
    path = std::string(mkdtemp(tmpl)) + "/store.sat";
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    setAcisFileInfo();
    for (int i = 0; i < 6000; ++i) {
      ID* p = gm->CreateObject(KORVEL_POINT, "", i % 7);
      dynamic_cast<APOINT*>(p->Entity())->set_coords(SPAposition(i, std::sin(i), 0));
    }
    for (int i = 0; i < 3000; ++i) {
      EDGE* e = make_edge(bounded_arc(SPAposition(i, 0, 0), SPAunit_vector(0, 0, 1),
                                      SPAvector(1 + i % 5, 0, 0), 0.1, 2.0, 1.0));
      gm->CreateObject(e, KORVEL_CIRCLE, true);
    }
    for (int i = 0; i < 1000; ++i)
      gm->CreateObject(new SPLINE(bs3_surface_of(korvel_test::WavySurface(0.01 * i))),
                       KORVEL_BSPLINE_SURFACE, true);
    gm->SaveSAT(path.c_str(), -1, -1);
    GEOMETRY_MANAGER::Shutdown();
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  ~File() {
    unlink(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
  }
};

const File& TheFile() {
  static File f;
  return f;
}

void BM_LoadSAT10000(benchmark::State& state) {
  const File& f = TheFile();
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  for (auto _ : state) {
    ID_ptr_list objects, groups;
    ID_rename_map* map = nullptr;
    std::list<tBadEntityDescription> bad;
    if (gm->LoadSAT(f.path.c_str(), objects, groups, map, bad) != 0 || objects.size() != 10000)
      state.SkipWithError("load failed");
    delete map;
    state.PauseTiming();
    gm->DeleteAll();
    state.ResumeTiming();
  }
  GEOMETRY_MANAGER::Shutdown();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LoadSAT10000)->Unit(benchmark::kMillisecond);

// The peer: the modeller's restore of the same text, without the store.
void BM_RestoreOnly10000(benchmark::State& state) {
  const File& f = TheFile();
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  (void)gm;
  for (auto _ : state) {
    ENTITY_LIST list;
    if (!api_restore_entity_list_text(f.text, list).ok()) state.SkipWithError("restore failed");
    state.PauseTiming();
    api_del_entity_list(list);
    state.ResumeTiming();
  }
  GEOMETRY_MANAGER::Shutdown();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RestoreOnly10000)->Unit(benchmark::kMillisecond);

}  // namespace
