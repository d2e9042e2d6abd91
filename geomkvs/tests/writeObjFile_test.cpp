// The OBJ export: the lines written, read back by assimp and by our own
// reader, the MTL library, texture copies, the protocol, and what a failed
// or aborted export leaves behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/material.h>
#include <assimp/scene.h>
#include <algorithm>
#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_detail.h"
#include "base/memory.h"
#include "base/str.h"
#include "geomkvs/objfile.h"
#include "geomkvs/tests/obj_test_util.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;
using obj_test::AllOn;
using obj_test::Exists;
using obj_test::List;

char* S(const char* s) { return s ? StrNewF2(s, __FILE__, __LINE__) : nullptr; }

// Builds an object list in tracked memory, released at scope end.
class Builder {
 public:
  ~Builder() {
    tObjObjects l = Take();
    DeInitObjObjects(&l);
  }
  kvs_geometry_object& Add(int type, const char* name, const char* material = nullptr) {
    objects_.emplace_back();
    objects_.back().type = type;
    objects_.back().name = S(name);
    materials_.emplace_back();
    InitObjMaterial(&materials_.back());
    materials_.back().name = S(material);
    return objects_.back();
  }
  tObjMaterial& Material() { return materials_.back(); }
  void Point(const char* name, t3DPoint p, const char* material = nullptr) {
    Add(GT_POINT, name, material).data.point = p;
  }
  void Segment(const char* name, t3DPoint a, t3DPoint b, const char* material = nullptr) {
    kvs_geometry_object& o = Add(GT_LINE_SEGMENT, name, material);
    o.data.line.p1 = a;
    o.data.line.p2 = b;
  }
  void Polyline(const char* name, const std::vector<t3DPoint>& points,
                const char* material = nullptr) {
    kvs_geometry_object& o = Add(GT_POLYLINE, name, material);
    o.data.polyline.numOfPoints = static_cast<int>(points.size());
    o.data.polyline.points = Copy(points);
  }
  // Triangles as index triples into `points`; normals and texture
  // coordinates per point when given (pairs u, v).
  t3DTriangleList& Mesh(const char* name, const std::vector<t3DPoint>& points,
                        const std::vector<std::array<int, 3>>& triangles,
                        const std::vector<t3DVector>& normals = {},
                        const std::vector<double>& tex = {}, const char* material = nullptr) {
    t3DTriangleList& t = Add(GT_TRIANGLE_LIST, name, material).data.triangleList;
    t.numOfPoints = static_cast<int>(points.size());
    t.listOfPoints = Copy(points);
    t.numOfNormals = static_cast<int>(normals.size());
    t.listOfNormals = Copy(normals);
    t.numOfTexCoords = static_cast<int>(tex.size() / 2);
    t.listOfTexCoords = Copy(tex);
    t.numOfTriangles = static_cast<int>(triangles.size());
    t.listOfTriangles = static_cast<t3DTriangle*>(
        MemAlloc0F2(triangles.size() * sizeof(t3DTriangle), __FILE__, __LINE__));
    for (std::size_t i = 0; i < triangles.size(); ++i)
      for (int c = 0; c < 3; ++c) {
        const int k = triangles[i][c];
        t.listOfTriangles[i].vertices[c] = &t.listOfPoints[k];
        if (t.listOfNormals) t.listOfTriangles[i].normals[c] = &t.listOfNormals[k];
        if (t.listOfTexCoords) t.listOfTriangles[i].texCoords[c] = &t.listOfTexCoords[2 * k];
      }
    return t;
  }
  // The list; materials null when `withMaterials` is false.
  tObjObjects List(bool withMaterials = true) {
    return tObjObjects{static_cast<int32_t>(objects_.size()), objects_.data(),
                       withMaterials ? materials_.data() : nullptr};
  }

 private:
  template <class T>
  static T* Copy(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    T* p = static_cast<T*>(MemAllocF2(v.size() * sizeof(T), __FILE__, __LINE__));
    std::copy(v.begin(), v.end(), p);
    return p;
  }
  // Moves the records into tracked arrays for DeInitObjObjects.
  tObjObjects Take() {
    tObjObjects l{static_cast<int32_t>(objects_.size()), nullptr, nullptr};
    if (!objects_.empty()) {
      l.objects = Copy(objects_);
      l.materials = Copy(materials_);
    }
    objects_.clear();
    materials_.clear();
    return l;
  }
  std::vector<kvs_geometry_object> objects_;
  std::vector<tObjMaterial> materials_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The OBJ file's lines after the six header lines and the "mtllib" line.
std::string Body(const std::string& path) {
  const std::vector<std::string> lines = Lines(TempDir::read(path));
  std::string body;
  for (std::size_t i = 7; i < lines.size(); ++i) body += lines[i] + "\n";
  return body;
}

std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteObjFile, LinesWritten) {
  struct Case {
    const char* what;
    std::function<void(Builder&)> build;
    bool withMaterials;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"empty list: header and mtllib only", [](Builder&) {}, true, ""},
      {"point then segment: p 1, l 2 3",
       [](Builder& b) {
         b.Point("a", {1, 2, 3}, "red");
         b.Segment("b", {0.5, 0, 0}, {0, 0, -0.25});
       },
       true, "g a\nusemtl red\nv 1 2 3\np 1\ng b\nv 0.5 0 0\nv 0 0 -0.25\nl 2 3\n"},
      {"list without materials: no usemtl",
       [](Builder& b) {
         b.Point("a", {1, 2, 3}, "red");
       },
       false, "g a\nv 1 2 3\np 1\n"},
      {"unnamed point, polyline without points",
       [](Builder& b) {
         b.Point(nullptr, {0, 0, 0});
         b.Polyline("pl", {}, "grey");
         b.Polyline("", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
       },
       true, "g\nv 0 0 0\np 1\ng pl\nusemtl grey\nl\ng\nv 1 0 0\nv 2 0 0\nv 3 0 0\nl 2 3 4\n"},
      {"unnamed mesh, blank after the last reference",
       [](Builder& b) {
         b.Mesh(nullptr, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
       },
       true, "g TriangleMesh\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 \n"},
      {"normals set, one triangle without: index 0",
       [](Builder& b) {
         t3DTriangleList& t = b.Mesh("m", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}},
                                     {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}});
         for (int c = 0; c < 3; ++c) t.listOfTriangles[1].normals[c] = nullptr;
       },
       true,
       "g m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 -1\n"
       "f 1//1 2//2 3//3 \nf 3//0 2//0 1//0 \n"},
      {"texture coordinates only, counters run across objects",
       [](Builder& b) {
         b.Point("p", {9, 9, 9});
         b.Mesh("m", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, {0, 0, 1, 0, 0, 1});
         b.Mesh("n", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 1, 0}}, {},
                {0.5, 0.5, 1, 0.5, 0.5, 1});
       },
       true,
       "g p\nv 9 9 9\np 1\ng m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
       "f 2/1 3/2 4/3 \ng n\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvt 1 0.5\nvt 0.5 1\n"
       "f 7/6 6/5 5/4 \n"},
      {"group objects and other kinds passed over",
       [](Builder& b) {
         b.Add(GT_GROUP, "grp", "red");
         b.Add(GT_BSPLINE_CURVE, "c", "red");
         b.Point("p", {1e-5, 123456789012345678.0, 0.1});
       },
       true, "g p\nv 1.0000000000000000818e-05 123456789012345680 0.10000000000000000555\np 1\n"},
      {"line breaks in names do not start lines",
       [](Builder& b) {
         b.Point("two\nlines", {0, 0, 0}, "x\ry");
       },
       true, "g two lines\nusemtl x y\nv 0 0 0\np 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Builder b;
    c.build(b);
    const tObjObjects list = b.List(c.withMaterials);
    const std::string obj = dir.file("out.obj");
    ASSERT_EQ(WriteObjFile(obj.c_str(), nullptr, &list, nullptr), 0);
    EXPECT_EQ(Lines(TempDir::read(obj)).at(6), "mtllib out.mtl");
    EXPECT_EQ(Body(obj), c.body);
  }
}

TEST(WriteObjFile, NamesWithBlanksComeBackWithUnderscores) {
  TempDir dir;
  Builder b;
  b.Segment("front seat", {0, 0, 0}, {1, 1, 1});
  const tObjObjects list = b.List();
  const std::string obj = dir.file("s.obj");
  ASSERT_EQ(WriteObjFile(obj.c_str(), nullptr, &list, nullptr), 0);
  EXPECT_EQ(Body(obj), "g front seat\nv 0 0 0\nv 1 1 1\nl 1 2\n");
  List back;
  ASSERT_EQ(ReadObjFile(obj.c_str(), &back.list, nullptr, nullptr, 0), 0);
  EXPECT_STREQ(back.obj(0).name, "front_seat");
}

// The mixed list of the export: a point, a segment, a polyline, a triangle
// list with normals, texture coordinates and a texture, and one without
// normals; materials "grey" twice with different colours, "red" and none;
// a texture named by two materials.
struct Export {
  TempDir source;
  TempDir target;
  Builder b;
  std::string obj;
  std::string protocol;
  tObjObjects list;

  Export() {
    source.write("wood.png", "not really a picture");
    const std::string texture = source.file("wood.png");
    b.Point("pt", {1.5, -2.25, 3.0}, "grey");
    b.Segment("seg", {0, 0, 0}, {0.125, 1e3, -7}, "red");
    b.Material().textureFile = S(texture.c_str());
    b.Polyline("poly", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}});
    b.Mesh("mesh", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0.75}}, {{0, 1, 2}, {0, 2, 3}},
           {{0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, 1}, {1, 0, 0}}, {0, 0, 1, 0, 1, 1, 0, 0.5}, "grey");
    tObjMaterial& grey = b.Material();
    grey.shininess = 32;
    grey.opacity = 0.75;
    for (int i = 0; i < 3; ++i) {
      grey.ambient[i] = 0.125 * (i + 1);
      grey.diffuse[i] = 0.25 * (i + 1);
      grey.specular[i] = 0.5 / (i + 1);
    }
    grey.illum = 3;
    grey.textureFile = S(texture.c_str());
    b.Mesh(nullptr, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {{0, 1, 2}});
    list = b.List();
    obj = target.file("export.obj");
    protocol = target.file("export.txt");
  }
};

TEST(WriteObjFile, AssimpReadsTheExport) {
  Export e;
  ASSERT_EQ(WriteObjFile(e.obj.c_str(), e.protocol.c_str(), &e.list, nullptr), 0);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(e.obj, 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  // assimp gives one mesh per group, in file order, and splits polylines
  // into segments.
  struct Face {
    std::vector<t3DPoint> points;
    std::vector<t3DVector> normals;
    std::vector<std::array<double, 2>> tex;
  };
  std::vector<std::vector<Face>> expected;
  for (int i = 0; i < e.list.numObjects; ++i) {
    const kvs_geometry_object& o = e.list.objects[i];
    std::vector<Face> faces;
    if (o.type == GT_POINT) faces.push_back({{o.data.point}, {}, {}});
    if (o.type == GT_LINE_SEGMENT) faces.push_back({{o.data.line.p1, o.data.line.p2}, {}, {}});
    if (o.type == GT_POLYLINE)
      for (int k = 0; k + 1 < o.data.polyline.numOfPoints; ++k)
        faces.push_back({{o.data.polyline.points[k], o.data.polyline.points[k + 1]}, {}, {}});
    if (o.type == GT_TRIANGLE_LIST)
      for (int k = 0; k < o.data.triangleList.numOfTriangles; ++k) {
        const t3DTriangle& t = o.data.triangleList.listOfTriangles[k];
        Face f;
        for (int c = 0; c < 3; ++c) {
          f.points.push_back(*t.vertices[c]);
          if (t.normals[c]) f.normals.push_back(*t.normals[c]);
          if (t.texCoords[c]) f.tex.push_back({t.texCoords[c][0], t.texCoords[c][1]});
        }
        faces.push_back(f);
      }
    expected.push_back(faces);
  }
  ASSERT_EQ(scene->mNumMeshes, expected.size());
  auto near = [](double ours, double theirs) {
    return std::fabs(ours - theirs) <= 1e-12 * std::max(1.0, std::fabs(ours));
  };
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    SCOPED_TRACE(m);
    const aiMesh* mesh = scene->mMeshes[m];
    ASSERT_EQ(mesh->mNumFaces, expected[m].size());
    EXPECT_EQ(mesh->HasNormals(), !expected[m].empty() && !expected[m][0].normals.empty());
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const Face& want = expected[m][f];
      ASSERT_EQ(mesh->mFaces[f].mNumIndices, want.points.size());
      for (unsigned c = 0; c < want.points.size(); ++c) {
        const unsigned k = mesh->mFaces[f].mIndices[c];
        EXPECT_TRUE(near(want.points[c].x, mesh->mVertices[k].x));
        EXPECT_TRUE(near(want.points[c].y, mesh->mVertices[k].y));
        EXPECT_TRUE(near(want.points[c].z, mesh->mVertices[k].z));
        if (!want.normals.empty()) {
          EXPECT_FLOAT_EQ(static_cast<float>(want.normals[c].y), mesh->mNormals[k].y);
          EXPECT_FLOAT_EQ(static_cast<float>(want.normals[c].z), mesh->mNormals[k].z);
        }
        if (!want.tex.empty()) {
          ASSERT_TRUE(mesh->HasTextureCoords(0));
          EXPECT_TRUE(near(want.tex[c][0], mesh->mTextureCoords[0][k].x));
          EXPECT_TRUE(near(want.tex[c][1], mesh->mTextureCoords[0][k].y));
        }
      }
    }
  }
  // The library holds the later "grey".
  bool sawGrey = false;
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    const aiMaterial* material = scene->mMaterials[m];
    aiString name;
    material->Get(AI_MATKEY_NAME, name);
    if (std::string(name.C_Str()) != "grey") continue;
    sawGrey = true;
    aiColor3D ka, kd, ks;
    float ns = 0, d = 0;
    material->Get(AI_MATKEY_COLOR_AMBIENT, ka);
    material->Get(AI_MATKEY_COLOR_DIFFUSE, kd);
    material->Get(AI_MATKEY_COLOR_SPECULAR, ks);
    material->Get(AI_MATKEY_SHININESS, ns);
    material->Get(AI_MATKEY_OPACITY, d);
    EXPECT_FLOAT_EQ(ka.b, 0.375f);
    EXPECT_FLOAT_EQ(kd.g, 0.5f);
    EXPECT_FLOAT_EQ(ks.g, 0.25f);
    EXPECT_FLOAT_EQ(ns, 32.0f);
    EXPECT_FLOAT_EQ(d, 0.75f);
  }
  EXPECT_TRUE(sawGrey);
}

TEST(WriteObjFile, OwnReaderGivesThePositionsBackBitwise) {
  TempDir dir;
  Builder b;
  const std::vector<t3DPoint> hard = {{0.1, 1.0 / 3.0, -2e-308},
                                      {1e300, -123456.789012345678, 5e-324},
                                      {std::nextafter(1.0, 2.0), 6.02214076e23, -0.0}};
  b.Mesh("hard", hard, {{0, 1, 2}}, {{0.1, 0.2, 0.3}, {1.0 / 7, 0, 1}, {0, 0, 1}},
         {0.1, 0.9, 1.0 / 3, 2.0 / 3, 1e-7, 1});
  const tObjObjects list = b.List();
  const std::string obj = dir.file("hard.obj");
  ASSERT_EQ(WriteObjFile(obj.c_str(), nullptr, &list, nullptr), 0);
  List back;
  const tObjReadOptions options = AllOn();
  ASSERT_EQ(ReadObjFile(obj.c_str(), &back.list, &options, nullptr, 0), 0);
  const t3DTriangleList& t = back.obj(0).data.triangleList;
  const t3DTriangleList& o = list.objects[0].data.triangleList;
  ASSERT_EQ(t.numOfPoints, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(&t.listOfPoints[i], &o.listOfPoints[i], sizeof(t3DPoint)), 0) << i;
    EXPECT_EQ(std::memcmp(&t.listOfNormals[i], &o.listOfNormals[i], sizeof(t3DVector)), 0) << i;
    EXPECT_EQ(t.listOfTexCoords[2 * i], o.listOfTexCoords[2 * i]);
    EXPECT_EQ(t.listOfTexCoords[2 * i + 1], o.listOfTexCoords[2 * i + 1]);
  }
}

TEST(WriteObjFile, HeaderLibraryTexturesAndProtocol) {
  ScopedEnv system("SYSTEM", std::string("test-box"));
  Export e;
  ASSERT_EQ(WriteObjFile(e.obj.c_str(), e.protocol.c_str(), &e.list, nullptr), 0);
  const std::vector<std::string> head = Lines(TempDir::read(e.obj));
  const std::string date =
      R"(([1-9]|1[0-2])/([1-9]|[12][0-9]|3[01])/[0-9]{4}, ([0-9]|1[0-9]|2[0-3]):[0-5][0-9])";
  ASSERT_GE(head.size(), 7u);
  EXPECT_EQ(head[0], "#");
  EXPECT_EQ(head[1], "# Korvel V3.9.17 OBJ-Export V1.0");
  EXPECT_EQ(head[2], "#");
  EXPECT_TRUE(std::regex_match(head[3], std::regex("# author: .+"))) << head[3];
  EXPECT_TRUE(std::regex_match(head[4], std::regex("# creation date: " + date))) << head[4];
  EXPECT_EQ(head[5], "#");
  EXPECT_EQ(head[6], "mtllib export.mtl");

  // Two "grey" materials, the later one written; names in byte order.
  EXPECT_EQ(TempDir::read(e.target.file("export.mtl")),
            "newmtl grey\nNs 32\nd 0.75\nKa 0.125 0.25 0.375\nKd 0.25 0.5 0.75\n"
            "Ks 0.5 0.25 0.166667\nillum 3\nmap_Kd wood.png\n"
            "newmtl red\nNs 0\nd 1\nKa 0 0 0\nKd 0 0 0\nKs 0 0 0\nillum 2\nmap_Kd wood.png\n");
  // The texture named twice is copied once.
  EXPECT_EQ(TempDir::read(e.target.file("wood.png")), "not really a picture");
  EXPECT_EQ(DirEntries(e.target.path()),
            (std::vector<std::string>{"export.mtl", "export.obj", "export.txt", "wood.png"}));

  const std::vector<std::string> p = Lines(TempDir::read(e.protocol));
  const std::string separator(79, '-');
  const std::vector<std::string> patterns = {
      "Protocol of OBJ-Export",
      "======================",
      "",
      separator,
      "",
      "System:       test-box",
      R"(Translator:   Korvel V3\.9\.17 \(OBJ-Export V1\.0\))",
      "User Name:    .+",
      "Start Time:   " + date,
      "End Time:     " + date,
      "Needed Time:  [0-9]+ seconds",
      "",
      separator,
      "",
      "OBJ-File written: '" + e.obj + "'",
      "exported objects:",
      R"( No\. of Points          \('p'\):      1)",
      R"( No\. of Line Segments   \('l'\):      1)",
      R"( No\. of Polylines       \('l'\):      1)",
      R"( No\. of Triangle Meshes \('f'\):      2)",
      "",
      separator,
      "",
      "Material Library written: '" + e.target.file("export.mtl") + "'",
      "2 materials exported:",
      " grey",
      " red",
      "",
      separator,
      "",
      "1 Texture Files copied:",
      " 'wood.png'"};
  ASSERT_EQ(p.size(), patterns.size());
  for (std::size_t i = 0; i < p.size(); ++i)
    EXPECT_TRUE(std::regex_match(p[i], std::regex(patterns[i]))) << i << ": " << p[i];
}

TEST(WriteObjFile, EmptyListProtocol) {
  TempDir dir;
  const tObjObjects list{0, nullptr, nullptr};
  const std::string obj = dir.file("e.obj"), protocol = dir.file("e.txt");
  ASSERT_EQ(WriteObjFile(obj.c_str(), protocol.c_str(), &list, nullptr), 0);
  EXPECT_EQ(Lines(TempDir::read(obj)).size(), 7u);
  EXPECT_FALSE(Exists(dir.file("e.mtl")));
  const std::string text = TempDir::read(protocol);
  EXPECT_NE(
      text.find("Material Library written: '" + dir.file("e.mtl") + "'\n0 materials exported:\n"),
      std::string::npos);
  EXPECT_NE(text.find("no Texture Files copied\n"), std::string::npos);
  EXPECT_NE(text.find(R"( No. of Triangle Meshes ('f'):      0)"), std::string::npos);
}

int32_t g_abortAt = -1;
void AbortAt(int32_t percent, int32_t* abortFlag, int32_t) {
  if (percent >= g_abortAt) *abortFlag = 1;
}

// A failed or aborted export leaves the previous files as they were and no
// partial file behind.
TEST(WriteObjFile, FailuresLeaveThePreviousFiles) {
  Export e;
  e.target.write("export.obj", "old obj");
  e.target.write("export.mtl", "old mtl");
  e.target.write("export.txt", "old protocol");
  const std::vector<std::string> before = DirEntries(e.target.path());

  EXPECT_EQ(WriteObjFile(e.target.file("missing/x.obj").c_str(), nullptr, &e.list, nullptr), 1);
  EXPECT_EQ(WriteObjFile(e.obj.c_str(), e.target.file("missing/p.txt").c_str(), &e.list, nullptr),
            2);
  g_abortAt = 75;  // the last of five objects reports 80
  EXPECT_EQ(WriteObjFile(e.obj.c_str(), e.protocol.c_str(), &e.list, AbortAt), 7);
  g_abortAt = -1;
  EXPECT_EQ(DirEntries(e.target.path()), before);
  EXPECT_EQ(TempDir::read(e.obj), "old obj");
  EXPECT_EQ(TempDir::read(e.target.file("export.mtl")), "old mtl");
  EXPECT_EQ(TempDir::read(e.protocol), "old protocol");
}

// A write the file system stops part-way (here a file size limit, which a
// full disk meets the same way) leaves the earlier file and notes why, for
// the caller's message.
TEST(WriteObjFile, AWriteStoppedPartWayNotesWhy) {
  TempDir dir;
  const std::string obj = dir.file("big.obj");
  dir.write("big.obj", "old obj");
  Builder b;
  for (int i = 0; i < 2000; ++i) b.Point("p", {i * 1.5, 2.25, -3.125}, "red");
  const tObjObjects list = b.List();
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int rc = WriteObjFile(obj.c_str(), nullptr, &list, nullptr);
    const std::string said = std::to_string(rc) + ":" + file_detail::TakeWriteFailure(obj);
    if (write(channel[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(channel[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(said, "1:the file would be larger than this process may write");
  EXPECT_EQ(TempDir::read(obj), "old obj");
}

TEST(WriteObjFile, LibraryThatCannotBeWrittenShowsInTheProtocol) {
  Export e;
  ASSERT_EQ(mkdir(e.target.file("export.mtl").c_str(), 0700), 0);
  ASSERT_EQ(WriteObjFile(e.obj.c_str(), e.protocol.c_str(), &e.list, nullptr), 0);
  EXPECT_NE(TempDir::read(e.protocol)
                .find("*** ERROR writing Material Library '" + e.target.file("export.mtl") + "'\n"),
            std::string::npos);
  EXPECT_EQ(Lines(TempDir::read(e.obj)).at(6), "mtllib export.mtl");
}

// A path longer than 255 characters: the library goes beside the OBJ file
// under its full name.
TEST(WriteObjFile, LongPathsAreNotCut) {
  TempDir dir;
  std::string deep = dir.path();
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(60, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  const std::string base(70, 'm');
  const std::string obj = deep + "/" + base + ".obj";
  ASSERT_GT(obj.size(), 400u);
  Builder b;
  b.Point("p", {1, 2, 3}, "red");
  const tObjObjects list = b.List();
  ASSERT_EQ(WriteObjFile(obj.c_str(), nullptr, &list, nullptr), 0);
  EXPECT_EQ(Lines(TempDir::read(obj)).at(6), "mtllib " + base + ".mtl");
  EXPECT_EQ(TempDir::read(deep + "/" + base + ".mtl").substr(0, 12), "newmtl red\nN");
  // The reader finds the library beside the file as well.
  List back;
  const tObjReadOptions options = AllOn();
  ASSERT_EQ(ReadObjFile(obj.c_str(), &back.list, &options, nullptr, 0), 0);
  EXPECT_STREQ(back.mat(0).name, "red");
}

}  // namespace KORVEL_UNITY_ID
