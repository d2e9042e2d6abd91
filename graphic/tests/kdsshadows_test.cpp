// Shadows: the spot mode by the pixels of a floor lit by two cones, and
// shadow volumes of a unit square read back in feedback mode.
#include "graphic/kdsshadows.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdslight.h"
#include "graphic/kdsworkstmap.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Rgba;

class KdsShadows : public korvel_test::WorkstTest {
 protected:
  // Fields not set here stay zero. Ambient and specular therefore have only their alpha, and the
  // light's colour comes from the diffuse part alone, which lets the pixel test tell the two
  // lights apart by channel.
  static KDS_LightDef pointLight(float x, float r, float g) {
    KDS_LightDef d{};
    d.diffuse[0] = r;
    d.diffuse[1] = g;
    d.diffuse[3] = 1;
    d.ambient[3] = d.specular[3] = 1;
    d.type = KDS_LIGHT_POSITIONAL;
    d.frame = 1;
    d.position[0] = x;
    d.constantAttenuation = 1;
    return d;
  }
  // A failed ASSERT returns from this helper only; the calling test records the failure and runs
  // on.
  static void shadowLight(uint32_t i, float x, float y, float z, float dz, float range) {
    const KDS_ShadowLight s{{x, y, z}, {0, 0, dz}, 1.0f, range};
    ASSERT_EQ(KDS_Light_Set_Shadow_Light(i, &s), 0);
  }
};

// A lit white floor in the plane z = 100, facing -z.
void compileFloor(GLuint list) {
  glNewList(list, GL_COMPILE);
  // The push and pop are recorded in the list too, so calling it leaves the caller's lighting and
  // material state as it was.
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
  glEnable(GL_LIGHTING);
  const GLfloat white[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glBegin(GL_QUADS);
  // The normal points back towards the lights at z = 0, so their diffuse term on the floor is
  // positive.
  glNormal3f(0, 0, -1);
  glVertex3f(-100, -100, 100);
  glVertex3f(-100, 100, 100);
  glVertex3f(100, 100, 100);
  glVertex3f(100, -100, 100);
  glEnd();
  glPopAttrib();
  glEndList();
}

TEST_F(KdsShadows, SpotsLightTheFloorInsideTheirCones) {
  // The camera looks along +z at the floor from the lights' side.
  KglWindow* win = nullptr;
  KDS_Workst ws = open(KDS_WORKST_3D, 100, 100, &win);
  KDS_ViewData3D d = korvel_test::FrontView(60, 100, 100);
  d.viewRefPoint[2] = 100;
  d.viewPlaneNormal[2] = -1;
  d.projRefPoint[2] = 300;
  d.frontPlaneDist = 250;
  d.backPlaneDist = -250;
  KDS_View v = nullptr;
  ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
  ASSERT_EQ(KDS_Workst_View(ws, v), 0);
  // Each light stands where one of the shadow lights below is placed: light 8 with shadow light 0
  // at x = -20, light 16 with shadow light 1 at x = 20. The expected colours depend on these
  // pairs, so move both together.
  KDS_LightDef red = pointLight(-20, 1, 0), green = pointLight(20, 0, 1);
  ASSERT_EQ(KDS_Light_Define(8, &red), 0);
  ASSERT_EQ(KDS_Light_Define(16, &green), 0);
  // Cones along +z (the default light frame), 15 degrees: radius 26.8 on
  // the floor around (-20, 0) and (20, 0).
  shadowLight(0, -20, 0, 0, 1, 100);
  shadowLight(1, 20, 0, 0, 1, 100);
  uint32_t floor = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&floor), 0);
  compileFloor(floor);
  const KDS_Group g{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(floor)};
  ASSERT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &g), 0);
  ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(ws, KDS_SHADOW_SPOTS), 0);
  ASSERT_EQ(KDS_Workst_Update(ws), 0);
  const korvel_test::Picture p = front(win);
  // Points go through the workstation's own mapping, so the samples don't depend on how the view
  // turns the x axis. X counts rows from the top and the picture from the bottom, hence the
  // flipped y.
  auto at = [&](float x, float y) {
    const float world[3] = {x, y, 100};
    uint32_t px = 0, py = 0, pz = 0;
    EXPECT_EQ(KDS_Workst_Map_World_to_X(ws, world, &px, &py, &pz), 0);
    return p.at(static_cast<int>(px), 100 - static_cast<int>(py));
  };
  // Against the radius of 26.8, (-38, 0) is 18 from the first axis and 58 from the second, (0, 0)
  // is 20 from both, (38, 0) mirrors the first point, and (0, 40) is about 44.7 from both.
  const Rgba only0 = at(-38, 0), both = at(0, 0), only1 = at(38, 0), neither = at(0, 40);
  EXPECT_GT(only0[0], 60);
  EXPECT_EQ(only0[1], 0);
  EXPECT_GT(only1[1], 60);
  EXPECT_EQ(only1[0], 0);
  EXPECT_GT(both[0], 60);
  EXPECT_GT(both[1], 60);
  EXPECT_EQ(neither[0], neither[1]);  // no light colour: the ambient grey
  EXPECT_LT(neither[0], 40);
  // Starting from 1 shows that the call really stores the 0, which is the state expected after an
  // update.
  int32_t flag = 1;
  ASSERT_EQ(KDS_Workst_Get_Shadow_Update_Flag(ws, &flag), 0);
  EXPECT_EQ(flag, 0);
}

// Prepares what a volume computation needs: an active workstation, light 0, the square as a list,
// and an object id for the result. The tests call Init and DeInit themselves, because those calls
// are under test as well.
class KdsShadowVolume : public KdsShadows {
 protected:
  void SetUp() override {
    KdsShadows::SetUp();
    ws_ = open3D(200, 200, 1);
    // Light 0 100 above the square, looking down.
    shadowLight(0, 0, 0, 100, -1, 100);
    ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(ws_, 2), 0);
    ASSERT_EQ(KDS_IntUtil_Shadows_Update_Shadow_Lights(ws_), 0);
    // glNewList works on the current context, so the workstation is activated before the square is
    // compiled.
    ASSERT_EQ(KDS_IntUtil_Workst_Activeate(ws_), 0);
    ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&square_), 0);
    ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&volume_), 0);
    glNewList(square_, GL_COMPILE);
    // The corners run counterclockwise seen from +z, so the square's front faces the light, which
    // matters once face culling is on.
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, -0.5f, 0);
    glVertex3f(0.5f, -0.5f, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glVertex3f(-0.5f, 0.5f, 0);
    glEnd();
    glEndList();
  }
  // The vertices of a list in its own coordinates (within ±10000), read
  // back in feedback mode through an orthographic mapping.
  static std::vector<std::array<double, 3>> feedbackVertices(GLuint list) {
    const double L = 10000;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With this mapping x = 0.5 lands at window 1000.05 and z = 100 at depth 0.495. The formulas
    // at the end invert it: (1000.05 / 1000 - 1) * 10000 = 0.5 and -(2 * 0.495 - 1) * 10000 = 100.
    glOrtho(-L, L, -L, L, -L, L);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, 2000, 2000);
    std::vector<GLfloat> fb(100000);
    // The buffer has to be given before feedback mode is entered; OpenGL refuses the mode change
    // otherwise.
    glFeedbackBuffer(static_cast<GLsizei>(fb.size()), GL_3D, fb.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(list);
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed. In that case the loop below doesn't run and the result is empty, which
    // the callers check for.
    const GLint n = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    std::vector<std::array<double, 3>> out;
    // A polygon is a token, a vertex count and three values per vertex, so a quad takes 14. The
    // body advances i itself, by 2 and then by 3 per vertex.
    for (GLint i = 0; i < n;) {
      EXPECT_EQ(static_cast<GLint>(fb[i]), GL_POLYGON_TOKEN);
      const GLint count = static_cast<GLint>(fb[i + 1]);
      i += 2;
      for (GLint v = 0; v < count; ++v, i += 3) {
        out.push_back(
            {(fb[i] / 1000.0 - 1) * L, (fb[i + 1] / 1000.0 - 1) * L, -(2.0 * fb[i + 2] - 1) * L});
      }
    }
    return out;
  }
  KDS_Workst ws_ = nullptr;
  uint32_t square_ = 0, volume_ = 0;
};

TEST_F(KdsShadowVolume, SideQuadsReachOutTo5000AlongTheRays) {
  ASSERT_EQ(KDS_IntUtil_Shadows_Init_Shadow_Calculation(ws_, 0), 0);
  // A second Init for the same light is refused, and the first one stays in force for the
  // calculation that follows.
  EXPECT_EQ(KDS_IntUtil_Shadows_Init_Shadow_Calculation(ws_, 0), KDS_ERR_IS_INITIALIZED);
  ASSERT_EQ(KDS_IntUtil_Shadows_Calc_Shadow_Volume(0, static_cast<int32_t>(square_),
                                                   static_cast<int32_t>(volume_)),
            0);
  ASSERT_EQ(KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(0), 0);
  // In the light's frame (columns z, y, -x of the default axes) the square's
  // corners lie at (±0.5, ±0.5, 100); their rays end 5000 from the light.
  const auto vertices = feedbackVertices(volume_);
  // Four sides with one quad each make at least 16 vertices.
  ASSERT_GE(vertices.size(), 16u);
  // Distance from the light to each corner, sqrt(0.25 + 0.25 + 10000), about 100.0025. A vertex at
  // this distance is a corner of the square; any other must be a far end, at about (±25, ±25,
  // 4999.9).
  const double n = std::sqrt(0.5 + 100.0 * 100.0);
  int near = 0, far = 0;
  std::array<int, 4> farCorners{};
  for (const auto& v : vertices) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Bit 0 is set for positive x and bit 1 for positive y, so (25, -25) counts as corner 1. The
    // last check needs a far vertex at all four.
    const int corner = (v[0] > 0 ? 1 : 0) + (v[1] > 0 ? 2 : 0);
    if (std::fabs(len - n) < 0.05) {
      ++near;
      EXPECT_NEAR(std::fabs(v[0]), 0.5, 0.01);
      EXPECT_NEAR(std::fabs(v[1]), 0.5, 0.01);
      EXPECT_NEAR(v[2], 100, 0.01);
    } else {
      ++far;
      EXPECT_NEAR(len, 5000, 0.5);
      EXPECT_NEAR(std::fabs(v[0]), 0.5 * 5000 / n, 0.5);
      EXPECT_NEAR(std::fabs(v[1]), 0.5 * 5000 / n, 0.5);
      EXPECT_NEAR(v[2], 100 * 5000 / n, 0.5);
      ++farCorners[corner];
    }
  }
  EXPECT_EQ(near, far);
  for (int c : farCorners) EXPECT_GT(c, 0);
}

TEST_F(KdsShadowVolume, FullFeedbackGrowsAndBadInputIsRefused) {
  ASSERT_EQ(KDS_IntUtil_Shadows_Init_Shadow_Calculation(ws_, 0), 0);
  // The square's own feedback size under the light's matrices.
  std::vector<GLfloat> fb(1000);
  // Init has left the light's matrices in place, so this measures what the square itself writes,
  // with culling on.
  glFeedbackBuffer(1000, GL_3D, fb.data());
  glRenderMode(GL_FEEDBACK);
  glEnable(GL_CULL_FACE);
  glCallList(square_);
  glDisable(GL_CULL_FACE);
  const GLint exact = glRenderMode(GL_RENDER);
  ASSERT_GT(exact, 10);
  ASSERT_EQ(KDS_IntUtil_Shadows_SetFeedbackSize(exact), 0);
  ASSERT_EQ(KDS_IntUtil_Shadows_Calc_Shadow_Volume(0, static_cast<int32_t>(square_),
                                                   static_cast<int32_t>(volume_)),
            0);
  // The buffer had exactly the size the square needs, and it still grew by half: a buffer filled
  // to its last value counts as full. If exact is 14, the new size is 21.
  EXPECT_EQ(KDS_IntUtil_Shadows_FeedbackSize(), exact + exact / 2);
  EXPECT_FALSE(feedbackVertices(volume_).empty());
  // A polygon of two vertices ends the computation with 19.
  const float twoVertices[] = {static_cast<float>(GL_POLYGON_TOKEN), 2, 1, 1, 0.5f, 2, 2, 0.5f};
  EXPECT_EQ(
      KDS_IntUtil_Shadows_Volume_From_Feedback(0, twoVertices, 8, static_cast<int32_t>(volume_)),
      KDS_ERR_GRAPHIC_EVALUATE);
  // Light 2 is out of range, whereas light 1 is valid but not set up, so the DeInit calls below
  // give different errors for the two.
  EXPECT_EQ(KDS_IntUtil_Shadows_Calc_Shadow_Volume(2, 1, 1), KDS_ERR_INVALID_DATA);
  EXPECT_EQ(KDS_IntUtil_Shadows_Calc_Shadow_Volume(0, -1, 1), KDS_ERR_INVALID_DATA);
  ASSERT_EQ(KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(0), 0);
  // Deinitialising a light that is not set up: 8.
  EXPECT_EQ(KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(0), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(1), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(2), KDS_ERR_INVALID_DATA);
  double eye[3];
  ASSERT_EQ(KDS_IntUtil_Shadows_Get_Eye_Pos(ws_, eye), 0);
  EXPECT_NEAR(eye[2], 100, 1e-4);  // the projection reference point of the front view
}

}  // namespace KORVEL_UNITY_ID
