/*
 * Holds one posture's outgoing edges and computes the cheapest paths from it to the listed
 * vertices. The edges must be attached and `initPaths` called before `initShortestPaths`, which
 * settles one vertex per round and extends paths through `getMinPath`. The vertex owns its path
 * objects but only borrows edges and target vertices.
 */
#include "misc/autonom/AniStateVertex.h"

#include <algorithm>

#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStatePath.h"
#include "misc/autonom/KeywordValues.h"

CAniStateVertex::~CAniStateVertex() { deleteVec(); }

ErrorData CAniStateVertex::readASG(FILE* file) {
  // The last keyword of a file may end at its end.
  posture_ = autonom_keyword::ReadTokenOrEnd(file);
  return posture_.getValue() != 0 ? ED_TRUE : ED_FALSE;
}

ErrorData CAniStateVertex::addEdge(CAniStateEdge* edge) {
  edgeList_.push_back(edge);
  return ED_TRUE;
}

// Appends to the list, so a second call needs `deleteVec` first, which also drops the edges.
ErrorData CAniStateVertex::initPaths(const std::vector<CAniStateVertex*>& vertices) {
  for (CAniStateVertex* w : vertices) {
    auto* path = new CAniStatePath;
    path->target = w;
    path->cost = w == this ? 0.0 : infiniteCost_;
    pathList_.push_back(path);
  }
  return ED_TRUE;
}

CAniStatePath* CAniStateVertex::getPathToVertex(const CAniStateVertex* target) const {
  if (target == nullptr) return nullptr;
  for (CAniStatePath* p : pathList_)
    if (p->target == target) return p;
  return nullptr;
}

ErrorData CAniStateVertex::setPath(CAniStatePath* path) {
  if (path == nullptr) return ED_FALSE;
  for (CAniStatePath*& p : pathList_)
    if (p->target == path->target) {
      // Passing the path that is already stored must not destroy it. On ED_FALSE the caller still
      // owns the path.
      if (p != path) delete p;
      p = path;
      return ED_TRUE;
    }
  return ED_FALSE;
}

void CAniStateVertex::getMinPath(CAniStatePath* path, const std::vector<CAniStateEdge*>& edges,
                                 const std::vector<CAniStateVertex*>& settled) {
  double best = path->cost;
  const CAniStateEdge* chosen = nullptr;
  const CAniStatePath* via = nullptr;
  for (const CAniStateEdge* e : edges) {
    if (e == nullptr || !e->isAttached() || e->getVertex2() != path->target) continue;
    if (std::find(settled.begin(), settled.end(), e->getVertex1()) == settled.end()) continue;
    const CAniStatePath* q = getPathToVertex(e->getVertex1());
    if (q == nullptr) continue;
    // Strictly cheaper only: this keeps the earlier edge on a tie and leaves totals of 10000 or
    // more unreached.
    if (best > e->getWeight() + q->cost) {
      best = e->getWeight() + q->cost;
      chosen = e;
      via = q;
    }
  }
  if (chosen == nullptr) return;
  path->cost = best;
  std::vector<CAniStateEdge*> list = via->edgeList;
  list.push_back(const_cast<CAniStateEdge*>(chosen));
  path->edgeList.swap(list);
}

// With edges A to B of 1, B to C of 1 and A to C of 5, C first costs 5; once B is settled at 1, C
// drops to 2. Settled paths are never revisited, which is why weights must not be negative.
ErrorData CAniStateVertex::initShortestPaths(const std::vector<CAniStateEdge*>& edges) {
  std::vector<CAniStateVertex*> settled, open;
  for (const CAniStatePath* p : pathList_)
    (p->cost != infiniteCost_ ? settled : open).push_back(p->target);
  while (!open.empty()) {
    double best = infiniteCost_;
    size_t chosen = open.size();
    for (size_t i = 0; i < open.size(); ++i) {
      CAniStatePath* p = getPathToVertex(open[i]);
      if (p == nullptr) continue;
      getMinPath(p, edges, settled);
      if (best > p->cost) {
        best = p->cost;
        chosen = i;
      }
    }
    // No open vertex has a finite cost, so no further round could reach one.
    if (chosen == open.size()) return ED_FALSE;
    settled.push_back(open[chosen]);
    open.erase(open.begin() + static_cast<long>(chosen));
  }
  return ED_TRUE;
}

ErrorData CAniStateVertex::deleteVec() {
  edgeList_.clear();
  for (CAniStatePath* p : pathList_) delete p;
  pathList_.clear();
  return ED_TRUE;
}

ErrorData CAniStateVertex::readOut(FILE* file) {
  if (file == nullptr) return ED_TRUE;
  std::fprintf(file, "%16s :\n", posture_.t2s().c_str());
  std::fputs("            Edgelist:\n                ", file);
  for (const CAniStateEdge* e : edgeList_)
    std::fprintf(file, "(%18s) ", e->getEType().t2s().c_str());
  std::fputs("\n", file);
  std::fputs("  Shortest path list:\n", file);
  for (const CAniStatePath* p : pathList_) p->readOut(file);
  std::fputs("\n\n", file);
  return ED_TRUE;
}
