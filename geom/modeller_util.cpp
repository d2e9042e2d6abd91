/*
 * Copies the memory manager's counters into a record, an array or printed text, and wraps single
 * entities in bodies. The array is filled from the record, whose values are limited to 32 bits,
 * while the printout queries the manager itself and shows full-width numbers. Body making hands
 * geometry straight to the modeller's constructors, but works on a detached copy of a face, edge
 * or coedge, so that the source is not built into the new body.
 */
#include "geom/modeller_util.h"

#include <cstdio>
#include <limits>

#include "platform/modeller/bodies.h"
#include "platform/modeller/entity.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/kinds.h"

namespace {

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast could
// turn negative. The comparison is made in size_t, before narrowing.
std::int32_t Clamp32(std::size_t v) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(v > kMax ? kMax : v);
}

// On null the face still belongs to the caller, who deletes it. The outcome of the two-sided step
// is not tested, so the body is returned either way.
BODY* SheetOfFace(FACE* face) {
  FACE* faces[1] = {face};
  BODY* body = nullptr;
  if (!api_mk_by_faces(nullptr, 1, faces, body).ok()) return nullptr;
  api_body_to_2d(body);
  return body;
}

BODY* WireOfEdge(EDGE* edge) {
  EDGE* edges[1] = {edge};
  BODY* body = nullptr;
  if (!api_make_ewire(1, edges, body).ok()) return nullptr;
  return body;
}

// A copy of the entity without its neighbours: the faces after a face and
// the coedges around a coedge are parts of the same chain, which a copy
// would take along.
ENTITY* CopyAlone(ENTITY* entity) {
  ENTITY* copy = nullptr;
  // The link is cut only for the copy and put back whatever its outcome, since the entity is still
  // part of its own model.
  if (auto* face = dynamic_cast<FACE*>(entity)) {
    FACE* next = face->next();
    face->set_next(nullptr);
    api_copy_entity(face, copy);
    face->set_next(next);
  } else if (auto* coedge = dynamic_cast<COEDGE*>(entity)) {
    // A coedge is chained in both directions, so both links are saved before either is cleared;
    // cutting one would leave the ring reachable through the other.
    COEDGE* next = coedge->next();
    COEDGE* prev = coedge->previous();
    coedge->set_next(nullptr);
    coedge->set_previous(nullptr);
    api_copy_entity(coedge, copy);
    coedge->set_next(next);
    coedge->set_previous(prev);
  } else {
    api_copy_entity(entity, copy);
  }
  return copy;
}

}  // namespace

void getAcisMemoryStatistics(AcisMemoryStatistics& stats) {
  mmgr_statistics m;
  mmgr_debug_stats(m);
  stats.highWaterMark = Clamp32(m.high_water_mark);
  stats.totalBytesAllocated = Clamp32(m.total_bytes_allocated);
  stats.allocationCalls = Clamp32(m.allocation_calls);
  stats.totalBytesFreed = Clamp32(m.total_bytes_freed);
  stats.freeCalls = Clamp32(m.free_calls);
  stats.bytesInUse = Clamp32(m.bytes_in_use);
  stats.allocationsInUse = Clamp32(m.allocations_in_use);
  stats.nonAuditDeleteCount = Clamp32(m.non_audit_deletes);
  stats.mismatchedCallers = Clamp32(m.mismatched_callers);
  stats.mismatchedSizes = Clamp32(m.mismatched_sizes);
  stats.preAllocCalls = Clamp32(m.pre_alloc_calls);
  stats.globalNewCalls = Clamp32(m.global_new_calls);
  stats.globalDeleteCalls = Clamp32(m.global_delete_calls);
  stats.rangeBegin = Clamp32(m.range_begin);
  stats.rangeEnd = Clamp32(m.range_end);
}

int sampleAcisMemoryStatistics(long sample[15]) {
  AcisMemoryStatistics s{};
  getAcisMemoryStatistics(s);
  // The window reads by position, so this order must follow the record: sample[0] is the high
  // water mark, sample[5] the bytes in use, sample[14] the range end.
  const std::int32_t values[15] = {s.highWaterMark,     s.totalBytesAllocated, s.allocationCalls,
                                   s.totalBytesFreed,   s.freeCalls,           s.bytesInUse,
                                   s.allocationsInUse,  s.nonAuditDeleteCount, s.mismatchedCallers,
                                   s.mismatchedSizes,   s.preAllocCalls,       s.globalNewCalls,
                                   s.globalDeleteCalls, s.rangeBegin,          s.rangeEnd};
  for (int i = 0; i < 15; ++i) sample[i] = values[i];
  return 0;
}

void printAcisMemoryStatistics() {
  mmgr_statistics m;
  mmgr_debug_stats(m);
  const char* const separator = " -------------------------------------------------------- ";
  // Labels are padded to 34 columns so that the values line up.
  auto line = [](const char* label, std::size_t value) { std::printf("%-34s%zu\n", label, value); };
  std::printf("%s\n", separator);
  std::printf("ACIS memory statistics:\n");
  line("  the high water mark", m.high_water_mark);
  line("  total bytes allocated", m.total_bytes_allocated);
  line("  number of allocation calls", m.allocation_calls);
  line("  total bytes freed", m.total_bytes_freed);
  line("  number of free calls", m.free_calls);
  std::printf("\n");
  // The name can be null, which %s must not be given.
  std::printf("%-34s%s\n", "  audit_file", m.audit_file ? m.audit_file : "");
  line("  non-audit address delete count", m.non_audit_deletes);
  line("  mismatched callers", m.mismatched_callers);
  line("  mismatched sizes", m.mismatched_sizes);
  line("  pre_alloc_calls", m.pre_alloc_calls);
  line("  global_new_calls", m.global_new_calls);
  line("  global_delete_calls", m.global_delete_calls);
  line("  range_begin", m.range_begin);
  line("  range_end", m.range_end);
  std::printf("%s\n", separator);
}

BODY* makeBodyFromEntity(ENTITY* entity) {
  if (entity == nullptr) return nullptr;
  if (auto* spline = dynamic_cast<SPLINE*>(entity)) {
    BODY* body = nullptr;
    if (api_make_spline(spline, body).ok()) api_body_to_2d(body);
    return body;
  }
  if (auto* curve = dynamic_cast<CURVE*>(entity)) {
    EDGE* edge = nullptr;
    if (!api_make_edge_from_curve(curve, edge).ok()) return nullptr;
    BODY* body = WireOfEdge(edge);
    // No body took the edge over, so it would be lost if it were not deleted here.
    if (body == nullptr) api_del_entity(edge);
    return body;
  }
  if (dynamic_cast<FACE*>(entity) != nullptr || dynamic_cast<EDGE*>(entity) != nullptr ||
      dynamic_cast<COEDGE*>(entity) != nullptr) {
    ENTITY* copy = CopyAlone(entity);
    if (copy == nullptr) return nullptr;
    BODY* body = nullptr;
    if (auto* face = dynamic_cast<FACE*>(copy)) {
      body = SheetOfFace(face);
    } else if (auto* edge = dynamic_cast<EDGE*>(copy)) {
      body = WireOfEdge(edge);
    } else {
      // A coedge alone in a new wire of a new body.
      auto* coedge = static_cast<COEDGE*>(copy);
      // The cast above holds because the copy has the kind of its source, and faces and edges are
      // already dealt with. The links are set by hand in both directions: body to wire, and wire
      // back to its owner.
      auto* wire = new WIRE(coedge, nullptr);
      body = new BODY();
      body->set_wire(wire);
      wire->set_owner(body);
    }
    // Only the two helpers can leave body null, and the copy then has no owner.
    if (body == nullptr) api_del_entity(copy);
    return body;
  }
  return nullptr;
}

// Later lumps and shells are not searched. The result can be null for a body that exists, so
// callers test it before use.
FACE* firstFaceOfBody(BODY* body) {
  if (body == nullptr || body->lump() == nullptr || body->lump()->shell() == nullptr)
    return nullptr;
  return body->lump()->shell()->face();
}
