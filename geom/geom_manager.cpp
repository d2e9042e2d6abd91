#include "geom/geom_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_detail.h"
#include "base/filesacc.h"
#include "base/fname.h"
#include "geom/cad_services.h"
#include "geom/check_entities.h"
#include "geom/entity_refs.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"
#include "geom/modeller_services.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/check.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/savres.h"
#include "platform/modeller/transform.h"

namespace {

// Process-wide state of the stores.
GEOMETRY_MANAGER* g_main = nullptr;
int g_mainCount = 0;
GEOMETRY_MANAGER* g_merge = nullptr;
int g_mergeCount = 0;
NAMEDLAYERS* g_namedLayers = nullptr;
// Whether the store made the named-layers entity itself (and so frees it);
// a restored one belongs to the list it was restored into.
bool g_namedLayersOwned = false;
// Why the modeller refused the file of the last load (0: it did not).
int g_lastRestoreError = 0;
int g_firstNewLayer = -1;
// The export list shared by the main and the merge store.
ENTITY_LIST g_exportList;
int g_loadLayerOffset = 0;

const int kNoLayer = -4711;

// The group named by the entity's first membership attribute.
SPAGROUP* MembershipGroup(const ENTITY* e) {
  if (e == nullptr) return nullptr;
  const auto* a = dynamic_cast<const ATTRIB_SPACOLLECTION*>(
      find_leaf_attrib(e, ATTRIB_SPACOLLECTION::type_number()));
  return a != nullptr ? a->get_group() : nullptr;
}

// The members of a group in list order.
std::vector<ENTITY*> Members(const SPAGROUP* g) {
  std::vector<ENTITY*> out;
  if (g == nullptr) return out;
  ENTITY_LIST list;
  g->get_members(list);
  for (ENTITY* e = list.first(); e != nullptr; e = list.next()) out.push_back(e);
  return out;
}

void PrintSeparator() {
  std::printf("\n -------------------------------------------------------- \n\n");
}

}  // namespace

// ---------------------------------------------------------------- life cycle

GEOMETRY_MANAGER::GEOMETRY_MANAGER() {
  memoryStatistics_ = std::getenv("KORVEL_ACIS_MEMORY_STATISTICS") != nullptr;
  // The names stay with the named-layers class; the entity is started anew.
  NAMEDLAYERS* old = g_namedLayers;
  g_namedLayers = nullptr;
  if (old != nullptr && g_namedLayersOwned) old->lose();
  g_namedLayersOwned = false;
  namesToUpper_ = true;
}

GEOMETRY_MANAGER::~GEOMETRY_MANAGER() = default;

GEOMETRY_MANAGER* GEOMETRY_MANAGER::Exemplar(const char* journal) {
  if (g_main == nullptr) {
    g_main = new GEOMETRY_MANAGER();
    g_main->Start(journal);
  }
  ++g_mainCount;
  return g_main;
}

GEOMETRY_MANAGER* GEOMETRY_MANAGER::ExemplarForMerge() {
  if (g_merge == nullptr) g_merge = new GEOMETRY_MANAGER();
  ++g_mergeCount;
  return g_merge;
}

void GEOMETRY_MANAGER::Lose() {
  if (this == g_main) {
    if (g_mainCount == 1) {
      Stop();
      g_main = nullptr;
      g_mainCount = 0;
      delete this;
      return;
    }
    if (g_mainCount > 0) --g_mainCount;
  } else if (this == g_merge) {
    if (g_mergeCount == 1) {
      DeleteAll();
      g_merge = nullptr;
      g_mergeCount = 0;
      delete this;
      return;
    }
    if (g_mergeCount > 0) --g_mergeCount;
  }
}

void GEOMETRY_MANAGER::Shutdown() {
  if (g_mergeCount != 0 && g_merge != nullptr) {
    g_mergeCount = 1;
    g_merge->Lose();
  }
  if (g_mainCount != 0 && g_main != nullptr) {
    g_mainCount = 1;
    g_main->Lose();
  }
}

int GEOMETRY_MANAGER::isInitialized() { return g_main != nullptr ? 1 : 0; }
int GEOMETRY_MANAGER::MainCount() { return g_mainCount; }
int GEOMETRY_MANAGER::MergeCount() { return g_mergeCount; }
GEOMETRY_MANAGER* GEOMETRY_MANAGER::MainStore() { return g_main; }

GEOMETRY_MANAGER* GEOMETRY_MANAGER::MergeStore() { return g_merge; }

void GEOMETRY_MANAGER::Reset(const char* journal) {
  Stop();
  Start(journal);
}

void GEOMETRY_MANAGER::Start(const char*) {
  base_configuration config;
  config.enable_freelists = true;
  config.enable_audit_leaks = memoryStatistics_;
  config.enable_audit_logs = false;
  bool ok = initialize_base(&config).ok();
  if (ok && memoryStatistics_) ok = initialize_mmgr_system().ok();
  ok = ok && api_start_modeller(0).ok();
  // The modeller keeps no journal.
  ok = ok && api_logging(false).ok();
  ok = ok && api_initialize_kernel().ok();
  ok = ok && api_initialize_constructors().ok();
  ok = ok && api_initialize_intersectors().ok();
  ok = ok && api_initialize_spline().ok();
  ok = ok && api_initialize_faceter().ok();
  ok = ok && api_initialize_warp().ok();
  ok = ok && open_bulletin_board(0).ok();
  if (ok) {
    setAcisFileInfo();
    readAcisOptions("acisOptions_Korvel.txt");
  }
  started_ = ok;
}

void GEOMETRY_MANAGER::Stop() {
  DeleteAll();
  if (memoryStatistics_) {
    mmgr_statistics s;
    mmgr_debug_stats(s);
    PrintSeparator();
    std::printf(" ACIS memory statistics\n\n");
    std::printf("  the high water mark             %zu\n", s.high_water_mark);
    std::printf("  total bytes allocated           %zu\n", s.total_bytes_allocated);
    std::printf("  number of allocation calls      %zu\n", s.allocation_calls);
    std::printf("  total bytes freed               %zu\n", s.total_bytes_freed);
    std::printf("  number of free calls            %zu\n", s.free_calls);
    std::printf("  non-audit address delete count  %zu\n", s.non_audit_deletes);
    std::printf("  mismatched callers              %zu\n", s.mismatched_callers);
    std::printf("  mismatched sizes                %zu\n", s.mismatched_sizes);
    PrintSeparator();
    std::printf("  total bytes diff                %lld\n",
                static_cast<long long>(s.total_bytes_allocated) -
                    static_cast<long long>(s.total_bytes_freed));
    std::printf("  calls diff                      %lld\n",
                static_cast<long long>(s.allocation_calls) - static_cast<long long>(s.free_calls));
    PrintSeparator();
    std::fflush(stdout);
  }
  bool ok = api_terminate_warp().ok();
  ok = ok && api_terminate_faceter().ok();
  ok = ok && api_terminate_spline().ok();
  ok = ok && api_terminate_intersectors().ok();
  ok = ok && api_terminate_constructors().ok();
  ok = ok && api_terminate_kernel().ok();
  ok = ok && close_bulletin_board().ok();
  ok = ok && api_stop_modeller().ok();
  if (ok && memoryStatistics_) ok = terminate_mmgr_system().ok();
  if (ok) terminate_base();
  started_ = false;
}

// ---------------------------------------------------------------- lookups

ID* GEOMETRY_MANAGER::findObject(const std::string& name, bool individual, bool by_name) const {
  return findObjectPtr(name, individual, by_name).get();
}

ID_ptr GEOMETRY_MANAGER::findObjectPtr(const std::string& name, bool individual,
                                       bool by_name) const {
  if (individual) {
    const auto it = individualIndex_.find(name);
    if (it != individualIndex_.end()) return it->second;
  }
  if (by_name) {
    const auto it = nameIndex_.find(name);
    if (it != nameIndex_.end()) return it->second;
  }
  return ID_ptr();
}

ID_ptr GEOMETRY_MANAGER::HandleOf(const ID* record) const {
  if (record == nullptr) return ID_ptr();
  const auto it = idIndex_.find(record->Identifier());
  return it != idIndex_.end() && it->second.get() == record ? it->second : ID_ptr();
}

ID* GEOMETRY_MANAGER::Id(unsigned long identifier) const {
  const auto it = idIndex_.find(static_cast<std::uint32_t>(identifier));
  return it != idIndex_.end() && it->first == identifier ? it->second.get() : nullptr;
}

ID* GEOMETRY_MANAGER::Id(const std::string& name) const {
  if (name.empty()) return nullptr;
  return findObject(name, true, true);
}

ID* GEOMETRY_MANAGER::Id(const ENTITY* entity) const {
  std::string name;
  if (!EntityName(entity, name)) return nullptr;
  return Id(name);
}

ENTITY* GEOMETRY_MANAGER::GetEntity(const ID* record) const {
  return record != nullptr ? record->Entity() : nullptr;
}
ENTITY* GEOMETRY_MANAGER::GetEntity(unsigned long identifier) const {
  return GetEntity(Id(identifier));
}
std::string GEOMETRY_MANAGER::Name(const ID* record) const {
  return record != nullptr ? record->Name() : std::string();
}
std::string GEOMETRY_MANAGER::Name(unsigned long identifier) const { return Name(Id(identifier)); }
int GEOMETRY_MANAGER::Type(const ID* record) const {
  return record != nullptr ? record->Type() : 0;
}
int GEOMETRY_MANAGER::Type(unsigned long identifier) const { return Type(Id(identifier)); }
int GEOMETRY_MANAGER::Type(const std::string& name) const { return Type(Id(name)); }

// ---------------------------------------------------------------- names

bool GEOMETRY_MANAGER::NameNotValid(const std::string& name) const {
  return nameIndex_.count(name) > 0;
}

bool GEOMETRY_MANAGER::NameInUse(const std::string& name) {
  return (g_main != nullptr && g_main->NameNotValid(name)) ||
         (g_merge != nullptr && g_merge->NameNotValid(name));
}

bool GEOMETRY_MANAGER::SetName(ID* record, const std::string& name) {
  if (record == nullptr || name.empty() || NameNotValid(name)) return false;
  ID_ptr p = HandleOf(record);
  if (!p) p = ID_ptr(record);
  const auto it = nameIndex_.find(record->Name());
  if (it != nameIndex_.end() && it->second.get() == record) nameIndex_.erase(it);
  nameIndex_.emplace(name, p);
  record->SetName(name);
  return true;
}

bool GEOMETRY_MANAGER::SetName(unsigned long identifier, const std::string& name) {
  return SetName(Id(identifier), name);
}

// ---------------------------------------------------------------- creation

ID* GEOMETRY_MANAGER::CreateObject(KORVELTypes type, const std::string& name, int layer) {
  std::string chosen;
  if (!name.empty()) {
    if (!NameNotValid(name)) {
      chosen = name;
    } else {
      for (int i = 1; i <= 10000 && chosen.empty(); ++i) {
        const std::string candidate = name + "_" + std::to_string(i);
        if (!NameNotValid(candidate)) chosen = candidate;
      }
    }
  }
  const ID_ptr p(chosen.empty() ? new ID(type, layer) : new ID(type, chosen, layer));
  insert(p);
  return p.get();
}

ID* GEOMETRY_MANAGER::CreateObject(ENTITY* source, KORVELTypes type, const std::string& name,
                                   int layer) {
  const ID_ptr p(new ID(source, type, NameNotValid(name) ? std::string() : name, layer));
  insert(p);
  return p.get();
}

ID* GEOMETRY_MANAGER::CreateObject(ENTITY* entity, KORVELTypes type, bool generate_name) {
  const ID_ptr p(new ID(entity, type, generate_name));
  if (p->Layer() >= 0 && g_loadLayerOffset != 0) p->SetLayer(p->Layer() + g_loadLayerOffset);
  insert(p);
  return p.get();
}

void GEOMETRY_MANAGER::insert(const ID_ptr& p) {
  nameIndex_.emplace(p->Name(), p);
  idIndex_.emplace(p->Identifier(), p);
  // A multimap inserts at the end of the equal keys: registration order.
  kindPos_[p->Identifier()] = kindIndex_.emplace(static_cast<int>(p->Type()), p);
  const std::string individual = p->GetIndividualName();
  if (!individual.empty()) {
    const auto it = individualIndex_.find(individual);
    if (it == individualIndex_.end())
      individualIndex_.emplace(individual, p);
    else if (it->second != p)
      NewIndividualName(p, individual);
  }
  layerIndex_[p->Layer()].insert(p);
}

void GEOMETRY_MANAGER::NewIndividualName(const ID_ptr& p, const std::string& base) {
  for (long i = 1; i <= 1000000000L; ++i) {
    const std::string candidate = base + "_" + std::to_string(i);
    if (individualIndex_.count(candidate) == 0) {
      p->SetIndividualName(candidate);
      individualIndex_.emplace(candidate, p);
      return;
    }
  }
}

// ---------------------------------------------------------------- deletion

void GEOMETRY_MANAGER::DeleteObject(ID* record) {
  const ID_ptr keep = HandleOf(record);
  if (!keep) return;
  ENTITY* e = record->Entity();
  const bool emptyGroup = record->Type() == KORVEL_GROUP && SizeOfGroup(record) == 0;
  if (!emptyGroup && e != nullptr) {
    if (MembershipGroup(e) != nullptr) LeaveOwnGroup(e);
    if (record->Type() == KORVEL_POLYGON) {
      CleanPolygon(record->Identifier());
    } else if (record->Type() == KORVEL_BSPLINE_SURFACE) {
      DeleteListedObjects(GetAllFacesOfSurface(record->Identifier()));
      DeleteListedObjects(GetAllConsOfSurface(record->Identifier()));
    } else if (record->Type() == KORVEL_FACE) {
      CleanFace(record->Identifier());
    } else if (record->Type() == KORVEL_CONS) {
      if (auto* c = dynamic_cast<COEDGE*>(e)) {
        // A boundary of a face leaves its loop, whose other curves stay in
        // one ring (the loop starting at the next when it started at this
        // one, at none when it was the only one), so that the face neither
        // walks into the curve once it is gone nor loses the others.
        // A curve whose face was cleaned first has no ring any more, and its
        // owner may already be gone with that face: only a ringed curve's
        // owner is looked at.
        const bool ringed = c->next() != nullptr || c->previous() != nullptr;
        COEDGE* prev = c->previous() != c ? c->previous() : nullptr;
        COEDGE* next = c->next() != c ? c->next() : nullptr;
        if (auto* loop = ringed ? dynamic_cast<LOOP*>(c->owner()) : nullptr) {
          if (loop->start() == c) loop->set_start(next != nullptr ? next : prev);
          if (prev != nullptr && prev->next() == c) prev->set_next(next);
          if (next != nullptr && next->previous() == c) next->set_previous(prev);
        } else {
          if (prev != nullptr) prev->set_next(nullptr);
          if (next != nullptr) next->set_previous(nullptr);
        }
        c->set_owner(nullptr);
        c->set_next(nullptr);
        c->set_previous(nullptr);
        DeleteCurveEdge(c);
      }
    } else if (record->Type() == KORVEL_GROUP) {
      for (ENTITY* m : Members(dynamic_cast<SPAGROUP*>(e))) {
        ID* member = Id(m);
        if (member == nullptr) break;
        RemoveFromGroup(record, member);
      }
    }
  }
  const auto n = nameIndex_.find(record->Name());
  if (n != nameIndex_.end() && n->second.get() == record) nameIndex_.erase(n);
  const std::string individual = record->GetIndividualName();
  if (!individual.empty()) {
    const auto i = individualIndex_.find(individual);
    if (i != individualIndex_.end() && i->second.get() == record) individualIndex_.erase(i);
  }
  if (geometry_tmp_archiv* archive = existingGeometryTmpArchiv())
    archive->delete_object_by_id(record->Identifier());
  idIndex_.erase(record->Identifier());
  const auto k = kindPos_.find(record->Identifier());
  if (k != kindPos_.end()) {
    kindIndex_.erase(k->second);
    kindPos_.erase(k);
  }
  const auto l = layerIndex_.find(record->Layer());
  if (l != layerIndex_.end()) {
    l->second.erase(keep);
    if (l->second.empty()) layerIndex_.erase(l);
  }
}

// The edge of a curve on surface goes with it; a vertex another curve's
// edge still uses stays with that edge.
EDGE* GEOMETRY_MANAGER::OtherCurveEdgeAt(const VERTEX* v, const COEDGE* coedge,
                                         const EDGE* except) const {
  if (v == nullptr) return nullptr;
  for (const ID_ptr& p : ListObjects(KORVEL_CONS)) {
    const auto* other = dynamic_cast<const COEDGE*>(p->Entity());
    EDGE* oe = other != nullptr && other != coedge ? other->edge() : nullptr;
    if (oe != nullptr && oe != except && (oe->start() == v || oe->end() == v)) return oe;
  }
  return nullptr;
}

// Another curve on surface on the same edge (the second coedge of a seam),
// the first in the store's order, or null.
COEDGE* GEOMETRY_MANAGER::OtherCurveOnEdge(const EDGE* edge, const COEDGE* coedge) const {
  for (const ID_ptr& p : ListObjects(KORVEL_CONS)) {
    auto* other = dynamic_cast<COEDGE*>(p->Entity());
    if (other != nullptr && other != coedge && other->edge() == edge) return other;
  }
  return nullptr;
}

void GEOMETRY_MANAGER::DeleteCurveEdge(COEDGE* coedge) const {
  // The coedge leaves its ring of partners.
  if (COEDGE* next = coedge->partner()) {
    COEDGE* before = next;
    for (int guard = 0; before->partner() != coedge && before->partner() != nullptr &&
                        before->partner() != next && guard < 1000000;
         ++guard)
      before = before->partner();
    if (before->partner() == coedge) before->set_partner(next == before ? nullptr : next);
    coedge->set_partner(nullptr);
  }
  EDGE* edge = coedge->edge();
  if (edge == nullptr) return;
  // A shared edge stays with the curve that still uses it.
  if (COEDGE* user = OtherCurveOnEdge(edge, coedge)) {
    if (edge->coedge() == coedge) edge->set_coedge(user);
    coedge->set_edge(nullptr);
    return;
  }
  VERTEX* ends[2] = {edge->start(), edge->end()};
  for (VERTEX* v : ends) {
    EDGE* oe = OtherCurveEdgeAt(v, coedge, edge);
    if (oe == nullptr) continue;
    if (edge->start() == v) edge->set_start(nullptr);
    if (edge->end() == v) edge->set_end(nullptr);
    if (v->edge() == edge) v->set_edge(oe);
  }
  edge->set_coedge(nullptr);
  coedge->set_edge(nullptr);
  CheckAcisOutcome(api_del_entity(edge));
}

void GEOMETRY_MANAGER::DeleteObject(unsigned long identifier) { DeleteObject(Id(identifier)); }

void GEOMETRY_MANAGER::DeleteListedObjects(ID_ptr_list list) {
  while (!list.empty()) {
    const ID_ptr p = list.front();
    list.pop_front();
    DeleteObject(p.get());
  }
}

void GEOMETRY_MANAGER::DeleteType(int type) { DeleteListedObjects(ListObjects(type)); }

void GEOMETRY_MANAGER::DeleteAll() {
  for (int type = 16; type >= 0; --type) DeleteType(type);
  DeleteType(KORVEL_GROUP);
}

// ---------------------------------------------------------------- surface-bound objects

namespace {

// The coedges of a ring from `first`, following successors until one has
// none or the walk is back at the first.
std::vector<COEDGE*> Ring(COEDGE* first) {
  std::vector<COEDGE*> ring;
  std::unordered_set<const COEDGE*> seen;
  for (COEDGE* c = first; c != nullptr && seen.insert(c).second; c = c->next()) ring.push_back(c);
  return ring;
}

}  // namespace

ID_ptr_list GEOMETRY_MANAGER::ObjectsOnSurface(unsigned long surface, int kind,
                                               const ENTITY* (*surface_of)(const ENTITY*)) const {
  ID_ptr_list out;
  const ID* s = Id(surface);
  if (s == nullptr || s->Entity() == nullptr) return out;
  for (const ID_ptr& p : ListObjects(kind))
    if (p->Entity() != nullptr && surface_of(p->Entity()) == s->Entity()) out.push_back(p);
  return out;
}

ID_ptr_list GEOMETRY_MANAGER::GetAllFacesOfSurface(unsigned long surface) const {
  return ObjectsOnSurface(surface, KORVEL_FACE, [](const ENTITY* e) -> const ENTITY* {
    const auto* f = dynamic_cast<const FACE*>(e);
    return f != nullptr ? f->geometry() : nullptr;
  });
}

ID_ptr_list GEOMETRY_MANAGER::GetAllConsOfSurface(unsigned long surface) const {
  // Free curves only: boundaries of faces are owned by their loops.
  return ObjectsOnSurface(surface, KORVEL_CONS, [](const ENTITY* e) -> const ENTITY* {
    const auto* c = dynamic_cast<const COEDGE*>(e);
    return c != nullptr ? c->owner() : nullptr;
  });
}

void GEOMETRY_MANAGER::CleanFace(unsigned long face) {
  const ID* r = Id(face);
  auto* f = r != nullptr ? dynamic_cast<FACE*>(r->Entity()) : nullptr;
  if (f == nullptr) return;
  std::unordered_set<const LOOP*> loops;
  for (LOOP* l = f->loop(); l != nullptr && loops.insert(l).second; l = l->next()) {
    for (COEDGE* c : Ring(l->start())) {
      CheckAcisOutcome(api_remove_generic_named_attribute(c, "curveOnSurfaceLower"));
      CheckAcisOutcome(api_remove_generic_named_attribute(c, "curveOnSurfaceUpper"));
      c->set_owner(f->geometry());
      c->set_next(nullptr);
      c->set_previous(nullptr);
    }
    l->set_start(nullptr);
  }
  f->set_geometry(nullptr);
}

void GEOMETRY_MANAGER::CleanPolygon(unsigned long polygon) {
  const ID* r = Id(polygon);
  auto* loop = r != nullptr ? dynamic_cast<LOOP*>(r->Entity()) : nullptr;
  if (loop == nullptr || loop->start() == nullptr) return;
  COEDGE* first = loop->start();
  loop->set_start(nullptr);
  for (COEDGE* c : Ring(first)) c->set_owner(nullptr);
  CheckAcisOutcome(api_del_entity(first));
}

ID* GEOMETRY_MANAGER::GetUnderlyingSurfaceOfConsOrFace(const ID* record) const {
  const ENTITY* e = record != nullptr ? record->Entity() : nullptr;
  const ENTITY* surface = nullptr;
  if (const auto* f = dynamic_cast<const FACE*>(e)) {
    surface = f->geometry();
  } else if (const auto* c = dynamic_cast<const COEDGE*>(e)) {
    if (const auto* l = dynamic_cast<const LOOP*>(c->owner()))
      surface = l->face() != nullptr ? l->face()->geometry() : nullptr;
    else
      surface = dynamic_cast<const SPLINE*>(c->owner());
  }
  return surface != nullptr ? Id(surface) : nullptr;
}

ID* GEOMETRY_MANAGER::GetUnderlyingSurfaceOfConsOrFace(unsigned long identifier) const {
  return GetUnderlyingSurfaceOfConsOrFace(Id(identifier));
}

void GEOMETRY_MANAGER::SetUnderlyingSurfaceOfConsOrFace(unsigned long object,
                                                        unsigned long surface) {
  ID* o = Id(object);
  ID* s = Id(surface);
  if (o == nullptr || s == nullptr || o->Entity() == nullptr) return;
  if (auto* f = dynamic_cast<FACE*>(o->Entity())) {
    f->set_geometry(dynamic_cast<SURFACE*>(s->Entity()));
  } else if (auto* c = dynamic_cast<COEDGE*>(o->Entity())) {
    if (c->owner() != nullptr && is_kind<SPLINE>(c->owner()) && s->Entity() != nullptr)
      c->set_owner(s->Entity());
  }
}

namespace {

// The range a curve on surface runs over: its edge's, or without an edge
// its parameter-space curve's.
SPAinterval CoedgeRange(const COEDGE* c) {
  return c->edge() != nullptr ? c->param_range() : param_range(c->geometry());
}

}  // namespace

int GEOMETRY_MANAGER::MoveCoedge(COEDGE* coedge, SPLINE* surface, double start, double end,
                                 VERTEX* start_vertex, VERTEX* end_vertex) {
  const PCURVE* old = coedge->geometry();
  if (old == nullptr || old->def() == nullptr) return 1;
  coedge->set_geometry(new PCURVE(bs2_curve_copy(old->def()), bs3_surface_copy(surface->def())));
  return insertEdge(coedge, start, end, start_vertex, end_vertex);
}

int GEOMETRY_MANAGER::ReCalcAllEdges(ID_ptr_list& curves, SPLINE* surface) {
  if (surface == nullptr) return curves.empty() ? 0 : 1;
  while (!curves.empty()) {
    auto* c = dynamic_cast<COEDGE*>(curves.front()->Entity());
    if (c == nullptr) return 1;
    const SPAinterval range = CoedgeRange(c);
    if (MoveCoedge(c, surface, range.start_pt(), range.end_pt(), nullptr, nullptr) != 0) return 1;
    c->set_owner(surface);
    curves.pop_front();
  }
  return 0;
}

int GEOMETRY_MANAGER::ReCalcAllFaces(ID_ptr_list& faces, SPLINE* surface) {
  if (surface == nullptr) return faces.empty() ? 0 : 1;
  while (!faces.empty()) {
    auto* f = dynamic_cast<FACE*>(faces.front()->Entity());
    if (f == nullptr) return 1;
    f->set_geometry(surface);
    std::unordered_set<const LOOP*> loops;
    for (LOOP* l = f->loop(); l != nullptr && loops.insert(l).second; l = l->next()) {
      const std::vector<COEDGE*> ring = Ring(l->start());
      for (size_t i = 0; i < ring.size(); ++i) {
        COEDGE* c = ring[i];
        VERTEX* from = i > 0 ? ring[i - 1]->end() : nullptr;
        VERTEX* to = i + 1 == ring.size() && i > 0 ? ring[0]->start() : nullptr;
        const double lo = FindLowerBoundary(c), hi = FindUpperBoundary(c);
        if (MoveCoedge(c, surface, lo, hi, from, to) != 0) return 1;
      }
    }
    faces.pop_front();
  }
  return 0;
}

// Every curve (face) of the record's surface goes to the new surface, also
// one that cannot be rebuilt there and those after it: the old surface is
// given up afterwards, and nothing of the store may still name it.
int GEOMETRY_MANAGER::ReCalcAllEdges(ID* surface_record, SPLINE* surface) {
  if (surface_record == nullptr || !is_kind<SPLINE>(surface_record->Entity())) return 0;
  ID_ptr_list curves = GetAllConsOfSurface(surface_record->Identifier());
  if (surface == nullptr) return ReCalcAllEdges(curves, surface);
  int result = 0;
  while (ReCalcAllEdges(curves, surface) != 0) {
    result = 1;
    if (auto* c = dynamic_cast<COEDGE*>(curves.front()->Entity())) c->set_owner(surface);
    curves.pop_front();
  }
  return result;
}

int GEOMETRY_MANAGER::ReCalcAllFaces(ID* surface_record, SPLINE* surface) {
  if (surface_record == nullptr || !is_kind<SPLINE>(surface_record->Entity())) return 0;
  ID_ptr_list faces = GetAllFacesOfSurface(surface_record->Identifier());
  if (surface == nullptr) return ReCalcAllFaces(faces, surface);
  int result = 0;
  while (ReCalcAllFaces(faces, surface) != 0) {
    result = 1;
    if (auto* f = dynamic_cast<FACE*>(faces.front()->Entity())) f->set_geometry(surface);
    faces.pop_front();
  }
  return result;
}

int GEOMETRY_MANAGER::ReCalcAllEdges(ID* surface_record) {
  if (surface_record == nullptr) return 0;
  return ReCalcAllEdges(surface_record, dynamic_cast<SPLINE*>(surface_record->Entity()));
}

int GEOMETRY_MANAGER::ReCalcAllEdges(unsigned long surface) { return ReCalcAllEdges(Id(surface)); }

int GEOMETRY_MANAGER::ReCalcAllFaces(ID* surface_record) {
  if (surface_record == nullptr) return 0;
  return ReCalcAllFaces(surface_record, dynamic_cast<SPLINE*>(surface_record->Entity()));
}

double GEOMETRY_MANAGER::FindBoundary(const char* name, COEDGE* coedge, bool lower) {
  if (coedge == nullptr) return 0.0;
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_REAL>(coedge, name)) return a->value();
  const SPAinterval range = CoedgeRange(coedge);
  const double value = lower ? range.start_pt() : range.end_pt();
  CheckAcisOutcome(api_add_generic_named_attribute(coedge, name, value));
  return value;
}

double GEOMETRY_MANAGER::FindLowerBoundary(COEDGE* coedge) {
  return FindBoundary("curveOnSurfaceLower", coedge, true);
}

double GEOMETRY_MANAGER::FindUpperBoundary(COEDGE* coedge) {
  return FindBoundary("curveOnSurfaceUpper", coedge, false);
}

bool GEOMETRY_MANAGER::ClosestPoint(const ID* record, double x, double y, double z, double& fx,
                                    double& fy, double& fz, double& t) const {
  fx = fy = fz = t = 0.0;
  if (record == nullptr || record->Type() != KORVEL_BSPLINE_CURVE) return false;
  // The object's curve, or the curve of an edge.
  const auto* edge = dynamic_cast<const EDGE*>(record->Entity());
  const auto* curve =
      dynamic_cast<const INTCURVE*>(edge != nullptr ? edge->geometry() : record->Entity());
  if (curve == nullptr || curve->def() == nullptr) return false;
  SPAposition foot;
  double param = 0.0;
  if (!closest_point(curve->def(), SPAposition(x, y, z), foot, param).ok()) return false;
  fx = foot.x();
  fy = foot.y();
  fz = foot.z();
  t = param;
  return true;
}

bool GEOMETRY_MANAGER::ClosestPoint(unsigned long identifier, double x, double y, double z,
                                    double& fx, double& fy, double& fz, double& t) const {
  return ClosestPoint(Id(identifier), x, y, z, fx, fy, fz, t);
}

bool GEOMETRY_MANAGER::ClosestPoint(const ID* record, double x, double y, double z, double& fx,
                                    double& fy, double& fz, double& nx, double& ny, double& nz,
                                    double& u, double& v) const {
  fx = fy = fz = nx = ny = nz = u = v = 0.0;
  if (record == nullptr || record->Type() != KORVEL_BSPLINE_SURFACE) return false;
  const auto* spline = dynamic_cast<const SPLINE*>(record->Entity());
  if (spline == nullptr || spline->def() == nullptr) return false;
  SPAposition foot;
  SPAunit_vector normal;
  SPApar_pos uv;
  if (!point_perp(spline->def(), SPAposition(x, y, z), foot, normal, uv).ok()) return false;
  fx = foot.x();
  fy = foot.y();
  fz = foot.z();
  nx = normal.x();
  ny = normal.y();
  nz = normal.z();
  u = uv.u;
  v = uv.v;
  return true;
}

bool GEOMETRY_MANAGER::ClosestPoint(unsigned long identifier, double x, double y, double z,
                                    double& fx, double& fy, double& fz, double& nx, double& ny,
                                    double& nz, double& u, double& v) const {
  return ClosestPoint(Id(identifier), x, y, z, fx, fy, fz, nx, ny, nz, u, v);
}

void GEOMETRY_MANAGER::CheckEntity(const ID* record, int level, bool debug) const {
  if (record == nullptr) return;
  if (level > 0) {
    const outcome set = api_set_int_option("check_level", level);
    if (!set.ok()) {
      std::printf("*** Error setting option 'check_level'\n");
      printAcisErrorMessage(set.error_number());
    }
  }
  const tKorvelMaterial& m = record->Material();
  std::printf("\n\nchecking entity '%s' (layer = %d", record->Name().c_str(), record->Layer());
  std::printf(
      ", material = [%.3f, %.3f, %.3f],\n           am = %.3f, di = %.3f, sp = %.3f, "
      "al = %.3f)\n",
      m.r, m.g, m.b, m.am, m.di, m.sp, m.al);
  std::printf("with level %d\n\n", level);
  std::printf("---------- acis check-entity begin ----------\n");
  std::fflush(stdout);
  const outcome checked = api_check_entity(record->Entity(), stdout);
  if (!checked.ok()) {
    std::printf("*** Error checking entity\n");
    printAcisErrorMessage(checked.error_number());
  }
  std::printf("---------- acis check-entity end ----------\n");
  if (debug) {
    std::printf("\n---------- acis debug-entity begin ----------\n");
    std::fflush(stdout);
    if (record->Entity() != nullptr) record->Entity()->debug_ent(stdout);
    std::printf("---------- acis debug-entity end ----------\n\n");
  }
  std::fflush(stdout);
}

void GEOMETRY_MANAGER::CheckEntity(unsigned long identifier, int level, bool /*debug*/) const {
  CheckEntity(Id(identifier), level, true);
}

// ---------------------------------------------------------------- transforms

void GEOMETRY_MANAGER::TransformEntity(ID* record, const SPAtransf& t) {
  ENTITY* e = record != nullptr ? record->Entity() : nullptr;
  if (e == nullptr) return;
  if (auto* loop = dynamic_cast<LOOP*>(e))
    transform_loop(loop, t);
  else
    api_transform_entity(e, t);  // a failure leaves the geometry as it was
}

void GEOMETRY_MANAGER::transform_loop(LOOP* loop, const SPAtransf& t) {
  ENTITY_LIST vertices, edges;
  check_outcome(api_get_vertices(loop, vertices));
  for (ENTITY* e = vertices.first(); e != nullptr; e = vertices.next())
    if (APOINT* p = static_cast<VERTEX*>(e)->geometry()) p->set_coords(p->coords() * t);
  check_outcome(api_get_edges(loop, edges));
  for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
    CURVE* c = static_cast<EDGE*>(e)->geometry();
    if (c == nullptr) continue;
    ENTITY_LIST done;
    if (auto* ellipse = dynamic_cast<ELLIPSE*>(c)) {
      // The edge keeps its points on the image, whose parameter may shift.
      SPAposition centre;
      SPAvector normal, major;
      double ratio = 1.0, shift = 0.0;
      ellipse_image(*ellipse, t, centre, normal, major, ratio, shift);
      auto* edge = static_cast<EDGE*>(e);
      edge->set_param_range(edge->start_param() - shift, edge->end_param() - shift);
    }
    c->apply_transform(t, done);
  }
}

void GEOMETRY_MANAGER::TranslateEntity(ID* record, double dx, double dy, double dz) {
  TransformEntity(record, translate_transf(SPAvector(dx, dy, dz)));
}
void GEOMETRY_MANAGER::TranslateEntity(unsigned long identifier, double dx, double dy, double dz) {
  TranslateEntity(Id(identifier), dx, dy, dz);
}

void GEOMETRY_MANAGER::RotateEntity(ID* record, double angle, double ax, double ay, double az) {
  TransformEntity(record, rotate_transf(angle, SPAvector(ax, ay, az)));
}
void GEOMETRY_MANAGER::RotateEntity(unsigned long identifier, double angle, double ax, double ay,
                                    double az) {
  RotateEntity(Id(identifier), angle, ax, ay, az);
}

void GEOMETRY_MANAGER::ReflectEntity(ID* record, double px, double py, double pz, double nx,
                                     double ny, double nz) {
  const SPAvector p(px, py, pz);
  TransformEntity(
      record, translate_transf(-p) * reflect_transf(SPAvector(nx, ny, nz)) * translate_transf(p));
}
void GEOMETRY_MANAGER::ReflectEntity(unsigned long identifier, double px, double py, double pz,
                                     double nx, double ny, double nz) {
  ReflectEntity(Id(identifier), px, py, pz, nx, ny, nz);
}

void GEOMETRY_MANAGER::TransformEntity(ID* record, const double m[9], const double t[3]) {
  if (m == nullptr || t == nullptr) return;
  const SPAmatrix matrix(SPAvector(m[0], m[3], m[6]), SPAvector(m[1], m[4], m[7]),
                         SPAvector(m[2], m[5], m[8]));
  TransformEntity(record,
                  restore_transf(matrix, SPAvector(t[0], t[1], t[2]), 1.0, true, false, false));
}
void GEOMETRY_MANAGER::TransformEntity(unsigned long identifier, const double m[9],
                                       const double t[3]) {
  TransformEntity(Id(identifier), m, t);
}

void GEOMETRY_MANAGER::ScaleEntity(ID* record, double cx, double cy, double cz, double sx,
                                   double sy, double sz) {
  ENTITY* e = record != nullptr ? record->Entity() : nullptr;
  if (e == nullptr) return;
  const SPAvector c(cx, cy, cz);
  const SPAtransf t = translate_transf(-c) * scale_transf(sx, sy, sz) * translate_transf(c);
  if (sx != sy || sz != sx) {
    if (auto* curve = dynamic_cast<INTCURVE*>(e)) {
      scale_bspline_curve(record, curve, t);
      return;
    }
    if (auto* spline = dynamic_cast<SPLINE*>(e)) {
      scale_bspline_surface(record, spline, t);
      return;
    }
    if (auto* mesh = dynamic_cast<TRIANGLEMESH*>(e)) {
      scale_trimesh(mesh, t);
      return;
    }
    if (is_kind<COEDGE>(e) || is_kind<FACE>(e)) {
      ID* surface = GetUnderlyingSurfaceOfConsOrFace(record);
      if (surface != nullptr)
        scale_bspline_surface(surface, dynamic_cast<SPLINE*>(surface->Entity()), t);
      return;
    }
  }
  TransformEntity(record, t);
  if (is_kind<SPLINE>(e)) {
    ReCalcAllFaces(record);
    ReCalcAllEdges(record);
  }
}
void GEOMETRY_MANAGER::ScaleEntity(unsigned long identifier, double cx, double cy, double cz,
                                   double sx, double sy, double sz) {
  ScaleEntity(Id(identifier), cx, cy, cz, sx, sy, sz);
}

void GEOMETRY_MANAGER::scale_bspline_curve(ID* record, INTCURVE* curve, const SPAtransf& t) {
  int degree = 0;
  bool rational = false;
  std::vector<SPAposition> points;
  std::vector<double> weights, knots;
  if (!bs3_curve_to_array(curve->def(), degree, rational, points, weights, knots)) return;
  for (SPAposition& p : points) p = p * t;
  EDGE* edge = nullptr;
  if (!api_mk_ed_int_ctrlpts(degree, rational, false, false, static_cast<int>(points.size()),
                             points.data(), weights.data(), SPAresabs,
                             static_cast<int>(knots.size()), knots.data(), SPAresabs, edge)
           .ok())
    return;
  CURVE* scaled = edge->geometry();
  scaled->add();  // the record's use
  record->ReplaceEntity(scaled);
  edge->set_geometry(nullptr);  // the temporary edge goes with its vertices
  CheckAcisOutcome(api_del_entity(edge));
}

void GEOMETRY_MANAGER::scale_bspline_surface(ID* record, SPLINE* surface, const SPAtransf& t) {
  if (record == nullptr || surface == nullptr) return;
  int du = 0, dv = 0, nu = 0, nv = 0;
  bool rational = false;
  std::vector<SPAposition> points;
  std::vector<double> weights, ku, kv;
  if (!bs3_surface_to_array(surface->def(), du, dv, rational, nu, nv, points, weights, ku, kv))
    return;
  for (SPAposition& p : points) p = p * t;
  bs3_surface def =
      bs3_surface_from_ctrlpts(du, rational, BS_OPEN, nu, dv, rational, BS_OPEN, nv, points.data(),
                               weights.data(), SPAresabs, static_cast<int>(ku.size()), ku.data(),
                               static_cast<int>(kv.size()), kv.data(), SPAresabs);
  if (def == nullptr) return;
  auto* scaled = new SPLINE(def);
  scaled->add();  // the record's use
  ReCalcAllFaces(record, scaled);
  ReCalcAllEdges(record, scaled);
  record->ReplaceEntity(scaled);
}

void GEOMETRY_MANAGER::scale_trimesh(TRIANGLEMESH* mesh, const SPAtransf& t) {
  for (long i = 0; i < mesh->get_num_of_vertices(); ++i)
    mesh->set_vertex(i, mesh->get_vertex(i) * t);
}

// ---------------------------------------------------------------- listing

ID_ptr_list GEOMETRY_MANAGER::ListObjects(int type) const {
  ID_ptr_list out;
  const auto range = kindIndex_.equal_range(type);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  return out;
}

ID_ptr_list GEOMETRY_MANAGER::ListAll() const {
  ID_ptr_list out;
  for (const auto& entry : kindIndex_) out.push_back(entry.second);
  return out;
}

ID_ptr_list GEOMETRY_MANAGER::ListObjectsOfTypeOfLayer(int type, int layer) const {
  ID_ptr_list out;
  const auto range = kindIndex_.equal_range(type);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->Layer() == layer) out.push_back(it->second);
  return out;
}

long GEOMETRY_MANAGER::SizeOfType(int type) const {
  return static_cast<long>(kindIndex_.count(type));
}

long GEOMETRY_MANAGER::SizeOfTypeOfLayer(int type, int layer) const {
  const auto l = layerIndex_.find(layer);
  if (l == layerIndex_.end()) return 0;
  return static_cast<long>(std::count_if(l->second.begin(), l->second.end(),
                                         [type](const ID_ptr& p) { return p->Type() == type; }));
}

ID* GEOMETRY_MANAGER::GetFirstIDofType(int type) const {
  const auto it = kindIndex_.find(type);
  return it != kindIndex_.end() ? it->second.get() : nullptr;
}

ID* GEOMETRY_MANAGER::GetNextIDofType(const ID* record) const {
  if (record == nullptr) return nullptr;
  const auto k = kindPos_.find(record->Identifier());
  if (k == kindPos_.end() || k->second->second.get() != record) return nullptr;
  auto it = k->second;
  ++it;
  return it != kindIndex_.end() && it->first == k->second->first ? it->second.get() : nullptr;
}

void GEOMETRY_MANAGER::GetAllEntities(ENTITY_LIST& list) const {
  for (const auto& entry : kindIndex_)
    if (entry.second->Entity() != nullptr) list.add(entry.second->Entity());
  if (g_namedLayers != nullptr) list.add(g_namedLayers);
}

void GEOMETRY_MANAGER::GetEntitiesOfIds(const ID_ptr_list& ids, ENTITY_LIST& list) const {
  for (const ID_ptr& p : ids)
    if (p && p->Entity() != nullptr && !p->Transient()) list.add(p->Entity());
}

// ---------------------------------------------------------------- diagnostics

void GEOMETRY_MANAGER::PrintID(const ID* record) const {
  if (record != nullptr) record->Print(std::cout);
}
void GEOMETRY_MANAGER::PrintID(unsigned long identifier) const { PrintID(Id(identifier)); }
void GEOMETRY_MANAGER::PrintType(int type) const {
  for (const ID_ptr& p : ListObjects(type)) p->Print(std::cout);
}
void GEOMETRY_MANAGER::PrintAll() const {
  for (const ID_ptr& p : ListAll()) p->Print(std::cout);
}

// ---------------------------------------------------------------- groups

ID* GEOMETRY_MANAGER::FindGroupRecord(const SPAGROUP* group) {
  std::string name;
  if (group == nullptr || !EntityName(group, name)) return nullptr;
  for (const GEOMETRY_MANAGER* gm : {g_main, g_merge}) {
    if (gm == nullptr) continue;
    ID* r = gm->findObject(name, false, true);
    if (r != nullptr && r->Entity() == group) return r;
  }
  return nullptr;
}

ID_ptr GEOMETRY_MANAGER::LeaveOwnGroup(ENTITY* entity) {
  SPAGROUP* g = MembershipGroup(entity);
  if (g == nullptr) return ID_ptr();
  ID_ptr group(FindGroupRecord(g));
  if (group)
    RemoveMemberEntity(group.get(), entity);
  else
    CheckAcisOutcome(api_ct_remove_from_group(entity, g));
  return group;
}

void GEOMETRY_MANAGER::RemoveMemberEntity(ID* group, ENTITY* member) {
  auto* g = dynamic_cast<SPAGROUP*>(group->Entity());
  // Only a member of this very group leaves it.
  if (g == nullptr || member == nullptr || MembershipGroup(member) != g) return;
  if (g->member_count() < 2) {
    std::vector<ATTRIB*> mine;
    for (ATTRIB* a = member->attrib(); a != nullptr; a = a->next()) {
      const auto* c = dynamic_cast<const ATTRIB_SPACOLLECTION*>(a);
      if (c != nullptr && c->get_group() == g) mine.push_back(a);
    }
    for (ATTRIB* a : mine) a->lose();
    group->ReplaceEntity(new SPAGROUP());
  } else {
    CheckAcisOutcome(api_ct_remove_from_group(member, g));
  }
}

void GEOMETRY_MANAGER::AddEntityToGroup(ID* group, ENTITY* member) {
  if (group == nullptr || member == nullptr || group->Type() != KORVEL_GROUP) return;
  const auto* g = dynamic_cast<const SPAGROUP*>(group->Entity());
  if (g == nullptr) return;
  // The group itself or a group above it would make the hierarchy a cycle.
  int steps = 0;
  for (const SPAGROUP* up = g; up != nullptr; up = MembershipGroup(up)) {
    if (up == member) return;
    if (++steps > 1 + static_cast<int>(SizeOfType(KORVEL_GROUP))) return;
  }
  const SPAGROUP* old = MembershipGroup(member);
  if (old == g) return;
  const ID_ptr keep = HandleOf(group);
  // Leaving the old group can give this group a new entity.
  if (old != nullptr) LeaveOwnGroup(member);
  auto* now = dynamic_cast<SPAGROUP*>(group->Entity());
  if (now != nullptr) CheckAcisOutcome(api_ct_add_to_group(member, now));
}

void GEOMETRY_MANAGER::AddToGroup(ID* group, ID* member) {
  if (group != nullptr && member != nullptr) AddEntityToGroup(group, member->Entity());
}
void GEOMETRY_MANAGER::AddToGroup(ID* group, unsigned long member) {
  AddToGroup(group, Id(member));
}
void GEOMETRY_MANAGER::AddToGroup(unsigned long group, ID* member) {
  AddToGroup(Id(group), member);
}
void GEOMETRY_MANAGER::AddToGroup(unsigned long group, unsigned long member) {
  AddToGroup(Id(group), Id(member));
}
void GEOMETRY_MANAGER::AddToGroup(ID* group, ENTITY* member) { AddEntityToGroup(group, member); }
void GEOMETRY_MANAGER::AddToGroup(unsigned long group, ENTITY* member) {
  AddEntityToGroup(Id(group), member);
}

void GEOMETRY_MANAGER::RemoveFromGroup(ID* group, ID* member) {
  if (group != nullptr && member != nullptr && member->Entity() != nullptr)
    RemoveMemberEntity(group, member->Entity());
}
void GEOMETRY_MANAGER::RemoveFromGroup(ID* group, unsigned long member) {
  RemoveFromGroup(group, Id(member));
}
void GEOMETRY_MANAGER::RemoveFromGroup(unsigned long group, ID* member) {
  RemoveFromGroup(Id(group), member);
}
void GEOMETRY_MANAGER::RemoveFromGroup(unsigned long group, unsigned long member) {
  RemoveFromGroup(Id(group), Id(member));
}
void GEOMETRY_MANAGER::RemoveFromGroup(ID* group, ENTITY* member) {
  RemoveFromGroup(group, Id(member));
}
void GEOMETRY_MANAGER::RemoveFromGroup(unsigned long group, ENTITY* member) {
  RemoveFromGroup(Id(group), Id(member));
}

SPAGROUP* GEOMETRY_MANAGER::GetGroup(const ENTITY* entity) const { return MembershipGroup(entity); }
SPAGROUP* GEOMETRY_MANAGER::GetGroup(const ID* record) const {
  return record != nullptr ? MembershipGroup(record->Entity()) : nullptr;
}
SPAGROUP* GEOMETRY_MANAGER::GetGroup(unsigned long identifier) const {
  return GetGroup(Id(identifier));
}

long GEOMETRY_MANAGER::SizeOfGroup(const ID* group) const {
  const auto* g = group != nullptr ? dynamic_cast<const SPAGROUP*>(group->Entity()) : nullptr;
  return g != nullptr ? g->member_count() : 0;
}
long GEOMETRY_MANAGER::SizeOfGroup(unsigned long group) const { return SizeOfGroup(Id(group)); }

ID* GEOMETRY_MANAGER::GetGroupID(const ID* record) const { return Id(GetGroup(record)); }

int GEOMETRY_MANAGER::GetGroupID(const ID_ptr& object, ID_ptr& group) const {
  ID* g = GetGroupID(object.get());
  if (g == nullptr) return 1;
  group = HandleOf(g);
  if (!group) group = ID_ptr(g);
  return 0;
}

ID* GEOMETRY_MANAGER::GetRootID(const ID* record) const {
  const SPAGROUP* g = GetGroup(record);
  if (g == nullptr) return nullptr;
  long steps = 0;
  const long limit = SizeOfType(KORVEL_GROUP) + 1;
  for (const SPAGROUP* up = MembershipGroup(g); up != nullptr && steps < limit;
       up = MembershipGroup(up), ++steps)
    g = up;
  return Id(g);
}

bool GEOMETRY_MANAGER::MemberOfGroup(const ENTITY* entity, const SPAGROUP* group) const {
  if (entity == nullptr || group == nullptr) return false;
  const ID* record = Id(entity);
  if (record == nullptr) return false;
  for (ENTITY* m : Members(group)) {
    const ID* member = Id(m);
    if (member == nullptr) return false;
    if (member->Name() == record->Name()) return true;
  }
  return false;
}

void GEOMETRY_MANAGER::AppendMembers(const ID* group, ID_ptr_list& out, bool recursive,
                                     int depth) const {
  if (group == nullptr || group->Type() != KORVEL_GROUP || group->Entity() == nullptr) return;
  // Deeper than there are groups only a cycle could go.
  if (depth > SizeOfType(KORVEL_GROUP)) return;
  for (ENTITY* m : Members(dynamic_cast<const SPAGROUP*>(group->Entity()))) {
    const ID* member = Id(m);
    if (member == nullptr) break;
    out.push_back(HandleOf(member));
    if (recursive && member->Type() == KORVEL_GROUP) AppendMembers(member, out, true, depth + 1);
  }
}

ID_ptr_list GEOMETRY_MANAGER::ListObjectsOfGroup(unsigned long group) const {
  ID_ptr_list out;
  AppendMembers(Id(group), out, false, 0);
  return out;
}

void GEOMETRY_MANAGER::ListObjectsOfGroupRecursively(unsigned long group, ID_ptr_list& out) const {
  AppendMembers(Id(group), out, true, 0);
}

void GEOMETRY_MANAGER::CountMembers(const ID* group, bool recursive, long* objects, long* groups,
                                    int depth) const {
  if (group == nullptr || group->Type() != KORVEL_GROUP || group->Entity() == nullptr) return;
  if (depth > SizeOfType(KORVEL_GROUP)) return;
  for (ENTITY* m : Members(dynamic_cast<const SPAGROUP*>(group->Entity()))) {
    const ID* member = Id(m);
    if (member == nullptr) continue;
    if (member->Type() == KORVEL_GROUP) {
      if (recursive) CountMembers(member, true, objects, groups, depth + 1);
      if (groups != nullptr) ++*groups;
    } else if (objects != nullptr) {
      ++*objects;
    }
  }
}

void GEOMETRY_MANAGER::CountGroupMembersPerType(unsigned long group, bool recursive, long* objects,
                                                long* groups) const {
  CountMembers(Id(group), recursive, objects, groups, 0);
}

void GEOMETRY_MANAGER::PrintGroupToFile(const ID* group, const char* path) const {
  if (group == nullptr || path == nullptr) return;
  FILE* fp = std::fopen(path, "w");
  if (fp == nullptr) return;
  for (ENTITY* m : Members(dynamic_cast<const SPAGROUP*>(group->Entity()))) m->debug_ent(fp);
  std::fclose(fp);
}
void GEOMETRY_MANAGER::PrintGroupToFile(unsigned long group, const char* path) const {
  PrintGroupToFile(Id(group), path);
}

// ---------------------------------------------------------------- layers

int GEOMETRY_MANAGER::GetLayer(const ID* record) const {
  return record != nullptr ? record->Layer() : kNoLayer;
}
int GEOMETRY_MANAGER::GetLayer(unsigned long identifier) const { return GetLayer(Id(identifier)); }

void GEOMETRY_MANAGER::SetLayer(ID* record, int layer) {
  if (record == nullptr) return;
  const ID_ptr p = HandleOf(record);
  if (p) {
    const auto l = layerIndex_.find(record->Layer());
    if (l != layerIndex_.end()) {
      l->second.erase(p);
      if (l->second.empty()) layerIndex_.erase(l);
    }
    layerIndex_[layer].insert(p);
  }
  record->SetLayer(layer);
}
void GEOMETRY_MANAGER::SetLayer(unsigned long identifier, int layer) {
  SetLayer(Id(identifier), layer);
}

int GEOMETRY_MANAGER::GetFirstLayer() const {
  return layerIndex_.empty() ? -1 : layerIndex_.begin()->first;
}
int GEOMETRY_MANAGER::GetLastLayer() const {
  return layerIndex_.empty() ? -1 : layerIndex_.rbegin()->first;
}

int GEOMETRY_MANAGER::GetFirstNewLayer() const {
  if (g_firstNewLayer >= 0) return g_firstNewLayer;
  g_firstNewLayer = std::max(GetLastLayer(), GetLastNamedLayer()) + 1;
  return g_firstNewLayer;
}

void GEOMETRY_MANAGER::ClearFirstNewLayerCache() { g_firstNewLayer = -1; }
void GEOMETRY_MANAGER::SetLoadLayerOffset(int offset) { g_loadLayerOffset = offset; }
int GEOMETRY_MANAGER::LoadLayerOffset() { return g_loadLayerOffset; }

long GEOMETRY_MANAGER::SizeOfLayer(int layer) const {
  const auto l = layerIndex_.find(layer);
  return l != layerIndex_.end() ? static_cast<long>(l->second.size()) : 0;
}

ID_ptr_list GEOMETRY_MANAGER::ListObjectsOfLayer(int layer) const {
  ID_ptr_list out;
  const auto l = layerIndex_.find(layer);
  if (l != layerIndex_.end()) out.assign(l->second.begin(), l->second.end());
  return out;
}

ID* GEOMETRY_MANAGER::GetFirstIDofLayer(int layer) const {
  const auto l = layerIndex_.find(layer);
  return l != layerIndex_.end() ? l->second.begin()->get() : nullptr;
}

ID* GEOMETRY_MANAGER::GetNextIDofLayer(const ID* record) const {
  const ID_ptr p = HandleOf(record);
  if (!p) return nullptr;
  const auto l = layerIndex_.find(record->Layer());
  if (l == layerIndex_.end()) return nullptr;
  auto it = l->second.find(p);
  if (it == l->second.end() || ++it == l->second.end()) return nullptr;
  return it->get();
}

void GEOMETRY_MANAGER::GetEntitiesOfLayer(int layer, ENTITY_LIST& list) const {
  const auto l = layerIndex_.find(layer);
  if (l == layerIndex_.end()) return;
  for (const ID_ptr& p : l->second)
    if (p->Entity() != nullptr && !p->Transient()) list.add(p->Entity());
}

void GEOMETRY_MANAGER::MoveObjectLayers(int from, int to, bool& had) {
  had = SizeOfLayer(from) > 0;
  if (from == to) return;
  for (const ID_ptr& p : ListObjectsOfLayer(from)) SetLayer(p.get(), to);
}

bool GEOMETRY_MANAGER::MoveObjectLayersIfExist(int from, int to, int limit, bool& had) {
  had = false;
  // A layer with a name of its own receives nothing of a load.
  if (g_namedLayers != nullptr && !g_namedLayers->GetLayerName(to, false).empty()) return false;
  if (to < limit && SizeOfLayer(to) > 0) {
    MoveObjectLayers(from, to, had);
    return true;
  }
  return false;
}

void GEOMETRY_MANAGER::MixLayers(int first_new) {
  const int f = first_new;
  int t = GetLastLayer();
  bool had = false;
  NAMEDLAYERS* nl = g_namedLayers;
  if (nl == nullptr) {
    for (long k = 0; f + k <= t; ++k)
      MoveObjectLayersIfExist(static_cast<int>(f + k), static_cast<int>(k), f, had);
    return;
  }
  t = std::max(t, nl->GetLastNamedLayer());
  tLayerNameConflicts c = nl->GetLayerNameConflicts();
  int used = 0;
  for (long i = f; i <= t; ++i) {
    const int layer = static_cast<int>(i);
    const int k = static_cast<int>(i - f);
    bool conflict = false;
    for (int j = used; j < c.count; ++j) {
      if (c.loadedLayers[j] != layer) continue;
      MoveObjectLayers(layer, c.existingLayers[j], had);
      nl->SetLayerName(layer, "");
      if (j == used) ++used;
      conflict = true;
      break;
    }
    if (conflict) continue;
    const std::string own = nl->GetLayerName(layer, false);
    if (!own.empty()) {
      const int d = NAMEDLAYERS::IsDefaultLayerName(own);
      if (d >= 0 && MoveObjectLayersIfExist(layer, d, f, had)) nl->SetLayerName(layer, "");
    } else {
      const int n = nl->GetLayerNumber(NAMEDLAYERS::GetDefaultLayerName(k));
      if (n < 0 || n == k) {
        MoveObjectLayersIfExist(layer, k, f, had);
      } else {
        MoveObjectLayers(layer, n, had);
        nl->SetLayerName(layer, "");
      }
    }
  }
  FreeLayerNameConflicts(c);
}

// ---------------------------------------------------------------- layer names

NAMEDLAYERS* GEOMETRY_MANAGER::NamedLayers() {
  if (g_namedLayers == nullptr) {
    g_namedLayers = new NAMEDLAYERS();
    g_namedLayersOwned = true;
  }
  return g_namedLayers;
}

NAMEDLAYERS* GEOMETRY_MANAGER::LayerNameEntity() { return g_namedLayers; }

void GEOMETRY_MANAGER::ForgetLayerNameEntity(const NAMEDLAYERS* entity) {
  if (g_namedLayers != entity) return;
  g_namedLayers = nullptr;
  g_namedLayersOwned = false;
}

int GEOMETRY_MANAGER::GetFirstNamedLayer() const {
  return g_namedLayers != nullptr ? g_namedLayers->GetFirstNamedLayer() : -1;
}
int GEOMETRY_MANAGER::GetLastNamedLayer() const {
  return g_namedLayers != nullptr ? g_namedLayers->GetLastNamedLayer() : -1;
}
void GEOMETRY_MANAGER::AllLayerExist(bool flag) { NamedLayers()->AllLayerExist(flag); }
void GEOMETRY_MANAGER::LayerExist(int layer, bool exists) {
  if (g_namedLayers != nullptr) g_namedLayers->LayerExist(layer, exists);
}
void GEOMETRY_MANAGER::DeleteExistingLayers() {
  if (g_namedLayers != nullptr) g_namedLayers->DeleteExistingLayers();
}
int GEOMETRY_MANAGER::GetLayerNumber(const std::string& name) {
  return NamedLayers()->GetLayerNumber(name);
}
std::string GEOMETRY_MANAGER::GetLayerName(int layer) {
  return NamedLayers()->GetLayerName(layer, true);
}
tLayerNameConflicts GEOMETRY_MANAGER::GetLayerNameConflicts() {
  return NamedLayers()->GetLayerNameConflicts();
}
int GEOMETRY_MANAGER::SetLayerName(int layer, const std::string& name) {
  return NamedLayers()->SetLayerName(layer, name);
}
int GEOMETRY_MANAGER::ClearLayerNames() {
  if (g_namedLayers == nullptr) return 0;
  g_namedLayers->Clear();
  return 1;
}
std::string GEOMETRY_MANAGER::GetDefaultLayerName(int layer) const {
  return NAMEDLAYERS::GetDefaultLayerName(layer);
}
std::string GEOMETRY_MANAGER::GenerateNewLayerName(const std::string& name) {
  std::string copy = name;
  NamedLayers()->GenerateNewLayerName(copy);
  return copy;
}
void GEOMETRY_MANAGER::PrintLayerNames() const {
  if (g_namedLayers == nullptr)
    std::cout << "no layernames defined" << std::endl;
  else
    std::cout << g_namedLayers << std::flush;
}

void GEOMETRY_MANAGER::SetLayerNameEntity(NAMEDLAYERS* entity) {
  NAMEDLAYERS* old = g_namedLayers;
  if (old == entity) return;
  if (old != nullptr && entity != nullptr) entity->CopyExistingLayers(*old);
  const bool owned = g_namedLayersOwned;
  g_namedLayers = entity;
  g_namedLayersOwned = false;
  if (old != nullptr && owned) old->lose();
}

// ---------------------------------------------------------------- display attributes

namespace {

// Process-wide defaults, shared by the main and the merge store.
int g_defaultRenderQuality = 2;
int g_defaultIsoLinesU = 3;
int g_defaultIsoLinesV = 3;
float g_defaultHighLightSize = 26.0f;

bool IsSurfaceKind(const ID* r) {
  if (r == nullptr) return false;
  const int k = r->Type();
  return k == KORVEL_POLYNOMIAL_SURFACE || k == KORVEL_BSPLINE_SURFACE || k == KORVEL_FACE;
}

bool IsHighlightKind(const ID* r) {
  if (r == nullptr) return false;
  const int k = r->Type();
  return k >= KORVEL_PLANE_NO_ENTITY && k <= KORVEL_TRIANGLE_MESH && k != KORVEL_POLYNOMIAL_CURVE &&
         k != KORVEL_BSPLINE_CURVE && k != KORVEL_CONS;
}

}  // namespace

bool GEOMETRY_MANAGER::GetShowFlag(const ID* record) const {
  return record == nullptr || record->ShowFlag();
}
bool GEOMETRY_MANAGER::GetShowFlag(unsigned long identifier) const {
  return GetShowFlag(Id(identifier));
}
void GEOMETRY_MANAGER::SetShowFlag(ID* record, bool show) {
  if (record != nullptr) record->SetShowFlag(show);
}
void GEOMETRY_MANAGER::SetShowFlag(unsigned long identifier, bool show) {
  SetShowFlag(Id(identifier), show);
}

void GEOMETRY_MANAGER::GetRenderQuality(const ID* record, int& quality, bool& is_default) const {
  is_default = !IsSurfaceKind(record);
  quality = is_default ? g_defaultRenderQuality : record->RenderQuality();
}
void GEOMETRY_MANAGER::GetRenderQuality(unsigned long identifier, int& quality,
                                        bool& is_default) const {
  GetRenderQuality(Id(identifier), quality, is_default);
}
void GEOMETRY_MANAGER::SetRenderQuality(ID* record, int quality) {
  if (IsSurfaceKind(record)) record->SetRenderQuality(quality);
}
void GEOMETRY_MANAGER::SetRenderQuality(unsigned long identifier, int quality) {
  SetRenderQuality(Id(identifier), quality);
}
void GEOMETRY_MANAGER::SetRenderQuality(ID* record) {
  SetRenderQuality(record, g_defaultRenderQuality);
}
void GEOMETRY_MANAGER::SetRenderQuality(unsigned long identifier) {
  SetRenderQuality(Id(identifier));
}

void GEOMETRY_MANAGER::GetNumIsoLines(const ID* record, int& u, int& v, bool& is_default) const {
  is_default = !IsSurfaceKind(record);
  u = is_default ? g_defaultIsoLinesU : record->NumIsoLinesU();
  v = is_default ? g_defaultIsoLinesV : record->NumIsoLinesV();
}
void GEOMETRY_MANAGER::GetNumIsoLines(unsigned long identifier, int& u, int& v,
                                      bool& is_default) const {
  GetNumIsoLines(Id(identifier), u, v, is_default);
}
void GEOMETRY_MANAGER::SetNumIsoLines(ID* record, int u, int v) {
  if (!IsSurfaceKind(record)) return;
  record->SetNumIsoLinesU(u);
  record->SetNumIsoLinesV(v);
}
void GEOMETRY_MANAGER::SetNumIsoLines(unsigned long identifier, int u, int v) {
  SetNumIsoLines(Id(identifier), u, v);
}
void GEOMETRY_MANAGER::SetNumIsoLines(ID* record) {
  SetNumIsoLines(record, g_defaultIsoLinesU, g_defaultIsoLinesV);
}
void GEOMETRY_MANAGER::SetNumIsoLines(unsigned long identifier) { SetNumIsoLines(Id(identifier)); }

void GEOMETRY_MANAGER::GetHighLightSize(const ID* record, float& size, bool& is_default) const {
  is_default = !IsHighlightKind(record);
  size = is_default ? g_defaultHighLightSize : record->HighLightSize();
}
void GEOMETRY_MANAGER::GetHighLightSize(unsigned long identifier, float& size,
                                        bool& is_default) const {
  GetHighLightSize(Id(identifier), size, is_default);
}
void GEOMETRY_MANAGER::SetHighLightSize(ID* record, float size) {
  if (IsHighlightKind(record)) record->SetHighLightSize(size);
}
void GEOMETRY_MANAGER::SetHighLightSize(unsigned long identifier, float size) {
  SetHighLightSize(Id(identifier), size);
}
void GEOMETRY_MANAGER::SetHighLightSize(ID* record) {
  SetHighLightSize(record, g_defaultHighLightSize);
}
void GEOMETRY_MANAGER::SetHighLightSize(unsigned long identifier) {
  SetHighLightSize(Id(identifier));
}

void GEOMETRY_MANAGER::HasRenderQuality(const ID* record, bool& has, bool& applies) const {
  applies = IsSurfaceKind(record);
  has = applies && record->HasRenderQuality();
}
void GEOMETRY_MANAGER::HasRenderQuality(unsigned long identifier, bool& has, bool& applies) const {
  HasRenderQuality(Id(identifier), has, applies);
}
void GEOMETRY_MANAGER::HasNumIsoLines(const ID* record, bool& has, bool& applies) const {
  applies = IsSurfaceKind(record);
  has = applies && record->HasIsoLines();
}
void GEOMETRY_MANAGER::HasNumIsoLines(unsigned long identifier, bool& has, bool& applies) const {
  HasNumIsoLines(Id(identifier), has, applies);
}
void GEOMETRY_MANAGER::HasHighLightSize(const ID* record, bool& has, bool& applies) const {
  applies = IsHighlightKind(record);
  has = applies && record->HasHighLightSize();
}
void GEOMETRY_MANAGER::HasHighLightSize(unsigned long identifier, bool& has, bool& applies) const {
  HasHighLightSize(Id(identifier), has, applies);
}

void GEOMETRY_MANAGER::GetDefaultRenderQuality(int& quality) { quality = g_defaultRenderQuality; }
void GEOMETRY_MANAGER::SetDefaultRenderQuality(int quality) { g_defaultRenderQuality = quality; }
void GEOMETRY_MANAGER::GetDefaultNumIsoLines(int& u, int& v) {
  u = g_defaultIsoLinesU;
  v = g_defaultIsoLinesV;
}
void GEOMETRY_MANAGER::SetDefaultNumIsoLines(int u, int v) {
  g_defaultIsoLinesU = u;
  g_defaultIsoLinesV = v;
}
void GEOMETRY_MANAGER::GetDefaultHighLightSize(float& size) { size = g_defaultHighLightSize; }
void GEOMETRY_MANAGER::SetDefaultHighLightSize(float size) { g_defaultHighLightSize = size; }

void GEOMETRY_MANAGER::SetKorvelMaterial(unsigned long identifier,
                                         const tKorvelMaterial& material) {
  if (ID* r = Id(identifier)) r->SetMaterial(material);
}

int GEOMETRY_MANAGER::GetKorvelMaterial(unsigned long identifier, tKorvelMaterial& material) const {
  const ID* r = Id(identifier);
  if (r == nullptr) return -1;
  material = r->Material();
  return 0;
}

// ---------------------------------------------------------------- labels

std::string GEOMETRY_MANAGER::GetLabelText(unsigned long identifier) const {
  const ID* r = Id(identifier);
  return r != nullptr ? r->LabelText() : std::string();
}
std::string GEOMETRY_MANAGER::GetLabelFontFamily(unsigned long identifier) const {
  const ID* r = Id(identifier);
  return r != nullptr ? r->LabelFontFamily() : std::string();
}
SPAposition GEOMETRY_MANAGER::GetLabelPosition(unsigned long identifier) const {
  const ID* r = Id(identifier);
  return r != nullptr ? r->GetLabelPosition() : SPAposition(0, 0, 0);
}
int GEOMETRY_MANAGER::GetLabelVisibility(unsigned long identifier) const {
  const ID* r = Id(identifier);
  return r != nullptr ? r->LabelVisibility() : 0;
}
std::uint32_t GEOMETRY_MANAGER::GetLabelFontSize(unsigned long identifier) const {
  const ID* r = Id(identifier);
  return r != nullptr ? r->LabelFontSize() : 0;
}
bool GEOMETRY_MANAGER::GetLabelColor(unsigned long identifier, double& r, double& g,
                                     double& b) const {
  const ID* rec = Id(identifier);
  if (rec != nullptr) return rec->GetLabelColor(r, g, b);
  r = g = b = 0.0;
  return false;
}
void GEOMETRY_MANAGER::SetLabelText(unsigned long identifier, const std::string& text) {
  if (ID* r = Id(identifier)) r->SetLabelText(text);
}
void GEOMETRY_MANAGER::SetLabelFontFamily(unsigned long identifier, const std::string& family) {
  if (ID* r = Id(identifier)) r->SetLabelFontFamily(family);
}
void GEOMETRY_MANAGER::SetLabelPosition(unsigned long identifier, const SPAposition& position) {
  if (ID* r = Id(identifier)) r->SetLabelPosition(position);
}
void GEOMETRY_MANAGER::SetLabelVisibility(unsigned long identifier, int visible) {
  if (ID* r = Id(identifier)) r->SetLabelVisibility(visible);
}
void GEOMETRY_MANAGER::SetLabelFontSize(unsigned long identifier, std::uint32_t size) {
  if (ID* r = Id(identifier)) r->SetLabelFontSize(size);
}
void GEOMETRY_MANAGER::SetLabelColor(unsigned long identifier, double r, double g, double b) {
  if (ID* rec = Id(identifier)) rec->SetLabelColor(r, g, b);
}
void GEOMETRY_MANAGER::RemoveLabel(unsigned long identifier) {
  if (ID* r = Id(identifier)) r->RemoveLabel();
}

// ---------------------------------------------------------------- individual names

bool GEOMETRY_MANAGER::GetIndividualName(unsigned long identifier, std::string& name) const {
  const ID* r = Id(identifier);
  name = r != nullptr ? r->GetIndividualName() : std::string();
  return !name.empty();
}

bool GEOMETRY_MANAGER::SetIndividualName(unsigned long identifier, const std::string& name) {
  const ID_ptr p = HandleOf(Id(identifier));
  if (!p) return false;
  if (name.empty()) return RemoveIndividualName(identifier);
  // A record without entity has nowhere to keep the name: an index entry
  // would find the object under a name it does not carry.
  if (p->Entity() == nullptr) return false;
  if (individualIndex_.count(name) != 0) return false;
  const std::string old = p->GetIndividualName();
  if (!old.empty()) {
    const auto it = individualIndex_.find(old);
    if (it != individualIndex_.end() && it->second == p) individualIndex_.erase(it);
  }
  individualIndex_.emplace(name, p);
  p->SetIndividualName(name);
  return true;
}

bool GEOMETRY_MANAGER::RemoveIndividualName(unsigned long identifier) {
  ID* r = Id(identifier);
  if (r == nullptr) return false;
  const std::string old = r->GetIndividualName();
  if (old.empty()) return false;
  const auto it = individualIndex_.find(old);
  if (it != individualIndex_.end() && it->second.get() == r) individualIndex_.erase(it);
  r->RemoveIndividualName();
  return true;
}

namespace {

BODY* BodyOfShell(SHELL* shell) {
  auto* lump = new LUMP();
  lump->set_shell(shell);
  shell->set_lump(lump);
  auto* body = new BODY();
  body->set_lump(lump);
  lump->set_body(body);
  return body;
}

BODY* BodyOfFace(FACE* face) {
  auto* shell = new SHELL();
  shell->set_face(face);
  face->set_shell(shell);
  return BodyOfShell(shell);
}

}  // namespace

ENTITY* GEOMETRY_MANAGER::change_type(ENTITY* entity, bool flag) {
  if (!flag || entity == nullptr) return entity;
  if (auto* wire = dynamic_cast<WIRE*>(entity)) {
    auto* body = new BODY();
    body->set_wire(wire);
    wire->set_owner(body);
    return body;
  }
  if (auto* face = dynamic_cast<FACE*>(entity)) return BodyOfFace(face);
  if (auto* loop = dynamic_cast<LOOP*>(entity)) return BodyOfFace(new FACE(loop, nullptr, nullptr));
  if (auto* edge = dynamic_cast<EDGE*>(entity)) {
    // A ring of one coedge.
    auto* coedge = new COEDGE(edge, false, nullptr, nullptr);
    coedge->set_next(coedge);
    coedge->set_previous(coedge);
    return BodyOfFace(new FACE(new LOOP(coedge, nullptr), nullptr, nullptr));
  }
  return entity;
}

// ---------------------------------------------------------------- SAT files

namespace {

// Every entity of a face's loops that the file needs beside the face: its
// surface and its coedges.  The walks stop after as many steps as the
// output could ever hold, so broken rings end.
void AddFaceParts(FACE* face, ENTITY_LIST& out) {
  if (face->geometry() != nullptr) out.add(face->geometry());
  long limit = 1000000;
  for (LOOP* loop = face->loop(); loop != nullptr && limit > 0; loop = loop->next(), --limit) {
    COEDGE* first = loop->start();
    for (COEDGE* c = first; c != nullptr && limit > 0; --limit) {
      out.add(c);
      c = c->next();
      if (c == first) break;
    }
  }
}

// Copies each texture image of the saved meshes once into the file's
// directory.  A failed copy is tried again for the next mesh using it.
void CopyTextures(const char* path, const ENTITY_LIST& list) {
  FlnComponents target{};
  if (FlnSplit(path, &target) != 0) return;
  std::set<std::string> copied;
  for (int i = 0; i < list.count(); ++i) {
    const auto* mesh = dynamic_cast<const TRIANGLEMESH*>(list[i]);
    if (mesh == nullptr) continue;
    const std::string& texture = mesh->get_texture_filename();
    if (texture.empty() || copied.count(texture) != 0) continue;
    FlnComponents source{};
    if (FlnSplit(texture.c_str(), &source) != 0) continue;
    FlnComponents dest{};
    std::strcpy(dest.fnc_drive, target.fnc_drive);
    std::strcpy(dest.fnc_dir, target.fnc_dir);
    std::strcpy(dest.fnc_name, source.fnc_name);
    std::strcpy(dest.fnc_ext, source.fnc_ext);
    char buffer[600];
    if (FlnBuild(&dest, nullptr, buffer, sizeof buffer) != 0) continue;
    if (FileCopy(texture.c_str(), buffer) == 0) copied.insert(texture);
  }
}

// A new file beside the target (file_detail::CreateBeside), open for
// writing.
FILE* OpenBeside(const std::string& path, std::string& temporary) {
  const int fd = file_detail::CreateBeside(path, &temporary);
  if (fd < 0) return nullptr;
  FILE* fp = fdopen(fd, "w");
  if (fp == nullptr) {
    file_detail::NoteWriteFailure(path, errno);
    close(fd);
    unlink(temporary.c_str());
  }
  return fp;
}

}  // namespace

long GEOMETRY_MANAGER::SaveObjectsToSAT(const char* path, const ENTITY_LIST& list, int major,
                                        int minor) {
  if (path == nullptr || *path == '\0') return 1;
  std::string temporary;
  FILE* fp = OpenBeside(path, temporary);
  if (fp == nullptr) return 1;
  int previous = 0;
  bool version_set = false;
  if (!(major == -1 && minor == -1) && api_get_version_tag(previous).ok())
    version_set = api_save_version(major, minor).ok();
  const bool written = api_save_entity_list(fp, true, list).ok();
  if (version_set) api_save_version(previous / 100, previous % 100);
  bool complete = written && std::fflush(fp) == 0 && fsync(fileno(fp)) == 0;
  const int error = complete ? 0 : errno;
  complete = std::fclose(fp) == 0 && complete;
  if (!complete) file_detail::NoteWriteFailure(path, error != 0 ? error : errno);
  if (!file_detail::CommitBeside(temporary, path, complete)) return 2;
  CopyTextures(path, list);
  return 0;
}

long GEOMETRY_MANAGER::SaveSAT(const char* path, int major, int minor) {
  ENTITY_LIST list;
  for (const ID_ptr& p : ListAll())
    if (p->Entity() != nullptr && !p->Transient()) list.add(p->Entity());
  if (g_namedLayers != nullptr) list.add(g_namedLayers);
  return SaveObjectsToSAT(path, list, major, minor);
}

long GEOMETRY_MANAGER::SaveObjectsToSAT(const char* path, const ID_ptr_list& objects, int major,
                                        int minor) {
  ENTITY_LIST input;
  GetEntitiesOfIds(objects, input);
  return SavePartial(path, input, major, minor);
}

long GEOMETRY_MANAGER::SaveLayerToSAT(int layer, const char* path, int major, int minor) {
  ENTITY_LIST input;
  GetEntitiesOfLayer(layer, input);
  return SavePartial(path, input, major, minor);
}

long GEOMETRY_MANAGER::SaveGivenLayersToSAT(const int* layers, int count, const char* path,
                                            int major, int minor) {
  ENTITY_LIST input;
  for (int i = 0; layers != nullptr && i < count; ++i) GetEntitiesOfLayer(layers[i], input);
  return SavePartial(path, input, major, minor);
}

long GEOMETRY_MANAGER::SavePartial(const char* path, ENTITY_LIST& input, int major, int minor) {
  ENTITY_LIST output;
  GroupRestore restore;
  GetGroupsOfEntityList(input, output);
  long result = 2;
  try {
    GetSingleObjectsOfEntityList(input, output, restore);
    input.clear();
    result = SaveObjectsToSAT(path, output, major, minor);
  } catch (...) {
    RestoreGroups(restore);
    throw;
  }
  RestoreGroups(restore);
  return result;
}

void GEOMETRY_MANAGER::GetGroupsOfEntityList(const ENTITY_LIST& input, ENTITY_LIST& output) const {
  for (int i = 0; i < input.count(); ++i) {
    auto* top = dynamic_cast<SPAGROUP*>(input[i]);
    if (top == nullptr || output.lookup(top) >= 0) continue;
    // The most recently found group is walked next; each group once.
    std::vector<SPAGROUP*> pending{top};
    output.add(top);
    while (!pending.empty()) {
      SPAGROUP* g = pending.back();
      pending.pop_back();
      for (ENTITY* m : Members(g)) {
        auto* sub = dynamic_cast<SPAGROUP*>(m);
        if (sub != nullptr && output.lookup(sub) < 0) {
          output.add(sub);
          pending.push_back(sub);
        }
      }
    }
  }
}

void GEOMETRY_MANAGER::GetSingleObjectsOfEntityList(const ENTITY_LIST& input, ENTITY_LIST& output,
                                                    GroupRestore& restore) {
  for (int i = 0; i < input.count(); ++i) {
    ENTITY* e = input[i];
    if (e == nullptr || e == LIST_ENTRY_DELETED) continue;
    auto* group = dynamic_cast<SPAGROUP*>(e);
    if (group == nullptr) {
      SPAGROUP* g = MembershipGroup(e);
      ID* record = g != nullptr && output.lookup(g) < 0 ? Id(g) : nullptr;
      if (record != nullptr) {
        const ID_ptr handle = HandleOf(record);
        if (restore.ordered.insert(record).second) restore.order.emplace_back(handle, Members(g));
        restore.readd.emplace_back(handle, e);
        // A placeholder keeps the group from emptying (which would give it a
        // new entity).
        if (g->member_count() == 1) {
          auto* placeholder = new APOINT(0, 0, 0);
          AddEntityToGroup(record, placeholder);
          restore.placeholders.emplace_back(handle, placeholder);
        }
        RemoveMemberEntity(record, e);
      }
      output.add(e);
      if (auto* face = dynamic_cast<FACE*>(e)) AddFaceParts(face, output);
      continue;
    }
    // Everything nested in a chosen group, walked as its groups were.
    std::vector<SPAGROUP*> pending{group};
    std::set<const SPAGROUP*> seen{group};  // membership only; the walk follows `pending`
    while (!pending.empty()) {
      SPAGROUP* g = pending.back();
      pending.pop_back();
      for (ENTITY* m : Members(g)) {
        if (auto* sub = dynamic_cast<SPAGROUP*>(m)) {
          if (seen.insert(sub).second) pending.push_back(sub);
          continue;
        }
        output.add(m);
        if (auto* face = dynamic_cast<FACE*>(m)) AddFaceParts(face, output);
      }
    }
  }
}

void GEOMETRY_MANAGER::RestoreGroups(GroupRestore& restore) {
  for (auto& entry : restore.readd) AddEntityToGroup(entry.first.get(), entry.second);
  for (auto& entry : restore.placeholders) {
    RemoveMemberEntity(entry.first.get(), entry.second);
    api_del_entity(entry.second);
  }
  // The members come back in their old order.
  for (auto& entry : restore.order) {
    auto* g = dynamic_cast<SPAGROUP*>(entry.first->Entity());
    if (g != nullptr) g->set_member_order(entry.second);
  }
  restore = GroupRestore();
}

const ENTITY_LIST& GEOMETRY_MANAGER::GetEntityListForExport() {
  g_exportList.clear();
  for (const ID_ptr& p : ListAll())
    if (p->Entity() != nullptr) g_exportList.add(p->Entity());
  if (g_namedLayers != nullptr) g_exportList.add(g_namedLayers);
  return g_exportList;
}

const ENTITY_LIST& GEOMETRY_MANAGER::GetEntityListForExport(const ID_ptr_list& objects) {
  g_exportList.clear();
  GetEntitiesOfIds(objects, g_exportList);
  return g_exportList;
}

void GEOMETRY_MANAGER::ClearEntityListForExport() { g_exportList.clear(); }

// ---------------------------------------------------------------- loading SAT files

namespace {

double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The layer of a support kind: at most three characters of the variable's
// value in decimal; -99 when it is not set.
int SupportLayer(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return -99;
  char digits[4] = {0, 0, 0, 0};
  std::strncpy(digits, value, 3);
  return static_cast<int>(std::strtol(digits, nullptr, 10));
}

// Older named attributes become generic ones of the same name and value.
void ConvertNamedAttributes(ENTITY* e) {
  std::vector<ATTRIB*> old;
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next())
    if (dynamic_cast<NAMED_ATTRIB*>(a) != nullptr) old.push_back(a);
  for (ATTRIB* a : old) {
    const std::string name = static_cast<NAMED_ATTRIB*>(a)->name();
    if (!name.empty()) {
      if (auto* x = dynamic_cast<NAMED_INT_ATTRIB*>(a))
        api_add_generic_named_attribute(e, name.c_str(), x->value());
      else if (auto* l = dynamic_cast<NAMED_LOGICAL_ATTRIB*>(a))
        api_add_generic_named_attribute(e, name.c_str(), l->value());
      else if (auto* p = dynamic_cast<NAMED_POS_ATTRIB*>(a))
        api_add_generic_named_attribute(e, name.c_str(), p->value());
      else if (auto* r = dynamic_cast<NAMED_REAL_ATTRIB*>(a))
        api_add_generic_named_attribute(e, name.c_str(), r->value());
      else if (auto* s = dynamic_cast<NAMED_STRING_ATTRIB*>(a))
        api_add_generic_named_attribute(e, name.c_str(), s->value().c_str());
      else if (auto* v = dynamic_cast<NAMED_VEC_ATTRIB*>(a))
        api_add_generic_named_attribute(e, name.c_str(), v->value());
    }
    e->remove_attrib(a);
    a->lose();
  }
}

// Known product identifications of the files.
const char* const kProducts[] = {"Korvel V", "Quorvinx V", "Pellarun V", "Tambiske V"};

bool KnownProduct(const std::string& id) {
  if (id.compare(0, 8, kProducts[0]) == 0) return true;
  for (int i = 1; i < 4; ++i)
    if (id.compare(0, 10, kProducts[i]) == 0) return true;
  return false;
}

// The version numbers following the product word ("%s V%d.%d.%d"): how many
// were read.
int ProductVersion(const std::string& id, int& major, int& minor, int& patch) {
  char word[256];
  major = minor = patch = 0;
  if (id.size() >= sizeof word) return 0;
  const int n = std::sscanf(id.c_str(), "%255s V%d.%d.%d", word, &major, &minor, &patch);
  return n > 0 ? n - 1 : 0;
}

// The angle from a to b about the axis, in [0, 2 pi).
double AngleAbout(const SPAvector& a, const SPAvector& b, const SPAunit_vector& axis) {
  double angle = std::atan2((a * b) % axis, a % b);
  if (angle < 0.0) angle += 2.0 * M_PI;
  return angle;
}

}  // namespace

ID* GEOMETRY_MANAGER::RecordOf(const ENTITY* entity) const {
  ID* record = Id(entity);
  return record != nullptr && record->Entity() == entity ? record : nullptr;
}

bool GEOMETRY_MANAGER::ArchiveProduct(const std::string& product) { return KnownProduct(product); }

void GEOMETRY_MANAGER::RepairsOfProduct(const std::string& product, bool& arcs, bool& surfaces,
                                        bool& faces) {
  int major = 0, minor = 0, patch = 0;
  arcs = product == "Unknown";
  if (!arcs && KnownProduct(product)) {
    const int n = ProductVersion(product, major, minor, patch);
    arcs = n < 2 || (n == 2 && (major < 3 || (major == 3 && minor <= 5)));
  }
  surfaces = faces = true;
  if (product == "Unknown") return;
  if (!KnownProduct(product)) {
    surfaces = faces = false;
    return;
  }
  if (ProductVersion(product, major, minor, patch) == 3) {
    if (major > 3 || (major == 3 && minor >= 7)) surfaces = false;
    if (major > 3 || (major == 3 && minor >= 9)) faces = false;
  }
}

void GEOMETRY_MANAGER::FixArcBug(const ENTITY_LIST& list) {
  FileInfo info;
  if (!api_get_file_info(info).ok()) return;
  bool correct = false, surfaces = false, faces = false;
  RepairsOfProduct(info.product_id, correct, surfaces, faces);
  if (!correct) return;
  for (int i = 0; i < list.count(); ++i) {
    // Entries the check took off the list are marked, not gone.
    if (list[i] == nullptr || list[i] == LIST_ENTRY_DELETED) continue;
    auto* edge = dynamic_cast<EDGE*>(list[i]);
    if (edge == nullptr || dynamic_cast<const ELLIPSE*>(edge->geometry()) == nullptr) continue;
    const bounded_arc arc(edge);
    SPAposition centre;
    SPAunit_vector normal;
    SPAvector axis;
    double ratio = 1.0, start = 0.0, end = 0.0;
    if (!api_get_ellipse_parameters(edge, centre, normal, axis, ratio, start, end).ok()) continue;
    const double from = AngleAbout(axis, arc.start_point() - centre, normal);
    api_modify_ellipse(edge, centre, SPAunit_vector(-normal.x(), -normal.y(), -normal.z()), axis,
                       ratio, from, from + arc.subtended_angle());
  }
}

void GEOMETRY_MANAGER::Add_Polygon(LOOP* loop) {
  COEDGE* first = loop->start();
  SPAposition start;
  bool have_start = false;
  EDGE* previous = nullptr;
  std::vector<VERTEX*> dropped;
  long limit = 10000000;
  for (COEDGE* c = first; c != nullptr && limit > 0; --limit) {
    EDGE* old = c->edge();
    if (old == nullptr) {
      std::printf("****** EDGE not exists\n");
    } else if (old->geometry() == nullptr && old->start() != nullptr && old->end() != nullptr &&
               old->start()->geometry() != nullptr && old->end()->geometry() != nullptr) {
      if (!have_start) start = old->start()->geometry()->coords();
      const SPAposition end = old->end()->geometry()->coords();
      if ((end - start).len() >= SPAresabs) {
        EDGE* made = nullptr;
        check_outcome(api_mk_ed_line(start, end, made));
        dropped.push_back(old->start());
        dropped.push_back(old->end());
        old->set_coedge(nullptr);
        old->set_start(nullptr);
        old->set_end(nullptr);
        old->lose();
        if (previous != nullptr && have_start && previous->end() != nullptr) {
          VERTEX* own = made->start();
          made->set_start(previous->end());
          if (own != nullptr) dropped.push_back(own);
        }
        c->set_edge(made);
        made->set_coedge(c);
        previous = made;
        start = end;
        have_start = true;
      }
    }
    c = c->next();
    if (c == first) break;
  }
  // Vertices no edge of the ring keeps any more.
  std::unordered_set<const VERTEX*> used;
  limit = 10000000;
  for (COEDGE* c = first; c != nullptr && limit > 0; --limit) {
    if (c->edge() != nullptr) {
      used.insert(c->edge()->start());
      used.insert(c->edge()->end());
    }
    c = c->next();
    if (c == first) break;
  }
  std::unordered_set<const VERTEX*> gone;
  for (VERTEX* v : dropped)
    if (v != nullptr && used.count(v) == 0 && gone.insert(v).second) v->lose();
}

void GEOMETRY_MANAGER::Add_Element(KORVELTypes kind, ENTITY* e, ID_rename_map& map,
                                   ID_ptr_list& objects, ID_ptr_list& groups) {
  std::string name;
  bool generate = true;
  std::string old_name;
  if (EntityName(e, name)) {
    if (!name.empty() && !NameNotValid(name)) {
      generate = false;
    } else {
      old_name = name;
      api_remove_generic_named_attribute(e, "Name");
    }
  }
  ID* record = CreateObject(e, kind, generate);
  if (generate) map[record->Name()] = old_name;
  (kind == KORVEL_GROUP ? groups : objects).push_back(HandleOf(record));
}

void GEOMETRY_MANAGER::Add_Surface(SURFACE* s, ID_rename_map& map, ID_ptr_list& objects,
                                   ID_ptr_list& groups) {
  if (is_kind<SPLINE>(s) && RecordOf(s) == nullptr)
    Add_Element(KORVEL_BSPLINE_SURFACE, s, map, objects, groups);
}

void GEOMETRY_MANAGER::Add_Coedge(COEDGE* first, ID_rename_map& map, ID_ptr_list& objects,
                                  ID_ptr_list& groups) {
  long limit = 10000000;
  for (COEDGE* c = first; c != nullptr && limit > 0; --limit) {
    if (RecordOf(c) == nullptr) Add_Element(KORVEL_CONS, c, map, objects, groups);
    c = c->next();
    if (c == first) break;
  }
}

void GEOMETRY_MANAGER::Add_Loop(LOOP* first, ID_rename_map& map, ID_ptr_list& objects,
                                ID_ptr_list& groups) {
  long limit = 10000000;
  for (LOOP* l = first; l != nullptr && limit > 0; --limit) {
    Add_Coedge(l->start(), map, objects, groups);
    l = l->next();
    if (l == first) break;
  }
}

void GEOMETRY_MANAGER::Add_Wire(WIRE* first, ID_rename_map& map, ID_ptr_list& objects,
                                ID_ptr_list& groups) {
  long limit = 10000000;
  for (WIRE* w = first; w != nullptr && limit > 0; --limit) {
    Add_Coedge(w->coedge(), map, objects, groups);
    w = w->next();
    if (w == first) break;
  }
}

void GEOMETRY_MANAGER::Add_FaceList(FACE* first, ID_rename_map& map, ID_ptr_list& objects,
                                    ID_ptr_list& groups) {
  long limit = 10000000;
  for (FACE* f = first; f != nullptr && limit > 0; --limit) {
    FACE* next = f->next();
    Add_Surface(f->geometry(), map, objects, groups);
    Add_Loop(f->loop(), map, objects, groups);
    f->set_next(nullptr);
    if (RecordOf(f) == nullptr) Add_Element(KORVEL_FACE, f, map, objects, groups);
    if (next == first) break;
    f = next;
  }
}

void GEOMETRY_MANAGER::Add_Body(BODY* body, ID_rename_map& map, ID_ptr_list& objects,
                                ID_ptr_list& groups) {
  long limit = 10000000;
  for (LUMP* lump = body->lump(); lump != nullptr && limit > 0; lump = lump->next(), --limit)
    for (SHELL* shell = lump->shell(); shell != nullptr && limit > 0;
         shell = shell->next(), --limit) {
      Add_FaceList(shell->face(), map, objects, groups);
      for (SUBSHELL* sub = shell->subshell(); sub != nullptr && limit > 0;
           sub = sub->sibling(), --limit) {
        Add_FaceList(sub->face(), map, objects, groups);
        Add_Wire(sub->wire(), map, objects, groups);
      }
    }
  Add_Wire(body->wire(), map, objects, groups);
}

void GEOMETRY_MANAGER::LoadSAT_help(ENTITY* e, ID_rename_map& map, ID_ptr_list& objects,
                                    ID_ptr_list& groups) {
  if (e == nullptr || RecordOf(e) != nullptr) return;
  if (auto* mesh = dynamic_cast<TRIANGLEMESH*>(e)) {
    if (mesh->is_invalid()) {
      LeaveOwnGroup(mesh);
      return;
    }
    Add_Element(KORVEL_TRIANGLE_MESH, e, map, objects, groups);
  } else if (is_kind<WIRE>(e)) {
    Add_Element(KORVEL_WIRE, e, map, objects, groups);
  } else if (auto* body = dynamic_cast<BODY*>(e)) {
    Add_Body(body, map, objects, groups);
  } else if (is_kind<APOINT>(e)) {
    Add_Element(KORVEL_POINT, e, map, objects, groups);
  } else if (is_kind<STRAIGHT>(e)) {
    Add_Element(KORVEL_LINE, e, map, objects, groups);
  } else if (auto* edge = dynamic_cast<EDGE*>(e)) {
    const CURVE* curve = edge->geometry();
    if (is_kind<STRAIGHT>(curve))
      Add_Element(KORVEL_LINE_SEGMENT, e, map, objects, groups);
    else if (is_kind<ELLIPSE>(curve))
      Add_Element(KORVEL_CIRCLE, e, map, objects, groups);
    else if (is_kind<INTCURVE>(curve) && RecordOf(curve) == nullptr)
      Add_Element(KORVEL_BSPLINE_CURVE, const_cast<CURVE*>(curve), map, objects, groups);
  } else if (auto* loop = dynamic_cast<LOOP*>(e)) {
    Add_Polygon(loop);
    Add_Element(KORVEL_POLYGON, e, map, objects, groups);
  } else if (is_kind<PLANE>(e)) {
    Add_Element(KORVEL_PLANE, e, map, objects, groups);
  } else if (is_kind<INTCURVE>(e)) {
    Add_Element(KORVEL_BSPLINE_CURVE, e, map, objects, groups);
  } else if (is_kind<SPLINE>(e)) {
    Add_Element(KORVEL_BSPLINE_SURFACE, e, map, objects, groups);
  } else if (is_kind<COEDGE>(e)) {
    Add_Element(KORVEL_CONS, e, map, objects, groups);
  } else if (is_kind<FACE>(e)) {
    Add_Element(KORVEL_FACE, e, map, objects, groups);
  } else if (is_kind<SPHERE>(e)) {
    Add_Element(KORVEL_SPHERE, e, map, objects, groups);
  } else if (is_kind<SPAGROUP>(e)) {
    Add_Element(KORVEL_GROUP, e, map, objects, groups);
  }
  // An individual name another object uses is replaced.
  const ID* record = RecordOf(e);
  if (record != nullptr) {
    const std::string individual = record->GetIndividualName();
    if (!individual.empty()) {
      const auto it = individualIndex_.find(individual);
      if (it != individualIndex_.end() && it->second.get() != record)
        NewIndividualName(HandleOf(record), individual);
    }
  }
}

bool GEOMETRY_MANAGER::KeepLoadedCons(const ID_ptr& cons, const ENTITY_LIST& list) {
  auto* coedge = cons ? dynamic_cast<COEDGE*>(cons->Entity()) : nullptr;
  if (coedge == nullptr) return true;
  ENTITY* owner = coedge->owner();
  if (auto* loop = dynamic_cast<LOOP*>(owner)) {
    FACE* face = loop->face();
    if (face == nullptr) return true;
    bool in_chain = false;
    long limit = 10000000;
    for (LOOP* l = face->loop(); l != nullptr && limit > 0; --limit) {
      if (l == loop) {
        in_chain = true;
        break;
      }
      l = l->next();
      if (l == face->loop()) break;
    }
    if (!in_chain) {
      for (const ID_ptr& f : ListObjects(KORVEL_FACE)) {
        auto* other = dynamic_cast<FACE*>(f->Entity());
        if (other == nullptr) continue;
        limit = 10000000;
        for (LOOP* l = other->loop(); l != nullptr && limit > 0; --limit) {
          if (l == loop) {
            loop->set_face(other);
            return true;
          }
          l = l->next();
          if (l == other->loop()) break;
        }
      }
      return false;
    }
  } else if (!is_kind<SPLINE>(owner)) {
    return true;
  }
  // The support test.
  if (owner == nullptr || coedge->edge() == nullptr) return false;
  auto* loop = dynamic_cast<LOOP*>(owner);
  if (loop == nullptr) return !(is_kind<SPLINE>(owner) && list.lookup(owner) < 0);
  FACE* face = loop->face();
  if (face == nullptr) return false;
  if (list.lookup(face) >= 0) return true;
  // The curve stays on the refused face's surface only when that surface is
  // an object of the store: nothing else would hold it once the face goes.
  SURFACE* surface = face->geometry();
  if (surface == nullptr || list.lookup(surface) < 0 || RecordOf(surface) == nullptr) return false;
  if (loop->start() == coedge) loop->set_start(nullptr);
  coedge->set_owner(surface);
  return true;
}

ID_rename_map* GEOMETRY_MANAGER::InsertFromEntityList(ENTITY_LIST* list, ID_ptr_list& objects,
                                                      ID_ptr_list& groups) {
  return InsertFromEntityList(list, objects, groups, false, false);
}

ID_rename_map* GEOMETRY_MANAGER::InsertFromEntityList(ENTITY_LIST* list, ID_ptr_list& objects,
                                                      ID_ptr_list& groups, bool rebuild_surfaces,
                                                      bool rebuild_faces) {
  if (list == nullptr) return nullptr;
  const int surface_layer = SupportLayer("KORVEL_SS_LAYER");
  const int boundary_layer = SupportLayer("KORVEL_CONS_LAYER");
  const int first_new = GetFirstNewLayer();
  SetLoadLayerOffset(first_new);
  auto* map = new ID_rename_map();
  struct OffsetReset {
    ~OffsetReset() { GEOMETRY_MANAGER::SetLoadLayerOffset(0); }
  } reset;
  try {
    for (int i = 0; i < list->count(); ++i) {
      ENTITY* e = (*list)[i];
      if (e != nullptr && e != LIST_ENTRY_DELETED) LoadSAT_help(e, *map, objects, groups);
    }
    // The loaded records, found through the list (hashed, so linear).
    auto loaded = [&](int kind) {
      ID_ptr_list out;
      for (const ID_ptr& p : ListObjects(kind))
        if (p->Entity() != nullptr && list->lookup(p->Entity()) >= 0) out.push_back(p);
      return out;
    };
    // A group that loses its last member gets a new entity and the old one
    // is freed: the list follows, so nothing below meets the freed one.
    for (const ID_ptr& g : loaded(KORVEL_GROUP))
      for (ENTITY* m : Members(dynamic_cast<SPAGROUP*>(g->Entity())))
        if (list->lookup(m) < 0) {
          const ENTITY* before = g->Entity();
          RemoveMemberEntity(g.get(), m);
          if (g->Entity() != before) {
            list->remove(before);
            list->add(g->Entity());
          }
        }
    // -99, the construction layer, is the support layers' default: it is
    // applied like any other layer, so helper geometry is never left on
    // the layer it came with.
    auto to_layer = [&](ID* record, int layer) {
      if (record != nullptr) {
        SetLoadLayerOffset(0);
        SetLayer(record, layer);
        SetLoadLayerOffset(first_new);
      }
    };
    for (const ID_ptr& f : loaded(KORVEL_FACE))
      to_layer(GetUnderlyingSurfaceOfConsOrFace(f.get()), surface_layer);
    ID_ptr_list rejected;
    for (const ID_ptr& c : loaded(KORVEL_CONS)) {
      if (!KeepLoadedCons(c, *list)) {
        rejected.push_back(c);
        continue;
      }
      to_layer(GetUnderlyingSurfaceOfConsOrFace(c.get()), surface_layer);
      auto* coedge = dynamic_cast<COEDGE*>(c->Entity());
      if (coedge != nullptr && is_kind<LOOP>(coedge->owner())) to_layer(c.get(), boundary_layer);
    }
    // Rejected curves leave with the loops that owned them.
    std::vector<LOOP*> loops;
    std::unordered_set<const LOOP*> seen;
    std::vector<SPLINE*> orphans;
    std::unordered_set<const SPLINE*> orphan_seen;
    for (const ID_ptr& c : rejected) {
      auto* coedge = dynamic_cast<COEDGE*>(c->Entity());
      if (coedge == nullptr) continue;
      auto* loop = dynamic_cast<LOOP*>(coedge->owner());
      if (loop != nullptr && seen.insert(loop).second) loops.push_back(loop);
      // A surface that came along only as the owner of a rejected curve
      // goes with it.
      auto* owner = dynamic_cast<SPLINE*>(coedge->owner());
      if (owner != nullptr && list->lookup(owner) < 0 && RecordOf(owner) == nullptr &&
          orphan_seen.insert(owner).second)
        orphans.push_back(owner);
      coedge->set_owner(nullptr);
    }
    for (LOOP* l : loops) {
      // A face that stays (a face the check refused waits for its own
      // decision) no longer names the loop.
      if (FACE* face = l->face(); face != nullptr) {
        LOOP* after = l->next() != l ? l->next() : nullptr;
        if (face->loop() == l) {
          face->set_loop(after);
        } else {
          long limit = 10000000;
          for (LOOP* p = face->loop(); p != nullptr && limit > 0; --limit) {
            if (p->next() == l) {
              p->set_next(after != nullptr && after != p ? after : nullptr);
              break;
            }
            p = p->next();
            if (p == face->loop()) break;
          }
        }
      }
      l->set_face(nullptr);
      l->set_start(nullptr);
      l->set_next(nullptr);
      l->lose();
    }
    for (const ID_ptr& c : rejected) {
      list->remove(c->Entity());
      objects.remove(c);
      map->erase(c->Name());
      DeleteObject(c.get());
    }
    for (SPLINE* orphan : orphans) orphan->lose();
    // Faces that came along with a loaded surface but were not loaded
    // themselves leave it.  Such a face is reached from the list only
    // through the loop of a loaded curve on surface (or a loaded loop).
    std::vector<FACE*> strays;
    std::unordered_set<const FACE*> stray_seen;
    for (int i = 0; i < list->count(); ++i) {
      ENTITY* e = (*list)[i];
      if (e == nullptr || e == LIST_ENTRY_DELETED) continue;
      LOOP* loop = dynamic_cast<LOOP*>(e);
      if (auto* c = dynamic_cast<COEDGE*>(e)) loop = dynamic_cast<LOOP*>(c->owner());
      FACE* face = loop != nullptr ? loop->face() : nullptr;
      if (face == nullptr || list->lookup(face) >= 0 || RecordOf(face) != nullptr) continue;
      const SURFACE* surface = face->geometry();
      const ID* surface_record = surface != nullptr ? RecordOf(surface) : nullptr;
      if (surface_record == nullptr || surface_record->Type() != KORVEL_BSPLINE_SURFACE ||
          list->lookup(surface) < 0)
        continue;
      if (stray_seen.insert(face).second) strays.push_back(face);
    }
    {
      for (FACE* face : strays) {
        std::vector<LOOP*> chain;
        long limit = 10000000;
        for (LOOP* l = face->loop(); l != nullptr && limit > 0; --limit) {
          chain.push_back(l);
          l = l->next();
          if (l == face->loop()) break;
        }
        face->set_geometry(nullptr);
        face->set_loop(nullptr);
        for (LOOP* l : chain) {
          COEDGE* first = l->start();
          limit = 10000000;
          for (COEDGE* c = first; c != nullptr && limit > 0; --limit) {
            if (c->owner() == l) c->set_owner(nullptr);
            c = c->next();
            if (c == first) break;
          }
          l->set_face(nullptr);
          l->set_start(nullptr);
          l->set_next(nullptr);
          l->lose();
        }
        face->lose();
      }
    }
    // Surfaces and faces of older files are written again from their data.
    auto rebuild = [&](int kind, long code) {
      for (const ID_ptr& p : ListObjects(kind)) {
        kvs_geometry_object data{};
        if (KGS_GetData(code, p->Identifier(), &data) == 0) {
          KGS_SetData(p->Identifier(), &data);
          DestroyGeoObjCont(&data);
        }
      }
    };
    if (rebuild_surfaces) rebuild(KORVEL_BSPLINE_SURFACE, GT_BSPLINE_SURFACE);
    if (rebuild_faces) rebuild(KORVEL_FACE, GT_FACE);
  } catch (...) {
    delete map;
    throw;
  }
  SetLoadLayerOffset(0);
  if (first_new > 0) MixLayers(first_new);
  if (g_namedLayers != nullptr) {
    g_namedLayers->ResetLayerNumberOffset();
    g_namedLayers->ClearConflicts();
  }
  return map;
}

namespace {

// The store's faces lie on B-spline surfaces: a face on a sphere is put on
// the sphere's exact rational B-spline form, and its curves on surface are
// projected onto that again.  The spline joins the list as the face's
// surface object; the sphere stays an object of its own where the file has
// it, and is freed where only the faces used it.  A face whose conversion
// fails keeps its sphere, and the check reports it.
void PutSphereFacesOnSplines(ENTITY_LIST& list) {
  std::vector<FACE*> faces;
  for (int i = 0; i < list.count(); ++i)
    if (auto* f = dynamic_cast<FACE*>(list[i]);
        f != nullptr && f->loop() != nullptr && is_kind<SPHERE>(f->geometry()))
      faces.push_back(f);
  std::vector<std::pair<SPHERE*, SPLINE*>> made;  // in the order met
  for (FACE* f : faces) {
    auto* sphere = static_cast<SPHERE*>(f->geometry());
    auto it = std::find_if(made.begin(), made.end(),
                           [sphere](const auto& m) { return m.first == sphere; });
    if (it == made.end()) {
      // An empty interval takes the sphere's whole range.
      const bs3_surface b =
          bs3_surface_make_sur(sphere, SPAinterval(1.0, 0.0), SPAinterval(1.0, 0.0), 0.0);
      SPLINE* spline = b != nullptr ? new SPLINE(b) : nullptr;
      if (spline != nullptr) list.add(spline);
      it = made.emplace(made.end(), sphere, spline);
    }
    if (it->second == nullptr) continue;
    // The sphere is not lost here, also when the face was its only user.
    sphere->add();
    f->set_geometry(it->second);
    sphere->remove(false);
    long limit = 10000000;
    for (LOOP* l = f->loop(); l != nullptr && limit > 0; --limit) {
      for (COEDGE* c = l->start(); c != nullptr && limit > 0; --limit) {
        if (!sg_add_pcurve_to_coedge(c).ok()) c->set_geometry(nullptr);
        c = c->next();
        if (c == l->start()) break;
      }
      l = l->next();
      if (l == f->loop()) break;
    }
  }
  for (const auto& [sphere, spline] : made)
    if (spline != nullptr && sphere->use_count() == 0 && list.lookup(sphere) < 0) sphere->lose();
}

}  // namespace

void GEOMETRY_MANAGER::FreeUnusedRestored(const std::vector<ENTITY*>& restored,
                                          const ENTITY_LIST& used_roots) {
  // What the objects hold: their lower topology, the geometry they use and
  // the attributes, in a fixed order.
  ENTITY_LIST held;
  for (int i = 0; i < used_roots.count(); ++i) held.add(used_roots[i]);
  for (int i = 0; i < held.count(); ++i) held[i]->copy_scan(held, SCAN_DELETE);
  std::unordered_set<const ENTITY*> keep;
  for (int i = 0; i < held.count(); ++i) keep.insert(held[i]);
  std::vector<ENTITY*> candidates;
  std::unordered_set<const ENTITY*> taken;
  for (ENTITY* e : restored)
    if (e != nullptr && keep.count(e) == 0 && RecordOf(e) == nullptr && taken.insert(e).second)
      candidates.push_back(e);
  // An edge that became no object gives up the vertices an object's edge
  // still holds; their back links move to that edge.
  for (ENTITY* e : candidates) {
    auto* edge = dynamic_cast<EDGE*>(e);
    if (edge == nullptr) continue;
    for (VERTEX* v : {edge->start(), edge->end()}) {
      if (v == nullptr || keep.count(v) == 0) continue;
      EDGE* holder = nullptr;
      for (int i = 0; i < held.count() && holder == nullptr; ++i)
        if (auto* other = dynamic_cast<EDGE*>(held[i]))
          if (other->start() == v || other->end() == v) holder = other;
      if (holder == nullptr) continue;  // the edge stays (see below)
      if (v->edge() == edge) v->set_edge(holder);
      if (edge->start() == v) edge->set_start(nullptr);
      if (edge->end() == v) edge->set_end(nullptr);
    }
  }
  // A vertex of an object's edge whose back link names an edge that is no
  // object's (a file may link a vertex to an edge that does not end there)
  // is linked to the object's edge instead.
  for (int i = 0; i < held.count(); ++i) {
    auto* v = dynamic_cast<VERTEX*>(held[i]);
    if (v == nullptr || v->edge() == nullptr || keep.count(v->edge()) != 0) continue;
    for (int j = 0; j < held.count(); ++j)
      if (auto* other = dynamic_cast<EDGE*>(held[j]); other != nullptr &&
                                                      (other->start() == v || other->end() == v)) {
        v->set_edge(other);
        break;
      }
  }
  // Everything an object's entity still names, upwards links included.
  std::unordered_set<const ENTITY*> named;
  AllEntityRefs refs(named);
  for (int i = 0; i < held.count(); ++i) {
    if (held[i]->attrib() != nullptr) named.insert(held[i]->attrib());
    held[i]->all_fields(refs);
  }
  // Only what is the entity's alone goes.  An entity that stays keeps what
  // it names as well, so that nothing left points at a freed entity: the
  // decision is repeated until no further entity stays.
  std::vector<ENTITY_LIST> scans(candidates.size());
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    scans[c].add(candidates[c]);
    for (int i = 0; i < scans[c].count(); ++i) scans[c][i]->delete_scan(scans[c]);
  }
  std::vector<bool> stays(candidates.size(), false);
  for (bool more = true; more;) {
    more = false;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      if (stays[c]) continue;
      const ENTITY_LIST& scan = scans[c];
      bool alone = true;
      for (int i = 0; i < scan.count() && alone; ++i)
        alone = keep.count(scan[i]) == 0 && named.count(scan[i]) == 0;
      if (alone) continue;
      stays[c] = true;
      more = true;
      for (int i = 0; i < scan.count(); ++i) {
        named.insert(scan[i]);
        if (scan[i]->attrib() != nullptr) named.insert(scan[i]->attrib());
        scan[i]->all_fields(refs);
      }
    }
  }
  ENTITY_LIST gone;
  for (std::size_t c = 0; c < candidates.size(); ++c)
    if (!stays[c]) gone.add(candidates[c]);
  api_del_entity_list(gone);
}

namespace {

// The entities the fields of the entities point down to or use.
class PartCollector : public ref_visitor {
 public:
  explicit PartCollector(std::unordered_set<const ENTITY*>& parts) : parts_(parts) {}
  void ptr(ENTITY*& slot, ref_role role, bool (*)(const ENTITY*)) override {
    if (slot != nullptr && role != REF_UP) parts_.insert(slot);
  }

 private:
  std::unordered_set<const ENTITY*>& parts_;
};

// Whether a top-level entity of a restored file is a point, a curve or an
// edge that is a part of another entity of the file (a vertex's point, an
// edge's curve): the top-level entities become objects, and an object made
// of another's part is freed with it while the store still holds it.  The
// store's own files list surfaces, the curves on them and faces both as
// objects and as parts of faces; a top-level vertex becomes no object.
bool TopLevelHoldsAPart(const ENTITY_LIST& list) {
  std::unordered_set<const ENTITY*> parts;
  PartCollector collect(parts);
  for (ENTITY* e : reached_entities(list)) e->all_fields(collect);
  for (int i = 0; i < list.count(); ++i) {
    const ENTITY* e = list[i];
    if (e == nullptr || e == LIST_ENTRY_DELETED || !parts.count(e)) continue;
    if (is_kind<APOINT>(e) || is_kind<CURVE>(e) || is_kind<EDGE>(e)) return true;
  }
  return false;
}

}  // namespace

int GEOMETRY_MANAGER::LastRestoreError() { return g_lastRestoreError; }

long GEOMETRY_MANAGER::LoadSAT(const char* path, ID_ptr_list& objects, ID_ptr_list& groups,
                               ID_rename_map*& map, std::list<tBadEntityDescription>& bad) {
  map = nullptr;
  g_lastRestoreError = 0;
  FILE* fp = path != nullptr ? std::fopen(path, "r") : nullptr;
  if (fp == nullptr) return 1;
  const bool print_times = std::getenv("KORVEL_LOADSAT_PRINT_TIMES") != nullptr;
  ClearFirstNewLayerCache();
  double clock = ProcessorSeconds();
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, n);
  const bool read_failed = std::ferror(fp) != 0;
  const bool closed = std::fclose(fp) == 0;

  // The restore installs a named-layers entity of the file in the store; a
  // refused load puts a copy of the old one back.
  NAMEDLAYERS* saved_layers = nullptr;
  const bool saved_owned = g_namedLayersOwned;
  if (g_namedLayers != nullptr) {
    ENTITY* copy = nullptr;
    if (api_copy_entity(g_namedLayers, copy).ok()) saved_layers = dynamic_cast<NAMEDLAYERS*>(copy);
  }
  FileInfo own_info;
  api_get_file_info(own_info);
  ENTITY_LIST list;
  auto refuse = [&](long result) {
    api_del_entity_list(list);
    if (saved_layers != nullptr && g_namedLayers != saved_layers) {
      NAMEDLAYERS* now = g_namedLayers;
      const bool now_owned = g_namedLayersOwned;
      g_namedLayers = saved_layers;
      g_namedLayersOwned = saved_owned;
      if (now != nullptr && now_owned) now->lose();
    }
    api_set_file_info(FileIdent | FileUnits, own_info);
    return result;
  };
  if (read_failed) return refuse(3);
  if (const outcome restored = api_restore_entity_list_text(text, list); !restored.ok()) {
    g_lastRestoreError = restored.error_number();
    return refuse(3);
  }
  if (TopLevelHoldsAPart(list)) {
    g_lastRestoreError = SAT_TOP_LEVEL_PART;
    return refuse(3);
  }
  // What the file says of itself decides the repairs; later saves keep the
  // store's own identification.
  FileInfo file_info;
  api_get_file_info(file_info);

  FlnComponents sat{};
  const bool split = FlnSplit(path, &sat) == 0;
  for (int i = 0; i < list.count(); ++i) {
    auto* mesh = dynamic_cast<TRIANGLEMESH*>(list[i]);
    if (mesh == nullptr || mesh->get_texture_filename().empty() || !split) continue;
    FlnComponents c{};
    std::strcpy(c.fnc_drive, sat.fnc_drive);
    std::strcpy(c.fnc_dir, sat.fnc_dir);
    char joined[1024];
    FlnBuild(&c, nullptr, joined, sizeof joined);
    mesh->set_texture_filename(std::string(joined) + mesh->get_texture_filename());
  }
  if (print_times)
    std::printf("api_restore_entity_list(): %7.2f sec.\n", ProcessorSeconds() - clock);
  clock = ProcessorSeconds();

  // A file holding solid bodies is refused as a whole, also when the check
  // would take its bodies off the list.
  for (int i = 0; i < list.count(); ++i)
    if (is_kind<BODY>(list[i])) return refuse(10);
  PutSphereFacesOnSplines(list);
  const char* level_text = std::getenv("KORVEL_GEOM_PRINT_CHECKED_ENTITIES");
  std::vector<ENTITY*> checked;
  for (int i = 0; i < list.count(); ++i)
    if (list[i] != nullptr && list[i] != LIST_ENTRY_DELETED) checked.push_back(list[i]);
  bad = CheckEntities(list, true, level_text != nullptr ? stdout : nullptr,
                      level_text != nullptr ? std::atoi(level_text) : 0, "");
  // Faces the check took off the list are freed once the load is done,
  // unless the face or a curve of its boundary became an object (a surface
  // that became one stays with its object).
  std::vector<FACE*> removed_faces;
  for (ENTITY* e : checked)
    if (list.lookup(e) < 0)
      if (auto* f = dynamic_cast<FACE*>(e)) removed_faces.push_back(f);
  for (int i = 0; i < list.count(); ++i) {
    ENTITY* e = list[i];
    if (e == nullptr || e == LIST_ENTRY_DELETED) continue;
    ConvertNamedAttributes(e);
    if (auto* g = dynamic_cast<SPAGROUP*>(e))
      for (ENTITY* m : Members(g)) ConvertNamedAttributes(m);
  }
  if (!closed) return refuse(2);
  api_set_file_info(FileIdent | FileUnits, file_info);
  if (namesToUpper_)
    for (int i = 0; i < list.count(); ++i) {
      ENTITY* e = list[i];
      std::string name;
      if (e == nullptr || e == LIST_ENTRY_DELETED || !EntityName(e, name)) continue;
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (upper != name) api_add_generic_named_attribute(e, "Name", upper.c_str());
    }
  FixArcBug(list);
  bool arcs = false, surfaces = true, faces = true;
  RepairsOfProduct(file_info.product_id, arcs, surfaces, faces);
  api_set_file_info(FileIdent | FileUnits, own_info);
  if (print_times)
    std::printf("misc functions:            %7.2f sec.\n", ProcessorSeconds() - clock);
  clock = ProcessorSeconds();

  const std::size_t objects_before = objects.size(), groups_before = groups.size();
  // The insertion frees some restored entities (rejected curves and their
  // loops, stray faces, replaced edges): remember which ones were alive.
  std::vector<std::pair<ENTITY*, std::uint64_t>> restored;
  for (ENTITY* e : checked) restored.emplace_back(e, entity_serial(e));
  try {
    map = InsertFromEntityList(&list, objects, groups, surfaces, faces);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    // Nothing of this load stays.
    std::vector<ID_ptr> made;
    auto tail = [&](ID_ptr_list& l, std::size_t before) {
      auto it = l.begin();
      std::advance(it, before);
      made.insert(made.end(), it, l.end());
      l.erase(it, l.end());
    };
    tail(objects, objects_before);
    tail(groups, groups_before);
    for (int i = 0; i < list.count(); ++i)
      if (list[i] != nullptr && list[i] != LIST_ENTRY_DELETED && RecordOf(list[i]) != nullptr)
        list.remove(list[i]);
    for (auto it = made.rbegin(); it != made.rend(); ++it) DeleteObject(it->get());
    SetLoadLayerOffset(0);
    return refuse(3);
  }
  if (saved_layers != nullptr) saved_layers->lose();
  {
    // Restored entities that became no object are freed, unless an object
    // holds them; entities the insertion freed (or replaced) are passed over.
    ENTITY_LIST roots;
    auto add_new = [&](const ID_ptr_list& l, std::size_t before) {
      auto it = l.begin();
      std::advance(it, before);
      for (; it != l.end(); ++it)
        if ((*it)->Entity() != nullptr) roots.add((*it)->Entity());
    };
    add_new(objects, objects_before);
    add_new(groups, groups_before);
    if (g_namedLayers != nullptr) roots.add(g_namedLayers);
    std::vector<ENTITY*> left;
    for (const auto& [e, serial] : restored) {
      if (entity_serial(e) != serial) continue;
      if (auto* f = dynamic_cast<FACE*>(e);
          f != nullptr &&
          std::find(removed_faces.begin(), removed_faces.end(), f) != removed_faces.end())
        roots.add(f);  // decided on below
      else
        left.push_back(e);
    }
    const double free_clock = ProcessorSeconds();
    FreeUnusedRestored(left, roots);
    if (print_times)
      std::printf("unused entities freed:     %7.2f sec.\n", ProcessorSeconds() - free_clock);
  }
  for (FACE* f : removed_faces) {
    const auto was =
        std::find_if(restored.begin(), restored.end(), [f](const auto& r) { return r.first == f; });
    if (was == restored.end() || entity_serial(f) != was->second) continue;  // freed already
    bool used = RecordOf(f) != nullptr;
    long limit = 10000000;
    for (LOOP* l = f->loop(); l != nullptr && !used && limit > 0; --limit) {
      for (COEDGE* c = l->start(); c != nullptr && !used && limit > 0; --limit) {
        used = RecordOf(c) != nullptr;
        c = c->next();
        if (c == l->start()) break;
      }
      l = l->next();
      if (l == f->loop()) break;
    }
    if (used) continue;
    // A surface that became an object stays: the face gives it up first.
    if (SURFACE* surface = f->geometry(); surface != nullptr && RecordOf(surface) != nullptr) {
      surface->add();
      f->set_geometry(nullptr);
      surface->remove(false);
    }
    api_del_entity(f);
  }
  // A named-layers entity of the file is the store's now.
  if (g_namedLayers != nullptr && list.lookup(g_namedLayers) >= 0) g_namedLayersOwned = true;
  if (print_times)
    std::printf("InsertFromEntityList():    %7.2f sec.\n", ProcessorSeconds() - clock);
  return 0;
}
