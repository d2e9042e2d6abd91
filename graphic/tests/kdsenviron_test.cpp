// Environment display records: environments, objects from the store and
// from data, the display set-up, pick names, layers and the environment's
// advanced options.
#include "graphic/kdsenviron.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cm_interface.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/tests/environ_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::EnvironFixture;

// Runs the environment records against a live display and the geometry store. The fixture's Point,
// Sphere and PlanarPatch calls give store ids, and Obj turns an id into a display object. The
// class adds a way to restart the display under another never-show setting, and a short reader for
// the size of the layer table.
class EnvironRecords : public EnvironFixture {
 protected:
  // Restarts the display with the never-show variable set to `value`
  // (null: unset).
  void Restart(const char* value) {
    // The display is ended before the variable changes and started after it, so the new value is
    // in place when KDS_Init runs. The ASSERTs leave only this helper when they fail; the calling
    // test goes on.
    ASSERT_EQ(KDS_End(), 0);
    // Null removes the variable, which is not the same as setting it to an empty string. The 1
    // passed to setenv lets a value replace the one left by the previous case.
    if (value != nullptr)
      setenv("KORVEL_KDS_NEVERSHOW_LAYER", value, 1);
    else
      unsetenv("KORVEL_KDS_NEVERSHOW_LAYER");
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a value left here would reach the next
    // test's display.
    unsetenv("KORVEL_KDS_NEVERSHOW_LAYER");
    EnvironFixture::TearDown();
  }
  // Uses EXPECT because an ASSERT can only stand in a function returning void. If the query fails
  // without writing n, the caller gets 0.
  static int32_t Layers() {
    int32_t n = 0;
    EXPECT_EQ(KDS_Environ_GetNumOfLayers(&n), 0);
    return n;
  }
};

TEST_F(EnvironRecords, EnvironmentsCarryTheirNumberAndSeventeenDistinctNames) {
  KDS_EnvironRec *a = nullptr, *b = nullptr;
  ASSERT_EQ(KDS_Environ_Create(1, &a), 0);
  // The numbers 1 and 7 leave a gap, so the record must hold the number it was given and not a
  // running count.
  ASSERT_EQ(KDS_Environ_Create(7, &b), 0);
  EXPECT_EQ(a->number, 1);
  EXPECT_EQ(b->number, 7);
  std::vector<uint32_t> names(a->names->ids, a->names->ids + KDS_ENV_NAME_COUNT);
  // The names of both environments go into one list, so a name shared between the two is caught as
  // well as one repeated within either.
  names.insert(names.end(), b->names->ids, b->names->ids + KDS_ENV_NAME_COUNT);
  // std::unique only finds equal neighbours, hence the sort first. It returns the end of the range
  // exactly when nothing was repeated.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(KDS_Environ_Exist(a), 1);
  // The address is valid memory but not an environment, so the answer has to come from looking the
  // record up and not from a null test.
  EXPECT_EQ(KDS_Environ_Exist(reinterpret_cast<KDS_EnvironRec*>(names.data())), 0);
  EXPECT_EQ(KDS_Environ_Exist(nullptr), 0);
}

// Display layer of objects on each store layer, with and without a
// configured never-show layer; never-shown objects have no lists, pick name
// or attribute slot.
TEST_F(EnvironRecords, StoreLayersMapToDisplayLayers) {
  // With the variable unset, -1 goes to 0, -2 to 1 and -97 stays, while -3, -98 and -99 all end on
  // -99 and are not shown. With "5" those last three go to layer 5 and are shown, but -1, -2 and
  // -97 map as before. A negative setting such as "-50" replaces the layer number and still hides
  // the object.
  struct Case {
    const char* nevershow;
    long storeLayer;
    int32_t layer;
    bool shown;
  } cases[] = {
      {nullptr, 7, 7, true},      {nullptr, 0, 0, true},     {nullptr, -1, 0, true},
      {nullptr, -2, 1, true},     {nullptr, -97, -97, true}, {nullptr, -99, -99, false},
      {nullptr, -98, -99, false}, {nullptr, -3, -99, false}, {"5", -99, 5, true},
      {"5", -98, 5, true},        {"5", -3, 5, true},        {"5", -2, 1, true},
      {"5", -1, 0, true},         {"5", -97, -97, true},     {"-50", -99, -50, false},
      {"12345", -99, -99, false},  // longer than 4 characters: not taken
  };
  for (const Case& c : cases) {
    // Each case needs its own restart, because the setting is changed only between the display's
    // end and its next start.
    Restart(c.nevershow);
    const std::string what =
        std::string(c.nevershow ? c.nevershow : "unset") + " / " + std::to_string(c.storeLayer);
    KDS_EnvironObjRec* o = Obj(GT_POINT, Point(1, 2, 3, c.storeLayer));
    ASSERT_NE(o, nullptr) << what;
    EXPECT_EQ(o->layer, c.layer) << what;
    // A list number or pick name of -1 means there is none, so "0 or more" is compared directly
    // with the expected visibility.
    EXPECT_EQ(o->wireList >= 0, c.shown) << what;
    EXPECT_EQ(o->pickName >= 0, c.shown) << what;
    EXPECT_EQ(o->attr != nullptr, c.shown) << what;
    EXPECT_EQ((o->flags & KDS_ENV_FLAG_WIRE_STALE) != 0, c.shown) << what;
  }
}

// Never-shown is a one-way state. An object created in it does not leave it, and a shown object
// that is moved into it gives up its lists, pick name and links for good, whatever layer the store
// names later.
TEST_F(EnvironRecords, NeverShownStaysSoWhileShownObjectsDropToNeverShown) {
  KDS_EnvironRec* env = nullptr;
  ASSERT_EQ(KDS_Environ_Create(1, &env), 0);
  const unsigned long hiddenId = Point(0, 0, 0, -99), shownId = Point(1, 1, 1, 4);
  KDS_EnvironObjRec *hidden = Obj(GT_POINT, hiddenId), *shown = Obj(GT_POINT, shownId);
  ASSERT_NE(hidden, nullptr);
  ASSERT_NE(shown, nullptr);

  // The store moves the never-shown object to an ordinary layer.
  ASSERT_EQ(KGS_SetLayer(hiddenId, 3), 0);
  // The update reports success although it changes nothing: the store now says 3, the object keeps
  // -99 and still has no list.
  EXPECT_EQ(KDS_EnvironObj_UpdateLayer(hidden), 0);
  EXPECT_EQ(hidden->layer, -99);
  EXPECT_EQ(hidden->wireList, -1);
  // Displaying a never-shown object is no error either; it returns 0 and makes no link.
  EXPECT_EQ(KDS_EnvironObj_Display(hidden, env), 0);
  EXPECT_EQ(hidden->linkCount, 0);

  // A shown, linked object moved to layer 9, then to -99.
  ASSERT_EQ(KDS_EnvironObj_Display(shown, env), 0);
  ASSERT_EQ(KGS_SetLayer(shownId, 9), 0);
  // A move between ordinary layers keeps the link to the environment; only the move to -99 below
  // removes it.
  EXPECT_EQ(KDS_EnvironObj_UpdateLayer(shown), 0);
  EXPECT_EQ(shown->layer, 9);
  EXPECT_EQ(shown->linkCount, 1);
  ASSERT_EQ(KGS_SetLayer(shownId, -99), 0);
  EXPECT_EQ(KDS_EnvironObj_UpdateLayer(shown), 0);
  EXPECT_EQ(shown->layer, -99);
  EXPECT_EQ(shown->linkCount, 0);
  EXPECT_EQ(shown->wireList, -1);
  EXPECT_EQ(shown->pickName, -1);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int32_t displayed = 1;
  EXPECT_EQ(KDS_EnvironObj_IsDisplayed(shown, &displayed), 0);
  EXPECT_EQ(displayed, 0);
  // Layer 2 would be an ordinary one, but the object has already dropped to never-shown and must
  // stay there.
  ASSERT_EQ(KGS_SetLayer(shownId, 2), 0);
  EXPECT_EQ(KDS_EnvironObj_UpdateLayer(shown), 0);
  EXPECT_EQ(shown->layer, -99);
  // Both can still be deleted.
  EXPECT_EQ(KDS_EnvironObj_Delete(&hidden), 0);
  // Deleting must also work for an object whose list, pick name and link are already gone, and it
  // sets the caller's pointer to null.
  EXPECT_EQ(KDS_EnvironObj_Delete(&shown), 0);
  EXPECT_EQ(shown, nullptr);
}

// The table is indexed by layer, so layer n needs n + 1 entries. Layer 511 is the last that fits
// the initial 512; layer 600 needs 601 and is the first to make the table grow.
TEST_F(EnvironRecords, TheLayerTableGrowsInStepsOf128WithNewLayersVisible) {
  EXPECT_EQ(Layers(), 512);
  ASSERT_NE(Obj(GT_POINT, Point(0, 0, 0, 511)), nullptr);
  EXPECT_EQ(Layers(), 512);
  ASSERT_NE(Obj(GT_POINT, Point(0, 0, 0, 600)), nullptr);
  EXPECT_EQ(Layers(), 729);  // 601 + 128
  const std::vector<int32_t>& table = *kds_environ::module().layers;
  // The count of ones equals the number of layers reported above, so the old entries and the added
  // ones are all visible.
  EXPECT_EQ(std::count(table.begin(), table.end(), 1), 729);
  ASSERT_NE(Obj(GT_POINT, Point(0, 0, 0, 1000)), nullptr);
  // Layer 1000 needs 1001 entries, 272 more than the 729 present. That holds two whole steps of
  // 128, and one more is added as reserve: 1001 + 256 + 128 = 1385. The first growth follows the
  // same sum with 601 - 512 = 89, which holds no whole step.
  EXPECT_EQ(Layers(), 1001 + 128 * 2 + 128);  // n - c = 272: two steps more
  EXPECT_EQ(KDS_Environ_GetNumOfLayers(nullptr), KDS_NULL_POINTER_ASSIGNED);
}

// A store layer above the highest the display takes is refused, on
// creation and on a move, and leaves the table as it was.
TEST_F(EnvironRecords, LayersAboveTheHighestAreRefused) {
  const int32_t before = Layers();
  // The first value is just past the limit. INT32_MAX is the extreme one, where the needed size,
  // layer + 1, no longer fits an int32_t.
  for (long layer : {long{KDS_ENV_LAYER_MAX} + 1, 1460000000L, long{INT32_MAX}}) {
    int32_t result = 0;
    EXPECT_EQ(Obj(GT_POINT, Point(0, 0, 0, layer), &result), nullptr) << layer;
    EXPECT_EQ(result, KDS_WARN_VALUE_TOO_HIGH) << layer;
    EXPECT_EQ(Layers(), before) << layer;
  }
  const unsigned long id = Point(1, 1, 1, 4);
  KDS_EnvironObjRec* o = Obj(GT_POINT, id);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(KGS_SetLayer(id, 1460000000L), 0);
  // A refused move leaves the object on its old layer 4, although the store already holds the new
  // number.
  EXPECT_EQ(KDS_EnvironObj_UpdateLayer(o), KDS_WARN_VALUE_TOO_HIGH);
  EXPECT_EQ(o->layer, 4);
  EXPECT_EQ(Layers(), before);
  // The limit itself is still accepted. The table must then have an entry at that index, so its
  // size is greater than KDS_ENV_LAYER_MAX.
  ASSERT_EQ(KGS_SetLayer(id, KDS_ENV_LAYER_MAX), 0);
  EXPECT_EQ(KDS_EnvironObj_UpdateLayer(o), 0);
  EXPECT_EQ(o->layer, KDS_ENV_LAYER_MAX);
  EXPECT_GT(Layers(), KDS_ENV_LAYER_MAX);
}

TEST_F(EnvironRecords, FailuresReturnTheirCodeAndMakeNothing) {
  const t3DPoint pts[2] = {{0, 0, 0}, {1, 0, 0}};
  const t3DVector normals[1] = {{0, 0, 1}};
  double tex[2] = {0, 0};
  // The first key has a type the display does not take. The second has a valid type but an id with
  // no object in the store, so the two fail at different stages and with different codes.
  const int32_t unknownKey[2] = {20316, 1};
  const int32_t missingKey[2] = {GT_POINT, 987654};

  // A triangle list over pts with one triangle whose pointers the case
  // changes.
  auto triangles = [&](auto change) {
    static t3DTriangle tri;
    static tTriangleListData d;
    // There are only two points, so the third vertex repeats the second; the checks concern where
    // the pointers lead, not the shape of the triangle.
    tri = t3DTriangle{{const_cast<t3DPoint*>(&pts[0]), const_cast<t3DPoint*>(&pts[1]),
                       const_cast<t3DPoint*>(&pts[1])},
                      {nullptr, nullptr, nullptr},
                      {nullptr, nullptr, nullptr}};
    d = tTriangleListData{
        1, &tri, 2,      const_cast<t3DPoint*>(pts), 1, const_cast<t3DVector*>(normals),
        1, tex,  nullptr};
    change(tri, d);
    return static_cast<const void*>(&d);
  };
  // The point array is valid and only the count is 0, so the count alone must cause the refusal.
  const KDS_EnvironPolylineData empty{0, const_cast<t3DPoint*>(pts)};
  struct Case {
    const char* what;
    int32_t kind;
    const void* data;
    int32_t code;
  } cases[] = {
      {"no points", KDS_ENV_DATA_POLYLINE, &empty, KDS_ERR_MEMORY_ALLOC},
      {"no polygon points", KDS_ENV_DATA_POLYGON, &empty, KDS_ERR_MEMORY_ALLOC},
      {"data kind 6", 6, &empty, KDS_ERR_INVALID_CASE},
      {"data kind 0", 0, &empty, KDS_ERR_INVALID_CASE},
      {"vertex one past the array", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle& t, tTriangleListData&) {
         t.vertices[2] = const_cast<t3DPoint*>(pts) + 2;
       }),
       KDS_ERR_INVALID_DATA},
      {"vertex between two elements", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle& t, tTriangleListData&) {
         t.vertices[1] = reinterpret_cast<t3DPoint*>(reinterpret_cast<char*>(t.vertices[1]) + 8);
       }),
       KDS_ERR_INVALID_DATA},
      {"normal past its array", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle& t, tTriangleListData&) {
         t.normals[0] = const_cast<t3DVector*>(normals) + 1;
       }),
       KDS_ERR_INVALID_DATA},
      {"normal without normals", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle& t, tTriangleListData& d) {
         t.normals[0] = const_cast<t3DVector*>(normals);
         d.listOfNormals = nullptr;
       }),
       KDS_ERR_INVALID_DATA},
      {"texture pair past its array", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle& t, tTriangleListData&) { t.texCoords[1] = tex + 2; }),
       KDS_ERR_INVALID_DATA},
      {"texture pointer inside a pair", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle& t, tTriangleListData&) { t.texCoords[1] = tex + 1; }),
       KDS_ERR_INVALID_DATA},
      {"no triangles", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle&, tTriangleListData& d) { d.numOfTriangles = 0; }),
       KDS_ERR_MEMORY_ALLOC},
      {"no vertices", KDS_ENV_DATA_TRIANGLES,
       triangles([&](t3DTriangle&, tTriangleListData& d) { d.numOfPoints = 0; }),
       KDS_ERR_MEMORY_ALLOC},
  };
  for (const Case& c : cases) {
    // The pointer starts as a non-null dummy that is never followed, so finding null afterwards
    // shows that the failing call cleared it.
    KDS_EnvironObjRec* o = reinterpret_cast<KDS_EnvironObjRec*>(1);
    EXPECT_EQ(KDS_EnvironObj_CreateWithData(c.kind, "x", c.data, &o), c.code) << c.what;
    EXPECT_EQ(o, nullptr) << c.what;
  }
  // The same triangle list with its pointers in their arrays is taken.
  KDS_EnvironObjRec* ok = nullptr;
  // Normals and texture pairs may be given for single corners: here corner 0 has a normal, corner
  // 2 has a texture pair, and the other pointers stay null.
  EXPECT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, nullptr,
                                          triangles([&](t3DTriangle& t, tTriangleListData&) {
                                            t.normals[0] = const_cast<t3DVector*>(normals);
                                            t.texCoords[2] = tex;
                                          }),
                                          &ok),
            0);
  EXPECT_NE(ok, nullptr);

  KDS_EnvironObjRec* o = reinterpret_cast<KDS_EnvironObjRec*>(1);
  // An unknown type is answered with KDS_ERR_INVALID_TYPE, while a known type whose id the store
  // cannot find gives KDS_ERR_KGSCALL.
  EXPECT_EQ(KDS_EnvironObj_Create(unknownKey, &o), KDS_ERR_INVALID_TYPE);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(KDS_EnvironObj_Create(missingKey, &o), KDS_ERR_KGSCALL);
  EXPECT_EQ(o, nullptr);
  // Nothing of the failures is left in the object pool.
  int32_t objects = 0;
  kds_environ::forEachObject([&](KDS_EnvironObjRec*) { ++objects; });
  // The one object left is the accepted triangle list; a record kept by any failed creation would
  // raise the count.
  EXPECT_EQ(objects, 1);

  ASSERT_EQ(KDS_End(), 0);
  // The point is made while the display is ended, which works because the geometry store does not
  // depend on it. The key is therefore good, and only the missing display can explain the error.
  const int32_t key[2] = {GT_POINT, static_cast<int32_t>(Point(0, 0, 0))};
  EXPECT_EQ(KDS_EnvironObj_Create(key, &o), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_EnvironObj_CreateWithData(1, nullptr, pts, &o), KDS_ERR_NOT_INITIALIZED);
  KDS_EnvironRec* e = nullptr;
  EXPECT_EQ(KDS_Environ_Create(1, &e), KDS_ERR_NOT_INITIALIZED);
  int32_t n = 0;
  EXPECT_EQ(KDS_Environ_GetNumOfLayers(&n), KDS_ERR_NOT_INITIALIZED);
  // Starts the display again so that the test leaves it running, as it found it.
  ASSERT_EQ(KDS_Init(0), 0);
}

// An object made from data must own everything it draws. The arrays are copied, and each triangle
// pointer is moved to the same element of the copied array; otherwise it would still lead into the
// caller's memory.
TEST_F(EnvironRecords, DataIsCopiedWithTrianglePointersMovedIntoTheCopy) {
  std::vector<t3DPoint> pts = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
  std::vector<t3DVector> normals = {{0, 0, 1}, {0, 0, -1}};
  std::vector<double> tex = {0, 0, 1, 0, 0, 1};
  std::vector<t3DTriangle> tri(2);
  tri[0] = {{&pts[0], &pts[1], &pts[2]},
            {&normals[0], &normals[0], &normals[1]},
            {&tex[0], &tex[2], &tex[4]}};
  // This triangle has no normals and only one texture pair, to show that null pointers stay null
  // and are not turned into addresses in the copy.
  tri[1] = {{&pts[1], &pts[3], &pts[2]}, {nullptr, nullptr, nullptr}, {nullptr, &tex[4], nullptr}};
  char texFile[] = "wood.png";
  // The 3 counts texture pairs, not doubles: tex holds six values.
  tTriangleListData d{2, tri.data(), 4, pts.data(), 2, normals.data(), 3, tex.data(), texFile};
  KDS_EnvironObjRec* o = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, "mesh", &d, &o), 0);
  // The caller's arrays change afterwards.
  pts[1].x = -1;
  // These writes would show up in the object if it still shared an array or the file name with the
  // caller.
  normals[1].z = 5;
  tex[4] = 9;
  texFile[0] = 'g';

  ASSERT_NE(o->data, nullptr);
  EXPECT_EQ(o->data->type, GT_TRIANGLE_LIST);
  const tTriangleListData& c = o->data->data.triangleList;
  ASSERT_EQ(c.numOfTriangles, 2);
  ASSERT_EQ(c.numOfPoints, 4);
  EXPECT_EQ(c.listOfPoints[1].x, 10);
  EXPECT_EQ(c.listOfNormals[1].z, -1);
  EXPECT_EQ(c.listOfTexCoords[4], 0);
  EXPECT_STREQ(c.textureFile, "wood.png");
  EXPECT_EQ(c.listOfTriangles[0].vertices[1], c.listOfPoints + 1);
  // The source pointer was &pts[3], so the copied one must be element 3 of the copied list. The
  // offset is kept and only the base changes.
  EXPECT_EQ(c.listOfTriangles[1].vertices[1], c.listOfPoints + 3);
  EXPECT_EQ(c.listOfTriangles[0].normals[2], c.listOfNormals + 1);
  EXPECT_EQ(c.listOfTriangles[1].normals[0], nullptr);
  // Texture pointers are offsets in doubles: &tex[2] is the start of the second pair and becomes
  // listOfTexCoords + 2.
  EXPECT_EQ(c.listOfTriangles[0].texCoords[1], c.listOfTexCoords + 2);
  EXPECT_EQ(c.listOfTriangles[1].texCoords[1], c.listOfTexCoords + 4);
  EXPECT_EQ(c.listOfTriangles[1].texCoords[2], nullptr);

  EXPECT_STREQ(o->name, "mesh");
  EXPECT_EQ(o->kind, KDS_ENV_OWN_DATA);
  EXPECT_EQ(o->displayType, KDS_ENV_TRIANGLE_LIST);
  // An object made from data has no store id; its key holds the data kind in the second place.
  EXPECT_EQ(o->key[1], KDS_ENV_DATA_TRIANGLES);
  EXPECT_EQ(o->layer, KDS_ENV_LAYER_ALWAYS);
  EXPECT_NE(o->flags & KDS_ENV_FLAG_SHADEABLE, 0u);

  // A polyline's points are copied too; a filled polygon is magenta.
  std::vector<t3DPoint> line = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  KDS_EnvironPolylineData pl{3, line.data()};
  KDS_EnvironObjRec *p = nullptr, *poly = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYLINE, nullptr, &pl, &p), 0);
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYGON, nullptr, &pl, &poly), 0);
  line[2].z = 0;
  EXPECT_EQ(p->name, nullptr);
  EXPECT_EQ(p->displayType, KDS_ENV_POLYLINE);
  EXPECT_EQ(p->data->data.polyline.points[2].z, 9);
  EXPECT_EQ(poly->displayType, KDS_ENV_FILLED_POLYGON);
  // The polygon is stored in the same form as a polyline, so only displayType tells the two apart.
  EXPECT_EQ(poly->data->type, GT_POLYLINE);
  EXPECT_EQ(CM_IsEqual(poly->ownColour, CM_GetConstColor(CE_MAGENTA)), 1);
  // This compares addresses: the fill uses the object's own colour material itself, not a second
  // one of equal value.
  EXPECT_EQ(poly->attr->fill.colour, poly->ownColour);
}

// What the display set-up gives each class of object.
TEST_F(EnvironRecords, SetUpGivesAttributesColourIsoLinesAndLists) {
  const unsigned long surfId = PlanarPatch({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
  ColorMaterial* green = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0, 1, 0, &green), 0);
  // The colour is set in the store before the display object is created, since the set-up takes it
  // over at creation.
  ASSERT_EQ(KGS_SetColorMaterial(GT_BSPLINE_SURFACE, surfId, green), 0);
  KDS_EnvironObjRec* surf = Obj(GT_BSPLINE_SURFACE, surfId);
  KDS_EnvironObjRec* point = Obj(GT_POINT, Point(1, 1, 1));
  KDS_EnvironObjRec* sphere = Obj(GT_SPHERE, Sphere(0, 0, 0, 10));
  ASSERT_NE(surf, nullptr);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(sphere, nullptr);

  EXPECT_EQ(CM_IsEqual(surf->ownColour, green), 1);
  // Equal in value but not the same material: the object holds a copy, which is why green can be
  // destroyed on the next line while ownColour is still used below.
  EXPECT_NE(surf->ownColour, green);
  CM_Destroy(&green);
  EXPECT_EQ(surf->currentColour, nullptr);
  EXPECT_EQ(surf->attr->line[0].lineType, KDS_LINE_SOLID);
  EXPECT_EQ(surf->attr->line[1].lineType, KDS_LINE_DASHED);
  EXPECT_EQ(surf->attr->line[1].colour, surf->ownColour);
  ASSERT_NE(surf->isoLines, nullptr);
  EXPECT_EQ(surf->isoLines[0], 5);
  EXPECT_EQ(surf->isoLines[1], 5);
  // The whole word is compared, so an unexpected extra flag fails too. Both lists start as stale,
  // as nothing has been built into them yet.
  EXPECT_EQ(surf->flags, static_cast<uint32_t>(KDS_ENV_FLAG_ATTR | KDS_ENV_FLAG_WIRE_STALE |
                                               KDS_ENV_FLAG_SHADE_STALE | KDS_ENV_FLAG_SHADEABLE));
  ASSERT_NE(surf->shadow, nullptr);
  // A shadeable object takes four display lists: wire, shaded and two for the shadow. Together
  // with the point's list they must all differ, or filling one would overwrite another.
  std::vector<int32_t> lists = {surf->wireList, surf->shadedList,
                                static_cast<int32_t>(surf->shadow->list[0]),
                                static_cast<int32_t>(surf->shadow->list[1]), point->wireList};
  std::sort(lists.begin(), lists.end());
  EXPECT_EQ(std::unique(lists.begin(), lists.end()), lists.end());

  EXPECT_EQ(point->attr->marker.markerType, 4);
  EXPECT_EQ(point->attr->marker.markerSize, 1.0f);
  // A point cannot be shaded, so it takes no shaded list, shadow record or iso-lines, and its
  // flags below lack both shading bits.
  EXPECT_EQ(point->shadedList, -1);
  EXPECT_EQ(point->shadow, nullptr);
  EXPECT_EQ(point->isoLines, nullptr);
  EXPECT_EQ(point->flags, static_cast<uint32_t>(KDS_ENV_FLAG_ATTR | KDS_ENV_FLAG_WIRE_STALE));
  EXPECT_EQ(sphere->attr->line[0].lineType, KDS_LINE_DASHED);
  EXPECT_NE(sphere->flags & KDS_ENV_FLAG_SHADEABLE, 0u);

  // Attribute slots are handed out lowest first and reused after release.
  KDS_EnvironAttrSlot* freed = point->attr;
  // The slot's address was saved first because deleting sets point to null. It is used afterwards
  // only for comparison.
  ASSERT_EQ(KDS_EnvironObj_Delete(&point), 0);
  KDS_EnvironObjRec* again = Obj(GT_POINT, Point(2, 2, 2));
  EXPECT_EQ(again->attr, freed);
}

TEST_F(EnvironRecords, PickNamesRiseFrom500AndWrapToTheLowestFreeNumber) {
  std::vector<KDS_EnvironObjRec*> o;
  for (int i = 0; i < 3; ++i) o.push_back(Obj(GT_POINT, Point(i, 0, 0)));
  ASSERT_NE(Obj(GT_POINT, Point(0, 0, 0, -99)), nullptr);  // takes no name
  o.push_back(Obj(GT_POINT, Point(3, 0, 0)));
  // The never-shown object made before the fourth one uses up no number, so the names run 500 to
  // 503 without a gap.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o[i]->pickName, 500 + i);
  ASSERT_EQ(KDS_EnvironObj_Delete(&o[1]), 0);

  // Sets the counter near its end so the wrap can be tested without creating billions of objects.
  // After INT32_MAX - 1 the names go on with 501, freed by the deletion above, then 504 and 505,
  // because 500, 502 and 503 are still held.
  ASSERT_EQ(KDS_IntUtil_Environ_SetPickNameCounter(INT32_MAX - 1, 1), 0);
  const int32_t expected[] = {INT32_MAX - 1, 501, 504, 505};
  for (int32_t name : expected) {
    KDS_EnvironObjRec* n = Obj(GT_POINT, Point(9, 9, 9));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->pickName, name);
  }
  // After the largest free number the search wraps to 500.
  ASSERT_EQ(KDS_IntUtil_Environ_SetPickNameCounter(INT32_MAX, 0), 0);
  KDS_EnvironObjRec* top = Obj(GT_POINT, Point(9, 9, 9));
  EXPECT_EQ(top->pickName, INT32_MAX);
  // By now 500 to 505 are all taken, so the lowest free number is 506.
  EXPECT_EQ(Obj(GT_POINT, Point(9, 9, 9))->pickName, 506);
  // Every object has a name of its own.
  std::vector<int32_t> names;
  kds_environ::forEachObject([&](KDS_EnvironObjRec* x) {
    // Never-shown objects carry -1, which is no name and must not count as a duplicate.
    if (x->pickName >= 0) names.push_back(x->pickName);
  });
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST_F(EnvironRecords, AdvancedOptionsMarkShadedObjectsOnlyWhenTheValueChanges) {
  KDS_EnvironRec* env = nullptr;
  ASSERT_EQ(KDS_Environ_Create(1, &env), 0);
  KDS_Workst ws = OpenWorkst();
  // The environment has to be displayed in the workstation, since the helpers below read the state
  // kept for that pair.
  ASSERT_EQ(KDS_Environ_Display(env, ws), 0);
  KDS_EnvironObjRec* surf = Obj(GT_BSPLINE_SURFACE, PlanarPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  KDS_EnvironObjRec* point = Obj(GT_POINT, Point(0, 0, 0));
  // New objects start out stale, and each change marks them again. Every case therefore clears the
  // flags, the shadow validity and the workstation's change mark first, so that it sees only its
  // own effect.
  auto clean = [&] {
    surf->flags &= ~(KDS_ENV_FLAG_WIRE_STALE | KDS_ENV_FLAG_SHADE_STALE);
    point->flags &= ~KDS_ENV_FLAG_WIRE_STALE;
    surf->shadow->valid[0] = surf->shadow->valid[1] = 1;
    kds_environ::wsState(env, ws)->changed = 0;
  };
  // A change that counts must do three things together: make the shaded list stale, invalidate the
  // shadow and mark the workstation as changed.
  auto marked = [&] {
    return (surf->flags & KDS_ENV_FLAG_SHADE_STALE) != 0 && surf->shadow->valid[0] == 0 &&
           kds_environ::wsState(env, ws)->changed == 1;
  };

  float shininess = 0;
  ASSERT_EQ(KDS_GetAdvancedOption(2, &shininess), 0);
  EXPECT_EQ(shininess, 26.153847f);
  // The order matters, as each case starts from the value the last one left. 128 is new and marks,
  // 128 again does not, 128.5 and -1 are refused and leave 128 in place, so 0 is a change again.
  // Both ends of the range, 0 and 128, are accepted.
  struct Case {
    float value;
    int32_t code;
    bool marks;
  } cases[] = {{128.0f, 0, true},
               {128.0f, 0, false},
               {128.5f, KDS_ERR_INVALID_DATA, false},
               {-1.0f, KDS_ERR_INVALID_DATA, false},
               {0.0f, 0, true}};
  for (const Case& c : cases) {
    clean();
    EXPECT_EQ(KDS_SetAdvancedOption(2, &c.value), c.code) << c.value;
    EXPECT_EQ(marked(), c.marks) << c.value;
    // The point has no shaded form, so its wire list must stay valid even when the option changes.
    EXPECT_EQ(point->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  }
  ASSERT_EQ(KDS_GetAdvancedOption(2, &shininess), 0);
  EXPECT_EQ(shininess, 0.0f);

  // Polygon modes: 1 lines, 2 points, anything else fill.
  struct Mode {
    int32_t set;
    int32_t got;
    // The comparison is made with the stored mode: 7 is stored as 0 and marks because the mode was
    // 2, and the 0 after it finds 0 already there and marks nothing.
    bool marks;
  } modes[] = {{1, 1, true}, {1, 1, false}, {2, 2, true}, {7, 0, true}, {0, 0, false}};
  for (const Mode& m : modes) {
    clean();
    EXPECT_EQ(KDS_SetAdvancedOption(0, &m.set), 0);
    int32_t got = -1;
    EXPECT_EQ(KDS_GetAdvancedOption(0, &got), 0);
    EXPECT_EQ(got, m.got) << m.set;
    EXPECT_EQ(marked(), m.marks) << m.set;
  }
  EXPECT_EQ(KDS_SetAdvancedOption(0, nullptr), KDS_NULL_POINTER_ASSIGNED);
  // The manikin's options stay apart.
  float manikin = 0;
  ASSERT_EQ(KDS_GetAdvancedOption(3, &manikin), 0);
  // Option 3 still has its starting value although option 2 was changed to 0 above, so the two are
  // stored separately.
  EXPECT_EQ(manikin, 26.153847f);
}

// A store object's display object is found by its store key: the newest
// of several with one key, the older again once it is deleted, none after
// both are; other keys and data objects are never answered.
TEST_F(EnvironRecords, StoreObjectsAreFoundByTheirKeyNewestFirst) {
  const unsigned long a = Point(1, 0, 0), b = Point(2, 0, 0);
  KDS_EnvironObjRec* older = Obj(GT_POINT, a);
  // An object with another key is created between the two that share one, so the newest match for
  // a is not simply the one made next after the older.
  KDS_EnvironObjRec* other = Obj(GT_POINT, b);
  KDS_EnvironObjRec* newer = Obj(GT_POINT, a);
  ASSERT_NE(older, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(newer, nullptr);
  const KDS_EnvironPointData point{};
  KDS_EnvironObjRec* data = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POINT, "P", &point, &data), 0);
  const int32_t pointType = static_cast<int32_t>(GT_POINT);
  EXPECT_EQ(kds_environ::findStoreObject(pointType, static_cast<int32_t>(a)), newer);
  EXPECT_EQ(kds_environ::findStoreObject(pointType, static_cast<int32_t>(b)), other);
  // The id alone matches here; the type must match as well.
  EXPECT_EQ(kds_environ::findStoreObject(pointType + 1, static_cast<int32_t>(a)), nullptr);
  // The data object's key is (0, its data kind).
  EXPECT_EQ(kds_environ::findStoreObject(0, KDS_ENV_DATA_POINT), nullptr);
  // Deleting the newer object must take out only that entry, so the older one with the same key
  // becomes the answer again.
  ASSERT_EQ(KDS_EnvironObj_Delete(&newer), 0);
  EXPECT_EQ(kds_environ::findStoreObject(pointType, static_cast<int32_t>(a)), older);
  ASSERT_EQ(KDS_EnvironObj_Delete(&older), 0);
  EXPECT_EQ(kds_environ::findStoreObject(pointType, static_cast<int32_t>(a)), nullptr);
  EXPECT_EQ(kds_environ::findStoreObject(pointType, static_cast<int32_t>(b)), other);
  // The display's end forgets every object.
  ASSERT_EQ(KDS_End(), 0);
  ASSERT_EQ(KDS_Init(0), 0);
  // The point was not deleted from the store here; it is the display object made for it that went
  // with the display.
  EXPECT_EQ(kds_environ::findStoreObject(pointType, static_cast<int32_t>(b)), nullptr);
}

}  // namespace KORVEL_UNITY_ID
