// The autonomous manikin's activity framework on the standard Man: 1,000
// ticks of a key-frame activity anchored at "PFSL" beside 1,000 bare joint
// settings of the same angles (the framework's cost per tick); all cheapest
// paths of the shipped state graph beside the Boost Graph Library's
// Dijkstra from every vertex.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "misc/autonom/AcvSquatDown.h"
#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStatePath.h"
#include "misc/autonom/AniStateVertex.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Two pairs of timings live here. The first pair shares one Scene, built at first use, which
// writes its own key frames into a temporary directory and ties an animation manager to one
// manikin. Since that manager carries over from pass to pass, both of these timings put the joints
// back at the end of a pass. The second pair needs no manikin: each side reads the state graph
// file into a behaviour manager of its own and works on the same vertices and edges.
std::string Data(const std::string& file) {
  return korvel_test::SourceDir() + "/runtime/autonomsystem/" + file;
}

// The same names go into the key frames and into the bare settings, so both timings turn the same
// six joints.
const char* const kJoints[] = {"GHUL", "GKNL", "GSPL", "GHUR", "GKNR", "GSPR"};

struct Scene {
  // As the first member this is built before KVS_Init runs in the constructor body and destroyed
  // after KVS_End has run in the destructor.
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir dir;
  long man = 0;
  CAutonomObjectManager objects;
  CObjectAnimationManager* ani = new CObjectAnimationManager;
  CObjectTimeManager time;

  Scene() {
    if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK)
      std::abort();
    // An output stream does not create directories, so Keys, Squating and Down must exist before
    // the files in them are opened.
    std::string d = dir.path() + "/Keys";
    ::mkdir(d.c_str(), 0755);
    // The installation's stored postures; the key frames are the bench's own.
    for (const auto& f : std::filesystem::directory_iterator(Data("Keys")))
      if (f.is_regular_file())
        dir.write("Keys/" + f.path().filename().string(),
                  korvel_test::TempDir::read(f.path().string()));
    ::mkdir((d + "/Squating").c_str(), 0755);
    ::mkdir((d + "/Squating/Down").c_str(), 0755);
    std::ofstream m(d + "/Squating/Down/MasterSquatDownFile.vhs");
    m << "#AcvKeyFrameFile 1\nSTD_DURATION 1000\n";
    for (int k = 0; k < 2; ++k) {
      m << "KEY_FRAME_FILE F" << k << ".key\n";
      std::ofstream f(d + "/Squating/Down/F" + std::to_string(k) + ".key");
      // Frame 0 gets time index 0.5 and angle 10, frame 1 gets time index 1 and angle 20.
      f << "!VHMOT 1\nTIME_INDEX " << 0.5 * (k + 1) << " P\nANCHOR GHZ\n";
      for (const char* j : kJoints)
        f << "LINK_ID " << j << "\nANGLE 0 " << 10 * (k + 1) << " 0\nPRIORITY HIGH\n";
    }
    // The stream stays in scope to the end of the constructor, so it is closed here to get its
    // buffered text on disk before anything reads it. Each key stream closes itself at the end of
    // its loop pass.
    m.close();
    // The path name points at the temporary copy, while the files named in the init call below
    // come straight from the source tree.
    objects.setPathName(dir.path() + "/");
    objects.setObjAniManager(ani);
    ani->init(&objects, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
              Data("hypermobility.flex"));
    if (ani->initManikin(man, Data("refpoints.Naked")) != ED_OK) std::abort();
  }
  // The manager is detached while the kernel is still up; the members go after this body, when
  // KVS_End has already run.
  ~Scene() {
    objects.setObjAniManager(nullptr);
    KVS_End();
  }
};

// The scene is built by the first caller, ahead of its timed loop, and serves both manikin
// timings.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

CVHTime Ms(int ms) {
  CVHTime t;
  t.set(ms, 0, 0, 0);
  return t;
}

// An activity is made for every pass and handed to the manager, so its making, its init and the
// clean-up are timed along with the 1,000 ticks.
void BM_KeyFrameActivity1000Ticks(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    auto* a = new CAcvSquatDown(nullptr);
    a->setStdDuration(Ms(1000));
    a->setStartIndex(Ms(0));
    a->init(s.ani, &s.time);
    s.ani->addActivity(a);
    // The ticks run from 0 to 999 ms, so the last one comes 1 ms before the standard duration set
    // above.
    for (int t = 0; t < 1000; ++t) s.ani->update(Ms(t), false);
    s.ani->resetActivities();
    // The clock goes back along with the activities, since the next pass starts at 0 ms again.
    s.time.resetTimeManager();
    for (const char* j : kJoints) s.ani->setKorvelJointAngles(j, CAngle3D());
  }
}
BENCHMARK(BM_KeyFrameActivity1000Ticks)->Unit(benchmark::kMillisecond);

void BM_BareJointSettings1000(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    // The angle grows by 0.02 a tick and ends at 0.02 * 999 = 19.98, close to the 20 of the last
    // key frame. A pass makes 6,000 settings here and six more for the reset.
    for (int t = 0; t < 1000; ++t)
      for (const char* j : kJoints) s.ani->setKorvelJointAngles(j, CAngle3D(0, 0.02 * t, 0));
    for (const char* j : kJoints) s.ani->setKorvelJointAngles(j, CAngle3D());
  }
}
BENCHMARK(BM_BareJointSettings1000)->Unit(benchmark::kMillisecond);

void BM_StateGraphAllPaths(benchmark::State& state) {
  CObjectBehaviourManager bm;
  if (bm.readAniStateGraphFile(Data("AniStateGraph.asg")) != ED_TRUE) std::abort();
  for (auto _ : state) {
    for (CAniStateVertex* v : bm.getVertexVec()) {
      // The vertices keep their path lists between passes, so these are dropped and set up anew
      // inside the timing. This is done for every vertex before the first search starts.
      v->deleteVec();
      v->initPaths(bm.getVertexVec());
    }
    for (CAniStateVertex* v : bm.getVertexVec()) v->initShortestPaths(bm.getEdgeVec());
    benchmark::DoNotOptimize(bm.getVertexVec().front()->getPathList().back()->cost);
  }
}
BENCHMARK(BM_StateGraphAllPaths)->Unit(benchmark::kMicrosecond);

void BM_BoostDijkstraEveryVertex(benchmark::State& state) {
  CObjectBehaviourManager bm;
  if (bm.readAniStateGraphFile(Data("AniStateGraph.asg")) != ED_TRUE) std::abort();
  using Graph =
      boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                            boost::property<boost::edge_weight_t, double>>;
  const auto& v = bm.getVertexVec();
  Graph g(v.size());
  for (const CAniStateEdge* e : bm.getEdgeVec()) {
    // Both ends are looked up by pointer and the indices start at 0, so an edge whose ends are not
    // in v would turn into a loop at vertex 0. Unattached edges are therefore left out.
    if (!e->isAttached()) continue;
    size_t a = 0, b = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == e->getVertex1()) a = i;
      if (v[i] == e->getVertex2()) b = i;
    }
    boost::add_edge(a, b, e->getWeight(), g);
  }
  // One row of distances is overwritten for each start vertex, and no predecessors are asked for.
  // The graph itself is built outside the timing.
  std::vector<double> d(v.size());
  for (auto _ : state) {
    for (size_t s = 0; s < v.size(); ++s) {
      boost::dijkstra_shortest_paths(g, s, boost::distance_map(d.data()));
      benchmark::DoNotOptimize(d.back());
    }
  }
}
BENCHMARK(BM_BoostDijkstraEveryVertex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
