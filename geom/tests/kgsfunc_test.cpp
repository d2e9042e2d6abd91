// The object functions of the geometry interface: creation and names,
// listings, colour materials, plain group membership, transforms and their
// guards against modeller failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/cad_services.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"
#include "geom/tests/surface_fixture.h"

namespace KORVEL_UNITY_ID {

// Exercises single objects through the interface: creating and naming them, counting and listing,
// colour, group membership and movement in space. Each test starts from an empty store and
// addresses its objects by the identifier that creation returned. Many output variables are preset
// to odd values, which lets a test tell a written answer from an untouched one. The last tests
// reach below the interface into the store and the modeller to build surfaces and curves that the
// plain creation call does not fill.
class Kgs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(KGS_Init(), 0); }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }

  // A new object; its identifier.
  static unsigned long Make(long type, const char* name, long layer = 0) {
    // A name already in use would be altered silently here, since `changed` is not checked; tests
    // that rely on a name must pass a free one. Local and global identifiers are required to be
    // equal, so one return value is enough.
    long changed = -1;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(type, layer, name, &changed, &local, &global, &unique), 0);
    EXPECT_EQ(local, global);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
  static std::string Name(unsigned long id) {
    char* n = nullptr;
    EXPECT_EQ(KGS_GetName(id, &n), 0);
    // The interface answers an unknown identifier with an empty string rather than null, which
    // this conversion relies on.
    const std::string s = n;
    StrFreeF2(&n, nullptr, 0);
    return s;
  }
  // This copies without freeing, so the caller still has to destroy the list.
  static std::vector<long> Ids(const tIDList& l) {
    std::vector<long> v(l.ids, l.ids + l.count);
    return v;
  }
  static GEOMETRY_MANAGER* Store() { return GEOMETRY_MANAGER::MainStore(); }
};

TEST_F(Kgs, CreateNamesAndLooksUp) {
  struct Case {
    const char* name;
    long changed;
    std::string prefix;  // of the final name
  };
  // Takes the name "P" beforehand, so that the case "P" collides and ends as "P_1".
  const unsigned long first = Make(GT_POINT, "P");
  const Case cases[] = {
      {"   ", 0, ""}, {nullptr, 0, ""}, {"", 0, ""}, {"P", 1, "P_1"}, {"Q", 0, "Q"}};
  for (const Case& c : cases) {
    long changed = -1;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    ASSERT_EQ(KGS_Create(GT_POINT, 3, c.name, &changed, &local, &global, &unique), 0);
    // Blank, null and empty names get a generated name but do not count as changed; the flag tells
    // of a collision.
    EXPECT_EQ(changed, c.changed) << (c.name ? c.name : "null");
    EXPECT_FALSE(std::string(unique).empty());
    // A filled entry is compared with the whole final name. An empty one marks a generated name,
    // of which nothing is required except that it is not empty.
    if (!c.prefix.empty()) {
      EXPECT_EQ(std::string(unique), c.prefix);
    }
    EXPECT_EQ(Name(global), unique);
    StrFreeF2(&unique, nullptr, 0);
  }
  // Lookups by name and identifier, the unknown answers.
  unsigned long local = 7, global = 7;
  long type = 7, notFound = 7, layer = 7;
  EXPECT_EQ(KGS_GetTypeAndIdsByName(nullptr, &local, &type, &global, &notFound), 0);
  EXPECT_EQ(notFound, 1);
  // When nothing is found, the other outputs keep their old values, so callers must test
  // `notFound` and not the return value, which is 0 in both cases.
  EXPECT_EQ(local, 7u);
  EXPECT_EQ(KGS_GetTypeAndIdsByName("P", &local, &type, &global, &notFound), 0);
  EXPECT_EQ(notFound, 0);
  EXPECT_EQ(global, first);
  EXPECT_EQ(type, GT_POINT);
  // No face exists here: the number is handed through without any lookup.
  EXPECT_EQ(KGS_GetGlobalIndex(GT_FACE, 4242, &global), 0);
  EXPECT_EQ(global, 4242u);
  EXPECT_EQ(KGS_GetLocalIndex(999999, &type, &local), 0);
  EXPECT_EQ(type, 0);
  // An unknown identifier comes back as its own local index; type 0 is the sign that there is no
  // such object.
  EXPECT_EQ(local, 999999u);
  EXPECT_EQ(KGS_GetTypeAndLayer(999999, &type, &layer), 0);
  // The layer -4711 marks an unknown object, again with a return value of 0.
  EXPECT_EQ(layer, -4711);
  EXPECT_EQ(Name(999999), "");
  // Unlike creation, renaming does not number a taken name; it refuses. "Q" was taken by the last
  // case above.
  EXPECT_EQ(KGS_SetName(first, "Q"), -1);  // taken
  EXPECT_EQ(KGS_SetName(999999, "Z"), -1);
  EXPECT_EQ(KGS_SetName(first, "R"), 0);
  EXPECT_EQ(Name(first), "R");
}

TEST_F(Kgs, CountsAndListsByTypeAndLayer) {
  const unsigned long a = Make(GT_POINT, "a", 1), b = Make(GT_POINT, "b", 2),
                      c = Make(GT_SPHERE, "c", 1);
  // The count is delivered in the second element and the first is overwritten too, so this call
  // needs room for two values. A single long would be overrun.
  long pair[2] = {-1, -1};
  EXPECT_EQ(KGS_GetNumObjectsOfType(GT_ALL, pair), 1);
  EXPECT_EQ(pair[0], -1);
  EXPECT_EQ(KGS_GetNumObjectsOfType(GT_POINT, pair), 0);
  EXPECT_EQ(pair[0], 22222);
  EXPECT_EQ(pair[1], 2);
  const struct {
    // Layer -1 counts across all layers: the points on layers 1 and 2 give 2, while layer 1 alone
    // gives 1. An unknown type counts as 0 and is no error.
    long type, layer, count;
  } counts[] = {{GT_POINT, 1, 1}, {GT_POINT, -1, 2}, {GT_ALL, 1, 2}, {GT_ALL, -1, 3},
                {GT_FACE, -1, 0}, {GT_ALL, 9, 0},    {12345, -1, 0}};
  for (const auto& k : counts) {
    long n = -1;
    EXPECT_EQ(KGS_GetNumObjectsOfTypeAndLayer(k.type, k.layer, &n), 0);
    EXPECT_EQ(n, k.count) << k.type << " " << k.layer;
  }
  tGeoIDList objs{};
  tIDList layers{};
  ASSERT_EQ(KGS_GetObjectsOfTypeAndLayer(GT_ALL, 1, &objs, &layers), 0);
  ASSERT_EQ(objs.count, 2);
  EXPECT_EQ(objs.types[0], GT_POINT);
  EXPECT_EQ(objs.globalIDs[0], static_cast<long>(a));
  EXPECT_EQ(objs.types[1], GT_SPHERE);
  EXPECT_EQ(objs.localIDs[1], static_cast<long>(c));
  EXPECT_EQ(layers.ids[1], 1);
  MemFreeF2(&objs.types, nullptr, 0);
  MemFreeF2(&objs.localIDs, nullptr, 0);
  MemFreeF2(&objs.globalIDs, nullptr, 0);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&layers), LT_IDS);
  // The lists are reused after their arrays were freed. With no match the arrays are null, so
  // nothing has to be released afterwards.
  ASSERT_EQ(KGS_GetObjectsOfTypeAndLayer(GT_FACE, -1, &objs, &layers), 0);
  EXPECT_EQ(objs.count, 0);
  EXPECT_EQ(objs.types, nullptr);
  EXPECT_EQ(layers.ids, nullptr);

  tIDList ids{};
  tNameList names{};
  // GT_ALL is refused here but accepted by the global listing below, so the two are not
  // interchangeable.
  EXPECT_EQ(KGS_GetLocalIndicesOfType(GT_ALL, &ids), 1);
  ASSERT_EQ(KGS_GetLocalIndicesOfType(GT_POINT, &ids), 0);
  EXPECT_EQ(Ids(ids), (std::vector<long>{static_cast<long>(a), static_cast<long>(b)}));
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), LT_IDS);
  ASSERT_EQ(KGS_GetGlobalIndicesOfType(GT_ALL, &ids, &names), 0);
  ASSERT_EQ(names.count, 3);
  EXPECT_EQ(std::string(names.names[2]), "c");
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), LT_IDS);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);

  // Refusing GT_ALL protects against clearing the store in one call. The points and the sphere are
  // then deleted in two steps, and an unknown name is no error.
  EXPECT_EQ(KGS_DeleteAllOfType(GT_ALL), 1);
  EXPECT_EQ(KGS_DeleteAllOfType(GT_POINT), 0);
  EXPECT_EQ(KGS_DeleteByName("c"), 0);
  EXPECT_EQ(KGS_DeleteByName("nobody"), 0);
  long n = -1;
  KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &n);
  EXPECT_EQ(n, 0);
}

TEST_F(Kgs, ColourMaterialIsOneRecordOverwrittenByEachCall) {
  const unsigned long a = Make(GT_POINT, "a"), b = Make(GT_POINT, "b");
  ColorMaterial* red = nullptr;
  ColorMaterial* blue = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(1, 0, 0, &red), 0);
  ASSERT_EQ(CM_CreateFromRGB(0, 0, 1, &blue), 0);
  EXPECT_EQ(KGS_SetColorMaterial(GT_POINT, a, red), 0);
  EXPECT_EQ(KGS_SetColorMaterial(GT_POINT, b, blue), 0);
  // A null material is refused and does not clear the colour: b is still blue when it is read
  // below.
  EXPECT_EQ(KGS_SetColorMaterial(GT_POINT, b, nullptr), 1);
  const ColorMaterial* first = nullptr;
  const ColorMaterial* second = nullptr;
  ASSERT_EQ(KGS_GetColorMaterial(0, a, &first), 0);
  ASSERT_EQ(KGS_GetColorMaterial(0, b, &second), 0);
  // Both calls return the same address, so after the second one `first` shows b's blue as well. A
  // caller that needs two colours at once must copy the first before asking again.
  EXPECT_EQ(first, second);
  float r = -1, g = -1, bl = -1;
  CM_GetRGB(second, &r, &g, &bl);
  EXPECT_FLOAT_EQ(bl, 1.0f);
  EXPECT_FLOAT_EQ(r, 0.0f);
  EXPECT_EQ(KGS_GetColorMaterial(0, 999999, &first), 0);
  // An object that does not exist gives a null pointer with a return value of 0, so the pointer
  // has to be tested.
  EXPECT_EQ(first, nullptr);
  CM_Destroy(&red);
  CM_Destroy(&blue);
}

// The tree is top{sub{p}, q}. Its two levels make the father of p differ from its root.
TEST_F(Kgs, GroupMembershipFathersAndRoots) {
  const unsigned long top = Make(GT_GROUP, "top"), sub = Make(GT_GROUP, "sub"),
                      p = Make(GT_POINT, "p"), q = Make(GT_POINT, "q");
  EXPECT_EQ(KGS_AddToGroup(sub, top), 0);
  EXPECT_EQ(KGS_AddToGroup(p, sub), 0);
  EXPECT_EQ(KGS_AddToGroup(q, top), 0);
  // Refusals reach the caller.
  EXPECT_EQ(KGS_AddToGroup(q, p), KVSERR_INVALID_PARAMETER);      // not a group
  // Putting top into sub would close a ring, and a walk towards the root would then never end.
  EXPECT_EQ(KGS_AddToGroup(top, sub), KVSERR_INVALID_PARAMETER);  // a group above
  EXPECT_EQ(KGS_AddToGroup(999999, top), 0);                      // unknown member: nothing

  tIDList kids{};
  ASSERT_EQ(KGS_GetChildren(top, &kids), 0);
  EXPECT_EQ(Ids(kids), (std::vector<long>{static_cast<long>(sub), static_cast<long>(q)}));
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&kids), LT_IDS);
  long objects = -1, groups = -1;
  // The second argument chooses the depth: 0 counts direct members, here q and the group sub, and
  // 1 goes through the subgroups as well and adds p.
  KGS_GetNumChildren(top, 0, &objects, &groups);
  EXPECT_EQ(objects, 1);
  EXPECT_EQ(groups, 1);
  KGS_GetNumChildren(top, 1, &objects, &groups);
  EXPECT_EQ(objects, 2);
  EXPECT_EQ(groups, 1);

  unsigned long fl = 9, fg = 9, father = 77, root = 77;
  char* fn = nullptr;
  char* rn = nullptr;
  long isTop = -1;
  KGS_GetFather(p, &fl, &fg, &fn);
  EXPECT_EQ(fg, sub);
  EXPECT_EQ(std::string(fn), "sub");
  StrFreeF2(&fn, nullptr, 0);
  KGS_GetFatherAndRoot(p, &father, &fn, &root, &rn, &isTop);
  EXPECT_EQ(isTop, 0);
  EXPECT_EQ(father, sub);
  EXPECT_EQ(root, top);
  EXPECT_EQ(std::string(rn), "top");
  StrFreeF2(&fn, nullptr, 0);
  StrFreeF2(&rn, nullptr, 0);
  // Set again so that the next call can be seen to leave them alone: for a top-level object it
  // raises `isTop` and writes neither identifiers nor names.
  father = root = 77;
  KGS_GetFatherAndRoot(top, &father, &fn, &root, &rn, &isTop);
  EXPECT_EQ(isTop, 1);
  EXPECT_EQ(father, 77u);
  EXPECT_EQ(root, 77u);
  EXPECT_EQ(fn, nullptr);
  KGS_GetFather(top, &fl, &fg, &fn);
  EXPECT_EQ(fg, 0u);
  // In contrast to the call above, this one does write for a top-level object: identifier 0 and an
  // empty string, which still has to be freed.
  EXPECT_EQ(std::string(fn), "");
  StrFreeF2(&fn, nullptr, 0);
  EXPECT_EQ(KGS_RemoveFromGroup(q, top), 0);
  KGS_GetNumChildren(top, 0, &objects, &groups);
  EXPECT_EQ(objects, 0);
}

TEST_F(Kgs, TransformsMoveThePointByTheirMaps) {
  const unsigned long p = Make(GT_POINT, "p");
  ASSERT_EQ(set_point(p, 1, 2, 3), 0);
  double x, y, z;
  auto at = [&] { get_point(p, &x, &y, &z); };
  // The calls build on each other: (1, 2, 3) moves to (2, 3, 4), and scaling about the origin
  // gives (4, 3, 2).
  KGS_Translate(GT_POINT, p, t3DVector{1, 1, 1});
  at();
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(z, 4);
  KGS_Scale(GT_POINT, p, t3DPoint{0, 0, 0}, t3DVector{2, 1, 0.5});
  at();
  EXPECT_NEAR(x, 4, 1e-12);
  EXPECT_NEAR(y, 3, 1e-12);
  EXPECT_NEAR(z, 2, 1e-12);
  // The mirror plane z = 1 given by a point off the foot and a long normal.
  KGS_Reflect(GT_POINT, p, t3DPoint{5, 5, 1}, t3DVector{0, 0, 2});
  at();
  // Mirroring z = 2 at the plane z = 1 gives 0. If the normal of length 2 were used without being
  // normalised, the result would be -6.
  EXPECT_NEAR(z, 0, 1e-12);
  // Three rows of four, with the shift at the end of each row. From (4, 3, 0) the rows give x = -3
  // + 10 = 7, y = 4 + 20 = 24 and z = 0 + 30 = 30.
  const double m[12] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30};
  KGS_Transform(GT_POINT, p, m);
  at();
  EXPECT_NEAR(x, 10 - 3, 1e-12);
  EXPECT_NEAR(y, 20 + 4, 1e-12);
  EXPECT_NEAR(z, 30, 1e-12);
  // A fresh start on the x axis keeps the quarter turns easy to follow: about z the point goes to
  // (0, 1, 0), then about x to (0, 0, 1).
  ASSERT_EQ(set_point(p, 1, 0, 0), 0);
  EXPECT_EQ(KGS_Rotate(GT_POINT, p, AOR_GLOBAL_Z, M_PI / 2), 0);
  at();
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  EXPECT_EQ(KGS_RotateAroundAxis(p, 1, 0, 0, M_PI / 2), 0);
  at();
  EXPECT_NEAR(z, 1, 1e-12);

  testing::internal::CaptureStderr();
  // A local axis is answered with -1 and a message, an unknown axis value with 1. Comparing the
  // whole captured text shows that the second call prints nothing.
  EXPECT_EQ(KGS_Rotate(GT_POINT, p, AOR_LOCAL_FRONTAL, 1.0), -1);
  EXPECT_EQ(KGS_Rotate(GT_POINT, p, 20487, 1.0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: Trying to rotate a geometric object round axis AOR_LOCAL_FRONTAL with "
            "function KGS_Rotate !!!\n");
  at();
  EXPECT_NEAR(z, 1, 1e-12);  // untouched
}

TEST_F(Kgs, IgnoreTransformOfSurfacesCurvesAndGroups) {
  GEOMETRY_MANAGER* gm = Store();
  ID* s = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
  dynamic_cast<SPLINE*>(s->Entity())->set_def(bs3_surface_of(korvel_test::WavySurface(0)));
  const unsigned long sid = s->Identifier();
  EXPECT_EQ(KGS_IgnoreTransform(GT_BSPLINE_SURFACE, sid), 0);
  ID* face;
  ID* bound[4];
  ID* free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, s, face, bound, free));
  // The same surface was free to move at first; now that a face and curves lie on it, its
  // transform is to be ignored.
  EXPECT_EQ(KGS_IgnoreTransform(GT_BSPLINE_SURFACE, sid), 1);
  // Unknown curves and groups also answer 1. The type argument picks the rule, so the surface's
  // identifier passed as a point answers 0.
  EXPECT_EQ(KGS_IgnoreTransform(GT_CONS, 999999), 1);
  EXPECT_EQ(KGS_IgnoreTransform(GT_GROUP, 999999), 1);
  EXPECT_EQ(KGS_IgnoreTransform(GT_POINT, sid), 0);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A modeller error raised while the curves follow a moved surface is
// answered, not thrown across the boundary.
TEST_F(Kgs, ModellerErrorInsideATransformIsAnswered) {
  GEOMETRY_MANAGER* gm = Store();
  ID* s = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
  auto* spline = dynamic_cast<SPLINE*>(s->Entity());
  spline->set_def(bs3_surface_of(korvel_test::WavySurface(0)));
  // A free curve shrunk to one parameter point: no edge can follow it.
  ID* c = gm->CreateObject(KORVEL_CONS, "dot", 0);
  auto* co = dynamic_cast<COEDGE*>(c->Entity());
  co->set_geometry(new PCURVE(bs2_curve_of(korvel_test::Line2d(0.5, 0.5, 0.5, 0.5)),
                              bs3_surface_copy(spline->def())));
  // Without an owner the curve would not belong to the surface, and moving the surface would not
  // try to carry it along.
  co->set_owner(spline);
  EXPECT_EQ(KGS_Translate(GT_BSPLINE_SURFACE, s->Identifier(), t3DVector{0, 0, 1}),
            KVSERR_UNSPECIFIED_ERROR);
  // The second kind of transform has to catch the error as well, and it runs on the store that the
  // first failure left behind.
  EXPECT_EQ(KGS_Rotate(GT_BSPLINE_SURFACE, s->Identifier(), AOR_GLOBAL_X, 0.5),
            KVSERR_UNSPECIFIED_ERROR);
  // The store goes on working.
  long n = 0;
  EXPECT_EQ(KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &n), 0);
  // Both objects are still there, the surface and the curve: a failed transform deletes neither.
  EXPECT_EQ(n, 2);
}

}  // namespace KORVEL_UNITY_ID
