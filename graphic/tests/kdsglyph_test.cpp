// Joint-moment glyphs and belt scales on the standard Man: the load colours,
// the glyph switches, glyphs by their pixels (capacity from a moment source
// of the test), and the belt scales' line and marks read back in feedback
// mode against body points and a middle point computed here.
#include "graphic/kdsglyph.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsworkst.h"
#include "graphic/tests/workst_fixture.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Picture;
using korvel_test::Rgba;

// A stand-in of a manikin display record.
struct Record {
  long manikin = 0;
  KDS_DispManHandle dispman = nullptr;
  KDS_JointMomentFlags flags{};
};
// Keyed by handle for look-ups only; never walked, so its address order
// decides nothing.
std::map<void*, Record*>& Records() {
  static std::map<void*, Record*> records;
  return records;
}
int32_t Source(void* handle, KDS_GlyphRecordInfo* info) {
  const auto it = Records().find(handle);
  if (it == Records().end()) return KDS_ERR_INVALID_ID;
  *info = {it->second->manikin, it->second->dispman, &it->second->flags};
  return KDS_OK;
}

// The test's force analysis: the same capacity in every direction, the load
// moment along +x and a load ratio chosen by the test.
struct Moments {
  double capacity = 2;  // the glyph is a ball of 100 mm
  double loadRatio = 0;
  t3DVector m{3, 0, 0};  // the white line reaches 150 mm along +x
  long result = 0;
};
Moments g_moments;
long FakeMoments(long, long, t3DVector* m, t3DVector* r, tMatrixNxM* grid, double* loadMax,
                 double* largest) {
  for (int i = 0; i < grid->n; ++i)
    for (int k = 0; k < grid->m; ++k) grid->a[i][k] = g_moments.capacity;
  *m = g_moments.m;
  // |m + r| = loadRatio · loadMax
  const double load = 3 * g_moments.loadRatio;
  *r = {load - g_moments.m.x, 0, 0};
  *loadMax = 3;
  *largest = g_moments.capacity;
  return g_moments.result;
}

class KdsGlyph : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    ASSERT_EQ(KDS_Init(0), 0);
    record_.manikin = Create("Glyph");
    ASSERT_GT(record_.manikin, 0);
    ASSERT_EQ(KDS_DispMan_Create(record_.manikin, 1, &record_.dispman), 0);
    Records()[&record_] = &record_;
    KDS_IntUtil_Glyph_SetRecordSource(Source);
    KDS_IntUtil_Glyph_SetMomentSource(FakeMoments);
    g_moments = Moments{};
    KDS_DispManBpJointInfo* bp = nullptr;
    ASSERT_EQ(KDS_DispMan_GetBpJointInfo(record_.dispman, &bp), 0);
    for (int i = 0; i < bp->count; ++i) (bp->isJoint[i] ? joints_ : others_).push_back(i);
    ASSERT_GE(joints_.size(), 2u);
    ASSERT_FALSE(others_.empty());
    jointIds_ = bp->jointIds;
  }
  void TearDown() override {
    Records().clear();
    KDS_IntUtil_Glyph_SetRecordSource(nullptr);
    KDS_IntUtil_Glyph_SetMomentSource(nullptr);
    KDS_IntUtil_Glyph_FreeFlags(&record_.flags);
    KDS_DispMan_Delete(&record_.dispman);
    EXPECT_EQ(KDS_End(), 0);
    for (KglWindow* w : windows_) kglDestroyWindow(w);
  }

  // A 300 × 300 workstation, 1 mm per pixel, looking along -z at the origin.
  KDS_Workst open(KglWindow** win) {
    *win = kglCreateWindow(300, 300);
    windows_.push_back(*win);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    KDS_Workst ws = nullptr;
    EXPECT_EQ(KDS_Workst_Open(*win, &attr, &ws), 0);
    KDS_ViewData3D d = korvel_test::FrontView(150, 300, 300);
    d.projRefPoint[2] = 1000;
    d.frontPlaneDist = 200;
    d.backPlaneDist = -200;
    KDS_View v = nullptr;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
    EXPECT_EQ(KDS_Workst_View(ws, v), 0);
    return ws;
  }

  // Draws the glyph list of the record moved so that joint `index` lies at
  // the origin, and reads the picture.
  Picture DrawGlyphs(int index) {
    KglWindow* win = nullptr;
    KDS_Workst ws = open(&win);
    t3DPoint c{};
    EXPECT_EQ(KVS_GetBodyPointCoords(record_.manikin, jointIds_[index], &c), KVSERR_OK);
    uint32_t glyphs = 0, moved = 0;
    EXPECT_EQ(KDS_IntUtil_Get_ObjectId(&glyphs), 0);
    EXPECT_EQ(KDS_IntUtil_Get_ObjectId(&moved), 0);
    EXPECT_EQ(KDS_IntUtil_Manikin_CompileJointMoments(&record_, glyphs), 0);
    glNewList(moved, GL_COMPILE);
    glPushMatrix();
    glTranslated(-c.x, -c.y, -c.z);
    glCallList(glyphs);
    glPopMatrix();
    glEndList();
    const KDS_Group g{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(moved)};
    EXPECT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &g), 0);
    EXPECT_EQ(KDS_Workst_Update(ws), 0);
    return korvel_test::ReadPicture(win, KGL_FRONT);
  }

  Record record_;
  std::vector<int> joints_, others_;
  const long* jointIds_ = nullptr;
  std::vector<KglWindow*> windows_;
};

TEST(KdsGlyphColour, LoadRatiosGiveGreenToRedAndMinusOneWhite) {
  struct Case {
    double q;
    float r, g, b, a;
  } cases[] = {
      {0, 0, 1, 0, 0.5f},   {0.5, 1, 1, 0, 0.5f}, {1, 1, 0, 0, 0.5f},
      {2.5, 1, 0, 0, 0.5f}, {-1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ColorMaterial* colour = nullptr;
    ASSERT_EQ(KDS_IntUtil_Glyph_LoadColour(c.q, &colour), 0) << c.q;
    tFullMaterial m{};
    ASSERT_EQ(CM_GetFullMaterial(colour, &m), 0);
    const float want[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.ambient[k], 0.1f * want[k], 1e-5) << c.q << " " << k;
      EXPECT_NEAR(m.diffuse[k], 0.1f * want[k], 1e-5) << c.q << " " << k;
      EXPECT_NEAR(m.specular[k], 0.4f * want[k], 1e-5) << c.q << " " << k;
      EXPECT_NEAR(m.emission[k], 0.3f * want[k], 1e-5) << c.q << " " << k;
    }
    for (const float* part : {m.ambient, m.diffuse, m.specular, m.emission})
      EXPECT_FLOAT_EQ(part[3], c.a) << c.q;
    CM_Destroy(&colour);
  }
  EXPECT_EQ(KDS_IntUtil_Glyph_LoadColour(0, nullptr), KDS_NULL_POINTER_ASSIGNED);
}

TEST_F(KdsGlyph, SwitchesCountEachJointOnceAndIgnoreOtherBodyPoints) {
  const int a = joints_[0], b = joints_[1];
  int32_t on = 7;
  // Never switched: off.
  ASSERT_EQ(KDS_Manikin_GetJointMomentsMode(&record_, a, &on), 0);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, a, 1), 0);
  ASSERT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, a, 5), 0);  // twice: once
  EXPECT_EQ(record_.flags.count, 1);
  ASSERT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, b, 1), 0);
  EXPECT_EQ(record_.flags.count, 2);
  ASSERT_EQ(KDS_Manikin_GetJointMomentsMode(&record_, a, &on), 0);
  EXPECT_EQ(on, 1);
  ASSERT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, a, 0), 0);
  ASSERT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, a, 0), 0);
  EXPECT_EQ(record_.flags.count, 1);
  ASSERT_EQ(KDS_Manikin_GetJointMomentsMode(&record_, a, &on), 0);
  EXPECT_EQ(on, 0);
  // Non-joints and indices outside the list change nothing and read nothing.
  for (int index : {others_[0], -1, static_cast<int>(joints_.size() + others_.size())}) {
    EXPECT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, index, 1), 0) << index;
    on = 7;
    EXPECT_EQ(KDS_Manikin_GetJointMomentsMode(&record_, index, &on), 0) << index;
    EXPECT_EQ(on, 7) << index;
  }
  EXPECT_EQ(record_.flags.count, 1);
  int other = 0;
  EXPECT_EQ(KDS_Manikin_SetJointMomentsMode(&other, a, 1), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Manikin_GetJointMomentsMode(&other, a, &on), KDS_ERR_INVALID_ID);
  ASSERT_EQ(KDS_End(), 0);
  EXPECT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, a, 1), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_Manikin_GetJointMomentsMode(&record_, a, &on), KDS_ERR_NOT_INITIALIZED);
  ASSERT_EQ(KDS_Init(0), 0);
}

TEST_F(KdsGlyph, GlyphsShowCapacityLoadColourAndTheLoadLine) {
  const int joint = joints_[joints_.size() / 2];
  ASSERT_EQ(KDS_Manikin_SetJointMomentsMode(&record_, joint, 1), 0);
  struct Case {
    double ratio;
    int channel;  // the colour that dominates the ball
  } cases[] = {{0, 1}, {1, 0}, {4, 0}};
  for (const Case& c : cases) {
    g_moments.loadRatio = c.ratio;
    const Picture p = DrawGlyphs(joint);
    const Rgba background = p.at(2, 2);
    // Inside the ball of 100 mm: the load colour.
    for (const auto& xy : std::vector<std::array<int, 2>>{{150, 150}, {150, 60}, {240, 170}}) {
      const Rgba px = p.at(xy[0], xy[1]);
      EXPECT_GT(px[c.channel], 40) << c.ratio << " at " << xy[0] << "," << xy[1];
      for (int k = 0; k < 3; ++k) {
        if (k != c.channel) {
          EXPECT_LT(px[k], px[c.channel] / 2 + 30) << c.ratio << " " << k;
        }
      }
    }
    // Beyond it: background, but for the white load line along +x.
    EXPECT_EQ(p.at(150, 270), background) << c.ratio;
    EXPECT_EQ(p.at(30, 150), background) << c.ratio;
    const Rgba line = p.at(275, 150);
    EXPECT_NE(line, background) << c.ratio;
    EXPECT_EQ(line[0], line[1]);
    EXPECT_EQ(line[1], line[2]);
    EXPECT_EQ(p.at(275, 160), background) << c.ratio;  // 5 px wide
  }
  // A glyph whose moments fail is left out: the list draws nothing.
  g_moments.result = 1;
  const Picture none = DrawGlyphs(joint);
  EXPECT_EQ(none.at(150, 150), none.at(2, 2));
  EXPECT_EQ(KDS_IntUtil_Glyph_Draw(record_.manikin, jointIds_[joint]), KDS_ERR_KVSCALL);
  g_moments.result = 0;
  g_moments.capacity = 0;
  EXPECT_EQ(KDS_IntUtil_Glyph_Draw(record_.manikin, jointIds_[joint]), KDS_ERR_INVALID_DATA);
}

// Line segments and bitmap (text) positions of a list in world coordinates
// (within ±10000 mm) read back in feedback mode through an orthographic
// mapping.
struct Feedback {
  std::vector<std::array<std::array<double, 3>, 2>> segments;
  std::vector<std::array<double, 3>> bitmaps;
};
Feedback FeedbackOf(GLuint list) {
  const double L = 10000;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-L, L, -L, L, -L, L);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, 2000, 2000);
  std::vector<GLfloat> fb(200000);
  glFeedbackBuffer(static_cast<GLsizei>(fb.size()), GL_3D, fb.data());
  glRenderMode(GL_FEEDBACK);
  glCallList(list);
  const GLint n = glRenderMode(GL_RENDER);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  auto world = [&](GLint i) {
    return std::array<double, 3>{(fb[i] / 1000.0 - 1) * L, (fb[i + 1] / 1000.0 - 1) * L,
                                 -(2.0 * fb[i + 2] - 1) * L};
  };
  Feedback out;
  for (GLint i = 0; i < n;) {
    const GLint token = static_cast<GLint>(fb[i]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      out.segments.push_back({world(i + 1), world(i + 4)});
      i += 7;
    } else if (token == GL_BITMAP_TOKEN) {
      out.bitmaps.push_back(world(i + 1));
      i += 4;
    } else if (token == GL_POLYGON_TOKEN) {
      i += 2 + 3 * static_cast<GLint>(fb[i + 1]);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i += 2;
    } else {  // point, bitmap and pixel tokens: one vertex
      i += 4;
    }
  }
  return out;
}

TEST_F(KdsGlyph, BeltScalesMarkStartMiddleAndEndOfTheirPolylines) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open(&win);
  ASSERT_EQ(KDS_IntUtil_Workst_Activeate(ws), 0);
  const float u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  ASSERT_EQ(KDS_IntUtil_Marker_Compute(u, v, 10, 1, 1, 1), 0);
  ASSERT_EQ(KVS_SetActiveManikin(record_.manikin), KVSERR_OK);
  // Three joints far apart for scale 1; scale 2 loses its middle point.
  tPointNameList names{};
  ASSERT_EQ(KVS_GetBodyPoints(record_.manikin, &names), KVSERR_OK);
  const int n = names.count;
  const std::string p[3] = {names.genericNames[n / 8], names.genericNames[n / 2],
                            names.genericNames[7 * n / 8]};
  tListObject o{};
  o.pointNames = names;
  DestroyListObjectCont(&o, LT_POINT_NAMES);
  ASSERT_EQ(KDS_Manikin_BeltScalesSetBodyPoints(p[0].c_str(), p[1].c_str(), p[2].c_str(),
                                                p[2].c_str(), "NoSuchPoint", p[0].c_str()),
            0);
  ASSERT_EQ(KDS_Manikin_BeltScalesSetLabels("0", "50", "100"), 0);
  std::array<std::array<double, 3>, 3> c;
  for (int j = 0; j < 3; ++j) {
    long id = 0;
    t3DPoint q{};
    ASSERT_EQ(KVS_MapPointName2Id(record_.manikin, p[j].c_str(), &id), KVSERR_OK);
    ASSERT_EQ(KVS_GetBodyPointCoords(record_.manikin, id, &q), KVSERR_OK);
    c[j] = {q.x, q.y, q.z};
  }
  auto dist = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  };
  // Halfway along c0, c1, c2 by length, computed here.
  const double l1 = dist(c[0], c[1]), l2 = dist(c[1], c[2]), half = (l1 + l2) / 2;
  std::array<double, 3> mid;
  for (int k = 0; k < 3; ++k)
    mid[k] = half <= l1 ? c[0][k] + (c[1][k] - c[0][k]) * half / l1
                        : c[1][k] + (c[2][k] - c[1][k]) * (half - l1) / l2;
  // Scale 2 runs c2, (c2 again), c0: its middle is the midpoint of c2, c0.
  std::array<double, 3> mid2;
  for (int k = 0; k < 3; ++k) mid2[k] = (c[2][k] + c[0][k]) / 2;

  uint32_t list = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&list), 0);
  ASSERT_EQ(KDS_IntUtil_Manikin_CompileBeltScales(record_.manikin, nullptr, nullptr, list), 0);
  const Feedback feedback = FeedbackOf(list);
  const auto& segments = feedback.segments;
  // The star marks: four of their segments are centred on each mark.
  auto centredOn = [&](const std::array<double, 3>& at) {
    int count = 0;
    for (const auto& s : segments) {
      std::array<double, 3> m;
      for (int k = 0; k < 3; ++k) m[k] = (s[0][k] + s[1][k]) / 2;
      if (dist(m, at) < 0.05 && dist(s[0], s[1]) > 1) ++count;
    }
    return count;
  };
  EXPECT_EQ(centredOn(mid), 4);
  EXPECT_EQ(centredOn(mid2), 5);  // and the strip's segment c2-c0
  EXPECT_EQ(centredOn(c[0]), 8);  // the start of scale 1 and the end of scale 2
  EXPECT_EQ(centredOn(c[2]), 8);
  // The strips: c0-c1, c1-c2 and, without the lost point, c2-c0.
  auto hasSegment = [&](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    for (const auto& s : segments)
      if (dist(s[0], a) < 0.05 && dist(s[1], b) < 0.05) return true;
    return false;
  };
  EXPECT_TRUE(hasSegment(c[0], c[1]));
  EXPECT_TRUE(hasSegment(c[1], c[2]));
  EXPECT_TRUE(hasSegment(c[2], c[0]));
  EXPECT_EQ(segments.size(), 3u + 6 * 4);
  // Each label starts at its mark moved by (-5, 0, +5).
  for (const auto& mark : {c[0], mid, c[2], mid2}) {
    const std::array<double, 3> at{mark[0] - 5, mark[1], mark[2] + 5};
    bool found = false;
    for (const auto& b : feedback.bitmaps) found = found || dist(b, at) < 0.05;
    EXPECT_TRUE(found) << at[0] << " " << at[1] << " " << at[2];
  }

  // For a manikin that is not the active one the list stays as it was.
  const long other = Create("Other");
  ASSERT_GT(other, 0);
  ASSERT_EQ(KVS_SetActiveManikin(record_.manikin), KVSERR_OK);
  ASSERT_EQ(KDS_Manikin_BeltScalesSetBodyPoints(p[0].c_str(), p[0].c_str(), p[0].c_str(), nullptr,
                                                nullptr, nullptr),
            0);
  ASSERT_EQ(KDS_IntUtil_Manikin_CompileBeltScales(other, nullptr, nullptr, list), 0);
  EXPECT_EQ(FeedbackOf(list).segments.size(), segments.size());
}

}  // namespace KORVEL_UNITY_ID
