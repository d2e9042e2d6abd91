// Topology walks (faces, owners) and the projection onto a plane.
#include <gtest/gtest.h>

#include <vector>

#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

namespace KORVEL_UNITY_ID {

std::vector<ENTITY*> Items(ENTITY_LIST& list) {
  std::vector<ENTITY*> out;
  for (ENTITY* e = list.first(); e != nullptr; e = list.next()) out.push_back(e);
  return out;
}

// A face on its own loop of one straight edge.
FACE* NewFace(SURFACE* surface, FACE* next = nullptr) {
  auto* v0 = new VERTEX(new APOINT(0, 0, 0));
  auto* v1 = new VERTEX(new APOINT(1, 0, 0));
  auto* edge = new EDGE(v0, v1, new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0)), false,
                        0.0, 1.0);
  auto* c = new COEDGE(edge, false, nullptr, nullptr);
  c->set_next(c);
  c->set_previous(c);
  return new FACE(new LOOP(c, nullptr), next, surface);
}

// body - lump A (shell 1: faces f1, f2; subshell s: face f3, child subshell t:
// face f4; shell 2: face f5) - lump B (shell 3: face f6).  f1 and f6 share a plane.
struct Solid {
  PLANE* plane = new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
  FACE* f[7] = {};
  BODY* body = new BODY();
  LUMP* a = new LUMP();
  LUMP* b = new LUMP();
  SHELL* s1 = new SHELL();
  SHELL* s2 = new SHELL();
  SHELL* s3 = new SHELL();
  SUBSHELL* sub = new SUBSHELL();
  SUBSHELL* child = new SUBSHELL();

  Solid() {
    f[2] = NewFace(nullptr);
    f[1] = NewFace(plane, f[2]);
    f[3] = NewFace(nullptr);
    f[4] = NewFace(nullptr);
    f[5] = NewFace(nullptr);
    f[6] = NewFace(plane);
    body->set_lump(a);
    a->set_body(body);
    a->set_next(b);
    b->set_body(body);
    a->set_shell(s1);
    s1->set_lump(a);
    s1->set_next(s2);
    s2->set_lump(a);
    b->set_shell(s3);
    s3->set_lump(b);
    s1->set_face(f[1]);
    f[1]->set_shell(s1);
    f[2]->set_shell(s1);
    s2->set_face(f[5]);
    f[5]->set_shell(s2);
    s3->set_face(f[6]);
    f[6]->set_shell(s3);
    s1->set_subshell(sub);
    sub->set_parent(s1);
    sub->set_face(f[3]);
    f[3]->set_subshell(sub);
    sub->set_child(child);
    child->set_parent(sub);
    child->set_face(f[4]);
    f[4]->set_subshell(child);
  }
};

TEST(Walks, FacesOfEveryLevelInWalkOrder) {
  const std::size_t before = mmgr_live_entities();
  {
    Solid s;
    auto faces = [](ENTITY* e) {
      ENTITY_LIST out;
      EXPECT_TRUE(api_get_faces(e, out).ok());
      return Items(out);
    };
    FACE** f = s.f;
    using V = std::vector<ENTITY*>;
    EXPECT_EQ(faces(s.body), (V{f[1], f[2], f[3], f[4], f[5], f[6]}));
    EXPECT_EQ(faces(s.a), (V{f[1], f[2], f[3], f[4], f[5]}));
    EXPECT_EQ(faces(s.s1), (V{f[1], f[2], f[3], f[4]}));
    EXPECT_EQ(faces(s.sub), (V{f[3], f[4]}));
    EXPECT_EQ(faces(f[2]), (V{f[2]}));
    EXPECT_EQ(faces(f[1]->loop()), V{});
    ENTITY_LIST none;
    EXPECT_EQ(api_get_faces(nullptr, none).error_number(), NULL_ENTITY);

    // Owners: the plane is used by f1 and f6; a loop is owned by its face; a
    // curve by its edge.  Found only where the scope reaches.
    auto owners = [](ENTITY* e, ENTITY* root, ENTITY* other = nullptr) {
      ENTITY_LIST scope, out;
      scope.add(root);
      if (other != nullptr) scope.add(other);
      EXPECT_TRUE(get_owners(e, scope, out).ok());
      return Items(out);
    };
    EXPECT_EQ(owners(s.plane, s.body), (V{f[1], f[6]}));
    FACE* apart = NewFace(s.plane);  // not in the body
    // The scope's own entities come first, then what they reach breadth first.
    EXPECT_EQ(owners(s.plane, s.body, apart), (V{apart, f[1], f[6]}));
    EXPECT_EQ(owners(s.plane, s.b), (V{f[6], f[1]}));  // scopes reach their owners too
    EXPECT_EQ(owners(f[5]->loop(), s.body), (V{f[5]}));
    EDGE* edge = f[3]->loop()->start()->edge();
    EXPECT_EQ(owners(edge->geometry(), s.body), (V{edge}));
    EXPECT_EQ(owners(edge->start()->geometry(), s.body), (V{edge->start()}));
    EXPECT_EQ(owners(s.a, s.body), (V{s.body}));

    ASSERT_TRUE(api_del_entity(s.body).ok());
    ASSERT_TRUE(api_del_entity(apart).ok());
  }
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(Walks, CurvesOnASurfaceAreItsOwners) {
  auto* spline = new SPLINE();
  auto* free = new COEDGE();
  free->set_owner(spline);
  ENTITY_LIST scope, out;
  scope.add(free);
  ASSERT_TRUE(get_owners(spline, scope, out).ok());
  EXPECT_EQ(Items(out), std::vector<ENTITY*>{free});
  free->lose();
  spline->lose();
}

TEST(Projection, OntoAPlaneAlongItsNormal) {
  struct Case {
    SPAposition point, root;
    SPAunit_vector normal;
    SPAposition expected;
  } cases[] = {
      {{1, 2, 3}, {0, 0, 0}, {0, 0, 1}, {1, 2, 0}},
      {{1, 2, 3}, {5, 5, -4}, {0, 0, -1}, {1, 2, -4}},  // normal sense does not matter
      {{1, 2, 0}, {7, 8, 0}, {0, 0, 1}, {1, 2, 0}},     // already on the plane
      {{2, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, -1, 0}},    // oblique (normalised)
  };
  for (const Case& c : cases) {
    const SPAposition p = proj_pt_to_plane(c.point, c.root, c.normal);
    EXPECT_NEAR(p.x(), c.expected.x(), 1e-12);
    EXPECT_NEAR(p.y(), c.expected.y(), 1e-12);
    EXPECT_NEAR(p.z(), c.expected.z(), 1e-12);
    EXPECT_NEAR((p - c.root) % c.normal, 0.0, 1e-12);
  }
}

}  // namespace KORVEL_UNITY_ID
