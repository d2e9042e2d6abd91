// Workspace export with the standard Man: the Inventor scenes read back by
// Coin (the skin's coordinates and normals against the kernel's triangle
// list, materials from the table, the environment's points and lines), the
// scene texts byte for byte, file names and the counter, the print
// optimisation, and the viewer started with the file name as its one
// argument.
#include "app/geometry/ivexport.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoSeparator.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvgeoutil.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"
#include "testsupport/scoped_env.h"

namespace ivexport_test {

// The nodes of a class in a scene read by Coin, in file order.
template <class Node>
std::vector<Node*> Find(SoSeparator* root) {
  SoSearchAction search;
  search.setType(Node::getClassTypeId());
  // The action looks for the first match by default. ALL makes it collect every path, so the size
  // checks in the tests would notice a second node of the same class.
  search.setInterest(SoSearchAction::ALL);
  search.apply(root);
  std::vector<Node*> out;
  for (int k = 0; k < search.getPaths().getLength(); ++k)
    out.push_back(static_cast<Node*>(search.getPaths()[k]->getTail()));
  // The pointers are borrowed from the scene, and the paths go away with the action. They may be
  // used only until the caller gives up its reference on root.
  return out;
}

// The picture counter and the material table are set through free functions and belong to no
// object, so they outlive a single test. The fixture puts the counter back before and after each
// test and clears the table afterwards.
class IvExportTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    // Coin has to be initialised before a file is read or a node class is asked for its type id.
    SoDB::init();
    KV_ExportSetWspCounter(-1);
  }
  void TearDown() override {
    KV_ExportSetWspCounter(-1);
    // Clearing the table here rather than at the end of a test also covers a test that an ASSERT
    // ends early, since TearDown still runs then.
    KV_SetIvMaterials(0, nullptr);
    GeoEnvTest::TearDown();
  }
  // Gives nullptr when the file can't be opened or parsed. Otherwise the caller owns one reference
  // and must call unref() when done.
  static SoSeparator* Read(const std::string& file) {
    SoInput in;
    if (!in.openFile(file.c_str())) return nullptr;
    SoSeparator* root = SoDB::readAll(&in);
    // A new root has a count of zero. Without this reference, the search paths in Find would take
    // the count up and back down to zero, and the scene would be deleted.
    if (root) root->ref();
    return root;
  }
  korvel_test::TempDir dir_;
};

TEST_F(IvExportTest, TheManikinSceneHoldsTheKernelsTrianglesAndTheTablesMaterials) {
  tTriangleList* list = nullptr;
  ASSERT_EQ(KVS_InitTriangleList(man_, &list), 0);
  // Without materials: no Material, binding or material indices.
  const std::string plain = dir_.file("plain.iv");
  ASSERT_EQ(KV_ExportManIv(plain.c_str()), 0);
  const std::string text = korvel_test::TempDir::read(plain);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with this header.
  EXPECT_EQ(text.rfind("#Inventor V2.0 ascii\n\nSeparator {\n  Info {\n    string \"Object Name: "
                       "KORVEL\nObject Creator: KORVEL User\nDescription: KORVEL Manikin "
                       "Export\n\"\n  }\n",
                       0),
            0u);
  EXPECT_EQ(text.substr(text.size() - 6), "  }\n}\n");
  EXPECT_EQ(text.find("Material"), std::string::npos);
  // The search is case-sensitive, so the check for "Material" above doesn't cover this field name.
  EXPECT_EQ(text.find("materialIndex"), std::string::npos);
  SoSeparator* root = Read(plain);
  ASSERT_NE(root, nullptr) << "Coin reads the scene";
  auto coords = Find<SoCoordinate3>(root);
  auto normals = Find<SoNormal>(root);
  ASSERT_EQ(coords.size(), 1u);
  ASSERT_EQ(normals.size(), 1u);
  // Corners aren't shared between triangles: corner c of triangle t is entry 3t + c, in the points
  // as in the normals. Corner 1 of triangle 2 is entry 7.
  ASSERT_EQ(coords[0]->point.getNum(), 3 * list->numOfTriangles);
  ASSERT_EQ(normals[0]->vector.getNum(), 3 * list->numOfTriangles);
  for (long t = 0; t < list->numOfTriangles; ++t)
    for (int c = 0; c < 3; ++c) {
      const tShadingPointWithNormale* v = list->triangles[t].vertices[c];
      const SbVec3f p = coords[0]->point[static_cast<int>(3 * t + c)];
      const SbVec3f n = normals[0]->vector[static_cast<int>(3 * t + c)];
      // The tolerance has a fixed and a relative part because the scene holds floats: at x = 1000
      // it is 0.001001, near zero about 1e-6.
      ASSERT_NEAR(p[0], v->x, 1e-6 + 1e-6 * std::abs(v->x)) << t;
      ASSERT_NEAR(p[1], v->y, 1e-6 + 1e-6 * std::abs(v->y)) << t;
      ASSERT_NEAR(p[2], v->z, 1e-6 + 1e-6 * std::abs(v->z)) << t;
      ASSERT_NEAR(n[0], v->nx, 1e-6) << t;
      ASSERT_NEAR(n[2], v->nz, 1e-6) << t;
    }
  auto strips = Find<SoIndexedTriangleStripSet>(root);
  ASSERT_EQ(strips.size(), 1u);
  // Each triangle is a strip of its own, with three corner indices and the -1 that ends a strip,
  // hence four entries.
  EXPECT_EQ(strips[0]->coordIndex.getNum(), 4 * list->numOfTriangles);
  root->unref();
  // A table of two colours, the first empty: one material; index 1 maps to
  // it, every other index to material 0.
  tFullMaterial full{{0.1f, 0.2f, 0.3f, 1.0f},
                     {0.4f, 0.5f, 0.6f, 0.5f},
                     {0.3f, 0.6f, 0.9f, 1.0f},
                     {0, 0, 0, 0.5f}};
  ColorMaterial* m = nullptr;
  ASSERT_EQ(CM_CreateFromFullMaterial(&full, &m), 0);
  const ColorMaterial* table[2] = {nullptr, m};
  // A count of 0 together with a table is refused with 42; clearing takes a null table, as in
  // TearDown.
  EXPECT_EQ(KV_SetIvMaterials(0, table), 42);
  ASSERT_EQ(KV_SetIvMaterials(2, table), 0);
  // The empty slot isn't counted, so two entries give one material.
  EXPECT_EQ(KV_GetMaterialCounter(), 1);
  const std::string dressed = dir_.file("dressed.iv");
  ASSERT_EQ(KV_ExportManIv(dressed.c_str()), 0);
  CM_Destroy(&m);
  root = Read(dressed);
  ASSERT_NE(root, nullptr);
  auto materials = Find<SoMaterial>(root);
  ASSERT_EQ(materials.size(), 1u);
  // The transparency is one minus the mean of the four alphas: (1 + 0.5 + 1 + 0.5) / 4 = 0.75,
  // which leaves 0.25.
  EXPECT_NEAR(materials[0]->transparency[0], 1 - (1 + 0.5 + 1 + 0.5) / 4, 1e-6);
  // The shininess is the mean of red, green and blue of the third colour: 1.8 / 3 = 0.6.
  EXPECT_NEAR(materials[0]->shininess[0], (0.3 + 0.6 + 0.9) / 3, 1e-6);
  EXPECT_NEAR(materials[0]->diffuseColor[0][1], 0.5, 1e-6);
  // The earlier strip pointers went with the first root, so the new scene has to be searched
  // again.
  strips = Find<SoIndexedTriangleStripSet>(root);
  ASSERT_EQ(strips.size(), 1u);
  ASSERT_EQ(strips[0]->materialIndex.getNum(), 4 * list->numOfTriangles);
  // Entry 4t is the first corner of triangle t, so one look per triangle is enough to see its
  // material.
  for (long t = 0; t < list->numOfTriangles; ++t)
    ASSERT_EQ(strips[0]->materialIndex[static_cast<int>(4 * t)], 0) << "one material only";
  root->unref();
  KVS_DeleteTriangleList(&list);
}

TEST_F(IvExportTest, TheGeometrySceneHoldsThePointsAndTheLinesEnds) {
  unsigned long local = 0, line = 0;
  long changed = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_LINE, 0, "L_Iv", &changed, &local, &line, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  const t3DPoint p{1, 2, 3};
  const t3DVector d{0, 0, 1};
  ASSERT_EQ(set_Line(line, &p, &d), 0);
  long one[1] = {static_cast<long>(line)};
  const tIDList shown{1, one};
  const tGeoIDList none{0, nullptr, nullptr, nullptr};
  ASSERT_EQ(KV_AddObjectsToEnvironment(&none, &shown), 0);
  const std::string file = dir_.file("geo.iv");
  ASSERT_EQ(KV_ExportGeometryIv(file.c_str()), 0);
  // The text is kept as the reference for the second export at the end of the test.
  const std::string text = korvel_test::TempDir::read(file);
  EXPECT_NE(text.find("Description: KORVEL Geometry Export\n\"\n  }\n"), std::string::npos);
  SoSeparator* root = Read(file);
  ASSERT_NE(root, nullptr) << text;
  auto coords = Find<SoCoordinate3>(root);
  ASSERT_GE(coords.size(), 2u);
  // The points first (P_Scene and P_SceneGroup, store order), then the
  // line's ends P ± 10000 D.
  ASSERT_EQ(coords[0]->point.getNum(), 2);
  // Component 1 is y, the coordinate by which the two points are told apart here.
  EXPECT_FLOAT_EQ(coords[0]->point[0][1], static_cast<float>(kPoint.y));
  EXPECT_FLOAT_EQ(coords[0]->point[1][1], static_cast<float>(kGroupPoint.y));
  ASSERT_EQ(coords[1]->point.getNum(), 2);
  // With P = (1, 2, 3) and D = (0, 0, 1) only z moves: 3 + 10000 = 10003 for the first end and 3 -
  // 10000 = -9997 for the second.
  EXPECT_FLOAT_EQ(coords[1]->point[0][2], 10003.0f);
  EXPECT_FLOAT_EQ(coords[1]->point[1][2], -9997.0f);
  root->unref();
  // Written again: the scene is appended, the first one kept.
  ASSERT_EQ(KV_ExportGeometryIv(file.c_str()), 0);
  EXPECT_EQ(korvel_test::TempDir::read(file), text + text);
}

TEST_F(IvExportTest, NamesCounterPictureAndPrintOptimisation) {
  char man[256], geo[256];
  struct Case {
    const char* name;
    const char* man;
    const char* geo;
  };
  // A plain name gets "man_" or "geo_", the counter and the extension. A name that already ends in
  // ".iv" is used as it is for both scenes, so they share one file, and the two-letter name also
  // comes back unchanged.
  for (const Case c : {Case{"scene", "sceneman_7.iv", "scenegeo_7.iv"},
                       Case{"scene.iv", "scene.iv", "scene.iv"}, Case{"ab", "ab", "ab"}}) {
    KV_ExportIvNames(c.name, 7, man, geo, sizeof man);
    EXPECT_STREQ(man, c.man);
    EXPECT_STREQ(geo, c.geo);
  }
  struct Pixel {
    unsigned char in[3], out[3];
  };
  // The near-white pixel is darkened, while pure white stays white. The third pixel has one
  // channel at 99 and keeps all its values.
  for (const Pixel px :
       {Pixel{{255, 255, 250}, {204, 204, 201}}, Pixel{{255, 255, 255}, {255, 255, 255}},
        Pixel{{99, 255, 255}, {99, 255, 255}}}) {
    unsigned char v[3] = {px.in[0], px.in[1], px.in[2]};
    KV_ExportPrintOptimizePixel(v);
    EXPECT_EQ(v[0], px.out[0]);
    EXPECT_EQ(v[1], px.out[1]);
    EXPECT_EQ(v[2], px.out[2]);
  }
  // With the counter at 0 the pictures are numbered from 0; the PPM read
  // here shows the workspace's size and its drawing.
  KV_ExportSetWspCounter(0);
  const std::string a = dir_.file("a.ppm");
  tKvExportParams params{a.c_str(), 13, nullptr, 0, 1.0, 1.0};
  ASSERT_EQ(KV_ExportWspImage(workspace_, &params), 0);
  ASSERT_EQ(KV_ExportWspImage(workspace_, &params), 0);
  // The number goes before the extension and rises by one with each picture.
  for (const char* f : {"a_0.ppm", "a_1.ppm"}) {
    const std::string ppm = korvel_test::TempDir::read(dir_.file(f));
    ASSERT_EQ(ppm.rfind("P6\n", 0), 0u) << f;
    int w = 0, h = 0, max = 0, used = 0;
    // %n stores how many characters were read and isn't counted in the result, so three numbers
    // give 3.
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used), 3);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // One whitespace byte follows the maximum value in a PPM header, so the pixel data starts at
    // used + 1.
    const std::string pixels = ppm.substr(static_cast<std::size_t>(used) + 1);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * h * 3);
    // The first pixel's three bytes serve as a set of characters. A byte outside that set proves
    // that the picture isn't one flat colour.
    EXPECT_NE(pixels.find_first_not_of(pixels.substr(0, 3)), std::string::npos)
        << "the Man is drawn";
  }
  KV_ExportSetWspCounter(-1);
  // At -1 there is no numbering, and the picture goes to exactly the name given.
  ASSERT_EQ(KV_ExportWspImage(workspace_, &params), 0);
  EXPECT_FALSE(korvel_test::TempDir::read(a).empty());
  const std::string missing = dir_.file("no/dir/b.ppm");
  params.fileName = missing.c_str();
  // The directory doesn't exist, and the export reports 46.
  EXPECT_EQ(KV_ExportWspImage(workspace_, &params), 46);
}

// A file name with quotes and a command substitution starts nothing but the
// viewer, which gets the name as its one argument.
TEST_F(IvExportTest, TheViewerGetsTheFileNameAsItsOneArgument) {
  const std::string args = dir_.file("args");
  const std::string viewer =
      dir_.write("viewer", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + args + "'\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0755), 0);
  // The name holds both kinds of quotes and both forms of command substitution. A shell that
  // parsed it would run touch.
  const std::string name = dir_.file("s\"$(touch x)'`touch x`.iv");
  tKvExportParams params{name.c_str(), 15, viewer.c_str(), 0, 1.0, 1.0};
  ASSERT_EQ(KV_ExportWspImage(workspace_, &params), 0);
  std::string seen;
  // The viewer runs beside the test, so its output is polled for at most 100 times 20 ms, about
  // two seconds.
  for (int k = 0; k < 100 && seen.empty(); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seen = korvel_test::TempDir::read(args);
  }
  EXPECT_EQ(seen, "1\n" + name + "\n");
  struct stat st {};
  // touch x has a relative path, so the file could turn up in the working directory as well as
  // beside the export; both places are checked.
  EXPECT_NE(stat(dir_.file("x").c_str(), &st), 0) << "no command ran";
  EXPECT_NE(stat("x", &st), 0) << "no command ran";
  EXPECT_FALSE(korvel_test::TempDir::read(name).empty()) << "both scenes in the one file";
}

}  // namespace ivexport_test
