// Materials, textures and the registry, read back from OpenGL and by the
// pixels of a textured quad; pictures made with ImageMagick's convert.
#include "graphic/kdsmaterial.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdstexture.h"
#include "platform/gl/testing/kgl_testing.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Rgba;

// Gives each test a window and a temporary directory of its own for pictures. Tests that need
// convert skip themselves if it wasn't found, while their checks before that point still count.
class KdsMaterial : public korvel_test::GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    convert_ = korvel_test::FindTool("convert");
    // A writable array, because mkdtemp replaces the six X characters in place; the path is
    // therefore copied to dir_ only afterwards.
    char dir[] = "/tmp/kdsmaterialXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    EXPECT_EQ(KDS_End(), 0);
    korvel_test::RunTool({"/bin/rm", "-rf", dir_});
    GlWindowTest::TearDown();
  }
  // Runs convert with the given arguments and the output path last, and returns that path for use
  // as a texture name.
  std::string make(const std::string& name, const std::vector<std::string>& args) {
    const std::string path = dir_ + "/" + name;
    std::vector<std::string> argv{convert_};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(path);
    EXPECT_EQ(korvel_test::RunTool(argv), 0);
    return path;
  }
  // Only the name is stored here, so the file need not exist yet. The caller destroys the
  // material.
  ColorMaterial* textured(const std::string& file) {
    ColorMaterial* m = nullptr;
    EXPECT_EQ(CM_CreateFromRGB(1, 1, 1, &m), 0);
    CM_SetTextureFilename(m, file.c_str());
    return m;
  }
  // Asks for whichever level 0 parameter is passed, so it serves for the height too. The answer
  // concerns the texture bound at that moment.
  GLint levelWidth(GLenum what) {
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &v);
    return v;
  }
  std::string convert_;
  std::string dir_;
};

// The channels read back all have different values, so swapped colours would be noticed, and both
// faces must agree.
TEST_F(KdsMaterial, FrontAndBackColoursAndShininess) {
  tFullMaterial full{
      {0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.5f, 0.6f, 1}, {0.7f, 0.8f, 0.9f, 1}, {0.05f, 0.0f, 0.15f, 1}};
  ColorMaterial* m = nullptr;
  ASSERT_EQ(CM_CreateFromFullMaterial(&full, &m), 0);
  ASSERT_EQ(KDS_IntUtil_Material_Define(1, m, nullptr, nullptr, nullptr, nullptr), 0);
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    GLfloat v[4];
    glGetMaterialfv(face, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    glGetMaterialfv(face, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[2], 0.9f);
    glGetMaterialfv(face, GL_EMISSION, v);
    EXPECT_FLOAT_EQ(v[2], 0.15f);
    glGetMaterialfv(face, GL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    glGetMaterialfv(face, GL_SHININESS, v);
    // No shininess was passed, so this is the value the call supplies by itself; a pointer, as
    // below, overrides it.
    EXPECT_NEAR(v[0], 26.153846f, 1e-4);
  }
  const float shine = 64;
  ASSERT_EQ(KDS_IntUtil_Material_Define(1, m, &shine, nullptr, nullptr, nullptr), 0);
  GLfloat s;
  glGetMaterialfv(GL_BACK, GL_SHININESS, &s);
  EXPECT_EQ(s, 64);
  CM_Destroy(&m);
  // An unreadable material sets nothing.
  ColorMaterial* bogus = reinterpret_cast<ColorMaterial*>(&full);
  EXPECT_EQ(KDS_IntUtil_Material_Define(1, bogus, nullptr, nullptr, nullptr, nullptr),
            KDS_ERR_COLORMATERIAL);
  EXPECT_EQ(KDS_IntUtil_Material_Define(1, nullptr, nullptr, nullptr, nullptr, nullptr),
            KDS_ERR_COLORMATERIAL);
}

// Sizes go down to the nearest power of two but not below 64: 300 becomes 256, 1023 becomes 512,
// and 1 is raised to 64.
TEST_F(KdsMaterial, TextureSizesArePowersOfTwo) {
  struct Case {
    int in, out;
  } cases[] = {{1, 64}, {100, 64}, {127, 64}, {128, 128}, {300, 256}, {1023, 512}, {1024, 1024}};
  for (const Case& c : cases) EXPECT_EQ(KDS_IntUtil_Material_TextureSize(c.in), c.out) << c.in;
  EXPECT_EQ(KDS_IntUtil_Material_TexParWrap(1), static_cast<GLfloat>(GL_REPEAT));
  EXPECT_EQ(KDS_IntUtil_Material_TexParWrap(0), static_cast<GLfloat>(GL_CLAMP));
  if (convert_.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // The first entry is for the s direction, read back below as GL_REPEAT.
  const int32_t wrap[2] = {1, 0};
  // Width and height are rounded separately: 100 by 300 becomes 64 by 256.
  ColorMaterial* tall = textured(make("tall.png", {"-size", "100x300", "xc:red"}));
  int32_t isTextured = 0, enabled = 0;
  ASSERT_EQ(KDS_IntUtil_Material_Define(1, tall, nullptr, wrap, &isTextured, &enabled), 0);
  EXPECT_EQ(isTextured, 1);
  EXPECT_EQ(enabled, 1);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(levelWidth(GL_TEXTURE_WIDTH), 64);
  EXPECT_EQ(levelWidth(GL_TEXTURE_HEIGHT), 256);
  GLint s = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
  EXPECT_EQ(s, GL_REPEAT);
  ColorMaterial* square = textured(make("square.png", {"-size", "128x128", "xc:blue"}));
  ASSERT_EQ(KDS_IntUtil_Material_Define(1, square, nullptr, wrap, &isTextured, &enabled), 0);
  EXPECT_EQ(levelWidth(GL_TEXTURE_WIDTH), 128);
  EXPECT_EQ(levelWidth(GL_TEXTURE_HEIGHT), 128);
  CM_Destroy(&tall);
  CM_Destroy(&square);
}

TEST_F(KdsMaterial, FourColoursOnATexturedQuad) {
  if (convert_.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // Joins red and lime side by side, then blue and yellow, and sets the first pair above the
  // second. The result is 128 by 128, a size that needs no rescaling, so the colours stay exact.
  const std::string file =
      make("four.png", {"-size", "64x64", "xc:red", "xc:lime", "+append", "(", "-size", "64x64",
                        "xc:blue", "xc:yellow", "+append", ")", "-append"});
  ColorMaterial* m = textured(file);
  const int32_t wrap[2] = {0, 0};
  int32_t enabled = 0;
  // Without lighting the quad is plain white before texturing, so the picture's colours come
  // through unchanged.
  glDisable(GL_LIGHTING);
  ASSERT_EQ(KDS_IntUtil_Material_Define(2, m, nullptr, wrap, nullptr, &enabled), 0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  // Texture coordinate (0, 0) lies at the bottom left, so the picture appears upright only if its
  // last row is stored first.
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glFinish();
  const korvel_test::Picture p = korvel_test::ReadPicture(window_, KGL_BACK);
  EXPECT_EQ(p.at(50, 150), (Rgba{255, 0, 0, 255}));    // top left
  EXPECT_EQ(p.at(150, 150), (Rgba{0, 255, 0, 255}));   // top right
  EXPECT_EQ(p.at(50, 50), (Rgba{0, 0, 255, 255}));     // bottom left
  EXPECT_EQ(p.at(150, 50), (Rgba{255, 255, 0, 255}));  // bottom right
  CM_Destroy(&m);
}

TEST_F(KdsMaterial, MissingTextureFileLeavesTheMaterialUntextured) {
  const std::string file = dir_ + "/later.png";
  ColorMaterial* m = textured(file);
  const int32_t wrap[2] = {1, 1};
  // Both start with values that differ from the expected 0, to show that the call writes them.
  // Texturing is switched on beforehand for the same reason.
  int32_t isTextured = 7, enabled = 1;
  glEnable(GL_TEXTURE_2D);
  ASSERT_EQ(KDS_IntUtil_Material_Define(1, m, nullptr, wrap, &isTextured, &enabled), 0);
  EXPECT_EQ(isTextured, 0);
  EXPECT_EQ(enabled, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // A quad drawn now shows its plain colour.
  glDisable(GL_LIGHTING);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(0, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glFinish();
  // The quad fills the window, so all 40,000 pixels must have the plain colour.
  EXPECT_EQ(korvel_test::ReadPicture(window_, KGL_BACK).count({0, 255, 255, 255}), 200 * 200);
  // The name stays registered: once the file exists, the next definition
  // binds the registered texture without reading the file.
  KDS_TextureEntry* e = nullptr;
  ASSERT_EQ(KDS_Texture_Exist(1, file.c_str(), &e), 1);
  if (convert_.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  make("later.png", {"-size", "64x64", "xc:red"});
  ASSERT_EQ(KDS_IntUtil_Material_Define(1, m, nullptr, wrap, &isTextured, &enabled), 0);
  EXPECT_EQ(isTextured, 1);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), KDS_Texture_GetId(e));
  EXPECT_EQ(levelWidth(GL_TEXTURE_WIDTH), 0);  // never loaded
  CM_Destroy(&m);
}

// An entry belongs to a class, and lookups and listings see only the class asked for, but a name
// exists once across both classes.
TEST_F(KdsMaterial, RegistryClassesAndOrder) {
  ASSERT_EQ(KDS_Texture_Add(1, "b.png", 11), 0);
  ASSERT_EQ(KDS_Texture_Add(2, "a.png", 12), 0);
  ASSERT_EQ(KDS_Texture_Add(1, "c.png", 13), 0);
  ASSERT_EQ(KDS_Texture_Add(1, "a0.png", 14), 0);
  KDS_TextureEntry* e = nullptr;
  EXPECT_EQ(KDS_Texture_Exist(2, "b.png", &e), 0);
  EXPECT_EQ(KDS_Texture_Exist(1, nullptr, &e), 0);
  ASSERT_EQ(KDS_Texture_Exist(1, "b.png", &e), 1);
  EXPECT_EQ(KDS_Texture_GetId(e), 11u);
  // Adding a present name replaces its entry, class included.
  ASSERT_EQ(KDS_Texture_Add(2, "b.png", 21), 0);
  EXPECT_EQ(KDS_Texture_Exist(1, "b.png", &e), 0);
  ASSERT_EQ(KDS_Texture_Add(1, "b.png", 11), 0);
  std::string listed;
  // GetNext takes only the class, so the registry itself keeps the position between calls. Entries
  // come in order of name, not of adding: a0.png was added last but is listed first.
  for (KDS_TextureEntry* it = KDS_Texture_GetFirst(1); it != nullptr; it = KDS_Texture_GetNext(1)) {
    listed += std::string(KDS_Texture_GetFilename(it)) + " ";
  }
  EXPECT_EQ(listed, "a0.png b.png c.png ");
  // Ending class 2 must leave the entries of class 1 in place.
  ASSERT_EQ(KDS_Texture_End(2), 0);
  EXPECT_EQ(KDS_Texture_Exist(2, "a.png", &e), 0);
  ASSERT_NE(KDS_Texture_GetFirst(1), nullptr);
  EXPECT_STREQ(KDS_Texture_GetFilename(KDS_Texture_GetFirst(1)), "a0.png");
  EXPECT_EQ(KDS_Texture_GetFirst(2), nullptr);
  // Zero is also OpenGL's number for no texture.
  EXPECT_EQ(KDS_Texture_GetId(nullptr), 0u);
}

}  // namespace KORVEL_UNITY_ID
