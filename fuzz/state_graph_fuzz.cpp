// Bytes as a posture state graph file: the vertex and edge records, then the
// cheapest paths of every vertex, which must chain from their vertex to
// their target over attached edges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStatePath.h"
#include "misc/autonom/AniStateVertex.h"
#include "misc/autonom/ObjectBehaviourManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = fuzz_support::TempDir("state_graph") + "/graph.asg";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CObjectBehaviourManager bm;
  if (bm.initAniStateGraph(file) != ED_TRUE) std::abort();
  FILE* sink = std::fopen("/dev/null", "w");
  for (const CAniStateVertex* v : bm.getVertexVec()) {
    for (const CAniStatePath* p : v->getPathList()) {
      const CAniStateVertex* at = v;
      for (const CAniStateEdge* e : p->edgeList) {
        if (e->getVertex1() != at || !e->isAttached()) std::abort();
        at = e->getVertex2();
      }
      if (!p->edgeList.empty() && at != p->target) std::abort();
    }
    const_cast<CAniStateVertex*>(v)->readOut(sink);
  }
  for (CAniStateEdge* e : bm.getEdgeVec()) e->readOut(sink);
  if (sink != nullptr) std::fclose(sink);
  if (!bm.getVertexVec().empty()) fuzz_floor::Reached();
  return 0;
}
