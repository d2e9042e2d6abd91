// Lights: definitions, switch lists and what a render pass sees after
// calling them, read back from OpenGL.
#include "graphic/kdslight.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

// Defines lights, switches them on, calls the switch list of a frame and reads the resulting state
// back from OpenGL. A record made by light() goes through define() under a mask with one bit per
// light, KDS_Light_Set_OnOff puts the light into its frame's list, and freshFrame() calls that
// list from a known state. The window is set up before KDS_Init and torn down after KDS_End, so it
// is there for as long as the lights are.
class KdsLight : public korvel_test::GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    EXPECT_EQ(KDS_End(), 0);
    GlWindowTest::TearDown();
  }
};

// The tag goes into a different channel of each colour (ambient red, diffuse green, specular
// blue), so mixed-up colours show. It also sets the x position: 0.25 gives 2.5. The spot values
// are filled in for every type.
KDS_LightDef light(int32_t type, int32_t frame, float tag) {
  KDS_LightDef d{};
  d.ambient[0] = tag;
  d.ambient[3] = 1;
  d.diffuse[1] = tag;
  d.diffuse[3] = 1;
  d.specular[2] = tag;
  d.specular[3] = 1;
  d.type = type;
  d.frame = frame;
  d.position[0] = 10 * tag;
  d.position[1] = 2;
  d.position[2] = 3;
  d.spotDirection[2] = -1;
  d.spotExponent = 5;
  d.spotCutoff = 30;
  d.constantAttenuation = 1;
  d.linearAttenuation = 0.25f;
  d.quadraticAttenuation = 0.125f;
  return d;
}

// Takes the record by value so that a temporary from light() can be passed on by address.
int32_t define(uint32_t mask, KDS_LightDef d) { return KDS_Light_Define(mask, &d); }

// Resets the fixed-function lights to OpenGL's defaults, then calls a list.
void freshFrame(int32_t list) {
  // OpenGL transforms a light position by the modelview matrix current when it is set; with the
  // identity, the value read back is the one defined.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // With the enable bits cleared, a light found on afterwards was enabled by the list.
  for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
  KDS_IntUtil_Light_CallObject(list);
}

// Parameters with a single value, such as the cutoff, fill only element 0; the rest stay 0.
std::array<float, 4> lightValue(int i, GLenum what) {
  std::array<float, 4> v{};
  glGetLightfv(GL_LIGHT0 + i, what, v.data());
  return v;
}

TEST_F(KdsLight, SwitchListsEnableExactlyTheDefinedLightsOfTheirFrame) {
  ASSERT_EQ(define(1u << 0, light(KDS_LIGHT_DIRECTIONAL, 0, 0.5f)), 0);
  ASSERT_EQ(define(1u << 2, light(KDS_LIGHT_SPOT, 1, 0.25f)), 0);
  ASSERT_EQ(define(1u << 5, light(KDS_LIGHT_POSITIONAL, 1, 0.75f)), 0);
  // Bits 0, 2 and 5: 1 + 4 + 32 = 0x25.
  EXPECT_EQ(KDS_IntUtil_Light_GetDefMask(), 0x25u);
  const KDS_LightModel model{{0.1f, 0.2f, 0.3f, 1}, 1, 0};
  ASSERT_EQ(KDS_Light_DefineModel(&model), 0);

  // Nothing switched on: calling a list does nothing.
  freshFrame(1);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i));

  // The second argument is 0 for on and 1 for off.
  ASSERT_EQ(KDS_Light_Set_OnOff(0x25u, 0), 0);
  freshFrame(0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), i == 0) << i;
  EXPECT_FLOAT_EQ(lightValue(0, GL_AMBIENT)[0], 0.5f);
  // x is 10 * 0.5. The fourth component 0 marks a directional light in OpenGL; the spot below
  // reads back 1 there.
  EXPECT_EQ(lightValue(0, GL_POSITION), (std::array<float, 4>{5, 2, 3, 0}));
  float ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[2], 0.3f);
  GLint local = 0;
  glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
  EXPECT_EQ(local, 1);

  freshFrame(1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), i == 2 || i == 5) << i;
  EXPECT_FLOAT_EQ(lightValue(2, GL_DIFFUSE)[1], 0.25f);
  EXPECT_EQ(lightValue(2, GL_POSITION), (std::array<float, 4>{2.5f, 2, 3, 1}));
  EXPECT_FLOAT_EQ(lightValue(2, GL_SPOT_CUTOFF)[0], 30);
  EXPECT_FLOAT_EQ(lightValue(2, GL_SPOT_EXPONENT)[0], 5);
  EXPECT_FLOAT_EQ(lightValue(2, GL_LINEAR_ATTENUATION)[0], 0.25f);
  EXPECT_FLOAT_EQ(lightValue(5, GL_SPECULAR)[2], 0.75f);
  EXPECT_FLOAT_EQ(lightValue(5, GL_QUADRATIC_ATTENUATION)[0], 0.125f);
  EXPECT_FLOAT_EQ(lightValue(5, GL_SPOT_CUTOFF)[0], 180);  // not a spot: OpenGL's default

  // Switching one off disables it in its frame's list; the others stay.
  ASSERT_EQ(KDS_Light_Set_OnOff(1u << 5, 1), 0);
  // Enabled by hand, and the list called without freshFrame, so only the list itself can have
  // turned light 5 off.
  glEnable(GL_LIGHT5);
  KDS_IntUtil_Light_CallObject(1);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT5));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  // With lighting off the workstation disables every switched-on light.
  glEnable(GL_LIGHT0);
  KDS_IntUtil_Light_AllLightsOff();
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;

  // A redefinition takes effect at the next call of the switch list.
  ASSERT_EQ(define(1u << 0, light(KDS_LIGHT_DIRECTIONAL, 0, 0.125f)), 0);
  freshFrame(0);
  // No new KDS_Light_Set_OnOff was needed: the light stayed switched on.
  EXPECT_FLOAT_EQ(lightValue(0, GL_AMBIENT)[0], 0.125f);
}

TEST_F(KdsLight, UndefinedLightsAndColourOnlyTypes) {
  // Switched on but never defined: enabled with OpenGL's defaults.
  ASSERT_EQ(define(1u << 1, light(KDS_LIGHT_DIRECTIONAL, 0, 0.5f)), 0);
  // Switching accepts several lights in one mask, whereas a definition takes exactly one.
  ASSERT_EQ(KDS_Light_Set_OnOff((1u << 1) | (1u << 3), 0), 0);
  freshFrame(0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
  EXPECT_EQ(lightValue(3, GL_DIFFUSE), (std::array<float, 4>{0, 0, 0, 1}));
  KDS_LightDef out{};
  // Being switched on does not make a light defined.
  EXPECT_EQ(KDS_Light_Get_Definition(1u << 3, &out), KDS_ERR_INVALID_LIGHT);
  EXPECT_EQ(KDS_Light_Get_Definition(1u << 1, nullptr), KDS_NULL_POINTER_ASSIGNED);
  ASSERT_EQ(KDS_Light_Get_Definition(1u << 1, &out), 0);
  EXPECT_FLOAT_EQ(out.ambient[0], 0.5f);

  // Type 3: colours only, the frame stays (frame 0 here, though the record says 1).
  ASSERT_EQ(define(1u << 3, light(3, 1, 0.25f)), 0);
  ASSERT_EQ(KDS_Light_Set_OnOff(1u << 3, 0), 0);
  freshFrame(1);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
  freshFrame(0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
  EXPECT_FLOAT_EQ(lightValue(3, GL_DIFFUSE)[1], 0.25f);

  // No bit, two bits (3 and 0x81) and a bit beyond the eight lights are all refused.
  for (uint32_t bad : {0u, 3u, 0x100u, 0x81u}) {
    EXPECT_EQ(KDS_Light_Define(bad, &out), KDS_ERR_INVALID_LIGHT) << bad;
    EXPECT_EQ(KDS_Light_Get_Definition(bad, &out), KDS_ERR_INVALID_LIGHT) << bad;
  }
  // Bits 1 and 3: the colour-only definition counts, and the refused masks left no trace.
  EXPECT_EQ(KDS_IntUtil_Light_GetDefMask(), 0x0Au);
}

TEST_F(KdsLight, ShadowLightsCountEveryUpdate) {
  KDS_ShadowLight s{};
  int32_t counter = 0;
  ASSERT_EQ(KDS_Light_Get_Shadow_Light(1, &s), 0);
  EXPECT_EQ(s.direction[0], -1);
  EXPECT_EQ(s.coneScale, 1.0f);
  EXPECT_EQ(s.range, 2500.0f);
  ASSERT_EQ(KDS_Light_Get_Shadow_Upd_Counter(0, &counter), 0);
  // The counter starts at -1, so the two updates below bring it to 1, even though the second sets
  // the same values again.
  EXPECT_EQ(counter, -1);
  s.range = 100;
  ASSERT_EQ(KDS_Light_Set_Shadow_Light(0, &s), 0);
  ASSERT_EQ(KDS_Light_Set_Shadow_Light(0, &s), 0);
  ASSERT_EQ(KDS_Light_Get_Shadow_Upd_Counter(0, &counter), 0);
  EXPECT_EQ(counter, 1);
  KDS_ShadowLight back{};
  ASSERT_EQ(KDS_Light_Get_Shadow_Light(0, &back), 0);
  EXPECT_EQ(back.range, 100);
  // Only 0 and 1 are valid shadow lights.
  EXPECT_EQ(KDS_Light_Set_Shadow_Light(2, &s), KDS_ERR_INVALID_ENUM);
  EXPECT_EQ(KDS_Light_Set_Shadow_Light(0, nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Light_Get_Shadow_Upd_Counter(2, &counter), KDS_ERR_INVALID_ENUM);
  EXPECT_EQ(KDS_Light_Get_Shadow_Light(0, nullptr), KDS_NULL_POINTER_ASSIGNED);
  // Before the display starts the lights answer 8.
  EXPECT_EQ(KDS_End(), 0);
  EXPECT_EQ(KDS_Light_Set_OnOff(1, 0), KDS_ERR_NOT_INITIALIZED);
  KDS_LightDef out{};
  EXPECT_EQ(KDS_Light_Define(1, &out), KDS_ERR_NOT_INITIALIZED);
  // TearDown calls KDS_End once more and expects 0, so the test has to leave things started.
  ASSERT_EQ(KDS_Init(0), 0);
}

}  // namespace KORVEL_UNITY_ID
