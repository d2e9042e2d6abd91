// External objects on the fixture manikin (whose skin binds every point):
// the OBJ reader against assimp as peer, the refused inputs, the indexed
// mesh and triangle lists, persistence checked with Python's xml.etree, the
// copy, the names for users and the manikin's catalogue.
#include "ngkernel/common_code/external_object/external_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef KORVEL_HAVE_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif

#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"
#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::CommonCodeException;
using NSCommonCode::ExternalObject;
using NSKorvel::KorvelManikin;
using NSModelFoundation::BaseException;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::BPBasedTriangleRenderId;
using NSModelFoundation::Line3d;
using NSModelFoundation::ModelFile;
using NSModelFoundation::RenderInfo;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::Triangle3d;

struct Failure {
  long number = 0;
  std::string info;
};

Failure Fails(const std::function<void()>& f) {
  try {
    f();
  } catch (const CommonCodeException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  } catch (const BaseException& e) {
    return {e.getErrorNum(), ""};
  }
  return {};
}

// The fixture manikin in an installation whose definition directory and
// catalogue of external objects are private copies.
class ExternalObjectTest : public ::testing::Test {
 protected:
  ExternalObjectTest()
      : installation_({"MODEL_DEFINITION", "EXT_OBJECT_PATH"}),
        manikin_(std::make_unique<KorvelManikin>("M", "Fixture")) {}

  std::string Write(const std::string& file, const std::string& text) {
    const std::string path = installation_.kernel().temp().path() + "/" + file;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::unique_ptr<ExternalObject> Obj(const std::string& name, const std::string& text,
                                      std::string* library = nullptr,
                                      const ExternalObject::ProgressCallback& progress = {}) {
    std::string material_library;
    return std::make_unique<ExternalObject>(name, *manikin_, Write(name + ".obj", text),
                                            library ? *library : material_library, Matrix4d(),
                                            progress);
  }

  static std::vector<const BPBasedTriangleRenderId*> Triangles(const ExternalObject& object) {
    std::vector<const BPBasedTriangleRenderId*> result;
    if (auto* info = object.findRenderInfo<Triangle3d>()) {
      for (auto* id : info->getRenderIds()) {
        result.push_back(dynamic_cast<const BPBasedTriangleRenderId*>(id));
      }
    }
    return result;
  }
  static std::size_t Lines(const ExternalObject& object) {
    auto* info = object.findRenderInfo<Line3d>();
    return info ? info->getRenderIds().size() : 0;
  }
  // The index of a corner in the object's points.
  static int Index(const ExternalObject& object, const BodyPoint& point) {
    const auto& points = object.getPoints();
    return static_cast<int>(std::find(points.begin(), points.end(), &point) - points.begin());
  }
  static std::array<int, 3> Corners(const ExternalObject& object,
                                    const BPBasedTriangleRenderId& t) {
    return {Index(object, t.getBodyPoint1()), Index(object, t.getBodyPoint2()),
            Index(object, t.getBodyPoint3())};
  }

  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
};

const char kCube[] =
    "v 0 0 0\nv 100 0 0\nv 100 100 0\nv 0 100 0\n"
    "v 0 0 100\nv 100 0 100\nv 100 100 100\nv 0 100 100\n";

TEST_F(ExternalObjectTest, ObjRecordsMakePointsTrianglesAndMaterials) {
  // Vertices only: one point per vertex, nothing to draw between them.
  {
    auto object = Obj("Cloud", kCube);
    ASSERT_EQ(object->getPoints().size(), 8u);
    EXPECT_EQ(object->getPoints()[0]->getName(), "Cloud.Cloud_0");
    EXPECT_EQ(object->getPoints()[7]->getName(), "Cloud.Cloud_7");
    EXPECT_NEAR(object->getPoints()[6]->getWorldCoordinates().y(), 100, 1e-6);
    EXPECT_TRUE(object->getTriangleMeshes().empty());
    EXPECT_TRUE(Triangles(*object).empty());
  }
  // Materials A, B, A: two meshes numbered in name order; corners reversed;
  // a quadrangle and a pentagon become fans.
  {
    std::string library;
    auto object = Obj("Box",
                      std::string(kCube) +
                          "mtllib first.mtl\nmtllib second.mtl\n"
                          "usemtl B\nf 1 2 3\nusemtl A\nf 1 2 3 4\nusemtl B\nf 5 6 7 8 1\n",
                      &library);
    EXPECT_EQ(library, "second.mtl");
    ASSERT_EQ(object->getTriangleMeshes().size(), 2u);
    EXPECT_EQ(object->getMaterialName(0), "A");
    EXPECT_EQ(object->getMaterialName(1), "B");
    const auto triangles = Triangles(*object);
    ASSERT_EQ(triangles.size(), 6u);
    using C = std::array<int, 3>;
    const std::vector<C> expected = {{2, 1, 0}, {3, 2, 0}, {2, 1, 0},
                                     {6, 5, 4}, {7, 6, 4}, {0, 7, 4}};
    const std::vector<int> materials = {0, 0, 1, 1, 1, 1};
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      EXPECT_EQ(Corners(*object, *triangles[i]), expected[i]) << i;
      EXPECT_EQ(triangles[i]->getMaterialIndex(), materials[i]) << i;
    }
    EXPECT_EQ(Lines(*object), 18u);
  }
}

TEST_F(ExternalObjectTest, ObjFaceFormsAndTextureIndices) {
  // Every accepted corner form, with and without normals; textured forms
  // keep their texture indices in the reversed order.
  const std::string head = std::string(kCube) + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  struct Case {
    const char* face;
    std::array<int, 3> first;
    std::array<int, 3> texture;
  };
  const Case cases[] = {
      {"f 1 2 3", {2, 1, 0}, {-1, -1, -1}},
      {"f 1//1 2//1 3//1", {2, 1, 0}, {-1, -1, -1}},
      {"f 1/1/1 2/2/1 3/3/1", {2, 1, 0}, {2, 1, 0}},
      {"f 1/4 2/3 3/2", {2, 1, 0}, {1, 2, 3}},
      {"f 1/1/1 2/2/1 3/3/1 4/4/1", {2, 1, 0}, {2, 1, 0}},
      {"f 4 3 2 1", {1, 2, 3}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    auto object = Obj("Forms", head + "usemtl M\n" + c.face + "\n");
    const auto triangles = Triangles(*object);
    ASSERT_FALSE(triangles.empty());
    EXPECT_EQ(Corners(*object, *triangles[0]), c.first);
    // The generated triangles drop texture indices; the mesh keeps the
    // coordinates its triangles use.
    const auto& mesh = *object->getTriangleMeshes().at(0);
    const auto& info = mesh.getTriangles().at(0);
    const std::array<int, 3> used = {info.texture1, info.texture2, info.texture3};
    const Point2d vt[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 3; ++k) {
      if (c.texture[k] < 0) {
        EXPECT_EQ(used[k], -1);
        continue;
      }
      ASSERT_GE(used[k], 0);
      const Point2d& got = mesh.getTextureCoordinates().at(used[k]);
      EXPECT_EQ(got.x(), vt[c.texture[k]].x()) << k;
      EXPECT_EQ(got.y(), vt[c.texture[k]].y()) << k;
    }
  }
}

TEST_F(ExternalObjectTest, ObjReaderSkipsWhatCommonExportersWrite) {
  // Object, smoothing-group and polyline records, comments of any length,
  // a long face line, CRLF line ends and faces before any material.
  std::string text = "# " + std::string(3000, 'x') + "\r\no Thing\r\ns off\r\n" + kCube +
                     "v 1 2 3 0.5 0.5 0.5\r\nvt 0 0 0\r\n"
                     "l 1 2\r\n#tight comment\r\nf";
  for (int i = 0; i < 300; ++i) text += " " + std::to_string(1 + i % 8);
  text += "\r\nf 1 2 3";  // no line end at the end of the file
  int calls = 0, last = -1;
  bool rising = true;
  auto object = Obj("Skips", text, nullptr, [&](int percent) {
    rising = rising && percent > last;
    last = percent;
    ++calls;
  });
  EXPECT_EQ(object->getMaterialName(0), "default");
  EXPECT_EQ(Triangles(*object).size(), 298u + 1u);
  EXPECT_TRUE(rising);
  EXPECT_EQ(last, 100);
  EXPECT_GT(calls, 1);
}

TEST_F(ExternalObjectTest, ObjReaderRefusesBadInputAndKeepsNothing) {
  const std::string v = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n";
  struct Case {
    std::string text;
    std::string info;
  };
  const Case cases[] = {
      {v + "f 1 2 4", "1 2 4"},              // beyond the vertices read so far
      {v + "f 0 1 2", "0 1 2"},              // zero
      {v + "f -1 -2 -3", "-1 -2 -3"},        // relative indices
      {v + "f 1/1 2/2 3/1", "1/1 2/2 3/1"},  // a texture index beyond those read
      {v + "f 1 2/1/1 3", "1 2/1/1 3"},      // mixed forms
      {v + "f 1 2", "1 2"},                  // fewer than three corners
      {v + "f 1 x 3", "1 x 3"},
      {v + "f 1 2 3 7", "1 2 3 7"},
      {v + "xyz 1", "xyz"},  // an unknown record
      {"v 1 2\n", ""},       // numbers missing
      {"v 1 2 abc\n", ""},
      {"vt 1\n", ""},
      {"usemtl", ""},
  };
  const std::size_t attached = manikin_->getAttachedObjects().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Failure failure = Fails([&] { Obj("Bad", c.text); });
    EXPECT_EQ(failure.number, CommonCodeException::kNumberOffset + 12);
    EXPECT_EQ(failure.info, c.info);
    EXPECT_EQ(manikin_->getAttachedObjects().size(), attached);
  }
  std::string library;
  EXPECT_EQ(Fails([&] {
              ExternalObject("Missing", *manikin_, "/nonexistent/x.obj", library, Matrix4d(), {});
            }).number,
            CommonCodeException::kNumberOffset + 12);
}

#ifdef KORVEL_HAVE_ASSIMP
// The triangles per material name as vertex positions, in assimp's corner
// order (ours reversed), each rotated to start at its smallest corner.
using Tri = std::array<std::array<double, 3>, 3>;
Tri Canonical(Tri t) {
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}
// Rounded to a micrometre, so that positions compare as set members.
double Round(double v) { return std::round(v * 1e6) / 1e6 + 0.0; }
std::array<double, 3> Coordinates(const Point3d& p) {
  return {Round(p.x()), Round(p.y()), Round(p.z())};
}

std::map<std::string, std::vector<Tri>> AssimpTriangles(const std::string& path,
                                                        std::size_t* faces = nullptr) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
  std::map<std::string, std::vector<Tri>> result;
  if (!scene) return result;
  if (faces) *faces = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    aiString name;
    scene->mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_NAME, name);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3) continue;
      if (faces) ++*faces;
      Tri t;
      for (int i = 0; i < 3; ++i) {
        const aiVector3D& v = mesh.mVertices[face.mIndices[i]];
        t[i] = {Round(v.x), Round(v.y), Round(v.z)};
      }
      result[name.C_Str()].push_back(Canonical(t));
    }
  }
  return result;
}

TEST_F(ExternalObjectTest, ObjAgreesWithAssimp) {
  Write("two.mtl", "newmtl Red\nKd 1 0 0\nnewmtl Blue\nKd 0 0 1\n");
  const std::string head =
      std::string("mtllib two.mtl\n") + kCube + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n";
  const std::string files[] = {
      // a cube with two materials
      head +
          "usemtl Red\nf 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nusemtl Blue\n"
          "f 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n",
      // every triangle form
      head +
          "usemtl Red\nf 1 2 3\nf 1//1 2//1 4//1\nf 5 6 7\nf 5//1 6//1 7//1\n"
          "usemtl Blue\nf 1/1/1 2/2/1 3/3/1\nf 5/1/1 6/2/1 7/3/1\nf 8/1 7/2 6/3\n",
  };
  int n = 0;
  for (const std::string& text : files) {
    SCOPED_TRACE(n);
    const std::string name = "Peer" + std::to_string(n++);
    auto object = Obj(name, text);
    const auto peer = AssimpTriangles(Write(name + ".obj", text));
    ASSERT_FALSE(peer.empty());
    std::map<std::string, std::vector<Tri>> ours;
    for (const BPBasedTriangleRenderId* t : Triangles(*object)) {
      ours[object->getMaterialName(t->getMaterialIndex())].push_back(
          Canonical({Coordinates(t->getBodyPoint3().getWorldCoordinates()),
                     Coordinates(t->getBodyPoint2().getWorldCoordinates()),
                     Coordinates(t->getBodyPoint1().getWorldCoordinates())}));
    }
    ASSERT_EQ(ours.size(), peer.size());
    for (const auto& [material, triangles] : peer) {
      ASSERT_EQ(ours[material].size(), triangles.size()) << material;
      if (n == 1) {
        // assimp may split a quadrangle along either diagonal: the same
        // corners per material.
        std::set<std::array<double, 3>> a, b;
        for (const Tri& t : triangles) a.insert(t.begin(), t.end());
        for (const Tri& t : ours[material]) b.insert(t.begin(), t.end());
        EXPECT_EQ(a, b) << material;
        continue;
      }
      for (std::size_t i = 0; i < triangles.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
          for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(ours[material][i][c][k], triangles[i][c][k], 1e-6) << material << i;
          }
        }
      }
    }
  }
}

TEST_F(ExternalObjectTest, AssimpTestModelsLoadWithTheirFaceCounts) {
  const std::string dir = "/usr/share/assimp/models/OBJ/";
  for (const char* file : {"box.obj", "regr01.obj", "spider.obj", "WusonOBJ.obj"}) {
    SCOPED_TRACE(file);
    if (!std::filesystem::exists(dir + file)) GTEST_SKIP() << "assimp-testmodels not installed";
    std::size_t peer_faces = 0;
    AssimpTriangles(dir + file, &peer_faces);
    std::string library;
    std::unique_ptr<ExternalObject> object;
    const Failure failure = Fails([&] {
      object = std::make_unique<ExternalObject>("Model", *manikin_, dir + file, library, Matrix4d(),
                                                ExternalObject::ProgressCallback());
    });
    ASSERT_EQ(failure.number, 0) << failure.info;
    EXPECT_EQ(Triangles(*object).size(), peer_faces);
  }
}
#endif

TEST_F(ExternalObjectTest, IndexedMeshAndTriangleLists) {
  const std::vector<Point3d> points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
  {
    ExternalObject mesh("Mesh", *manikin_, {{0, 1, 2}, {0, 2, 3, 1}}, points, {4},
                        {{0, "Zero"}, {2, "Two"}}, "P", "", nullptr, Matrix4d(), true);
    ASSERT_EQ(mesh.getPoints().size(), 4u);
    EXPECT_EQ(mesh.getPoints()[0]->getName(), "Mesh.P_1");
    EXPECT_EQ(mesh.getPoints()[3]->getName(), "Mesh.P_4");
    ASSERT_EQ(mesh.getTriangles().size(), 2u);
    EXPECT_EQ(Corners(mesh, *mesh.getTriangles()[0]), (std::array<int, 3>{0, 2, 1}));
    EXPECT_EQ(mesh.getTriangles()[0]->getMaterialIndex(), 4);
    EXPECT_EQ(mesh.getTriangles()[1]->getMaterialIndex(), -1);
    EXPECT_EQ(mesh.getMaterialName(1), "");
    EXPECT_EQ(mesh.getMaterialName(2), "Two");
    EXPECT_EQ(Lines(mesh), 6u);
  }
  // Malformed faces are refused before any point is made.
  for (const std::vector<std::vector<int>>& faces :
       {std::vector<std::vector<int>>{{0, 1}}, {{0, 1, 4}}, {{0, -1, 2}}}) {
    const Failure failure = Fails([&] {
      ExternalObject("Mesh", *manikin_, faces, points, {}, {}, "P", "", nullptr, Matrix4d(), false);
    });
    EXPECT_EQ(failure.number, CommonCodeException::kNumberOffset + 11);
    EXPECT_EQ(failure.info, "0");
  }
  // Two triangles that meet at a corner still have their own points.
  ExternalObject pair("Pair", *manikin_,
                      {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 0, 0}, {0, 10, 0}, {-10, 0, 0}}});
  EXPECT_EQ(pair.getPoints().size(), 6u);
  EXPECT_EQ(pair.getPoints()[4]->getName(), "Pair.Pair_1_1");
  EXPECT_EQ(pair.getTriangleMeshes().size(), 1u);
  EXPECT_EQ(Triangles(pair).size(), 2u);
  EXPECT_EQ(Lines(pair), 6u);
  EXPECT_EQ(Fails([&] {
              ExternalObject("Short", *manikin_, {{{0, 0, 0}, {1, 0, 0}}});
            }).number,
            CommonCodeException::kNumberOffset + 11);
}

// Runs Python's xml.etree over a saved file: the tags of the external
// object's children.
std::string PythonChildTags(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E\n"
      "r=E.parse(sys.argv[1]).getroot()\n"
      "o=[e for e in r.iter() if e.tag.endswith('ExternalObject')][0]\n"
      "print(' '.join(c.tag for c in o))\" " +
      path;
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST_F(ExternalObjectTest, SaveAndReadBack) {
  auto object = std::make_unique<ExternalObject>(
      "Tri", *manikin_,
      std::vector<std::vector<Point3d>>{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                                        {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}},
                                        {{0, 0, 9}, {10, 0, 9}, {0, 10, 9}}});
  // Keep the triangles in the object's own list, as a mapped mesh does.
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(*object, ModelFile::Plain);
  const std::string tags = PythonChildTags(Write("tri.xml", text));
  EXPECT_NE(tags.find("MRefPoints"), std::string::npos) << tags;
  EXPECT_NE(tags.find("MTriangleMeshes"), std::string::npos) << tags;
  EXPECT_NE(tags.find("MMaterialDefinition"), std::string::npos) << tags;
  EXPECT_NE(tags.find("MSurfaces"), std::string::npos) << tags;
  EXPECT_EQ(tags.find("MLines"), std::string::npos) << tags;
  EXPECT_EQ(tags.find("MTriangles "), std::string::npos) << tags;

  // An indexed mesh owns triangles only and references its surfaces file.
  const std::vector<Point3d> points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
  auto mesh = std::make_unique<ExternalObject>(
      "Mapped", *manikin_, std::vector<std::vector<int>>{{0, 1, 2}, {1, 3, 2}, {0, 3, 1}}, points,
      std::vector<int>{0, 0, 0}, std::map<int, std::string>{{0, "Grey"}}, "P", "", nullptr,
      Matrix4d(), false);
  text.clear();
  ModelFile(text, ModelFile::StringIO).save(*mesh, ModelFile::Plain);
  const std::string mesh_tags = PythonChildTags(Write("mapped.xml", text));
  EXPECT_NE(mesh_tags.find("MTriangles"), std::string::npos) << mesh_tags;
  EXPECT_EQ(mesh_tags.find("MTriangleMeshes"), std::string::npos) << mesh_tags;
  EXPECT_EQ(mesh_tags.find("MLines"), std::string::npos) << mesh_tags;
  mesh.reset();
  {
    ModelFile file(text, ModelFile::StringIO);
    std::unique_ptr<NSModelFoundation::Storable> read(file.create(manikin_.get()));
    auto* back = dynamic_cast<ExternalObject*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPoints().size(), 4u);
    EXPECT_EQ(back->getTriangles().size(), 3u);
    EXPECT_TRUE(back->getLines().empty());
    EXPECT_EQ(Lines(*back), 9u);
    EXPECT_EQ(back->getMaterialName(0), "Grey");
    // The restored triangles are bound to the restored points.
    EXPECT_EQ(Corners(*back, *back->getTriangles()[1]), (std::array<int, 3>{1, 3, 2}));
  }

  // With a surfaces file the object writes an include, and reading it back
  // takes the surfaces from that file.
  Write("surfaces.xml", "<KORVELModelNode><MSurfaces></MSurfaces></KORVELModelNode>");
  auto with_file = std::make_unique<ExternalObject>(
      "Shell", *manikin_, std::vector<std::vector<int>>{{0, 1, 2}}, points, std::vector<int>{},
      std::map<int, std::string>{}, "S", "surfaces.xml", nullptr, Matrix4d(), false);
  text.clear();
  ModelFile(text, ModelFile::StringIO).save(*with_file, ModelFile::Plain);
  EXPECT_NE(text.find("<xi:include href=\"surfaces.xml\" parse=\"xml\""), std::string::npos)
      << text;
  EXPECT_EQ(text.find("MSurfaces"), std::string::npos);
  with_file.reset();
  const std::string saved = Write("shell.xml", text);
  ModelFile file(saved);
  std::unique_ptr<NSModelFoundation::Storable> read(file.create(manikin_.get()));
  auto* back = dynamic_cast<ExternalObject*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getTriangles().size(), 1u);
}

TEST_F(ExternalObjectTest, CopyBindsItsOwnPoints) {
  auto object = Obj("Source", std::string(kCube) + "usemtl A\nf 1 2 3 4\nusemtl B\nf 5 6 7\n");
  SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
  std::unique_ptr<NSModelFoundation::AttachedObject> copy(object->clone());
  auto& twin = dynamic_cast<ExternalObject&>(*copy);
  ASSERT_EQ(twin.getPoints().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NE(twin.getPoints()[i], object->getPoints()[i]);
    EXPECT_EQ(twin.getPoints()[i]->getName(), object->getPoints()[i]->getName());
  }
  ASSERT_EQ(twin.getTriangleMeshes().size(), 2u);
  const auto triangles = Triangles(twin);
  ASSERT_EQ(triangles.size(), 3u);
  EXPECT_EQ(Corners(twin, *triangles[0]), (std::array<int, 3>{2, 1, 0}));
  EXPECT_EQ(twin.getMaterialName(1), "B");
  EXPECT_EQ(Lines(twin), 9u);
}

TEST_F(ExternalObjectTest, NextPointName) {
  auto object = Obj("Walk", "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
  struct Case {
    std::string from;
    bool forward;
    std::string next;
  };
  for (const Case& c :
       {Case{"", true, "Walk.Walk_0"}, Case{"", false, "Walk.Walk_2"},
        Case{"Walk.Walk_0", true, "Walk.Walk_1"}, Case{"Walk.Walk_2", true, ""},
        Case{"Walk.Walk_0", false, ""}, Case{"Walk.Walk_2", false, "Walk.Walk_1"}}) {
    EXPECT_EQ(object->getNextPointName(c.from, c.forward), c.next) << c.from << c.forward;
  }
  EXPECT_EQ(Fails([&] { object->getNextPointName("Nope", true); }).number,
            CommonCodeException::kNumberOffset + 7);
  auto empty = Obj("Empty", "");
  EXPECT_EQ(Fails([&] { empty->getNextPointName("", true); }).number,
            CommonCodeException::kNumberOffset + 7);
}

TEST_F(ExternalObjectTest, NamesForUsers) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode><VersionInfoNode "
      "VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";
  installation_.write("MODEL_DEFINITION", "ExternalObject.definitions",
                      head +
                          "<BDefs>"
                          "<MEntry ExternalObjName=\"Tool\" DefinitionFileName=\"\"/>"
                          "<MEntry ExternalObjName=\"Tool\" DefinitionFileName=\"ToolNames\"/>"
                          "</BDefs></KORVELModelNode>");
  installation_.write("MODEL_DEFINITION", "ToolNames.english",
                      head +
                          "<BNames>"
                          "<MEntry GenName=\"Tool_1\" NewName=\"Grip\"/>"
                          "<MEntry GenName=\"Tool\" NewName=\"Wrench\"/>"
                          "<MEntry GenName=\"Tool_2\" NewName=\"Tip\"/>"
                          "</BNames></KORVELModelNode>");
  auto tool = Obj("Tool", "v 0 0 0\nv 10 0 0\nv 20 0 0\n");
  auto plain = Obj("Plain", "v 0 0 5\n");
  EXPECT_EQ(tool->getDisplayName(), "Wrench");
  EXPECT_EQ(plain->getDisplayName(), "Plain");
  EXPECT_EQ(tool->getElementNames(),
            (std::map<std::string, std::string>{{"Tool.Tool_1", "Wrench.Grip"},
                                                {"Tool.Tool_2", "Wrench.Tip"}}));
  EXPECT_EQ(tool->mapGenNameToNewName("Tool.Tool_2"), "Wrench.Tip");
  EXPECT_EQ(tool->mapNewNameToGenName("Wrench.Grip"), "Tool.Tool_1");
  const Failure unknown = Fails([&] { plain->mapGenNameToNewName("Plain.Plain_0"); });
  EXPECT_EQ(unknown.number, CommonCodeException::kNumberOffset + 7);
  EXPECT_EQ(unknown.info, "Plain.Plain_0");

  // The manikin resolves display names and the owner alias.
  EXPECT_EQ(manikin_->find<BodyPoint>("Wrench.Grip"), tool->getPoints()[1]);
  EXPECT_EQ(manikin_->find<BodyPoint>("Wrench.Tool_0"), tool->getPoints()[0]);
  EXPECT_EQ(manikin_->mapNameToGenName("Wrench.Tip"), "Tool.Tool_2");
  EXPECT_EQ(manikin_->mapNameToGenName("Tool.Tool_0"), "Tool.Tool_0");
  const auto names = manikin_->getAllNames("Tool.Tool_1");
  EXPECT_NE(std::find(names.begin(), names.end(), "Wrench.Grip"), names.end());
  // Short names of external objects are not indexed; those of other
  // objects' points are.
  EXPECT_EQ(manikin_->find<BodyPoint>("Tool_0"), nullptr);
  EXPECT_EQ(manikin_->find<BodyPoint>("Plain_0"), nullptr);

  // A copy that comes and goes leaves the names; the object takes them
  // with it.
  {
    SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
    ExternalObject copy(*tool);
  }
  EXPECT_EQ(manikin_->find<BodyPoint>("Wrench.Grip"), tool->getPoints()[1]);
  tool.reset();
  EXPECT_EQ(manikin_->findAttachedObject("Wrench"), nullptr);
}

TEST_F(ExternalObjectTest, GeometryDescriptionNode) {
  const std::string node =
      "<BGeometry>"
      "<MPoints Parent=\"BEC\"><MPoint Name=\"A\" X=\"0\" Y=\"0\" Z=\"0\"/>"
      "<MPoint Name=\"B\" X=\"10\" Y=\"0\" Z=\"0\"/></MPoints>"
      "<MPoints><MPoint Name=\"C\" X=\"0\" Y=\"10\" Z=\"0\"/></MPoints>"
      "<MTriangles><MBPBasedTriangleRenderId Vertex1=\"A\" Vertex2=\"B\" Vertex3=\"C\" "
      "MaterialIndex=\"0\"/></MTriangles>"
      "<MMaterialDefinition><MMaterial Name=\"Steel\" Index=\"0\"/></MMaterialDefinition>"
      "</BGeometry>";
  korvel_test::XmlDocument doc(node);
  const NSModelFoundation::ObjectNameMapper mapper(*manikin_);
  Matrix4d shift;
  shift.setCol(3, Point3d(0, 0, 50));
  ExternalObject object("Geo", *manikin_, NSModelFoundation::IModelNode(doc.root()), mapper, shift,
                        true);
  ASSERT_EQ(object.getPoints().size(), 3u);
  EXPECT_NEAR(object.getPoints()[1]->getWorldCoordinates().z(), 50, 1e-6);
  ASSERT_EQ(object.getTriangles().size(), 1u);
  // Reversed: the second and third corner exchanged.
  EXPECT_EQ(Corners(object, *object.getTriangles()[0]), (std::array<int, 3>{0, 2, 1}));
  EXPECT_EQ(Lines(object), 3u);
  EXPECT_EQ(object.getMaterialName(0), "Steel");

  korvel_test::XmlDocument bad(
      "<BGeometry><MPoints Parent=\"Nope\"><MPoint Name=\"A\" X=\"0\" Y=\"0\" Z=\"0\"/>"
      "</MPoints></BGeometry>");
  const Failure failure = Fails([&] {
    ExternalObject("Geo2", *manikin_, NSModelFoundation::IModelNode(bad.root()), mapper, Matrix4d(),
                   false);
  });
  EXPECT_EQ(failure.number, CommonCodeException::kNumberOffset + 6);
  EXPECT_EQ(failure.info, "Nope");
}

TEST_F(ExternalObjectTest, ManikinAttachesObjectsOfItsCatalogue) {
  // A catalogue entry read from its ".geom" file: a saved object.
  {
    ExternalObject tray("Tray", *manikin_,
                        std::vector<std::vector<Point3d>>{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
    std::string text;
    ModelFile(text, ModelFile::StringIO).save(tray, ModelFile::Plain);
    installation_.write("EXT_OBJECT_PATH", "Tray.geom", text);
  }
  installation_.write("EXT_OBJECT_PATH", "ExtObjects", "Tray\nNotAnObject\n");
  installation_.write("EXT_OBJECT_PATH", "NotAnObject.geom",
                      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
                      "PATCHLVL=\"0\"/><BStorableContainer/></KORVELModelNode>");
  KorvelManikin manikin("N", "Fixture");
  const std::size_t attached = manikin.getAttachedObjects().size();
  ExternalObject* tray = manikin.attachExternalObject("Tray");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(&tray->getManikin(), &manikin);
  EXPECT_EQ(tray->getPoints().size(), 3u);
  EXPECT_EQ(Lines(*tray), 3u);
  EXPECT_TRUE(manikin.isNotSaved(tray));
  EXPECT_EQ(manikin.attachExternalObject("Tray"), tray);
  EXPECT_EQ(manikin.getAttachedObjects().size(), attached + 1);
  EXPECT_EQ(manikin.attachExternalObject("Unknown"), nullptr);
  EXPECT_EQ(Fails([&] { manikin.attachExternalObject("NotAnObject"); }).number, 55);
  // Deleted elsewhere, the object is read again on the next request.
  delete tray;
  ExternalObject* again = manikin.attachExternalObject("Tray");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getPoints().size(), 3u);
}

// ------------------------------------------------------- sampled geometry

namespace target = NSCommonCode::NSPosturePrediction;

std::vector<std::string> PointNames(const ExternalObject& object) {
  std::vector<std::string> names;
  for (const auto* point : object.getPoints()) names.push_back(point->getName());
  return names;
}

void ExpectAt(const BodyPoint& point, const Point3d& expected) {
  const Point3d at = point.getWorldCoordinates();
  EXPECT_NEAR(at.x(), expected.x(), 1e-6) << point.getName();
  EXPECT_NEAR(at.y(), expected.y(), 1e-6) << point.getName();
  EXPECT_NEAR(at.z(), expected.z(), 1e-6) << point.getName();
}

TEST_F(ExternalObjectTest, TargetLinesAreSampledIntoJoinedPoints) {
  // An unbounded line: its base point, then 16 points along the unit
  // direction, all joined in list order.
  const Point3d base(10, 20, 30);
  const target::Line line("L", Vector3d(0, 0, 2), base);
  ExternalObject unbounded("Ray", *manikin_, line);
  ASSERT_EQ(unbounded.getPoints().size(), 17u);
  EXPECT_EQ(PointNames(unbounded)[0], "Ray.RayP");
  EXPECT_EQ(PointNames(unbounded)[1], "Ray.Ray0");
  EXPECT_EQ(PointNames(unbounded)[16], "Ray.Ray15");
  const double offsets[] = {-50, -100, -300, -500, -1000, -5000, -10000, -50000,
                            50,  100,  300,  500,  1000,  5000,  10000,  50000};
  ExpectAt(*unbounded.getPoints()[0], base);
  for (int i = 0; i < 16; ++i) {
    ExpectAt(*unbounded.getPoints()[i + 1], base + offsets[i] * Vector3d(0, 0, 1));
  }
  ASSERT_EQ(unbounded.getLines().size(), 16u);
  EXPECT_EQ(&unbounded.getLines()[0]->getBodyPoint1(), unbounded.getPoints()[0]);
  EXPECT_EQ(&unbounded.getLines()[8]->getBodyPoint1(), unbounded.getPoints()[8]);  // -50000
  EXPECT_EQ(&unbounded.getLines()[8]->getBodyPoint2(), unbounded.getPoints()[9]);  // +50
  EXPECT_EQ(Lines(unbounded), 16u);
  EXPECT_TRUE(Triangles(unbounded).empty());

  // A polygon of three edges: two points per edge, 2n - 1 lines.
  const target::Polygon polygon("P", {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}});
  ExternalObject chain("Chain", *manikin_, polygon);
  EXPECT_EQ(PointNames(chain),
            (std::vector<std::string>{"Chain.Chain_0_1", "Chain.Chain_0_2", "Chain.Chain_1_1",
                                      "Chain.Chain_1_2", "Chain.Chain_2_1", "Chain.Chain_2_2"}));
  ExpectAt(*chain.getPoints()[3], Point3d(50, 50, 0));
  EXPECT_EQ(chain.getLines().size(), 5u);

  // A segment and a point.
  ExternalObject segment("Seg", *manikin_,
                         target::LineSegment("S", Point3d(0, 0, 0), Point3d(0, 40, 0)));
  EXPECT_EQ(PointNames(segment), (std::vector<std::string>{"Seg.Seg1", "Seg.Seg2"}));
  EXPECT_EQ(segment.getLines().size(), 1u);
  ExternalObject single("Dot", *manikin_, target::Point("D", Point3d(5, 6, 7)));
  EXPECT_EQ(PointNames(single), (std::vector<std::string>{"Dot.Dot"}));
  ExpectAt(*single.getPoints()[0], Point3d(5, 6, 7));
  ASSERT_NE(single.findRenderInfo<Point3d>(), nullptr);
  EXPECT_EQ(single.findRenderInfo<Point3d>()->getRenderIds().size(), 1u);
  EXPECT_EQ(single.findRenderInfo<Line3d>(), nullptr);
}

TEST_F(ExternalObjectTest, ArcsAndCurvesAreSampledEvenlyFromTheirStart) {
  const double pi = std::acos(-1.0);
  struct Case {
    double a0, a1;
    int segments;
  };
  for (const Case& c : {Case{0, pi / 2, 4}, Case{pi / 2, 0, 4}, Case{0.3, 1.2, 0}}) {
    SCOPED_TRACE(c.a0);
    const target::Arc arc("A", Point3d(0, 0, 100), 80, Vector3d(1, 0, 0), Vector3d(0, 1, 0), c.a0,
                          c.a1);
    ExternalObject object("Arc", *manikin_, arc, c.segments);
    ASSERT_EQ(object.getPoints().size(), static_cast<std::size_t>(c.segments + 1));
    EXPECT_EQ(object.getLines().size(), static_cast<std::size_t>(c.segments));
    EXPECT_EQ(object.getPoints()[0]->getName(), "Arc.Arc_0_1");
    for (int u = 0; u <= c.segments; ++u) {
      const double angle = c.segments ? c.a0 + (c.a1 - c.a0) * u / c.segments : c.a0;
      ExpectAt(*object.getPoints()[u], arc.getPointAtAngle(angle));
    }
  }
  // A quadratic B-spline curve: parameters 0, 1/3, 2/3, 1.
  const target::BSplineCurve curve("C", 3, {0, 0, 0, 1, 1, 1},
                                   {{0, 0, 0}, {100, 200, 0}, {200, 0, 50}}, {1, 1, 1});
  ExternalObject sampled("Curve", *manikin_, curve, 3);
  ASSERT_EQ(sampled.getPoints().size(), 4u);
  EXPECT_EQ(sampled.getPoints()[3]->getName(), "Curve.Curve_3_1");
  for (int u = 0; u <= 3; ++u) ExpectAt(*sampled.getPoints()[u], curve.evalAt({u / 3.0}));
  EXPECT_EQ(sampled.getLines().size(), 3u);
}

TEST_F(ExternalObjectTest, SurfacesGiveGridsWithTrianglesAndSurfaceDescriptions) {
  // Two bilinear patches: 3 x 2 samples each.
  const target::BSplineSurface floor("F", 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
                                     {{{0, 0, 0}, {0, 100, 0}}, {{100, 0, 0}, {100, 100, 0}}},
                                     {{1, 1}, {1, 1}});
  const target::BSplineSurface wall("W", 2, 2, {0, 0, 2, 2}, {0, 0, 1, 1},
                                    {{{0, 0, 0}, {0, 0, 60}}, {{0, 80, 0}, {0, 80, 60}}},
                                    {{1, 1}, {1, 1}});
  ExternalObject object("Sheet", *manikin_, {&floor, &wall}, 3, 2);
  ASSERT_EQ(object.getPoints().size(), 12u);
  EXPECT_EQ(object.getPoints()[0]->getName(), "Sheet.Sheet_0_0_0");
  EXPECT_EQ(object.getPoints()[5]->getName(), "Sheet.Sheet_0_2_1");
  EXPECT_EQ(object.getPoints()[6]->getName(), "Sheet.Sheet_1_0_0");
  ExpectAt(*object.getPoints()[3], Point3d(50, 100, 0));  // floor (0.5, 1)
  ExpectAt(*object.getPoints()[9], Point3d(0, 40, 60));   // wall (1, 1) of [0, 2] x [0, 1]
  EXPECT_EQ(object.getLines().size(), 14u);
  ASSERT_EQ(object.getTriangles().size(), 8u);
  // Cell (0, 0) of the floor: (0,0)-(1,0)-(1,1) and (0,0)-(1,1)-(0,1).
  EXPECT_EQ(Corners(object, *object.getTriangles()[0]), (std::array<int, 3>{0, 2, 3}));
  EXPECT_EQ(Corners(object, *object.getTriangles()[1]), (std::array<int, 3>{0, 3, 1}));
  EXPECT_EQ(object.getMaterialName(0), "Material-Sheet");
  EXPECT_TRUE(object.getTriangleMeshes().empty());  // the mesh is generated, not own
  ASSERT_NE(object.findRenderInfo<NSModelFoundation::TriangleMesh>(), nullptr);
  EXPECT_EQ(object.findRenderInfo<NSModelFoundation::TriangleMesh>()->getRenderIds().size(), 1u);
  std::vector<const NSModelFoundation::SurfDescr*> surfaces;
  for (auto it = object.begin<NSModelFoundation::SurfDescr>(),
            end = object.end<NSModelFoundation::SurfDescr>();
       it != end; ++it) {
    surfaces.push_back(&*it);
  }
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(surfaces[0]->getName(), "Sheet.Sheet");
  ASSERT_NE(dynamic_cast<const NSModelFoundation::DPBasedSurfDescr*>(surfaces[1]), nullptr);
  // The description runs through the grid: its corner is the last point.
  const Point3d corner = surfaces[1]->eval(1, 1);
  ExpectAt(*object.getPoints()[11], corner);

  // Every sampled point follows the posture.
  const auto& lift = manikin_->findRef<NSModelFoundation::DegreeOfFreedom>("Translation-z");
  lift.setCurrentValue(lift.getCurrentValue() + 25);
  ExpectAt(*object.getPoints()[3], Point3d(50, 100, 25));
  ExpectAt(*object.getPoints()[11], corner + Vector3d(0, 0, 25));
}

TEST_F(ExternalObjectTest, SampledGeometryOutsideWhatItAcceptsIsRefused) {
  const target::BSplineSurface patch("F", 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
                                     {{{0, 0, 0}, {0, 100, 0}}, {{100, 0, 0}, {100, 100, 0}}},
                                     {{1, 1}, {1, 1}});
  const target::Arc arc("A", Point3d(), 80, Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0, 1);
  const target::BSplineCurve curve("C", 2, {0, 0, 1, 1}, {{0, 0, 0}, {10, 0, 0}}, {1, 1});
  const std::size_t attached = manikin_->getAttachedObjects().size();
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"nu 1", [&] { ExternalObject("X", *manikin_, {&patch}, 1, 2); }},
      {"nv 0", [&] { ExternalObject("X", *manikin_, {&patch}, 2, 0); }},
      {"no surface", [&] { ExternalObject("X", *manikin_, {}, 2, 2); }},
      {"null surface", [&] { ExternalObject("X", *manikin_, {nullptr}, 2, 2); }},
      {"arc -1", [&] { ExternalObject("X", *manikin_, arc, -1); }},
      {"curve -2", [&] { ExternalObject("X", *manikin_, curve, -2); }},
      {"zero direction",
       [&] { ExternalObject("X", *manikin_, target::Line("L", Vector3d(), Point3d())); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fails(c.second).number, CommonCodeException::kNumberOffset + 7) << c.first;
  }
  // A failed construction leaves nothing behind.
  EXPECT_EQ(manikin_->getAttachedObjects().size(), attached);
}

// Objects without triangles (a sampled point, an OBJ file of vertices
// only, a geometry node of points only) are made, saved and read back with
// their points and no derived lines.
TEST_F(ExternalObjectTest, ObjectsWithoutTrianglesReadBack) {
  korvel_test::XmlDocument node(
      "<BGeometry><MPoints><MPoint Name=\"A\" X=\"0\" Y=\"0\" Z=\"0\"/>"
      "<MPoint Name=\"B\" X=\"10\" Y=\"0\" Z=\"0\"/></MPoints>"
      "<MMaterialDefinition/></BGeometry>");
  const NSModelFoundation::ObjectNameMapper mapper(*manikin_);
  const std::function<std::unique_ptr<ExternalObject>()> makers[] = {
      [&] {
        return std::make_unique<ExternalObject>("Dot", *manikin_,
                                                target::Point("D", Point3d(5, 6, 7)));
      },
      [&] { return Obj("Cloud", "v 0 0 0\nv 10 0 0\nv 0 10 0\n"); },
      [&] {
        return std::make_unique<ExternalObject>("Nodes", *manikin_,
                                                NSModelFoundation::IModelNode(node.root()), mapper,
                                                Matrix4d(), false);
      },
  };
  for (const auto& make : makers) {
    auto object = make();
    const std::string name = object->getName();
    const std::size_t points = object->getPoints().size();
    ASSERT_GT(points, 0u) << name;
    EXPECT_EQ(Lines(*object), 0u) << name;
    std::string text;
    ModelFile(text, ModelFile::StringIO).save(*object, ModelFile::Plain);
    object.reset();
    ModelFile file(text, ModelFile::StringIO);
    std::unique_ptr<NSModelFoundation::Storable> read;
    ASSERT_NO_THROW(read.reset(file.create(manikin_.get()))) << name;
    auto* back = dynamic_cast<ExternalObject*>(read.get());
    ASSERT_NE(back, nullptr) << name;
    EXPECT_EQ(back->getPoints().size(), points) << name;
    EXPECT_EQ(Lines(*back), 0u) << name;
    EXPECT_TRUE(back->getTriangles().empty()) << name;
  }
}

}  // namespace KORVEL_UNITY_ID
