// The posture state graph: reading the file, the cheapest paths (against
// scipy's Dijkstra), the transition keywords and the debug output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStateEdgeType.h"
#include "misc/autonom/AniStatePath.h"
#include "misc/autonom/AniStateVertex.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/tests/autonom_test_support.h"
#include "testsupport/scoped_env.h"

namespace anistate_graph_test {

using autonom_test::Text;

// A behaviour manager with a directory for its graph file. Tests name postures by number, for
// example 41 for STANDING, 8 for SITTING and 10 for SQUATING.
struct Graph {
  CObjectBehaviourManager bm;
  korvel_test::TempDir dir;
  // The file name is fixed: a second load replaces the first, and ShortestPathQueries opens the
  // same graph.asg again with other managers.
  ErrorData load(const std::string& text) {
    return bm.initAniStateGraph(dir.write("graph.asg", text));
  }
  // Gives nullptr when the start posture has no vertex. A missing target is passed on as nullptr,
  // for which getPathToVertex also answers nullptr.
  CAniStatePath* path(int from, int to) const {
    CAniStateVertex* a = bm.getVertex(from);
    CAniStateVertex* b = bm.getVertex(to);
    return a != nullptr ? a->getPathToVertex(b) : nullptr;
  }
};

// Lists the edge type values in path order, each followed by a blank: one SIT_DOWN edge gives "21
// " and an empty path gives "".
std::string Edges(const CAniStatePath* p) {
  std::string s;
  for (const CAniStateEdge* e : p->edgeList) s += std::to_string(e->getEType().getValue()) + " ";
  return s;
}

// Every path's edges chain from its vertex to its target and sum to its
// cost; unreachable targets keep 10000 and no edges.
void CheckChains(const CObjectBehaviourManager& bm) {
  for (const CAniStateVertex* v : bm.getVertexVec())
    for (const CAniStatePath* p : v->getPathList()) {
      const CAniStateVertex* at = v;
      double sum = 0.0;
      for (const CAniStateEdge* e : p->edgeList) {
        ASSERT_EQ(e->getVertex1(), at);
        sum += e->getWeight();
        at = e->getVertex2();
      }
      // A vertex's path to itself is also empty but goes to the other branch, where the sum is 0,
      // so its cost must be 0 and not 10000.
      if (p->edgeList.empty() && p->target != v) {
        EXPECT_EQ(p->cost, 10000.0);
      } else {
        EXPECT_EQ(at, p->target);
        EXPECT_NEAR(sum, p->cost, 1e-9);
      }
    }
}

TEST(AniStateEdgeType, KeywordsAndTexts) {
  // The ASET_ prefix is optional, but the rest must match a keyword exactly: lower case, a
  // trailing blank or a bare prefix all give 0.
  struct Case {
    const char* word;
    int value;
  } cases[] = {{"SIT_DOWN", 21},
               {"ASET_SIT_DOWN", 21},
               {"SHAKE_HEAD", 103},
               {"HALF_KNEEL_DOWN", 1},
               {"sit_down", 0},
               {"SIT_DOWN ", 0},
               {"ASET_", 0},
               {"", 0},
               {"WALK_END_BACKWARDS_RIGHT", 98}};
  for (const Case& c : cases) {
    CAniStateEdgeType t;
    t = c.word;
    EXPECT_EQ(t.getValue(), c.value) << c.word;
  }
  // Every keyword must read back as its own number. The numbers have gaps, 92 among them, where
  // keyword answers nullptr, so 102 of the 110 tried have one.
  int keywords = 0;
  for (int v = 0; v < 110; ++v)
    if (CAniStateEdgeType::keyword(v) != nullptr) {
      ++keywords;
      CAniStateEdgeType t;
      t = CAniStateEdgeType::keyword(v);
      EXPECT_EQ(t.getValue(), v);
    }
  EXPECT_EQ(keywords, 102);
  EXPECT_EQ(CAniStateEdgeType::keyword(92), nullptr);
  const std::pair<int, const char*> texts[] = {{1, "Kneel half down"},
                                               {14, "Lay on side down from back"},
                                               {20, "Scrabble"},
                                               {34, "Attention"},
                                               {36, "StartStep Left"},
                                               {42, "StartStairStepUp Left"},
                                               {54, "StartLadderClimbUp Step Left"},
                                               {65, "EndLadderClimbDown Step Right"},
                                               {28, "Undefined"},
                                               {66, "Undefined"},
                                               {0, "Undefined"}};
  for (const auto& t : texts) {
    // The longest text in the table, "EndLadderClimbDown Step Right", needs 30 characters with its
    // terminator.
    char buffer[32];
    CAniStateEdgeType(t.first).t2s(buffer);
    EXPECT_STREQ(buffer, t.second) << t.first;
  }
  // Every value 1 to 27 and 34 to 65 has a text of its own.
  for (int v = 1; v <= 65; ++v)
    if (v <= 27 || v >= 34) {
      EXPECT_NE(CAniStateEdgeType(v).t2s(), "Undefined") << v;
    }
  // One file serves two reads. The first takes the tag and its keyword; the second goes on from
  // there and fails on the misspelt tag, although a valid keyword follows it.
  auto f = Text("AniStateEdgeType ASET_TURN AniStateEdgeTyp TURN");
  CAniStateEdgeType t;
  EXPECT_EQ(t.readP(f.get()), ED_TRUE);
  EXPECT_EQ(t.getValue(), 27);
  EXPECT_EQ(t.readP(f.get()), ED_FALSE);
}

TEST(AniStateGraph, OneWayEdgeSelfPathsAndReaders) {
  Graph g;
  // Vertex keywords take an optional ASVT_ prefix, so ASVT_SITTING declares the vertex that the
  // edge calls SITTING.
  ASSERT_EQ(g.load("VERTEX STANDING VERTEX ASVT_SITTING\nEDGE SIT_DOWN 1.0 STANDING SITTING"),
            ED_TRUE);
  const CAniStatePath* up = g.path(41, 8);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->cost, 1.0);
  EXPECT_EQ(Edges(up), "21 ");
  const CAniStatePath* back = g.path(8, 41);
  // Edges count in one direction only, so the way back keeps the unreachable cost.
  EXPECT_EQ(back->cost, 10000.0);
  EXPECT_TRUE(back->edgeList.empty());
  EXPECT_EQ(g.path(8, 8)->cost, 0.0);
  EXPECT_TRUE(g.path(8, 8)->edgeList.empty());
  // The SITTING vertex cannot reach STANDING.
  CAniStateVertex* sitting = g.bm.getVertex(8);
  // The path list is dropped and set up again before the search, which fills in the paths that
  // initPaths created.
  sitting->deleteVec();
  sitting->initPaths(g.bm.getVertexVec());
  EXPECT_EQ(sitting->initShortestPaths(g.bm.getEdgeVec()), ED_FALSE);
  // STANDING reaches both vertices, so its search reports success, even when run again on paths
  // that are already filled.
  EXPECT_EQ(g.bm.getVertex(41)->initShortestPaths(g.bm.getEdgeVec()), ED_TRUE);
  EXPECT_EQ(g.bm.getVertex(41)->getType(), AST_VERTEX);
  EXPECT_EQ(g.bm.getEdgeVec()[0]->getType(), AST_EDGE);
  EXPECT_EQ(g.bm.getVertex(41)->getPathToVertex(nullptr), nullptr);
  EXPECT_EQ(sitting->setPath(nullptr), ED_FALSE);
  // setPath finds the path to replace by its target, here the unreachable one to STANDING. The new
  // path comes from the heap and is not deleted here once accepted; the refused stranger stays a
  // local.
  auto* replacement = new CAniStatePath;
  replacement->target = g.bm.getVertex(41);
  replacement->cost = 7.0;
  EXPECT_EQ(sitting->setPath(replacement), ED_TRUE);
  EXPECT_EQ(g.path(8, 41)->cost, 7.0);
  CAniStatePath stranger;
  EXPECT_EQ(sitting->setPath(&stranger), ED_FALSE);
}

TEST(AniStateGraph, TiesUnknownEndsBadWeightsAndRecordOrder) {
  Graph g;
  ASSERT_EQ(g.load("// parallel edges, a cheaper chain that ties, records out of order\n"
                   "VERTEX STANDING VERTEX SQUATING VERTEX KNEELING\n"
                   "EDGE SQUAT_DOWN 2.0 STANDING SQUATING\n"
                   "EDGE TURN 2.0 STANDING SQUATING\n"
                   "EDGE KNEEL_DOWN_FROM_SQ 1.0 SQUATING KNEELING\n"
                   "EDGE HALF_KNEEL_DOWN 3.0 STANDING KNEELING\n"
                   "EDGE SCRABBLE -5 STANDING KNEELING\n"
                   "EDGE SCRABBLE nan STANDING KNEELING\n"
                   "EDGE SCRABBLE inf STANDING KNEELING\n"
                   "EDGE SIT_DOWN 0.1 STANDING SITTING\n"
                   "EDGE SIT_UP x SQUATING STANDING\n"
                   "VERTEX SITTING\n"),
            ED_TRUE);
  ASSERT_EQ(g.bm.getVertexVec().size(), 3u);  // the late vertex is not read
  ASSERT_EQ(g.bm.getEdgeVec().size(), 9u);    // every edge record is kept
  // SQUAT_DOWN (25) and TURN (27) join the same vertices at 2.0, and the record read first wins.
  EXPECT_EQ(Edges(g.path(41, 10)), "25 ");    // the earlier of two parallel edges
  // STANDING -> KNEELING: 3.0 direct ties 2.0 + 1.0; the relaxation of the
  // direct edge comes first and a tie does not replace it.
  EXPECT_EQ(g.path(41, 2)->cost, 3.0);
  EXPECT_EQ(Edges(g.path(41, 2)), "1 ");
  // A weight that is no number counts as 0 (the edge is attached).
  EXPECT_EQ(g.path(10, 41)->cost, 0.0);
  EXPECT_EQ(Edges(g.path(10, 41)), "22 ");
  int attached = 0;
  for (const CAniStateEdge* e : g.bm.getEdgeVec()) attached += e->isAttached() ? 1 : 0;
  // Of the nine records the first four and SIT_UP are attached. The weights -5, nan and inf are
  // turned down, as is SIT_DOWN, whose target has no vertex.
  EXPECT_EQ(attached, 5);  // not the bad weights, not the unknown SITTING
  // Index 7 is the SIT_DOWN record: it is kept in the list, but its second end stays nullptr.
  EXPECT_EQ(g.bm.getEdgeVec()[7]->getVertex2(), nullptr);
  CheckChains(g.bm);
}

TEST(AniStateGraph, ShortestPathQueries) {
  Graph g;
  // Missing and unreadable files read nothing.
  EXPECT_EQ(g.bm.initAniStateGraph(""), ED_FALSE);
  EXPECT_EQ(g.bm.initAniStateGraph(g.dir.file("none.asg")), ED_FALSE);
  ASSERT_EQ(g.load("VERTEX STANDING VERTEX EASY_STANDING VERTEX SQUATING\n"
                   "EDGE SQUAT_DOWN 2 STANDING SQUATING EDGE ATTENTION 0.5 STANDING EASY_STANDING"),
            ED_TRUE);
  // The result only tells whether a query could be answered. With an idle animation and a vertex
  // at both ends it is ED_TRUE, even if the path found is the unreachable one with cost 10000.
  struct Case {
    int action_state, current, target;
    bool placed;
    ErrorData result;
    const char* edges;
  } cases[] = {
      {AA_WAITING, 0, 10, false, ED_TRUE, "25 "},   // undefined counts as STANDING
      {AA_WAITING, 0, 41, true, ED_TRUE, ""},       // ... or EASY_STANDING: unreachable
      {AA_WAITING, 41, 42, false, ED_TRUE, "34 "},  //
      {AA_RUNNING, 41, 10, false, ED_FALSE, ""},    // an animation runs
      {AA_ABORTED, 41, 10, false, ED_FALSE, ""},    //
      {AA_WAITING, 41, 8, false, ED_FALSE, ""},     // no vertex for the target
      {AA_WAITING, 9, 41, false, ED_FALSE, ""},     // ... or for the start
  };
  for (const Case& c : cases) {
    // New managers for every case, because a query can change the animation manager's last defined
    // posture.
    CObjectBehaviourManager query;
    CObjectAnimationManager a;
    CObjectSensorManager sensor;
    CObjectTimeManager time;
    // Reads the file that g.load wrote above, so that load has to come first.
    ASSERT_EQ(query.init(&a, &sensor, &time, g.dir.file("graph.asg")), ED_TRUE);
    a.setActionState(static_cast<EAA_State>(c.action_state));
    a.setCurrentPosture(c.current);
    a.setInitialPostureSwitch(c.placed);
    // SITTING differs from the STANDING expected below, so the write made by the query shows.
    a.setLastDefinedPosture(ASV_SITTING);
    CAniStatePath* path = nullptr;
    EXPECT_EQ(query.getShortestPathTo(c.target, path), c.result) << c.current << c.target;
    if (c.result == ED_TRUE) {
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(Edges(path), c.edges);
      // The cost follows from the row: no edges means unreachable, target 10 is the edge of 2, and
      // the other target is the edge of 0.5.
      EXPECT_EQ(path->cost, *c.edges != '\0' ? (c.target == 10 ? 2.0 : 0.5) : 10000.0);
    } else {
      EXPECT_EQ(path, nullptr);
    }
    // An undefined posture taken as STANDING is also recorded as the last defined one.
    if (c.current == 0 && !c.placed) {
      EXPECT_EQ(a.getLastDefinedPosture().getValue(), ASV_STANDING);
    }
  }
}

TEST(AniStateGraph, DebugOutput) {
  Graph g;
  ASSERT_EQ(g.load("VERTEX STANDING VERTEX SQUATING EDGE SQUAT_DOWN 2 STANDING SQUATING"), ED_TRUE);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  g.bm.getEdgeVec()[0]->readOut(f);
  g.bm.getVertex(41)->readOut(f);
  // Back to the start, since the text just written is read from the same stream.
  std::rewind(f);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, f) != nullptr) text += buffer;
  std::fclose(f);
  char line[256];
  // The expected line is built with the same kind of field widths, so the names are right-aligned:
  // 27 characters for the edge text and 16 for each posture.
  std::snprintf(line, sizeof line, "%27s : %3.1f  -  (%16s) => (%16s)\n", "Squat down", 2.0,
                "Standing", "Squating");
  std::string expected = line;
  expected += "        Standing :\n            Edgelist:\n                (        Squat down) \n";
  expected += "  Shortest path list:\n";
  // The path from STANDING to itself has no edges, so nothing follows "Path: ".
  std::snprintf(line, sizeof line, "                Target: (%16s)  -  Path: \n", "Standing");
  expected += line;
  std::snprintf(line, sizeof line, "                Target: (%16s)  -  Path: (%27s) \n", "Squating",
                "Squat down");
  expected += line;
  expected += "\n\n";
  EXPECT_EQ(text, expected);
  CAniState base;
  EXPECT_EQ(base.readOut(nullptr), ED_FALSE);
  EXPECT_EQ(base.getType(), AST_BASE);
}

// Costs of scipy's Dijkstra for the shipped graph and 200 seeded random
// graphs (parallel edges reduced to the cheapest, unreachable = 10000).
TEST(AniStateGraph, CostsMatchScipy) {
  korvel_test::TempDir dir;
  std::vector<std::string> files;
  std::vector<double> input;
  std::vector<size_t> sizes;
  // Loads one graph and appends it to the input as vertex count, edge count, then three numbers
  // per edge: start, end and weight. The load is asserted before anything is appended, so a file
  // that fails leaves files, sizes and input in step.
  auto add = [&](const std::string& file) {
    CObjectBehaviourManager bm;
    ASSERT_EQ(bm.initAniStateGraph(file), ED_TRUE);
    const auto& v = bm.getVertexVec();
    std::vector<double> edges;
    for (const CAniStateEdge* e : bm.getEdgeVec()) {
      // Edges that are not attached take no part in the search, so scipy must not see them either.
      if (!e->isAttached()) continue;
      // Vertices are numbered by their position in the vertex list; the comparison at the end
      // relies on the same numbering.
      size_t a = 0, b = 0;
      for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == e->getVertex1()) a = i;
        if (v[i] == e->getVertex2()) b = i;
      }
      edges.insert(edges.end(), {double(a), double(b), e->getWeight()});
    }
    input.push_back(double(v.size()));
    // Each edge put three numbers into the list.
    input.push_back(double(edges.size() / 3));
    input.insert(input.end(), edges.begin(), edges.end());
    files.push_back(file);
    sizes.push_back(v.size());
    CheckChains(bm);
  };
  add(korvel_test::SourceDir() + "/runtime/autonomsystem/AniStateGraph.asg");
  // The fixed seed gives the same graphs on every run.
  std::mt19937 rng(20261229);
  for (int k = 0; k < 200; ++k) {
    std::ostringstream text;
    // From 2 to 12 vertices, which take the posture numbers 1 to n.
    const int n = 2 + static_cast<int>(rng() % 11);
    for (int i = 0; i < n; ++i) text << "VERTEX " << CAniStateVertexType::keyword(1 + i) << "\n";
    // From 0 to 39 edges, so graphs without any edge can occur as well.
    const int m = static_cast<int>(rng() % 40);
    for (int j = 0; j < m; ++j) {
      // Some ends name postures without a vertex; weights 0.1 to 5.0.
      const int a = 1 + static_cast<int>(rng() % (n + 2));
      const int b = 1 + static_cast<int>(rng() % (n + 2));
      text << "EDGE TURN " << (1 + rng() % 50) / 10.0 << " " << CAniStateVertexType::keyword(a)
           << " " << CAniStateVertexType::keyword(b) << "\n";
    }
    // Each graph gets its own file name, because all of them are loaded again for the comparison.
    add(dir.write("g" + std::to_string(k) + ".asg", text.str()));
  }
  // The script walks the input graph by graph and keeps the cheapest of parallel edges. In a dense
  // matrix scipy reads 0 as no edge, so missing edges go from infinity to 0; this works only while
  // real weights are above 0, and the random ones start at 0.1.
  const std::vector<double> costs =
      autonom_test::Python(dir,
                           "from scipy.sparse.csgraph import dijkstra\n"
                           "i = 0; out = []\n"
                           "while i < len(data):\n"
                           "  n = int(data[i]); m = int(data[i+1]); i += 2\n"
                           "  w = np.full((n, n), np.inf)\n"
                           "  for k in range(m):\n"
                           "    a, b, c = int(data[i]), int(data[i+1]), data[i+2]; i += 3\n"
                           "    w[a, b] = min(w[a, b], c)\n"
                           "  g = np.where(np.isinf(w), 0.0, w)\n"
                           "  d = dijkstra(g, directed=True)\n"
                           "  out.extend(np.where(np.isinf(d), 10000.0, d).ravel())\n"
                           "put(out)\n",
                           input);
  size_t total = 0;
  // Every graph yields one cost for each ordered pair of vertices, the pair of a vertex with
  // itself included: 5 vertices give 25.
  for (size_t s : sizes) total += s * s;
  ASSERT_EQ(costs.size(), total);
  // Runs on through all graphs. The costs arrive file by file and row by row, start vertex first,
  // so the loops below must keep that order.
  size_t at = 0;
  for (size_t k = 0; k < files.size(); ++k) {
    // The managers that filled the input are gone, so each graph is read and searched again.
    CObjectBehaviourManager bm;
    ASSERT_EQ(bm.initAniStateGraph(files[k]), ED_TRUE);
    const auto& v = bm.getVertexVec();
    for (size_t a = 0; a < v.size(); ++a)
      for (size_t b = 0; b < v.size(); ++b)
        EXPECT_NEAR(v[a]->getPathToVertex(v[b])->cost, costs[at++], 1e-9)
            << files[k] << " " << a << " -> " << b;
  }
}

// The shipped graph reaches every posture of the posture activities from
// STANDING and back.
TEST(AniStateGraph, ShippedGraphConnectsThePostures) {
  CObjectBehaviourManager bm;
  ASSERT_EQ(
      bm.initAniStateGraph(korvel_test::SourceDir() + "/runtime/autonomsystem/AniStateGraph.asg"),
      ED_TRUE);
  for (int p : {1, 2, 4, 8, 9, 10, 42}) {
    CAniStateVertex* standing = bm.getVertex(ASV_STANDING);
    CAniStateVertex* other = bm.getVertex(p);
    ASSERT_NE(other, nullptr) << p;
    // 10000 is the cost of an unreachable target, so anything below it means that a path exists.
    EXPECT_LT(standing->getPathToVertex(other)->cost, 10000.0) << p;
    EXPECT_LT(other->getPathToVertex(standing)->cost, 10000.0) << p;
  }
  // An edge stays unattached if its weight is refused or an end has no vertex, so this catches a
  // misspelt posture in the shipped file.
  for (const CAniStateEdge* e : bm.getEdgeVec()) EXPECT_TRUE(e->isAttached());
  // Lying on the back: squat, sit on the floor, lie down (6 s).
  EXPECT_DOUBLE_EQ(bm.getVertex(ASV_STANDING)->getPathToVertex(bm.getVertex(4))->cost, 6.0);
}

}  // namespace anistate_graph_test
