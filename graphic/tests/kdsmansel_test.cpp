// Manikin colours, highlighting and the manikin's side of picking, on the
// standard Man: conversions, highlight state and colours (in feedback mode
// and by the pixels of a shaded picture), names and pick indices, and the
// interpretation of name stacks.
#include "graphic/kdsmansel.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/korvelpartnames.h"
#include "base/str.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin_detail.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/tests/workst_fixture.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_names.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "platform/gl/kgl.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Picture;
using korvel_test::Rgba;

// These conversions are plain functions, so the test needs neither a window nor a manikin. Each
// row is checked forwards, from selection type to part number and to kernel kind, and then
// backwards, from part number to selection type.
TEST(KdsManikinSelection, ConversionsAndElementNames) {
  // Part 15 stands in two roles here: it belongs to selection type 12, and it is also the answer
  // for a type outside the table, such as 13 or -1.
  struct Row {
    int32_t selType, part, kind;
  } rows[] = {
      {5, 0, MPM_SKELETON},
      {6, 1, MPM_ELEMENT_NORMAL},
      {7, 5, MPM_SURFACE},
      {2, 3, MPM_JOINT},
      {3, 2, MPM_BODYPOINT},
      {4, 4, MPM_SKINPOINT},
      {1, 6, MPM_ACTIVE_SKINPOINT},
      {0, 7, MPM_SKINPOINT},
      {11, 8, MPM_NO_MAN_PART},
      {10, 12, MPM_NO_MAN_PART},
      {9, 11, MPM_NO_MAN_PART},
      {8, 9, MPM_NO_MAN_PART},
      {14, 13, MPM_NO_MAN_PART},
      {12, 15, MPM_ELEMENT},
      // Not in the table.
      {13, 15, MPM_NO_MAN_PART},
      {-1, 15, MPM_NO_MAN_PART},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.selType);
    EXPECT_EQ(KDS_Manikin_SelectToAuswType(r.selType), r.part);
    EXPECT_EQ(KDS_Manikin_SelectToManPartMode(r.selType), r.kind);
    // Types 13 and -1 are left out of the way back: both give part 15, and part 15 leads to type
    // 12, so the round trip can't return to them.
    if (r.selType >= 0 && r.selType != 13) {
      EXPECT_EQ(KDS_IntUtil_Manikin_PartToSelect(r.part), r.selType);
    }
  }
  // Pins the number itself, because the rows above compare with the constant and would still pass
  // if its value changed.
  EXPECT_EQ(KDS_Manikin_SelectToManPartMode(13), 20070);
  // Parts 10 and 14 share the answer 15, which is no selection type in the rows above, so a part
  // number can't be recovered from it.
  EXPECT_EQ(KDS_IntUtil_Manikin_PartToSelect(10), 15);  // the contour plot
  EXPECT_EQ(KDS_IntUtil_Manikin_PartToSelect(14), 15);

  // Masks: coordinate systems alone select nothing.
  struct Valid {
    // The coordinate system bit 0x200 counts only beside another bit: 0x200 refuses type 8, while
    // 0x201 accepts it and also accepts type 2 through bit 0x1. Types 12 and 13 are refused even
    // with nearly all bits set.
    int32_t mask, selType, want;
  } valid[] = {{0x200, 8, 0},  {0x201, 8, 1},   {0x201, 2, 1},   {0x1, 3, 0},     {0x2, 3, 1},
               {0x100, 11, 1}, {0x2000, 14, 1}, {0x1000, 14, 0}, {0x2DFF, 12, 0}, {0xFFFF, 13, 0}};
  for (const Valid& v : valid) {
    SCOPED_TRACE(testing::Message() << v.mask << " " << v.selType);
    KDS_ManikinSelection s{};
    s.selType = v.selType;
    EXPECT_EQ(KDS_IntUtil_Manikin_SelectValid(v.mask, &s), v.want);
  }
  // The same rule holds in the part bits: 0x200 alone gives none at all. The 13 bits set in 0x2FFF
  // become the 13 consecutive bits 16 to 28.
  EXPECT_EQ(KDS_IntUtil_Manikin_MaskToPartBits(0x200), 0);
  EXPECT_EQ(KDS_IntUtil_Manikin_MaskToPartBits(0x2FFF), 0x1FFF0000);

  // The lookup goes by leading characters: HARX still finds 12 and KO is enough for 29, while K,
  // HA and the empty name are too short and give -1.
  struct Name {
    const char* name;
    int32_t number;
  } names[] = {{"KOPF", 29}, {"KO", 29},   {"K", -1},  {"HAR", 12},  {"HARX", 12}, {"HA", -1},
               {"DG3L", 25}, {"KG3L", 62}, {"STE", 0}, {"FG1R", -1}, {"", -1}};
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(KDS_IntUtil_Manikin_ElementNumber(n.name), n.number);
    // The named entries agree with the generic part names.
    if (n.number >= 0) {
      // With start position 0, rfind can match only at the very beginning, so this asks whether
      // the tried name starts with the generic one. KO therefore passes only if the generic name
      // of 29 is no longer than KO.
      EXPECT_EQ(std::string(n.name).rfind(getGenericPartNameByID(n.number), 0), 0u);
    }
  }
  EXPECT_EQ(KDS_IntUtil_Manikin_ElementNumber(nullptr), -1);
}

// Holds one kernel manikin for the whole test and one display record, which the first open()
// creates. A test must therefore call open() before it uses rec_. Failed ASSERTs in SetUp skip the
// test body, but TearDown still runs.
class KdsManSelTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    ASSERT_EQ(KDS_Init(0), KDS_OK);
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }
  void TearDown() override {
    // The record is still null if SetUp failed or the test ended before open() had created it.
    if (rec_ != nullptr) {
      EXPECT_EQ(KDS_Manikin_Delete(&rec_), KDS_OK);
    }
    EXPECT_EQ(KDS_End(), KDS_OK);
    // Tests leave their workstations open on these windows, so the windows are destroyed last,
    // after the record is deleted and KDS_End has run.
    for (KglWindow* w : windows_) kglDestroyWindow(w);
  }
  // A 3D workstation with a parallel view from the front (+x), z up, the
  // window `height` mm high centred on (0, cy, cz); the record displayed.
  KDS_Workst open(int w, int h, float height, float cy, float cz, KglWindow** winOut = nullptr) {
    KglWindow* win = kglCreateWindow(w, h);
    // EXPECT is used throughout because gtest's ASSERT macros return without a value and so can't
    // stand in a function that returns one. A failure is recorded and the function carries on.
    EXPECT_NE(win, nullptr);
    // Noted at once, so that TearDown destroys the window whatever happens in the rest of the
    // function.
    windows_.push_back(win);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    KDS_Workst ws = nullptr;
    EXPECT_EQ(KDS_Workst_Open(win, &attr, &ws), KDS_OK);
    KDS_ViewData3D d = korvel_test::ManikinFrontView(w, h, height, cy, cz);
    KDS_View v = nullptr;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    EXPECT_EQ(KDS_Workst_View(ws, v), KDS_OK);
    // The record is made once per test; a second call would display the same record on a further
    // workstation.
    if (rec_ == nullptr) {
      EXPECT_EQ(KDS_Manikin_Create(man_, &rec_), KDS_OK);
    }
    EXPECT_EQ(KDS_Manikin_Display(rec_, ws), KDS_OK);
    if (winOut != nullptr) *winOut = win;
    return ws;
  }
  // The colours of the vertices the record draws (lines and points only).
  std::vector<std::array<float, 3>> drawnColours(KDS_Workst ws) {
    EXPECT_EQ(KDS_Workst_Update(ws), KDS_OK);
    EXPECT_EQ(KDS_IntUtil_Workst_Activeate(ws), KDS_OK);
    // Both matrices start from identity, so nothing left over from the update can enter the view
    // that CallView sets up.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_EQ(KDS_IntUtil_Workst_CallView(ws), KDS_OK);
    // Room for 1,048,576 values. A line takes 15 of them, one token and two vertices of seven, so
    // about 69,900 lines fit.
    std::vector<GLfloat> buffer(1 << 20);
    // OpenGL requires the buffer to be given before feedback mode is entered. GL_3D_COLOR fixes
    // the vertex layout that the parser below depends on.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glInitNames();
    glPushName(0);
    EXPECT_EQ(KDS_IntUtil_Manikin_Draw(rec_, ws, 0), KDS_OK);
    // Leaving feedback mode returns the number of values written, not of vertices. It is negative
    // if the buffer overflowed; the check then fails, the loop doesn't run and the result is
    // empty.
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0);
    std::vector<std::array<float, 3>> out;
    // Tokens: points 1 vertex, lines 2, polygons a count; a vertex is
    // x, y, z, r, g, b, a.
    auto vertex = [&](GLint& i) {
      // Keeps red, green and blue at offsets 3 to 5 and drops alpha. The index is taken by
      // reference, so each call moves the parser on to the next vertex.
      out.push_back({buffer[i + 3], buffer[i + 4], buffer[i + 5]});
      i += 7;
    };
    for (GLint i = 0; i < n;) {
      const GLint token = static_cast<GLint>(buffer[i++]);
      if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
          token == GL_COPY_PIXEL_TOKEN) {
        vertex(i);
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        vertex(i);
        vertex(i);
      } else if (token == GL_POLYGON_TOKEN) {
        // The vertex count follows the token as a value of its own: a triangle takes 2 + 3 * 7 =
        // 23 values.
        const GLint c = static_cast<GLint>(buffer[i++]);
        for (GLint k = 0; k < c; ++k) vertex(i);
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        // A pass-through token carries one value, which has to be skipped to stay in step.
        ++i;
      } else {
        // The length of an unknown token's data isn't known, so the parser can't find the next
        // token and stops.
        ADD_FAILURE() << "feedback token " << token;
        break;
      }
    }
    return out;
  }

  long man_ = 0;
  // Null until the first open(); the fixture owns it and TearDown deletes it.
  KDS_Manikin rec_ = nullptr;
  std::vector<KglWindow*> windows_;
};

// Compares each channel within 0.01, which absorbs rounding but still keeps the colours used here
// apart, for instance 0.8 from 1.
bool Near(const std::array<float, 3>& c, float r, float g, float b) {
  return std::fabs(c[0] - r) < 0.01f && std::fabs(c[1] - g) < 0.01f && std::fabs(c[2] - b) < 0.01f;
}

// Counts coloured vertices instead of reading pixels. In the highlight calls 0 means on and 1
// means off, and GetHighLightMode answers in the same way: 0 for a highlighted joint, 1 for a
// plain one.
TEST_F(KdsManSelTest, TotalHighlightThenOneJoint) {
  KDS_Workst ws = open(200, 200, 2000, 0, 900);
  ASSERT_EQ(KDS_Manikin_SetShadeMode(rec_, ws, KDS_MANIKIN_WIRE), KDS_OK);
  ASSERT_EQ(KDS_Manikin_ShowPart(rec_, KDS_MANIKIN_JOINT_POINTS, 0), KDS_OK);
  // The skin as a part can't be highlighted by index: both the setter and the getter refuse it.
  EXPECT_EQ(KDS_Manikin_HighLight(rec_, KDS_MANIKIN_SKIN, 0, 0), KDS_ERR_INVALID_TYPE);
  int32_t mode = -1;
  EXPECT_EQ(KDS_Manikin_GetHighLightMode(rec_, KDS_MANIKIN_SKIN, 0, &mode), KDS_ERR_INVALID_TYPE);

  // Everything in the part colour (joints yellow) at first.
  const auto plain = drawnColours(ws);
  ASSERT_FALSE(plain.empty());
  // Demanding yellow for each vertex also shows that nothing but the joints is drawn, which the
  // counts below rely on.
  for (const auto& c : plain) ASSERT_TRUE(Near(c, 1, 1, 0));

  KDS_DispManBpJointInfo* bps = nullptr;
  ASSERT_EQ(KDS_DispMan_GetBpJointInfo(rec_->dispMan, &bps), KDS_OK);
  std::vector<int32_t> joints;
  // A joint's index is its place in the combined list of body points and joints, so the indices
  // can have gaps and must be collected.
  for (int32_t i = 0; i < bps->count; ++i)
    if (bps->isJoint[i]) joints.push_back(i);
  ASSERT_GE(joints.size(), 3u);
  // Every joint is expected to draw the same number of vertices, and the next check catches a
  // remainder. With 30 joints, 600 vertices give 20 each, while 610 would also give 20 but fail,
  // since 20 * 30 is 600.
  const size_t perJoint = plain.size() / joints.size();
  ASSERT_EQ(plain.size(), perJoint * joints.size());

  // The whole manikin highlighted, one joint taken out of it (highlighting
  // it again would change nothing).
  ASSERT_EQ(KDS_Manikin_HighLightTotal(rec_, 0), KDS_OK);
  ASSERT_EQ(KDS_Manikin_HighLight(rec_, KDS_MANIKIN_JOINT_POINTS, joints[1], 0), KDS_OK);
  ASSERT_EQ(KDS_Manikin_GetHighLightMode(rec_, KDS_MANIKIN_JOINT_POINTS, joints[1], &mode), KDS_OK);
  EXPECT_EQ(mode, 0);
  // Taking one joint out must leave the others highlighted, which the query for joints[0] below
  // confirms.
  ASSERT_EQ(KDS_Manikin_HighLight(rec_, KDS_MANIKIN_JOINT_POINTS, joints[1], 1), KDS_OK);
  ASSERT_EQ(KDS_Manikin_GetHighLightMode(rec_, KDS_MANIKIN_JOINT_POINTS, joints[1], &mode), KDS_OK);
  EXPECT_EQ(mode, 1);
  ASSERT_EQ(KDS_Manikin_GetHighLightMode(rec_, KDS_MANIKIN_JOINT_POINTS, joints[0], &mode), KDS_OK);
  EXPECT_EQ(mode, 0);
  const auto lit = drawnColours(ws);
  // Highlighting may change colours but not geometry; otherwise the counts by colour would mean
  // nothing.
  ASSERT_EQ(lit.size(), plain.size());
  const auto yellow =
      std::count_if(lit.begin(), lit.end(), [](auto& c) { return Near(c, 1, 1, 0); });
  // This is the highlight colour in force before any other has been set.
  const auto red =
      std::count_if(lit.begin(), lit.end(), [](auto& c) { return Near(c, 0.8f, 0.2f, 0.2f); });
  EXPECT_EQ(static_cast<size_t>(yellow), perJoint);
  EXPECT_EQ(static_cast<size_t>(red), lit.size() - perJoint);

  // The joint highlighted again; then the total highlight removed.
  ASSERT_EQ(KDS_Manikin_HighLight(rec_, KDS_MANIKIN_JOINT_POINTS, joints[1], 0), KDS_OK);
  ASSERT_EQ(KDS_Manikin_GetHighLightMode(rec_, KDS_MANIKIN_JOINT_POINTS, joints[1], &mode), KDS_OK);
  EXPECT_EQ(mode, 0);
  // Removing the total highlight also clears a joint that was highlighted singly just before, so
  // no red may remain.
  ASSERT_EQ(KDS_Manikin_HighLightTotal(rec_, 1), KDS_OK);
  ASSERT_EQ(KDS_Manikin_GetHighLightMode(rec_, KDS_MANIKIN_JOINT_POINTS, joints[1], &mode), KDS_OK);
  EXPECT_EQ(mode, 1);
  for (const auto& c : drawnColours(ws)) ASSERT_TRUE(Near(c, 1, 1, 0));

  // A changed highlight colour and a part colour are used from the next
  // rebuild on.
  ColorMaterial* green = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0, 1, 0, &green), 0);
  // The highlight colour takes no record argument, unlike the part colour set below.
  ASSERT_EQ(KDS_Manikin_HighLightColourMaterial(green), KDS_OK);
  // Only this joint is lit after the total highlight was removed, so one joint's share must be
  // green and the rest blue: the highlight colour wins over the part colour.
  ASSERT_EQ(KDS_Manikin_HighLight(rec_, KDS_MANIKIN_JOINT_POINTS, joints[2], 0), KDS_OK);
  ColorMaterial* blue = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0, 0, 1, &blue), 0);
  ASSERT_EQ(KDS_Manikin_ColourMaterial(rec_, KDS_MANIKIN_JOINT_POINTS, blue), KDS_OK);
  ASSERT_EQ(KDS_Manikin_Update(rec_), KDS_OK);
  const auto coloured = drawnColours(ws);
  EXPECT_EQ(static_cast<size_t>(std::count_if(coloured.begin(), coloured.end(),
                                              [](auto& c) { return Near(c, 0, 1, 0); })),
            perJoint);
  EXPECT_EQ(static_cast<size_t>(std::count_if(coloured.begin(), coloured.end(),
                                              [](auto& c) { return Near(c, 0, 0, 1); })),
            coloured.size() - perJoint);
  const ColorMaterial* got = nullptr;
  ASSERT_EQ(KDS_Manikin_GetColourMaterial(rec_, KDS_MANIKIN_JOINT_POINTS, &got), KDS_OK);
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got, blue);  // the record keeps its own copy
  // A null material removes the part's own colour. The getter then has to overwrite the non-null
  // pointer left in got.
  ASSERT_EQ(KDS_Manikin_ColourMaterial(rec_, KDS_MANIKIN_JOINT_POINTS, nullptr), KDS_OK);
  ASSERT_EQ(KDS_Manikin_GetColourMaterial(rec_, KDS_MANIKIN_JOINT_POINTS, &got), KDS_OK);
  EXPECT_EQ(got, nullptr);
  // The skin takes no part colour through this call, whereas the collision objects do. Part 14 is
  // refused by the getter.
  EXPECT_EQ(KDS_Manikin_ColourMaterial(rec_, KDS_MANIKIN_SKIN, blue), KDS_ERR_INVALID_ENUM);
  EXPECT_EQ(KDS_Manikin_ColourMaterial(rec_, KDS_MANIKIN_COLL_OBJECTS, blue), KDS_OK);
  EXPECT_EQ(KDS_Manikin_GetColourMaterial(rec_, 14, &got), KDS_ERR_INVALID_ENUM);
  CM_Destroy(&green);
  CM_Destroy(&blue);
}

// The list is worked through in order and stops at the first unknown name. HAR (12) stays
// highlighted, since nothing is rolled back, and HAL (22) is not reached.
TEST_F(KdsManSelTest, ElementsByNameStopAtAnUnknownOne) {
  open(100, 100, 2000, 0, 900);
  // Writable arrays, because the name list holds pointers to non-const char.
  char har[] = "HAR", xyz[] = "XYZ", hal[] = "HAL";
  char* list[] = {har, xyz, hal};
  const tNameList names{3, list};
  EXPECT_EQ(KDS_Manikin_HighLightElements(rec_, &names, 0), KDS_ERR_INVALID_CASE);
  EXPECT_EQ(rec_->elementFlags->flags[12], 1);
  EXPECT_EQ(rec_->elementFlags->flags[22], 0);
  EXPECT_EQ(KDS_Manikin_HighLightElements(rec_, nullptr, 0), KDS_NULL_POINTER_ASSIGNED);
  int dummy = 0;
  // Points to an int instead of a manikin record; the call must report this as an error, not use
  // it as a record.
  KDS_Manikin stale = reinterpret_cast<KDS_Manikin>(&dummy);
  EXPECT_EQ(KDS_Manikin_HighLightElements(stale, &names, 0), KDS_ERR_INVALID_ID);
}

// The window position of a world point under the workstation's view.
void Project(KDS_Workst ws, const double* p, double* col, double* row) {
  ASSERT_EQ(KDS_IntUtil_Workst_Activeate(ws), KDS_OK);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ASSERT_EQ(KDS_IntUtil_Workst_CallView(ws), KDS_OK);
  GLdouble mv[16], pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  double z = 0;
  gluProject(p[0], p[1], p[2], mv, pr, vp, col, row, &z);
}

// Compares the glowing pixels with the projected box of the hand's triangles: none may lie outside
// it, and enough must lie inside.
TEST_F(KdsManSelTest, HighlightedHandByItsPixels) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open(300, 400, 2000, 0, 900, &win);
  // An emitting highlight colour: its pixels are exact whatever the light.
  const tFullMaterial glow{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}};
  ColorMaterial* green = nullptr;
  ASSERT_EQ(CM_CreateFromFullMaterial(&glow, &green), 0);
  ASSERT_EQ(KDS_Manikin_HighLightColourMaterial(green), KDS_OK);
  // Destroyed before anything is drawn with it, so the highlight must work from a copy of its own.
  CM_Destroy(&green);
  const Rgba kGlow{0, 255, 0, 255};
  ASSERT_EQ(KDS_Workst_Update(ws), KDS_OK);
  // No pixel has this colour beforehand, so those counted later come from the highlight.
  EXPECT_EQ(korvel_test::ReadPicture(win, KGL_FRONT).count(kGlow), 0);

  char har[] = "HAR";
  char* list[] = {har};
  const tNameList names{1, list};
  ASSERT_EQ(KDS_Manikin_HighLightElements(rec_, &names, 0), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws), KDS_OK);
  const Picture lit = korvel_test::ReadPicture(win, KGL_FRONT);

  // The window box of the right hand's triangles.
  const tTriangleList* t = rec_->currentSkin->triangles;
  ASSERT_NE(t, nullptr);
  // Starts as an inverted box, so the first vertex sets all four bounds.
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  int handTriangles = 0;
  for (long i = 0; i < t->numOfTriangles; ++i) {
    // Part 12 is the number that the name HAR stands for.
    if (t->triangles[i].partId != 12) continue;
    ++handTriangles;
    for (const tShadingPointWithNormale* v : t->triangles[i].vertices) {
      const double p[3] = {v->x, v->y, v->z};
      double c = 0, r = 0;
      Project(ws, p, &c, &r);
      lo[0] = std::min(lo[0], c), lo[1] = std::min(lo[1], r);
      hi[0] = std::max(hi[0], c), hi[1] = std::max(hi[1], r);
    }
  }
  ASSERT_GT(handTriangles, 0);
  int inside = 0, outside = 0;
  for (int y = 0; y < lit.height; ++y) {
    for (int x = 0; x < lit.width; ++x) {
      if (lit.at(x, y) != kGlow) continue;
      // One pixel of margin on each side allows for rounding between the exact vertex positions
      // and the whole pixels they cover.
      const bool in = x >= lo[0] - 1 && x <= hi[0] + 1 && y >= lo[1] - 1 && y <= hi[1] + 1;
      ++(in ? inside : outside);
    }
  }
  EXPECT_EQ(outside, 0);
  const double area = (hi[0] - lo[0]) * (hi[1] - lo[1]);
  // The hand doesn't fill its box, so a fifth of the area is enough: a box of 20 by 30 pixels
  // needs more than 120 lit ones. This rules out a few stray pixels passing for a highlight.
  EXPECT_GT(inside, area * 0.2) << "box " << lo[0] << ".." << hi[0] << " x " << lo[1] << ".."
                                << hi[1];

  ASSERT_EQ(KDS_Manikin_HighLightElements(rec_, &names, 1), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws), KDS_OK);
  EXPECT_EQ(korvel_test::ReadPicture(win, KGL_FRONT).count(kGlow), 0);
}

// Turns each pick index of a part into a name and back again. Lines and points are indexed per
// render object, joints by their place in the joint list, and parts 6 and 7 by their place in a
// kernel list.
TEST_F(KdsManSelTest, PickIndicesAndNamesAreInverse) {
  KDS_Workst ws = open(100, 100, 2000, 0, 900);
  // Every list built once, so that the highlight sets know their sizes.
  for (int32_t part : {0, 2, 3, 4, 5, 6, 7}) ASSERT_EQ(KDS_Manikin_ShowPart(rec_, part, 0), KDS_OK);
  ASSERT_EQ(KDS_Manikin_SetShadeMode(rec_, ws, KDS_MANIKIN_WIRE), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws), KDS_OK);

  KDS_DispManRenderObjInfo* info = nullptr;
  ASSERT_EQ(KDS_DispMan_GetRenderObjInfo(rec_->dispMan, &info), KDS_OK);
  // Pick indices of a part: per render object for lines and points.
  auto indices = [&](int32_t part) {
    std::vector<int32_t> out;
    // Parts 0 and 5 consist of lines; the other two parts passed in, 2 and 4, consist of points.
    const bool lines = part == 0 || part == 5;
    const int32_t bit = part == 0 ? 0x10000 : part == 5 ? 0x100000 : part == 2 ? 0x80000 : 0x200000;
    for (int32_t o = 0; o < info->count; ++o) {
      // An object is passed over if it is excluded for this part, or if it is marked as lacking
      // lines (2) or points (1).
      if ((info->exclusionMasks[o] & bit) || (info->missingMasks[o] & (lines ? 2 : 1))) continue;
      tListObject l{};
      if (lines) {
        EXPECT_EQ(KVS_GetRenderLines(man_, info->names[o], &l.renderLines), KVSERR_OK);
        for (int k = 0; k < l.renderLines.count; ++k) out.push_back((o << 24) + k);
        DestroyListObjectCont(&l, LT_RENDER_LINES);
      } else {
        EXPECT_EQ(KVS_GetRenderPoints(man_, info->names[o], &l.renderPoints), KVSERR_OK);
        for (int k = 0; k < l.renderPoints.count; ++k) out.push_back((o << 24) + k);
        DestroyListObjectCont(&l, LT_RENDER_POINTS);
      }
    }
    return out;
  };
  KDS_DispManBpJointInfo* bps = nullptr;
  ASSERT_EQ(KDS_DispMan_GetBpJointInfo(rec_->dispMan, &bps), KDS_OK);
  auto listed = [&](long (*fetch)(long, tIDList*)) {
    tListObject l{};
    EXPECT_EQ(fetch(man_, &l.ids), KVSERR_OK);
    std::vector<int32_t> out;
    // The pick index is the position in the kernel's list, not the id stored there.
    for (int i = 0; i < l.ids.count; ++i) out.push_back(i);
    if (l.ids.count > 0) DestroyListObjectCont(&l, LT_IDS);
    return out;
  };
  for (int32_t part : {0, 5, 2, 4, 3, 6, 7}) {
    SCOPED_TRACE(part);
    std::vector<int32_t> all;
    if (part == 3) {
      for (int32_t i = 0; i < bps->count; ++i)
        if (bps->isJoint[i]) all.push_back(i);
    } else if (part == 6) {
      all = listed(KVS_GetActiveBodyPoints);
    } else if (part == 7) {
      all = listed(KVS_GetRefPoints);
    } else {
      all = indices(part);
    }
    // These parts must have something to pick on the standard Man. The others may be empty, and
    // then the loop and the last check are skipped.
    if (part == 0 || part == 3 || part == 4) {
      ASSERT_FALSE(all.empty());
    }
    int exact = 0;
    for (int32_t index : all) {
      // The null name asks SelectName to supply one; the text it stores is released by the test
      // with StrFreeF2.
      KDS_ManikinSelection s{rec_, static_cast<int32_t>(man_),
                             KDS_IntUtil_Manikin_PartToSelect(part), nullptr, index};
      ASSERT_EQ(KDS_IntUtil_Manikin_SelectName(&s), KDS_OK);
      ASSERT_NE(s.name, nullptr);
      ASSERT_STRNE(s.name, "") << index;
      // Neither an index nor the -1 for an unknown name, so a result that was not written shows
      // up.
      int32_t back = -2;
      ASSERT_EQ(KDS_Manikin_GetDarstId(rec_, part, s.name, &back), KDS_OK);
      if (back == index) {
        ++exact;
      } else {
        // A name shared by two render objects leads to the first of them.
        ASSERT_GE(back, 0) << s.name;
        KDS_ManikinSelection t{rec_, s.manId, s.selType, nullptr, back};
        ASSERT_EQ(KDS_IntUtil_Manikin_SelectName(&t), KDS_OK);
        EXPECT_STREQ(t.name, s.name);
        // The search runs from the front, so a shared name can only lead back to a smaller index.
        EXPECT_LT(back, index);
        StrFreeF2(&t.name, "test", __LINE__);
      }
      StrFreeF2(&s.name, "test", __LINE__);
    }
    if (!all.empty()) {
      // At least one index must return exactly, so the branch for shared names can't account for
      // every result.
      EXPECT_GT(exact, 0);
    }
  }
  // An unknown name is no error: the call succeeds and gives -1. Part 1 gives -1 as well.
  int32_t index = 0;
  EXPECT_EQ(KDS_Manikin_GetDarstId(rec_, 0, "no such line", &index), KDS_OK);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(KDS_Manikin_GetDarstId(rec_, 1, "RL_x_1", &index), KDS_OK);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(KDS_Manikin_GetDarstId(rec_, 3, "no such joint", &index), KDS_OK);
  EXPECT_EQ(index, -1);
  // A payload that already has a name keeps it.
  char own[] = "mine";
  KDS_ManikinSelection named{rec_, static_cast<int32_t>(man_), 5, own, 0};
  EXPECT_EQ(KDS_IntUtil_Manikin_SelectName(&named), KDS_OK);
  // Compares the pointers, not the texts: the caller's own array must stay in place, and so it
  // isn't freed here.
  EXPECT_EQ(named.name, own);
  // A selection without an element name gets an empty text.
  KDS_ManikinSelection none{rec_, static_cast<int32_t>(man_), 11, nullptr, 5};
  EXPECT_EQ(KDS_IntUtil_Manikin_SelectName(&none), KDS_OK);
  EXPECT_STREQ(none.name, "");
  StrFreeF2(&none.name, "test", __LINE__);
}

// A stack holds the root name, the manikin's name, the part's name and the pick index, in that
// order. A hit needs all four, together with a mask that admits the part.
TEST_F(KdsManSelTest, InterpretingNameStacks) {
  open(100, 100, 2000, 0, 900);
  using namespace kds_manikin;
  const uint32_t M = rec_->names[kManikinName];
  const uint32_t root = 0xFFFFFFFF;
  // The expected selType and pick are compared only for rows that want a hit; in the other rows
  // they are fillers.
  struct Case {
    const char* what;
    std::vector<uint32_t> names;
    int32_t mask;
    int32_t want, selType, pick;
  } cases[] = {
      {"joint", {root, M, rec_->names[kJointsName], 7}, 0x1, 1, 2, 7},
      {"skin element", {root, M, rec_->names[kSkinName], 5}, 0x100, 1, 11, 5},
      {"skin line",
       {root, M, rec_->names[kSkinLinesName], (2u << 24) + 3},
       0x20,
       1,
       7,
       (2 << 24) + 3},
      {"coordinate axis with another bit",
       {root, M, rec_->names[kCoordSysName], (1u << 24) + 4},
       0x201,
       1,
       8,
       (1 << 24) + 4},
      {"coordinate axis alone", {root, M, rec_->names[kCoordSysName], 4}, 0x200, 0, 0, 0},
      {"part not in the mask", {root, M, rec_->names[kJointsName], 7}, 0x2, 0, 0, 0},
      {"stack ends after the part name", {root, M, rec_->names[kJointsName]}, 0x1, 0, 0, 0},
      {"other manikin name", {root, M + 1000, rec_->names[kJointsName], 7}, 0x1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KDS_ManikinSelection s{};
    // No row expects this value, so a hit that leaves the type unwritten is noticed.
    s.selType = -7;
    const int32_t r = KDS_IntUtil_Manikin_InterpPick(
        1, &rec_, &c.mask, static_cast<int32_t>(c.names.size()), c.names.data(), &s);
    EXPECT_EQ(r, c.want);
    if (c.want == 1) {
      EXPECT_EQ(s.manikin, rec_);
      EXPECT_EQ(s.manId, man_);
      EXPECT_EQ(s.selType, c.selType);
      EXPECT_EQ(s.pickIndex, c.pick);
      // Interpreting a pick gives only the index; the name is left null for SelectName to fill in.
      EXPECT_EQ(s.name, nullptr);
    }
  }
  // A candidate that is not a record.
  KDS_Manikin bogus[2] = {reinterpret_cast<KDS_Manikin>(&cases), rec_};
  const int32_t masks[2] = {0x1, 0x1};
  const uint32_t joint[] = {root, M, rec_->names[kJointsName], 7};
  KDS_ManikinSelection s{};
  EXPECT_EQ(KDS_IntUtil_Manikin_InterpPick(2, bogus, masks, 4, joint, &s), KDS_ERR_INVALID_ID);
}

// ElemSelect widens a selection to the element that contains it: the type becomes
// KDS_MANSEL_ELEMENT, the pick index -1, and the name that of the element.
TEST_F(KdsManSelTest, WholeElementSelection) {
  open(100, 100, 2000, 0, 900);
  // A skin pick of element 5.
  KDS_ManikinSelection skin{rec_, static_cast<int32_t>(man_), KDS_MANSEL_SKIN, nullptr,
                            (0 << 24) + 5};
  ASSERT_EQ(KDS_IntUtil_Manikin_ElemSelect(&skin), KDS_OK);
  EXPECT_EQ(skin.selType, KDS_MANSEL_ELEMENT);
  EXPECT_EQ(skin.pickIndex, -1);
  EXPECT_STREQ(skin.name, "OBW");
  // Already an element: unchanged.
  ASSERT_EQ(KDS_IntUtil_Manikin_ElemSelect(&skin), KDS_OK);
  EXPECT_STREQ(skin.name, "OBW");
  StrFreeF2(&skin.name, "test", __LINE__);

  // A joint widens to the body part the kernel gives for its name.
  KDS_DispManBpJointInfo* bps = nullptr;
  ASSERT_EQ(KDS_DispMan_GetBpJointInfo(rec_->dispMan, &bps), KDS_OK);
  int32_t joint = -1;
  for (int32_t i = 0; i < bps->count && joint < 0; ++i)
    if (bps->isJoint[i]) joint = i;
  ASSERT_GE(joint, 0);
  KDS_ManikinSelection j{rec_, static_cast<int32_t>(man_), KDS_MANSEL_JOINT, nullptr, joint};
  // The joint's own name is needed first: the kernel is asked with it for the expected element
  // before ElemSelect replaces it.
  ASSERT_EQ(KDS_IntUtil_Manikin_SelectName(&j), KDS_OK);
  char* element = nullptr;
  long kind = 0;
  ASSERT_EQ(KVS_MapElement2Type(man_, j.name, &element, &kind), KVSERR_OK);
  ASSERT_EQ(KDS_IntUtil_Manikin_ElemSelect(&j), KDS_OK);
  EXPECT_STREQ(j.name, element);
  // Strings from the kernel go back through kvsFreeString, selection names through StrFreeF2; the
  // two must not be mixed.
  kvsFreeString(&element);
  StrFreeF2(&j.name, "test", __LINE__);

  // Coordinate system k: the generic name of element k of the record.
  ASSERT_FALSE(rec_->elements.empty());
  // The lower 24 bits choose the system, here 0, and the 2 in the top byte has no influence on the
  // element found.
  KDS_ManikinSelection cs{rec_, static_cast<int32_t>(man_), KDS_MANSEL_COORDSYS, nullptr,
                          (2 << 24) + 0};
  ASSERT_EQ(KDS_IntUtil_Manikin_ElemSelect(&cs), KDS_OK);
  char* generic = nullptr;
  ASSERT_EQ(KVS_MapId2Name(man_, MPM_ELEMENT, rec_->elements[0], OF_GENERIC, &generic), KVSERR_OK);
  EXPECT_STREQ(cs.name, generic);
  kvsFreeString(&generic);
  StrFreeF2(&cs.name, "test", __LINE__);

  KDS_ManikinSelection other{rec_, static_cast<int32_t>(man_), 13, nullptr, 0};
  EXPECT_EQ(KDS_IntUtil_Manikin_ElemSelect(&other), KDS_ERR_INVALID_CASE);
  // The handle points to a selection instead of a manikin record, so the call must refuse it.
  KDS_ManikinSelection gone{&other, 1, KDS_MANSEL_SKIN, nullptr, 0};
  EXPECT_EQ(KDS_IntUtil_Manikin_ElemSelect(&gone), KDS_ERR_INVALID_ID);
}

}  // namespace KORVEL_UNITY_ID
