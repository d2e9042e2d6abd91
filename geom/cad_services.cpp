#include "geom/cad_services.h"

#include "base/memory.h"
#include "platform/modeller/queries.h"

namespace {

// Another edge that still ends at `v` once `old` leaves `coedge`: the
// replacement, an edge of a ring neighbour, or the edge of any other curve
// on surface of either store.  The stores are asked too because a ring may
// be unlinked while its edges are rebuilt one by one (a face rewritten from
// its data); the neighbours' old edges then still hold the vertices.
EDGE* HolderOf(const VERTEX* v, const COEDGE* coedge, const EDGE* old, EDGE* replacement) {
  auto uses = [v](const EDGE* e) { return e != nullptr && (e->start() == v || e->end() == v); };
  if (uses(replacement)) return replacement;
  for (const COEDGE* n : {coedge->previous(), coedge->next()})
    if (n != nullptr && n->edge() != old && uses(n->edge())) return n->edge();
  for (const GEOMETRY_MANAGER* gm : {GEOMETRY_MANAGER::MainStore(), GEOMETRY_MANAGER::MergeStore()})
    if (gm != nullptr)
      if (EDGE* e = gm->OtherCurveEdgeAt(v, coedge, old)) return e;
  return nullptr;
}

// The old edge of the coedge leaves; vertices that others still use stay.
void DropEdge(COEDGE* coedge, EDGE* old, EDGE* replacement) {
  VERTEX* ends[2] = {old->start(), old->end()};
  for (VERTEX* v : ends) {
    if (v == nullptr) continue;
    EDGE* keeper = HolderOf(v, coedge, old, replacement);
    if (keeper == nullptr) continue;
    if (old->start() == v) old->set_start(nullptr);
    if (old->end() == v) old->set_end(nullptr);
    if (v->edge() == old) v->set_edge(keeper);
  }
  old->set_coedge(nullptr);
  api_del_entity(old);
}

long* NewArray(long count) {
  return static_cast<long*>(
      MemAlloc0F2(sizeof(long) * static_cast<size_t>(count + 1), "convert_list", __LINE__));
}

}  // namespace

int insertEdge(COEDGE* coedge, double start, double end, VERTEX* startVertex, VERTEX* endVertex) {
  if (coedge == nullptr || coedge->geometry() == nullptr || coedge->geometry()->def() == nullptr)
    return 1;
  const PCURVE* pc = coedge->geometry();
  INTCURVE* curve = nullptr;
  VERTEX* made[2] = {nullptr, nullptr};
  EDGE* edge = nullptr;
  try {
    curve = new INTCURVE(par_int_interp(pc->def(), pc->surface(), 20, SPAresabs));
    if (startVertex == nullptr)
      startVertex = made[0] = new VERTEX(new APOINT(bs3_curve_eval(curve->def(), start)));
    if (endVertex == nullptr)
      endVertex = made[1] = new VERTEX(new APOINT(bs3_curve_eval(curve->def(), end)));
    const bool reversed = !(end > start);
    edge = reversed ? new EDGE(startVertex, endVertex, curve, true, end, start)
                    : new EDGE(startVertex, endVertex, curve, false, start, end);
  } catch (const modeller_error&) {
    if (edge != nullptr) {
      edge->set_start(nullptr);
      edge->set_end(nullptr);
      edge->lose();
    }
    for (VERTEX* v : made)
      if (v != nullptr) v->lose();
    if (curve != nullptr && curve->use_count() == 0) curve->lose();
    throw;
  }
  if (EDGE* old = coedge->edge()) DropEdge(coedge, old, edge);
  coedge->set_sense(false);
  coedge->set_edge(edge);
  edge->set_coedge(coedge);
  return 0;
}

void convert_geo_list(ID_ptr_list& list, tGeoIDList* out) {
  if (out == nullptr) return;
  *out = tGeoIDList{0, nullptr, nullptr, nullptr};
  if (list.empty()) return;
  const long count = static_cast<long>(list.size());
  out->types = NewArray(count);
  out->localIDs = NewArray(count);
  out->globalIDs = NewArray(count);
  if (out->types == nullptr || out->localIDs == nullptr || out->globalIDs == nullptr) {
    MemFreeF2(&out->types, "convert_list", __LINE__);
    MemFreeF2(&out->localIDs, "convert_list", __LINE__);
    MemFreeF2(&out->globalIDs, "convert_list", __LINE__);
    return;
  }
  out->count = count;
  for (long i = 0; i < count; ++i) {
    const ID_ptr p = list.front();
    list.pop_front();
    out->types[i] = KindToInterfaceCode(p->Type());
    out->localIDs[i] = out->globalIDs[i] = static_cast<long>(p->Identifier());
  }
}

void convert_list(ID_ptr_list& list, tIDList* out) {
  if (out == nullptr) return;
  *out = tIDList{0, nullptr};
  if (list.empty()) return;
  const long count = static_cast<long>(list.size());
  out->ids = NewArray(count);
  if (out->ids == nullptr) return;
  out->count = static_cast<int>(count);
  for (long i = 0; i < count; ++i) {
    out->ids[i] = static_cast<long>(list.front()->Identifier());
    list.pop_front();
  }
}

long korvel_type_to_kgs_type(int kind) { return KindToInterfaceCode(kind); }
int kgs_type_to_korvel_type(long code) { return InterfaceCodeToKind(code); }

long ObjectsOnSurface(long type, unsigned long identifier, tGeoIDList* list) {
  if (type != KindToInterfaceCode(KORVEL_BSPLINE_SURFACE) || list == nullptr) return 1;
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID_ptr_list objects = gm->GetAllFacesOfSurface(identifier);
  objects.splice(objects.end(), gm->GetAllConsOfSurface(identifier));
  convert_geo_list(objects, list);
  gm->Lose();
  return 0;
}

int GetSaveSATVersion(int kind, long version[2]) {
  if (version == nullptr) return 2;
  const long table[3][2] = {{-1, -1}, {16, 0}, {7, 0}};
  const bool known = kind >= 0 && kind <= 2;
  version[0] = known ? table[kind][0] : -1;
  version[1] = known ? table[kind][1] : -1;
  return known ? 0 : 1;
}
