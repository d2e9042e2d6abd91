/*
 * Builds bodies from single modeller entities, collects faces into a body, and compares the
 * modeller's memory counters with the structures and the text that report them. The body test runs
 * a table of sources through makeBodyFromEntity and checks the topology, the end points and that
 * nothing is shared with the source. Small helpers make square faces, count what a walker finds
 * and compare positions. The tests depend on process-wide entity and allocation counters, so each
 * takes its baseline before creating anything and compares differences rather than fixed totals.
 */
#include "geom/modeller_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geom/tests/surface_fixture.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/entity.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

namespace KORVEL_UNITY_ID {

// A unit square face on z = 0, counter-clockwise, on a plane.
FACE* SquareFace(double x0) {
  const SPAposition p[4] = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0 + 1, 1, 0}, {x0, 1, 0}};
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  for (int i = 0; i < 4; ++i) {
    EDGE* e = nullptr;
    // EXPECT is used because gtest's fatal ASSERT macros work only in functions returning void.
    EXPECT_TRUE(api_mk_ed_line(p[i], p[(i + 1) % 4], e).ok());
    // Each new coedge receives the one before it, so only the two ends of the chain are left to
    // join after the loop.
    last = new COEDGE(e, false, last, nullptr);
    if (!first) first = last;
  }
  // Closing the ring by hand makes next() from the fourth coedge lead back to the first, which the
  // ring check in EveryKind relies on.
  last->set_next(first);
  first->set_previous(last);
  return new FACE(new LOOP(first, nullptr), nullptr,
                  new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1)));
}

// The walker is a parameter so that faces, coedges and wires are all counted by the same code.
int Count(BODY* body, outcome (*walk)(ENTITY*, ENTITY_LIST&)) {
  ENTITY_LIST l;
  walk(body, l);
  return l.count();
}

// For vectors % is the dot product, so the root of d % d is the distance between the two points.
bool Same(const SPAposition& a, const SPAposition& b) {
  const SPAvector d = a - b;
  return std::sqrt(d % d) < 1e-9;
}

// What a made body must hold.
struct Expect {
  int faces, coedges, wires;
  SPAposition start, end;  // of the first edge, when it has one
};

TEST(MakeBodyFromEntity, EveryKind) {
  // Taken before any entity exists, so that the comparison at the end covers the sources as well
  // as the bodies made from them.
  const std::size_t live_before = mmgr_live_entities();
  auto bspline = korvel_test::WavySurface(0.0);
  auto* spline = new SPLINE(bs3_surface_of(bspline));
  auto* bounded = new STRAIGHT(SPAposition(1, 2, 3), SPAunit_vector(1, 0, 0));
  // The limits are parameters along the unit direction: from x = 1, the range 0.5 to 2.5 ends at x
  // = 1.5 and x = 3.5, as the table expects.
  bounded->limit(SPAinterval(0.5, 2.5));
  auto* unbounded = new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(0, 1, 0));
  auto* circle =
      new ELLIPSE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0);
  EDGE* int_edge = nullptr;
  {
    const SPAposition pts[4] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    // Four points of degree 3 need 4 + 3 + 1 = 8 knots. With both ends repeated four times the
    // curve starts at the first point and ends at the last.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_TRUE(api_mk_ed_int_ctrlpts(3, false, false, false, 4, pts, nullptr, 1e-6, 8, knots,
                                      1e-10, int_edge)
                    .ok());
  }
  FACE* f1 = SquareFace(0.0);
  FACE* f2 = SquareFace(5.0);
  // Two faces in one shell give f1 a neighbour, so the test can tell whether making a body from f1
  // alone takes f2 along or breaks the link to it.
  FACE* pair[2] = {f1, f2};
  BODY* two = nullptr;
  ASSERT_TRUE(api_mk_by_faces(nullptr, 2, pair, two).ok());
  EDGE* line = nullptr;
  ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(0, 0, 4), line).ok());
  auto* point = new APOINT(1, 1, 1);
  auto* vertex = new VERTEX(new APOINT(2, 2, 2));
  // The second coedge of the square, running from (1, 0, 0) to (1, 1, 0). Taking one from the
  // middle of a ring shows that only its own edge is copied.
  COEDGE* ring_coedge = f1->loop()->start()->next();

  struct Case {
    const char* name;
    ENTITY* entity;
    // When this is false a null body is expected and the expect member is not read.
    bool made;
    Expect expect;
  };
  // The full circle is closed, so both ends lie at centre plus major axis, (2, 0, 0). A face
  // counts its four coedges but no wire, while curves and edges give one coedge in one wire.
  const Case cases[] = {
      {"spline surface", spline, true, {1, 0, 0, {}, {}}},
      {"bounded straight", bounded, true, {0, 1, 1, {1.5, 2, 3}, {3.5, 2, 3}}},
      {"unbounded straight", unbounded, false, {}},
      {"full circle", circle, true, {0, 1, 1, {2, 0, 0}, {2, 0, 0}}},
      {"intcurve", int_edge->geometry(), true, {0, 1, 1, {0, 0, 0}, {3, 1, 1}}},
      {"face in a shell of two", f1, true, {1, 4, 0, {0, 0, 0}, {1, 0, 0}}},
      {"edge", line, true, {0, 1, 1, {0, 0, 0}, {0, 0, 4}}},
      {"coedge of a loop", ring_coedge, true, {0, 1, 1, {1, 0, 0}, {1, 1, 0}}},
      {"point", point, false, {}},
      {"vertex", vertex, false, {}},
      {"null", nullptr, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BODY* body = makeBodyFromEntity(c.entity);
    ASSERT_EQ(body != nullptr, c.made);
    if (!body) continue;
    EXPECT_EQ(Count(body, api_get_faces), c.expect.faces);
    EXPECT_EQ(Count(body, api_get_coedges), c.expect.coedges);
    EXPECT_EQ(Count(body, api_get_wires), c.expect.wires);
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next()) {
      EXPECT_TRUE(static_cast<FACE*>(f)->double_sided());
      EXPECT_FALSE(static_cast<FACE*>(f)->cont());
    }
    ENTITY_LIST coedges;
    api_get_coedges(body, coedges);
    // The body made from a bare surface has a face without coedges, so there are no ends to
    // compare.
    if (coedges.count() > 0) {
      auto* first = static_cast<COEDGE*>(coedges[0]);
      ASSERT_NE(first->start(), nullptr);
      EXPECT_TRUE(Same(first->start()->geometry()->coords(), c.expect.start));
      EXPECT_TRUE(Same(first->end()->geometry()->coords(), c.expect.end));
    }
    // Nothing of the body is shared with its source.
    ENTITY_LIST src, made;
    if (c.entity) src.add(c.entity);
    made.add(body);
    // Comparing everything reachable from both sides also catches a shared curve, point or surface
    // deep below the top entity.
    for (ENTITY* x : reached_entities(made))
      for (ENTITY* y : reached_entities(src)) EXPECT_NE(x, y);
    EXPECT_TRUE(api_del_entity(body).ok());
  }
  // The sources are untouched: the face still leads its shell, the ring
  // still closes.
  EXPECT_EQ(f1->next(), f2);
  EXPECT_EQ(Count(two, api_get_faces), 2);
  EXPECT_EQ(ring_coedge->next()->next()->next()->next(), ring_coedge);

  // f1, f2 and ring_coedge are left out because they are reached through two, and the intcurve
  // goes with int_edge. Listing them as well would name the same entities twice.
  ENTITY_LIST all;
  for (ENTITY* e :
       {static_cast<ENTITY*>(spline), static_cast<ENTITY*>(bounded),
        static_cast<ENTITY*>(unbounded), static_cast<ENTITY*>(circle),
        static_cast<ENTITY*>(int_edge), static_cast<ENTITY*>(two), static_cast<ENTITY*>(line),
        static_cast<ENTITY*>(point), static_cast<ENTITY*>(vertex)})
    all.add(e);
  EXPECT_TRUE(api_del_entity_list(all).ok());
  EXPECT_EQ(mmgr_live_entities(), live_before);
}

TEST(MakeBodyFromEntity, FacesGoIntoOneCollectingBody) {
  FACE* a = SquareFace(0.0);
  FACE* b = SquareFace(2.0);
  BODY* body = nullptr;
  FACE* one[1] = {a};
  ASSERT_TRUE(api_mk_by_faces(nullptr, 1, one, body).ok());
  BODY* same = nullptr;
  // The array is reused, so from here on it holds b; the refused call further down therefore
  // passes a face that body already owns.
  one[0] = b;
  ASSERT_TRUE(api_mk_by_faces(body, 1, one, same).ok());
  EXPECT_EQ(same, body);
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  ASSERT_EQ(faces.count(), 2);
  EXPECT_EQ(faces[0], a);  // in the order they came
  EXPECT_EQ(faces[1], b);
  // A face that belongs to a shell already is refused.
  BODY* other = nullptr;
  EXPECT_EQ(api_mk_by_faces(nullptr, 1, one, other).error_number(), WRONG_TYPE);
  EXPECT_EQ(other, nullptr);
  api_del_entity(body);
}

// The function must write to standard output while it runs. gtest allows one stdout capture at a
// time, so f must not start another.
std::string Capture(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST(AcisMemoryStatistics, CountersAndPrintedBlock) {
  AcisMemoryStatistics before{};
  getAcisMemoryStatistics(before);
  auto* p = new APOINT(1, 2, 3);
  AcisMemoryStatistics during{};
  getAcisMemoryStatistics(during);
  EXPECT_EQ(during.allocationCalls, before.allocationCalls + 1);
  EXPECT_EQ(during.allocationsInUse, before.allocationsInUse + 1);
  // A lower bound, since the modeller may count more than the bare object size for a block.
  EXPECT_GE(during.totalBytesAllocated - before.totalBytesAllocated,
            static_cast<std::int32_t>(sizeof(APOINT)));
  EXPECT_GE(during.highWaterMark, during.bytesInUse);
  p->lose();
  AcisMemoryStatistics after{};
  getAcisMemoryStatistics(after);
  EXPECT_EQ(after.freeCalls, before.freeCalls + 1);
  // The block must be given back at the size it was counted with, whatever that size was.
  EXPECT_EQ(after.totalBytesFreed - before.totalBytesFreed,
            during.totalBytesAllocated - before.totalBytesAllocated);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);

  long sample[15] = {};
  EXPECT_EQ(sampleAcisMemoryStatistics(sample), 0);
  EXPECT_EQ(sample[0], after.highWaterMark);
  EXPECT_EQ(sample[2], after.allocationCalls);
  EXPECT_EQ(sample[4], after.freeCalls);

  // Read right before printing: a modeller allocation between this and the capture would make the
  // expected numbers stale.
  mmgr_statistics m;
  mmgr_debug_stats(m);
  // Pads the label to 34 characters, so a label of 21 is followed by 13 blanks and then the
  // number.
  auto row = [](const char* label, std::size_t v) {
    char text[80];
    std::snprintf(text, sizeof text, "%-34s%zu\n", label, v);
    return std::string(text);
  };
  const std::string sep = " " + std::string(56, '-') + " \n";
  const std::string expected =
      sep + "ACIS memory statistics:\n" + row("  the high water mark", m.high_water_mark) +
      row("  total bytes allocated", m.total_bytes_allocated) +
      row("  number of allocation calls", m.allocation_calls) +
      row("  total bytes freed", m.total_bytes_freed) +
      row("  number of free calls", m.free_calls) + "\n" + "  audit_file" + std::string(22, ' ') +
      "\n" + row("  non-audit address delete count", 0) + row("  mismatched callers", 0) +
      row("  mismatched sizes", 0) + row("  pre_alloc_calls", 0) + row("  global_new_calls", 0) +
      row("  global_delete_calls", 0) + row("  range_begin", 0) + row("  range_end", 0) + sep;
  EXPECT_EQ(Capture(printAcisMemoryStatistics), expected);
  // The number column starts at 35 whatever the label.
  EXPECT_NE(expected.find("\n  the high water mark" + std::string(13, ' ') +
                          std::to_string(m.high_water_mark) + "\n"),
            std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
