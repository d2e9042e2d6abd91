/*
 * Turns VDA-FS elements, handed over one call at a time, into modeller entities and files them
 * under running numbers. Points, point sets, MDIs, circles and groups take a single call; curves,
 * surfaces, curves on surfaces and faces are staged: Begin, one call per segment, patch or loop,
 * End to build, Free to release. Later elements find earlier ones by number, so surfaces must
 * precede their curves, curves their faces, and members their groups. Lists, tables, counters and
 * staging are file-wide, so one translation runs at a time, between initVFSImport and
 * endVFSImport.
 */
#include "geom/vda/vfs_modeller.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "base/memory.h"
#include "geom/cad_services.h"
#include "geom/ppconv.h"
#include "geom/vda/tec_attr.h"
#include "geom/vdafs_import.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/entity.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/spa_math.h"

namespace {

// The caller's list, null outside a translation. Entities are still recorded in `g_made` then;
// just the listing is skipped.
ENTITY_LIST* g_list = nullptr;
// Both series start at 1 because conGroup tells elements from groups by the sign of a member and
// skips 0.
int32_t g_number = 1, g_groupNumber = 1;
// Separate tables, since the two series overlap: element 3 and group 3 can exist side by side.
std::map<int32_t, ENTITY*> g_entities, g_groups;
// Every entity the translation made, in the order made, with its serial:
// whoever ends the translation frees what nobody took.
std::vector<std::pair<ENTITY*, std::uint64_t>> g_made;

// The serial is stored with the pointer so that VfsMadeEntities can later tell this entity from
// another one at the same address.
void Made(ENTITY* e) {
  if (e != nullptr) g_made.emplace_back(e, entity_serial(e));
}

// Tolerance for control points and knots when splines are built, and for the pcurve. Whether two
// points coincide is decided with SPAresabs instead.
constexpr double kTol = 1e-10;

// The element name up to its last upper-case letter, digit or "_".
std::string CutName(const char* name, ftnlen length) {
  std::string s(name, static_cast<std::size_t>(length));
  // The search starts at length - 2, so the last character of the field is never looked at. A
  // 9-byte field "PART1a  " plus NUL is searched from index 7 down to the "1" at index 4 and gives
  // "PART1".
  for (long i = static_cast<long>(length) - 2; i >= 0; --i) {
    const char c = s[static_cast<std::size_t>(i)];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      s.resize(static_cast<std::size_t>(i) + 1);
      return s;
    }
  }
  // Reached when the search found no accepted character: the text before the first NUL is used, or
  // the whole field when it has none.
  const std::size_t nul = s.find('\0');
  return nul == std::string::npos ? s : s.substr(0, nul);
}

// The attributes are added with CopyCopy, so the copies that FaceCopy makes carry the name and
// layer of their original.
void Name(ENTITY* e, const TecAttr* attr, bool colour = true) {
  api_add_generic_named_attribute(e, "Name", attr->name, SplitKeep, MergeKeepKept, TransIgnore,
                                  CopyCopy);
  api_add_generic_named_attribute(e, "Layer", static_cast<int>(attr->layer), SplitKeep,
                                  MergeKeepKept, TransIgnore, CopyCopy);
  if (colour)
    api_add_generic_named_attribute(e, "ColorIndex", static_cast<int>(attr->colourIndex), SplitKeep,
                                    MergeKeepKept, TransIgnore, CopyCopy);
}

// Enters the entity under the current number (appending it unless told not
// to) and raises the number.
void Enter(ENTITY* e, bool append = true) {
  Made(e);
  if (append && g_list != nullptr) g_list->add(e);
  // An entity kept out of the list is numbered all the same, so vfsEntity still finds it. If a
  // number is entered twice, the later entity replaces the earlier one in the table.
  g_entities[g_number] = e;
  ++g_number;
}

// For entities that have no element number: the surface and coedge copies inside a face, and
// groups, which conGroup numbers in their own series.
void Append(ENTITY* e) {
  Made(e);
  if (g_list != nullptr) g_list->add(e);
}

// The attribute record of a hand-over, or an error: 3 a short name, 1 no
// memory.
TecAttr* Attr(const char* name, ftnlen length, int layer, int* error) {
  *error = 0;
  // CutName leaves out the last position, so a field needs at least two characters to hold a name.
  if (length < 2 || name == nullptr) {
    *error = 3;
    return nullptr;
  }
  TecAttr* a = setTecAttr(CutName(name, length).c_str(), 0, layer);
  if (a == nullptr) *error = 1;
  return a;
}

// Takes the pointer by reference and clears it, so a Free call followed by endVFSImport releases
// the record once.
void FreeAttr(TecAttr*& a) {
  if (a != nullptr) MemFreeF2(&a, __FILE__, __LINE__);
  a = nullptr;
}

SPAposition P(const double* v) { return SPAposition(v[0], v[1], v[2]); }

VERTEX* Vertex(const SPAposition& p) { return new VERTEX(new APOINT(p)); }

// ---------------------------------------------------------------- staging

struct CurveStage {
  TecAttr* attr = nullptr;
  PPCurve pp{};
  // One entry per segment; 0 until the segment is handed over. An order is the number of
  // coefficients per coordinate, so a cubic segment has order 4.
  std::vector<int> orders;
  std::vector<std::vector<double>> coefs;
  std::vector<double*> ptrs;
  // One more value than there are segments: segment i runs from breaks[i] to breaks[i + 1].
  std::vector<double> breaks;
  int32_t curveId = -1, surfId = -1;
};
CurveStage g_curve, g_cons;

// A surface in the making. Orders and coefficients have nu * nv entries, one per patch, while the
// breaks have nu + 1 and nv + 1.
struct SurfStage {
  TecAttr* attr = nullptr;
  int nu = 0, nv = 0;
  std::vector<double> breaksU, breaksV;
  std::vector<int> ordersU, ordersV;
  std::vector<std::vector<double>> coefs;
};
SurfStage g_surf;

struct FaceList {
  std::vector<int32_t> ids;
  // The parameter range of each curve, parallel to `ids`. An end below its start means that the
  // curve is run through backwards.
  std::vector<double> starts, ends;
};
struct FaceStage {
  TecAttr* attr = nullptr;
  int32_t surfId = -1;
  std::vector<FaceList> lists;
};
FaceStage g_face;

void BeginCurve(CurveStage& s, const char* name, ftnlen length, int n, const double* breaks,
                int layer, int* error) {
  // Releases the record of an earlier curve that was begun but not freed. On an error the older
  // segments and breaks stay in place, so the caller must not go on to End.
  FreeAttr(s.attr);
  s.attr = Attr(name, length, layer, error);
  if (*error != 0) return;
  s.orders.assign(static_cast<std::size_t>(n), 0);
  s.coefs.assign(static_cast<std::size_t>(n), {});
  s.breaks.assign(breaks, breaks + n + 1);
}

void SegmentCurve(CurveStage& s, int dim, int index, int order, const double* c, int* error) {
  *error = 0;
  // Indices count from 0. BeginCurve has sized the arrays, so it must come first; a segment handed
  // over twice keeps the later data.
  if (index < 0 || index >= static_cast<int>(s.orders.size()) || order < 0) {
    *error = 2;
    return;
  }
  s.orders[static_cast<std::size_t>(index)] = order;
  // `dim` is 3 for a space curve and 2 for a curve on a surface: a cubic segment holds 12 or 8
  // values.
  s.coefs[static_cast<std::size_t>(index)].assign(c, c + dim * order);
}

void FreeCurve(CurveStage& s) {
  FreeAttr(s.attr);
  s.orders.clear();
  s.coefs.clear();
  s.breaks.clear();
}

// ---------------------------------------------------------------- creators

int vfsCurve(BSCurveRec* rec) {
  // Goes through a temporary edge, because the modeller call makes an edge; just its curve is kept
  // and the edge and its vertices are discarded.
  std::vector<SPAposition> pts(static_cast<std::size_t>(rec->numCtrl));
  for (int i = 0; i < rec->numCtrl; ++i) pts[i] = SPAposition(rec->x[i], rec->y[i], rec->z[i]);
  EDGE* edge = nullptr;
  outcome o = api_mk_ed_int_ctrlpts(rec->order - 1, false, false, false, rec->numCtrl, pts.data(),
                                    nullptr, kTol, rec->numKnots, rec->knots, kTol, edge);
  if (!o.ok() || edge == nullptr || edge->geometry() == nullptr) return 2;
  // The curve outlives the edge: held while the edge lets it go, then a free
  // entity like every other the translation makes.
  CURVE* curve = edge->geometry();
  curve->add();
  edge->set_geometry(nullptr);
  // The argument false lowers the use count without deleting the curve when the count reaches
  // zero.
  curve->remove(false);
  VERTEX* start = edge->start();
  VERTEX* end = edge->end();
  edge->lose();
  if (start != nullptr) start->lose();
  // A closed curve may have one vertex for both ends, which must be discarded once.
  if (end != nullptr && end != start) end->lose();
  Name(curve, rec->attr);
  // A negative layer keeps the curve out of the caller's list, but it still gets its number.
  Enter(curve, rec->attr->layer >= 0);
  return 0;
}

int vfsSurface(BSSurfaceRec* rec) {
  // The product is formed in 64 bits, as two 32-bit counts could overflow when multiplied.
  const long long n = static_cast<long long>(rec->numCtrlU) * rec->numCtrlV;
  std::vector<SPAposition> pts(static_cast<std::size_t>(n));
  for (long long i = 0; i < n; ++i) pts[i] = SPAposition(rec->x[i], rec->y[i], rec->z[i]);
  bs3_surface s = bs3_surface_from_ctrlpts(
      rec->orderU - 1, rec->rational != 0, BS_OPEN, rec->numCtrlU, rec->orderV - 1,
      rec->rational != 0, BS_OPEN, rec->numCtrlV, pts.data(), rec->weights, kTol, rec->numKnotsU,
      rec->knotsU, rec->numKnotsV, rec->knotsV, kTol);
  if (s == nullptr) return 2;
  auto* spline = new SPLINE(s);
  Name(spline, rec->attr);
  Enter(spline);
  return 0;
}

// The coedge of a curve on a surface; 0, 10 when the curve cannot be made,
// -1 when the surface has no entity.
int svSatConS(CurveStage& s, COEDGE*& result) {
  result = nullptr;
  // The surface must have been entered as a SPLINE before; its definition also carries the pcurve
  // below.
  auto* surf = dynamic_cast<SPLINE*>(vfsEntity(s.surfId));
  if (surf == nullptr || surf->def() == nullptr) return -1;
  const int n = static_cast<int>(s.orders.size());
  std::vector<const double*> ptrs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) ptrs[i] = s.coefs[i].data();
  int nk = 0, ncp = 0, order = 0;
  double t0 = 0, tn = 0, *knots = nullptr, *u = nullptr, *v = nullptr;
  if (pp2bspline2DCurve(n, s.orders.data(), s.breaks.data(), ptrs.data(), &nk, &ncp, &order, &t0,
                        &tn, &knots, &u, &v) != 0)
    return 10;
  std::vector<SPAposition> pts(static_cast<std::size_t>(ncp));
  // The surface parameters u and v take the place of x and y, with z left at 0.
  for (int i = 0; i < ncp; ++i) pts[i] = SPAposition(u[i], v[i], 0.0);
  bs2_curve c = bs2_curve_from_ctrlpts(order - 1, false, false, false, ncp, pts.data(), nullptr,
                                       kTol, nk, knots, kTol);
  // Freed ahead of the null test, so the failing path releases the three arrays too.
  MemFreeF2(&knots, __FILE__, __LINE__);
  MemFreeF2(&u, __FILE__, __LINE__);
  MemFreeF2(&v, __FILE__, __LINE__);
  if (c == nullptr) return 10;
  pcurve pc(c, kTol, surf->def(), -1, -1, -1, -1, 1, -1.0);
  auto* coedge = new COEDGE();
  coedge->set_geometry(pc.make_entity());
  // Until a face uses it, the coedge belongs to its surface. svSatFace gives its copies the loop
  // as owner.
  coedge->set_owner(surf);
  coedge->set_sense(false);
  try {
    insertEdge(coedge, t0, tn, nullptr, nullptr);
  } catch (...) {
    coedge->lose();
    return 10;
  }
  Name(coedge, s.attr);
  result = coedge;
  return 0;
}

// A copy of an entity for a face, without "DELETABLE"; the original gets it.
ENTITY* FaceCopy(ENTITY* e) {
  // Faces work on copies because several may use the same surface or curve, and the steps in
  // svSatFace change the coedge. The original is marked once, however many faces copy it.
  ENTITY* copy = nullptr;
  api_copy_entity(e, copy);
  if (copy == nullptr) return nullptr;
  api_remove_generic_named_attribute(copy, "DELETABLE");
  ATTRIB_GEN_NAME* found = nullptr;
  api_find_named_attribute(e, "DELETABLE", found);
  if (found == nullptr) api_add_generic_named_attribute(e, "DELETABLE", 1);
  return copy;
}

// A missing attribute, or one that is not a real number, reads as 0.0.
double RealAttr(ENTITY* e, const char* name) {
  ATTRIB_GEN_NAME* found = nullptr;
  api_find_named_attribute(e, name, found);
  auto* r = dynamic_cast<ATTRIB_GEN_REAL*>(found);
  return r != nullptr ? r->value() : 0.0;
}

// Reversing the loop turns the direction of its curves, so each stored range is negated and its
// ends swapped: 2 to 5 becomes -5 to -2, which keeps lower below upper.
void svSatReverseLoop(LOOP* loop) {
  loop->reverse();
  COEDGE* start = loop->start();
  COEDGE* c = start;
  // Ends the walk after a million coedges if the ring never returns to its start.
  int guard = 0;
  do {
    if (c == nullptr) break;
    const double lo = RealAttr(c, "curveOnSurfaceLower");
    const double hi = RealAttr(c, "curveOnSurfaceUpper");
    api_remove_generic_named_attribute(c, "curveOnSurfaceLower");
    api_remove_generic_named_attribute(c, "curveOnSurfaceUpper");
    api_add_generic_named_attribute(c, "curveOnSurfaceLower", -hi);
    api_add_generic_named_attribute(c, "curveOnSurfaceUpper", -lo);
    c = c->next();
  } while (c != start && ++guard < 1000000);
}

// The face; -1 when its surface or one of its curves has no entity.
int svSatFace(FaceStage& s, FACE*& result) {
  result = nullptr;
  auto* surf = dynamic_cast<SPLINE*>(vfsEntity(s.surfId));
  if (surf == nullptr) return -1;
  // All curves are looked up before anything is created, so a missing one leaves no half-built
  // face behind.
  for (const FaceList& l : s.lists)
    for (int32_t id : l.ids)
      if (dynamic_cast<COEDGE*>(vfsEntity(id)) == nullptr) return -1;
  auto* face = new FACE();
  auto* surfCopy = dynamic_cast<SURFACE*>(FaceCopy(surf));
  face->set_geometry(surfCopy);
  Append(surfCopy);
  face->set_sense(false);
  face->set_sides(true, false);
  LOOP* previousLoop = nullptr;
  for (std::size_t li = 0; li < s.lists.size(); ++li) {
    const FaceList& l = s.lists[li];
    // An empty list makes no loop. It also guarantees that `first` and `prev` are set when the
    // ring is closed below.
    if (l.ids.empty()) continue;
    auto* loop = new LOOP();
    COEDGE* first = nullptr;
    COEDGE* prev = nullptr;
    for (std::size_t i = 0; i < l.ids.size(); ++i) {
      auto* copy = dynamic_cast<COEDGE*>(FaceCopy(vfsEntity(l.ids[i])));
      Append(copy);
      copy->set_owner(loop);
      if (prev != nullptr) {
        prev->set_next(copy);
        copy->set_previous(prev);
      }
      double a = l.starts[i], b = l.ends[i];
      // A range from 5 to 2 becomes -5 to -2 on the negated curve: the same piece, now with rising
      // parameters. This changes the copy's own definition and not the original's.
      if (b < a && copy->geometry() != nullptr) {
        // The curve runs the other way: negate its parameter.
        bs2_curve neg = bs2_curve_negate(copy->geometry()->def());
        if (neg != nullptr) copy->geometry()->set_def(neg);
        a = -a;
        b = -b;
      }
      // A failure here does not stop the loop; the coedge stays in the chain, hence the null tests
      // before vertices are joined.
      try {
        insertEdge(copy, a, b, nullptr, nullptr);
      } catch (...) {
      }
      // Neighbouring edges come with vertices of their own. Where these coincide, the edge takes
      // over the previous edge's end vertex, so that the two are connected topologically and not
      // just in position.
      if (prev != nullptr && prev->end() != nullptr && copy->start() != nullptr &&
          copy->edge() != nullptr &&
          same_point(prev->end()->geometry()->coords(), copy->start()->geometry()->coords(),
                     SPAresabs)) {
        VERTEX* old = copy->edge()->start();
        copy->edge()->set_start(prev->end());
        // On a closed edge the old start is also its end and still in use, so it must not be
        // discarded.
        if (old != nullptr && old != copy->edge()->end()) old->lose();
      }
      api_add_generic_named_attribute(copy, "curveOnSurfaceLower", a);
      api_add_generic_named_attribute(copy, "curveOnSurfaceUpper", b);
      if (first == nullptr) {
        first = copy;
        loop->set_start(copy);
      }
      prev = copy;
    }
    // Closes the ring. With a single coedge it points to itself, and the vertex join below is
    // skipped.
    prev->set_next(first);
    first->set_previous(prev);
    if (prev != first && prev->edge() != nullptr && first->start() != nullptr &&
        prev->end() != nullptr &&
        same_point(prev->end()->geometry()->coords(), first->start()->geometry()->coords(),
                   SPAresabs)) {
      VERTEX* old = prev->edge()->end();
      prev->edge()->set_end(first->start());
      if (old != nullptr && old != prev->edge()->start()) old->lose();
    }
    loop->set_face(face);
    if (previousLoop != nullptr)
      previousLoop->set_next(loop);
    else
      face->set_loop(loop);
    previousLoop = loop;
    int type = 0;
    api_loop_type(loop, type);
    // The first non-empty list counts as the outer loop. It is reversed when the modeller reports
    // type 2, a later loop when it reports type 1; other results leave the loop as it is. The loop
    // must be closed and attached to the face before it is classified.
    const bool outer = face->loop() == loop;
    if ((outer && type == 2) || (!outer && type == 1)) svSatReverseLoop(loop);
  }
  Name(face, s.attr);
  result = face;
  return 0;
}

}  // namespace

void initVFSImport(ENTITY_LIST* list) {
  g_list = list;
  g_entities.clear();
  g_groups.clear();
  g_made.clear();
  g_number = g_groupNumber = 1;
}

// Forgets the entities without deleting them. Whoever wants to free the leftovers must call
// VfsMadeEntities first, as the record is emptied here.
void endVFSImport() {
  g_list = nullptr;
  g_entities.clear();
  g_groups.clear();
  g_made.clear();
  g_number = g_groupNumber = 1;
  FreeCurve(g_curve);
  FreeCurve(g_cons);
  FreeAttr(g_surf.attr);
  FreeAttr(g_face.attr);
}

ENTITY_LIST* VfsImportList() { return g_list; }

std::vector<std::pair<ENTITY*, std::uint64_t>> VfsMadeEntities() {
  std::vector<std::pair<ENTITY*, std::uint64_t>> alive;
  // An entity whose address no longer gives the recorded serial is left out, so the caller does
  // not free it again.
  for (const auto& m : g_made)
    if (entity_serial(m.first) == m.second) alive.push_back(m);
  return alive;
}

// A failed element does not raise the number, so a caller with identifiers fixed in advance sets
// it here to stay in step.
void vfsSetEntityNumber(int32_t number) { g_number = number; }
void vfsSetGroupNumber(int32_t number) { g_groupNumber = number; }

ENTITY* vfsEntity(int32_t number) {
  auto it = g_entities.find(number);
  return it == g_entities.end() ? nullptr : it->second;
}

ENTITY* vfsGroupEntity(int32_t number) {
  auto it = g_groups.find(number);
  return it == g_groups.end() ? nullptr : it->second;
}

// Returns the number the entity was filed under: with the counter at 7 it returns 7, and the next
// entity gets 8.
int32_t vfsRegister(ENTITY* entity) {
  const int32_t n = g_number;
  Enter(entity);
  return n;
}

extern "C" {

void conPoint(const char* name, ftnlen length, double* x, double* y, double* z, int* error) {
  TecAttr* a = Attr(name, length, 0, error);
  if (a == nullptr) return;
  auto* p = new APOINT(*x, *y, *z);
  Name(p, a);
  Enter(p);
  FreeAttr(a);
}

void conPointSet(const char* name, ftnlen length, int* n, const double* values, int* error) {
  TecAttr* a = Attr(name, length, 0, error);
  if (a == nullptr) return;
  ENTITY* result = nullptr;
  const int count = *n;
  // Two distinct points mean a straight line. Points closer than SPAresabs go to the other branch,
  // which also keeps the division by `len` away from zero.
  if (count == 2 && !same_point(P(values), P(values + 3), SPAresabs)) {
    const SPAposition p0 = P(values), p1 = P(values + 3);
    const SPAvector d = p1 - p0;
    const double len = std::sqrt(d.x() * d.x() + d.y() * d.y() + d.z() * d.z());
    const SPAunit_vector dir(d.x() / len, d.y() / len, d.z() / len);
    // A length of about 200000 marks an unbounded line: (-100000, 0, 0) and (100000, 0, 0) give a
    // line through the origin along x.
    if (len >= 199999.9 && len <= 200000.1) {
      // An unbounded line through the middle.
      result = new STRAIGHT(
          SPAposition((p0.x() + p1.x()) / 2, (p0.y() + p1.y()) / 2, (p0.z() + p1.z()) / 2), dir);
    } else {
      auto* line = new STRAIGHT(p0, dir);
      // The direction has unit length, so the parameter is the distance from p0 and the edge runs
      // from 0 to `len`.
      result = new EDGE(Vertex(p0), Vertex(p1), line, false, 0.0, len);
    }
  } else {
    // An open chain of curve-less edges (empty for fewer than two points,
    // or two points at one place).
    auto* loop = new LOOP();
    // Two points at one place are treated as one, so no edge of zero length arises.
    const int points = count == 2 ? 1 : count;
    VERTEX* prevV = points > 0 ? Vertex(P(values)) : nullptr;
    COEDGE* prevC = nullptr;
    for (int i = 1; i < points; ++i) {
      VERTEX* v = Vertex(P(values + 3 * i));
      auto* e = new EDGE(prevV, v, nullptr, false);
      auto* c = new COEDGE(e, false, prevC, nullptr);
      c->set_owner(loop);
      if (prevC == nullptr) loop->set_start(c);
      prevC = c;
      prevV = v;
    }
    // With one point no edge has taken the vertex, so it is discarded and the loop stays empty.
    if (points == 1 && prevV != nullptr) prevV->lose();
    result = loop;
  }
  Name(result, a);
  Enter(result);
  FreeAttr(a);
}

// Makes one wire with a single edge for each entry of six values and links the wires in order. The
// first one alone is named and numbered and stands for the whole element.
void conMdi(const char* name, ftnlen length, int* n, const double* values, int* error) {
  TecAttr* a = Attr(name, length, 0, error);
  if (a == nullptr) return;
  WIRE* first = nullptr;
  WIRE* prev = nullptr;
  for (int i = 0; i < *n; ++i) {
    const double* e = values + 6 * i;
    VERTEX* v0 = Vertex(P(e));
    VERTEX* v1 = Vertex(SPAposition(e[3] * 100.0, e[4] * 100.0, e[5] * 100.0));
    auto* edge = new EDGE(v0, v1, nullptr, false);
    auto* c = new COEDGE(edge, true, nullptr, nullptr);
    auto* w = new WIRE(c, nullptr);
    c->set_wire(w);
    if (prev != nullptr) prev->set_next(w);
    if (first == nullptr) first = w;
    prev = w;
  }
  // Without entries an empty wire is entered, so that the element still uses up its number.
  if (first == nullptr) first = new WIRE();
  Name(first, a);
  Enter(first);
  FreeAttr(a);
}

void conCircle(const char* name, ftnlen length, const double* v, int* error) {
  TecAttr* a = Attr(name, length, 0, error);
  if (a == nullptr) return;
  const SPAvector a1(v[4], v[5], v[6]), a2(v[7], v[8], v[9]);
  // The cross product gives the plane's normal. The second axis serves just to fix the plane and
  // the turning sense, so it need not be perpendicular to the first or of unit length.
  const SPAvector n = a1 * a2;
  const double nl = std::sqrt(n.x() * n.x() + n.y() * n.y() + n.z() * n.z());
  const double l1 = std::sqrt(a1.x() * a1.x() + a1.y() * a1.y() + a1.z() * a1.z());
  const double twoPi = 6.283185307179586;
  // A full circle written with rounded digits, such as 6.2831854, would slightly exceed one turn;
  // it is cut back to 2 pi.
  const double s = std::min(v[10], twoPi), e = std::min(v[11], twoPi);
  // Written as negated comparisons so that NaN is refused as well as zero: parallel axes, a first
  // axis without length, or a radius that is not positive.
  if (!(nl > 0.0) || !(l1 > 0.0) || !(v[3] > 0.0)) {
    *error = 2;
    FreeAttr(a);
    return;
  }
  EDGE* edge = nullptr;
  try {
    bounded_arc arc(
        SPAposition(v[0], v[1], v[2]), SPAunit_vector(n.x() / nl, n.y() / nl, n.z() / nl),
        SPAvector(a1.x() / l1 * v[3], a1.y() / l1 * v[3], a1.z() / l1 * v[3]), s, e, 1.0);
    edge = make_edge(arc);
  } catch (...) {
    edge = nullptr;
  }
  if (edge == nullptr) {
    *error = -1;  // an empty or reversed range: no arc to make
    FreeAttr(a);
    return;
  }
  Name(edge, a);
  Enter(edge);
  FreeAttr(a);
}

void conGroup(const char* name, ftnlen length, int* n, const int32_t* members, int* error) {
  TecAttr* a = Attr(name, length, 0, error);
  if (a == nullptr) return;
  auto* group = new SPAGROUP();
  for (int i = 0; i < *n; ++i) {
    const int32_t m = members[i];
    if (m == 0) continue;
    // A positive member is an element number, a negative one a group: -3 looks up group 3, which
    // must have been made already.
    ENTITY* e = m > 0 ? vfsEntity(m) : vfsGroupEntity(-m);
    if (e == nullptr || e == group) continue;  // a member without an entity
    api_ct_add_to_group(e, group);
  }
  Name(group, a, false);
  Append(group);
  g_groups[g_groupNumber++] = group;
  FreeAttr(a);
}

void conCurveBegin(const char* name, ftnlen length, int* n, double* breaks, int* layer,
                   int* error) {
  BeginCurve(g_curve, name, length, *n, breaks, *layer, error);
}
void conCurveSegment(int* index, int* order, const double* c, int* error) {
  SegmentCurve(g_curve, 3, *index, *order, c, error);
}
void conCurveEnd(int* error) {
  *error = 0;
  CurveStage& s = g_curve;
  std::vector<double*> ptrs;
  // The pointers refer into the staged vectors, so the stage must stay unchanged until the
  // conversion returns.
  for (auto& c : s.coefs) ptrs.push_back(c.data());
  PPCurve pp{static_cast<int>(s.orders.size()), s.breaks.data(), s.orders.data(), ptrs.data()};
  BSCurveRec rec{};
  // The record borrows the staged attributes; conCurveFree still has to release them after End,
  // also when End fails.
  rec.attr = s.attr;
  if (int r = pp2bsplineCurve(&pp, &rec)) {
    *error = r;
    return;
  }
  *error = vfsCurve(&rec);
  FreeBSCurveRec(&rec);
}
void conCurveFree(int* error) {
  *error = 0;
  FreeCurve(g_curve);
}

void conSurfBegin(const char* name, ftnlen length, int* nu, int* nv, double* bu, double* bv,
                  int* error) {
  SurfStage& s = g_surf;
  FreeAttr(s.attr);
  s.attr = Attr(name, length, 0, error);
  if (*error != 0) return;
  s.nu = *nu;
  s.nv = *nv;
  s.breaksU.assign(bu, bu + *nu + 1);
  s.breaksV.assign(bv, bv + *nv + 1);
  // Patches are addressed by one running index from 0 to nu * nv - 1.
  const std::size_t np = static_cast<std::size_t>(*nu) * static_cast<std::size_t>(*nv);
  s.ordersU.assign(np, 0);
  s.ordersV.assign(np, 0);
  s.coefs.assign(np, {});
}
void conSurfPatch(int* index, int* ku, int* kv, const double* c, int* error) {
  *error = 0;
  SurfStage& s = g_surf;
  if (*index < 0 || static_cast<std::size_t>(*index) >= s.coefs.size()) {
    *error = 2;
    return;
  }
  s.ordersU[*index] = *ku;
  s.ordersV[*index] = *kv;
  // Three coordinates for every pair of coefficients: a patch of order 4 by 4 holds 48 values.
  s.coefs[*index].assign(c, c + 3 * *ku * *kv);
}
void conSurfEnd(int* error) {
  SurfStage& s = g_surf;
  std::vector<double*> ptrs;
  for (auto& c : s.coefs) ptrs.push_back(c.data());
  PPSurface pp{
      s.nu,       s.nv, s.breaksU.data(), s.breaksV.data(), s.ordersU.data(), s.ordersV.data(),
      ptrs.data()};
  BSSurfaceRec rec{};
  rec.attr = s.attr;
  if (int r = pp2bsplineSurface(&pp, &rec)) {
    *error = r;
    return;
  }
  *error = vfsSurface(&rec);
  FreeBSSurfaceRec(&rec);
}
void conSurfFree(int* error) {
  *error = 0;
  FreeAttr(g_surf.attr);
  g_surf.coefs.clear();
}

void conConsBegin(const char* name, ftnlen length, int32_t* curveId, int32_t* surfId, int* n,
                  double* breaks, int* error) {
  BeginCurve(g_cons, name, length, *n, breaks, 0, error);
  g_cons.curveId = *curveId;
  g_cons.surfId = *surfId;
}
void conConsSegment(int* index, int* order, const double* c, int* error) {
  SegmentCurve(g_cons, 2, *index, *order, c, error);
}
void conConsEnd(int* error) {
  COEDGE* coedge = nullptr;
  *error = svSatConS(g_cons, coedge);
  // Entered on success only, so a failed curve has no entity, and a face that lists it fails with
  // -1.
  if (*error == 0) Enter(coedge);
}
void conConsFree(int* error) {
  *error = 0;
  FreeCurve(g_cons);
}

void conFaceBegin(const char* name, ftnlen length, int32_t* surfId, int* m, int* error) {
  FreeAttr(g_face.attr);
  g_face.attr = Attr(name, length, 0, error);
  if (*error != 0) return;
  g_face.surfId = *surfId;
  // A count of zero or less leaves no lists, and conFaceEnd then builds a face without loops.
  g_face.lists.assign(static_cast<std::size_t>(*m > 0 ? *m : 0), {});
}
void conFaceLoop(int* index, int* n, const int32_t* ids, const double* starts, const double* ends,
                 int* error) {
  *error = 0;
  if (*index < 0 || static_cast<std::size_t>(*index) >= g_face.lists.size()) {
    *error = 2;
    return;
  }
  FaceList& l = g_face.lists[*index];
  l.ids.assign(ids, ids + *n);
  l.starts.assign(starts, starts + *n);
  l.ends.assign(ends, ends + *n);
}
void conFaceEnd(int* error) {
  FACE* face = nullptr;
  *error = svSatFace(g_face, face);
  // The face follows its parts in the list, since svSatFace has already appended the surface and
  // coedge copies.
  if (*error == 0) Enter(face);
}
void conFaceFree(int* error) {
  *error = 0;
  FreeAttr(g_face.attr);
  g_face.lists.clear();
}

}  // extern "C"
