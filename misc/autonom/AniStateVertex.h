// A posture of the posture state graph with its outgoing transitions and
// the cheapest path from it to every vertex of the graph.
#ifndef KORVEL_MISC_AUTONOM_ANISTATEVERTEX_H
#define KORVEL_MISC_AUTONOM_ANISTATEVERTEX_H

#include <cstdio>
#include <vector>

#include "misc/autonom/AniState.h"

class CAniStateEdge;
class CAniStatePath;

class CAniStateVertex : public CAniState {
 public:
  CAniStateVertex() : CAniState(AST_VERTEX) {}
  // Destroys the paths, never the edges.
  ~CAniStateVertex() override;
  CAniStateVertex(const CAniStateVertex&) = delete;
  CAniStateVertex& operator=(const CAniStateVertex&) = delete;

  // The posture keyword; its read result.
  ErrorData readASG(FILE* file);
  ErrorData addEdge(CAniStateEdge* edge);
  // One path per vertex of the list, in its order: cost 0 to this vertex,
  // the infinite cost to every other; ED_TRUE.
  ErrorData initPaths(const std::vector<CAniStateVertex*>& vertices);
  // Dijkstra over the attached edges of the list.  ED_FALSE when some
  // vertices cannot be reached (their paths keep the infinite cost and no
  // edges); ties go to the earlier vertex and the earlier edge.
  ErrorData initShortestPaths(const std::vector<CAniStateEdge*>& edges);
  CAniStatePath* getPathToVertex(const CAniStateVertex* target) const;
  // Replaces (and destroys) the path of the same target; ED_FALSE for null
  // or a target without a path.
  ErrorData setPath(CAniStatePath* path);
  CAniStateVertexType getVType() const { return posture_; }
  void setVType(CAniStateVertexType posture) { posture_ = posture; }
  double getInfiniteCost() const { return infiniteCost_; }
  const std::vector<CAniStateEdge*>& getEdgeList() const { return edgeList_; }
  const std::vector<CAniStatePath*>& getPathList() const { return pathList_; }
  // Empties both lists (the paths destroyed); ED_TRUE.
  ErrorData deleteVec();
  ErrorData readOut(FILE* file) override;

 private:
  // Relaxes the path to `target` over the edges from settled vertices.
  void getMinPath(CAniStatePath* path, const std::vector<CAniStateEdge*>& edges,
                  const std::vector<CAniStateVertex*>& settled);

  double infiniteCost_ = 10000.0;
  CAniStateVertexType posture_;
  std::vector<CAniStateEdge*> edgeList_;
  std::vector<CAniStatePath*> pathList_;
};

#endif  // KORVEL_MISC_AUTONOM_ANISTATEVERTEX_H
