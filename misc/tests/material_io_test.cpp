// Material files: the written text, the reader's statements, defaults and
// refusals, and a written file read back by our reader and by assimp's OBJ
// importer (an independent MTL reader).
#include "misc/tools/material_io.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <string>
#include <vector>

#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// Holds the result of one read and releases it at the end of the scope, even when an ASSERT leaves
// the test early. It must not be copied, since both copies would release the same array. The -1
// values can't be confused with a real count or with a code these tests expect.
struct Read {
  long code = -1;
  int count = -1;
  tMaterial** materials = nullptr;
  ~Read() { MIO_FreePoserMaterials(count, &materials); }
};

void ReadInto(const std::string& path, Read& r) {
  // The pointer starts as a non-null address that isn't an array of materials. If the reader left
  // it alone on a refusal, the checks for nullptr would notice.
  r.materials = reinterpret_cast<tMaterial**>(&r);  // must be overwritten
  r.code = MIO_ReadPoserMaterials(path.c_str(), &r.count, &r.materials);
}

// Each colour and channel gets its own value, so a swap shows up: with base 0.25 ambient is 0.25,
// 0.26, 0.27, diffuse starts at 0.35 and specular at 0.45. Name and texture are only borrowed, so
// the caller's strings must outlive the record.
tMaterial Make(const char* name, double base, double shininess, double opacity, char* texture) {
  tMaterial m{};
  m.name = const_cast<char*>(name);
  for (int i = 0; i < 3; ++i) {
    m.ambient[i] = base + 0.01 * i;
    m.diffuse[i] = base + 0.1 + 0.01 * i;
    m.specular[i] = base + 0.2 + 0.01 * i;
  }
  m.shininess = shininess;
  m.opacity = opacity;
  m.texture = texture;
  return m;
}

TEST(PoserMaterials, WritesTheStatementsInOrderAndLeavesOutNegativeAndMissingOnes) {
  TempDir dir;
  std::string texture = dir.file("skin.png");
  // A shininess or opacity of -1 means not set and leaves out the Ns or d line, while a null
  // texture leaves out map_Kd. Between them the two materials cover each omission.
  const tMaterial m[2] = {Make("Plain", 0.25, -1, 0.5, nullptr),
                          Make("Skin", 0.5, 12.125, -1, texture.data())};
  ASSERT_EQ(MIO_WritePoserMaterials(dir.file("a.mtl").c_str(), 2, m), 0);
  EXPECT_EQ(TempDir::read(dir.file("a.mtl")),
            "newmtl Plain\nd 0.5\nKa 0.25 0.26 0.27\nKd 0.35 0.36 0.37\nKs 0.45 0.46 0.47\n"
            "newmtl Skin\nNs 12.125\nKa 0.5 0.51 0.52\nKd 0.6 0.61 0.62\nKs 0.7 0.71 0.72\n"
            "map_Kd " +
                texture + "\n");
  // Six significant digits.
  const tMaterial precise = Make("P", 1.0 / 3.0, 1234567.0, 1, nullptr);
  ASSERT_EQ(MIO_WritePoserMaterials(dir.file("p.mtl").c_str(), 1, &precise), 0);
  // 1234567 is written as 1.23457e+06, so a value with more than six digits doesn't survive a
  // round trip exactly.
  EXPECT_NE(TempDir::read(dir.file("p.mtl")).find("Ns 1.23457e+06\nd 1\nKa 0.333333 "),
            std::string::npos);
  // No file: 1, and a failed write leaves no file behind.
  EXPECT_EQ(MIO_WritePoserMaterials(dir.file("missing/a.mtl").c_str(), 2, m), 1);
  EXPECT_EQ(MIO_WritePoserMaterials(nullptr, 2, m), 1);
  // A null array is refused when the count says there is a material to write.
  EXPECT_EQ(MIO_WritePoserMaterials(dir.file("b.mtl").c_str(), 1, nullptr), 1);
}

TEST(PoserMaterials, ReadsStatementsDefaultsAndTextures) {
  TempDir dir;
  // The textures must exist on disk, because the reader refuses a material whose texture file
  // isn't found.
  dir.write("skin.png", "png");
  dir.write("sub/face.jpg", "jpg");
  const std::string path =
      dir.write("figure.mtl",
                "# exported figure\r\n"
                "Kd 0.9 0.9 0.9\r\n"  // before any material: skipped
                "newmtl Cloth\r\n"
                "illum 2 with words\r\n"
                "Tr 0.3\r\n"
                "Ka 0.1 0.2 0.3\r\nKd 0.4 0.5 0.6\r\nKs 0.7 0.8 0.9\r\nNs 40\r\n"
                "map_Kd   skin.png  \r\n"
                "newmtl Bare\n"
                "newmtl Face\nd 0.25\nmap_Ka sub\\face.jpg\n");
  Read r;
  ReadInto(path, r);
  ASSERT_EQ(r.code, 0);
  // Three records and not four: the Kd line ahead of the first newmtl neither creates a material
  // nor counts as an error.
  ASSERT_EQ(r.count, 3);
  const tMaterial& cloth = *r.materials[0];
  EXPECT_STREQ(cloth.name, "Cloth");
  // Tr is taken as the opacity itself, just like d, so 0.3 stays 0.3 and isn't turned into 0.7.
  EXPECT_DOUBLE_EQ(cloth.opacity, 0.3);
  EXPECT_DOUBLE_EQ(cloth.ambient[2], 0.3);
  EXPECT_DOUBLE_EQ(cloth.diffuse[0], 0.4);
  EXPECT_DOUBLE_EQ(cloth.specular[1], 0.8);
  EXPECT_DOUBLE_EQ(cloth.shininess, 40);
  // The blanks around the name and the carriage return are gone, and the relative name has been
  // joined to the folder of the material file.
  EXPECT_EQ(std::string(cloth.texture), dir.file("skin.png"));
  // A new record's defaults.
  const tMaterial& bare = *r.materials[1];
  EXPECT_STREQ(bare.name, "Bare");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(bare.ambient[i] + bare.diffuse[i] + bare.specular[i], 0.0) << i;
  EXPECT_EQ(bare.shininess, 0.0);
  EXPECT_EQ(bare.opacity, 1.0);
  EXPECT_EQ(bare.texture, nullptr);
  EXPECT_DOUBLE_EQ(r.materials[2]->opacity, 0.25);
  // The backslash has become a slash, and map_Ka fills the same texture field as map_Kd.
  EXPECT_EQ(std::string(r.materials[2]->texture), dir.file("sub/face.jpg"));
}

TEST(PoserMaterials, RefusalsHandOverNothing) {
  TempDir dir;
  dir.write("tex.png", "png");
  const std::string long_name(120, 'x');
  // The codes separate the causes: 4 for a texture that isn't a usable file, 2 for a statement
  // with a missing or malformed value. A file without any material is no error and gives 0, but
  // also no array.
  struct Case {
    const char* what;
    std::string text;
    long code;
  } cases[] = {
      {"empty file", "", 0},
      {"only comments", "# nothing\n\n", 0},
      {"missing texture", "newmtl A\nmap_Kd nothere.png\n", 4},
      {"texture is a folder", "newmtl A\nmap_Kd .\n", 4},
      {"empty texture name", "newmtl A\nmap_Kd   \n", 4},
      {"long texture name cut to 99", "newmtl A\nmap_Kd " + long_name + "\n", 4},
      {"malformed number", "newmtl A\nKd 1 x 3\n", 2},
      {"number missing at the end", "newmtl A\nKs 1 2", 2},
      {"name missing at the end", "newmtl", 2},
      {"error after a good material", "newmtl A\nmap_Kd tex.png\nnewmtl B\nNs many\n", 2},
  };
  for (const Case& c : cases) {
    Read r;
    ReadInto(dir.write("case.mtl", c.text), r);
    EXPECT_EQ(r.code, c.code) << c.what;
    // Count and pointer are checked in every case. In the last one material A was already complete
    // when B failed, and still nothing is handed over.
    EXPECT_EQ(r.count, 0) << c.what;
    EXPECT_EQ(r.materials, nullptr) << c.what;
  }
  // The line's first 99 characters after the keyword (a blank and 98 of
  // the name) are the file looked for.
  dir.write(long_name.substr(0, 98), "png");
  Read cut;
  // The same text was refused with 4 in the table above. The one difference is that a file with
  // the shortened name now exists.
  ReadInto(dir.write("case.mtl", "newmtl A\nmap_Kd " + long_name + "\n"), cut);
  ASSERT_EQ(cut.code, 0);
  EXPECT_EQ(std::string(cut.materials[0]->texture), dir.file(long_name.substr(0, 98)));
  Read missing;
  ReadInto(dir.file("none.mtl"), missing);
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.materials, nullptr);
  Read folder;
  // A folder gives the same code as a file that doesn't exist.
  ReadInto(dir.path(), folder);
  EXPECT_EQ(folder.code, 1);
  int n = 0;
  // At this point case.mtl is the readable file from above, so the refusal comes from the null
  // result pointer alone.
  EXPECT_EQ(MIO_ReadPoserMaterials(dir.file("case.mtl").c_str(), &n, nullptr), 1);
}

TEST(PoserMaterials, WrittenFileReadsBackHereAndInAnIndependentReader) {
  TempDir dir;
  std::string texture = dir.write("wood.png", "png");
  // All these values, including the offsets added by Make, need no more than six significant
  // digits, for instance 0.0625 + 0.22 = 0.2825. The written text therefore loses nothing, and the
  // comparison below can be tight.
  const std::vector<tMaterial> written = {Make("Red", 0.5, 20, 0.75, nullptr),
                                          Make("Wood", 0.125, 0, 1, texture.data()),
                                          Make("Glass", 0.0625, 96, 0.25, nullptr)};
  const std::string mtl = dir.file("figure.mtl");
  ASSERT_EQ(MIO_WritePoserMaterials(mtl.c_str(), 3, written.data()), 0);

  Read r;
  ReadInto(mtl, r);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.count, 3);
  for (int i = 0; i < 3; ++i) {
    const tMaterial& a = written[i];
    const tMaterial& b = *r.materials[i];
    EXPECT_STREQ(a.name, b.name);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(a.ambient[k], b.ambient[k], 1e-9);
      EXPECT_NEAR(a.diffuse[k], b.diffuse[k], 1e-9);
      EXPECT_NEAR(a.specular[k], b.specular[k], 1e-9);
    }
    // Shininess and opacity are exact in binary and short in decimal, so they must come back
    // identical.
    EXPECT_EQ(a.shininess, b.shininess);
    EXPECT_EQ(a.opacity, b.opacity);
    // A missing texture is compared as an empty string, because a std::string can't be built from
    // a null pointer. The full path of the wood texture comes back unchanged and isn't joined to
    // the folder a second time.
    EXPECT_EQ(a.texture ? std::string(a.texture) : "", b.texture ? std::string(b.texture) : "");
  }

  // assimp reads the same file through an OBJ that uses every material.
  std::string obj = "mtllib figure.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
  // Each material gets a face of its own, all three using the same triangle.
  for (const tMaterial& m : written) obj += std::string("usemtl ") + m.name + "\nf 1 2 3\n";
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(dir.write("figure.obj", obj), 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  int found = 0;
  // Materials are matched by name and not by position, so neither the importer's order nor an
  // extra material of its own matters.
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    const aiMaterial* am = scene->mMaterials[i];
    aiString name;
    am->Get(AI_MATKEY_NAME, name);
    for (const tMaterial& m : written) {
      if (name.C_Str() != std::string(m.name)) continue;
      ++found;
      aiColor3D kd, ks;
      float opacity = 0, shininess = 0;
      am->Get(AI_MATKEY_COLOR_DIFFUSE, kd);
      am->Get(AI_MATKEY_COLOR_SPECULAR, ks);
      am->Get(AI_MATKEY_OPACITY, opacity);
      am->Get(AI_MATKEY_SHININESS, shininess);
      // assimp stores colours as floats, which calls for a wider tolerance than the one used for
      // our own reader.
      EXPECT_NEAR(kd.r, m.diffuse[0], 1e-6) << m.name;
      EXPECT_NEAR(kd.b, m.diffuse[2], 1e-6) << m.name;
      EXPECT_NEAR(ks.g, m.specular[1], 1e-6) << m.name;
      EXPECT_NEAR(opacity, m.opacity, 1e-6) << m.name;
      EXPECT_NEAR(shininess, m.shininess, 1e-6) << m.name;
      aiString file;
      // The call reports failure for a material without a texture, and that has to agree with the
      // null pointer in the record.
      const bool textured = am->GetTexture(aiTextureType_DIFFUSE, 0, &file) == AI_SUCCESS;
      EXPECT_EQ(textured, m.texture != nullptr) << m.name;
      if (textured) {
        EXPECT_EQ(std::string(file.C_Str()), texture);
      }
    }
  }
  // Without this count the loops above would also pass if no name had matched at all.
  EXPECT_EQ(found, 3);
}

}  // namespace KORVEL_UNITY_ID
