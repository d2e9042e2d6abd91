// The CAD imports beside their readers alone: a SAT file of 1,000 trimmed
// B-spline faces through KGS_ImportSatFile and through the modeller's
// restore; an IGES file of 1,000 B-spline surfaces through
// KGS_ImportIGESFile and through Open CASCADE's read and transfer; a scene
// file (.osgb) of 1,000 NURBS surfaces through KGS_ImportPerformerFile and
// through osgDB::readNodeFile.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/modeller_services.h"
#include "geom/tests/surface_fixture.h"
#include "korvel_source_dir.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/savres.h"
#include "platform/scene/scene.h"

namespace {

// Shared by the fixture, the check on the number of imported objects and the items-per-second
// figures, so these change together.
constexpr int kCount = 1000;

// Writes the same surfaces in three formats, so the importers work on equal geometry. The
// constructor opens the geometry manager for its own use and shuts it down again at the end.
struct Files {
  std::string dir, sat, iges, scene;
  Files() {
    char tmpl[] = "/tmp/korvel-cadimport-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    sat = dir + "/faces.sat";
    iges = dir + "/surfaces.igs";
    scene = dir + "/surfaces.osgb";
    setenv("KORVEL_RT", KORVEL_SOURCE_DIR "/runtime", 1);
    unsetenv("LOCAL_DIR");
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    setAcisFileInfo();
    ENTITY_LIST faces;
    IGESControl_Writer writer;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    for (int i = 0; i < kCount; ++i) {
      Handle(Geom_BSplineSurface) s = korvel_test::WavySurface(0.01 * i);
      const TopoDS_Shape face = BRepBuilderAPI_MakeFace(s, 1e-7).Shape();
      ENTITY* e = nullptr;
      // A face that cannot be converted is left out of the SAT list, but still goes to the other
      // two files.
      if (entity_of_occt(face, e).ok()) faces.add(e);
      writer.AddShape(face);
      osg::ref_ptr<pfNurbSurface> n = new pfNurbSurface;
      // Order is degree plus one, so a cubic direction gives 4.
      n->uOrder_ = s->UDegree() + 1;
      n->vOrder_ = s->VDegree() + 1;
      // The flat knot sequence repeats each knot by its multiplicity and has poles + order
      // entries: 4 poles of degree 3 give 8. The array bounds start at 1, as Open CASCADE uses
      // them.
      TColStd_Array1OfReal uk(1, s->NbUPoles() + n->uOrder_), vk(1, s->NbVPoles() + n->vOrder_);
      s->UKnotSequence(uk);
      s->VKnotSequence(vk);
      n->uKnots_.assign(uk.begin(), uk.end());
      n->vKnots_.assign(vk.begin(), vk.end());
      n->uCount_ = s->NbUPoles();
      n->vCount_ = s->NbVPoles();
      // The v index runs fastest, so pole (a, b) lands at (a - 1) * vCount_ + (b - 1); with 5
      // poles in v, pole (2, 1) is entry 5. A weight is pushed with each point to keep both arrays
      // in step.
      for (int a = 1; a <= s->NbUPoles(); ++a)
        for (int b = 1; b <= s->NbVPoles(); ++b) {
          const gp_Pnt p = s->Pole(a, b);
          n->hull_.emplace_back(p.X(), p.Y(), p.Z());
          n->weights_.push_back(1.0);
        }
      root->addChild(n);
    }
    // The entities must be saved before they are deleted, and the file closed so that its buffered
    // text reaches the disk. BM_RestoreSatOnly passes the same true flag when reading.
    FILE* fp = std::fopen(sat.c_str(), "w");
    api_save_entity_list(fp, true, faces);
    std::fclose(fp);
    api_del_entity_list(faces);
    writer.ComputeModel();
    writer.Write(iges.c_str());
    osgDB::writeNodeFile(*root, scene);
    gm->Lose();
    GEOMETRY_MANAGER::Shutdown();
  }
  ~Files() {
    // rmdir removes only an empty directory, so any further file a benchmark writes here must join
    // this list. For a log or report that was never written, unlink just fails and the loop goes
    // on.
    for (const std::string& f : {sat, iges, scene, dir + "/log.txt", dir + "/report.txt"})
      unlink(f.c_str());
    rmdir(dir.c_str());
  }
};

// The benchmarks call this before RunImport, and that order matters: the first call runs the
// constructor, whose Shutdown would otherwise hit the manager RunImport had just opened.
const Files& TheFiles() {
  static Files f;
  return f;
}

// Releases the arrays an import leaves in the two lists; RunImport calls it once per iteration.
void Free(tGeoIDList& g, tIDList& ids) {
  MemFreeF2(&g.types, nullptr, 0);
  MemFreeF2(&g.localIDs, nullptr, 0);
  MemFreeF2(&g.globalIDs, nullptr, 0);
  MemFreeF2(&ids.ids, nullptr, 0);
}

// Times a callable that fills the two lists and returns 0 on success. An import may yield more
// objects than surfaces, so only a count below kCount is an error.
template <class Import>
void RunImport(benchmark::State& state, Import import) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  for (auto _ : state) {
    tGeoIDList geo{0, nullptr, nullptr, nullptr};
    tIDList groups{0, nullptr};
    if (import(geo, groups) != 0 || geo.count < kCount) state.SkipWithError("import failed");
    // Clean-up stays outside the measured time, and DeleteAll keeps objects from piling up from
    // one import to the next.
    state.PauseTiming();
    Free(geo, groups);
    gm->DeleteAll();
    state.ResumeTiming();
  }
  gm->Lose();
  GEOMETRY_MANAGER::Shutdown();
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_ImportSat(benchmark::State& state) {
  const Files& f = TheFiles();
  RunImport(state,
            [&](tGeoIDList& g, tIDList& i) { return KGS_ImportSatFile(f.sat.c_str(), &g, &i); });
}
BENCHMARK(BM_ImportSat)->Unit(benchmark::kMillisecond);

// Opening and closing the file are timed, deleting the restored entities is not.
void BM_RestoreSatOnly(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    FILE* fp = std::fopen(f.sat.c_str(), "r");
    ENTITY_LIST list;
    if (!api_restore_entity_list(fp, true, list).ok()) state.SkipWithError("restore failed");
    std::fclose(fp);
    state.PauseTiming();
    api_del_entity_list(list);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RestoreSatOnly)->Unit(benchmark::kMillisecond);

void BM_ImportIges(benchmark::State& state) {
  const Files& f = TheFiles();
  const std::string log = f.dir + "/log.txt";
  RunImport(state, [&](tGeoIDList& g, tIDList& i) {
    return KGS_ImportIGESFile(f.iges.c_str(), log.c_str(), nullptr, nullptr, &g, &i);
  });
}
BENCHMARK(BM_ImportIges)->Unit(benchmark::kMillisecond);

void BM_OcctIgesTransferOnly(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    IGESCAFControl_Reader reader;
    // Names, colours and layers are switched on, so the transfer carries them as well as the
    // geometry.
    reader.SetNameMode(true);
    reader.SetColorMode(true);
    reader.SetLayerMode(true);
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    // The transfer runs only if the read succeeded.
    if (reader.ReadFile(f.iges.c_str()) != IFSelect_RetDone || !reader.Transfer(doc))
      state.SkipWithError("transfer failed");
    // The application is a single shared object that holds its open documents, so each one is
    // closed before the next iteration. This close is timed.
    XCAFApp_Application::GetApplication()->Close(doc);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_OcctIgesTransferOnly)->Unit(benchmark::kMillisecond);

void BM_ImportScene(benchmark::State& state) {
  const Files& f = TheFiles();
  const std::string report = f.dir + "/report.txt";
  RunImport(state, [&](tGeoIDList& g, tIDList& i) {
    return KGS_ImportPerformerFile(f.scene.c_str(), report.c_str(), true, &g, &i);
  });
}
BENCHMARK(BM_ImportScene)->Unit(benchmark::kMillisecond);

void BM_OsgReadOnly(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    // The reference goes out of scope at the end of the loop body, so freeing the scene graph is
    // part of the measured time.
    osg::ref_ptr<osg::Node> n = osgDB::readRefNodeFile(f.scene);
    if (!n) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_OsgReadOnly)->Unit(benchmark::kMillisecond);

// The scene layer's read of the same file, released: the read by name above
// is its peer (the layer adds the file in memory, the collected objects and
// their check on release).
void BM_SceneLayerReadOnly(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    pfScene scene = pfdLoadFile(f.scene.c_str());
    if (!scene) state.SkipWithError("read failed");
    // Releasing the scene inside the timed part matches BM_OsgReadOnly, where the node is freed
    // there too.
    scene.reset();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SceneLayerReadOnly)->Unit(benchmark::kMillisecond);

}  // namespace
