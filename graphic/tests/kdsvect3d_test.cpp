// 3D vectors: stored vectors and the refused ones, display classes per
// workstation, heads and labels in feedback mode, the highlight colour, and
// picks of vectors in selection mode.
#include "graphic/kdsvect3d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Drawn;

// Each test gets one 3D workstation with a front view. The usual path is make() to create vectors,
// KDS_Vect3D_Display to choose classes, then drawn() to compile the lists and read back their
// geometry as window coordinates.
class KdsVect3D : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    // 1 unit per pixel: world (x, y) is pixel (300 + x, 300 + y).
    ws_ = open(KDS_WORKST_3D, 600, 600, &win_);
    KDS_ViewData3D d = korvel_test::FrontView(300, 600, 600);
    // The planes at 500 and -500 leave room for the vectors that point towards the viewer;
    // feedback mode clips like normal drawing, so anything outside them would be missing from
    // Drawn.
    d.projRefPoint[2] = 1000;
    d.frontPlaneDist = 500;
    d.backPlaneDist = -500;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
  }
  // The arrays are taken by value so that calls can pass braces. A failed creation is recorded but
  // does not stop the test, and null is returned.
  KDS_Vect3D make(int32_t type, std::array<float, 3> start, std::array<float, 3> dir, double length,
                  int32_t arrows = 1, const char* label = nullptr) {
    KDS_Vect3D v = nullptr;
    EXPECT_EQ(KDS_Vect3D_Create(type, start.data(), dir.data(), length, arrows, label, 0, &v),
              KDS_OK);
    return v;
  }
  // What the workstation's vector entry draws after the render loop's
  // update.
  Drawn drawn(GLenum type = GL_3D) {
    // The update has to come first: it compiles the lists of changed types and takes over the
    // requested classes, and the loop below reads both.
    EXPECT_EQ(KDS_Workst_Update(ws_), KDS_OK);
    return korvel_test::Feedback(
        ws_,
        [&] {
          for (int t = 1; t <= 8; ++t) {
            const GLuint l = KDS_IntUtil_Vect3D_TypeList(ws_, t);
            // A type without vectors may have no list yet. The lists are called directly here, so
            // the class filter has to be applied by hand or hidden types would be counted.
            if (l != 0 && glIsList(l) && shown(t)) glCallList(l);
          }
        },
        type);
  }
  // Eight types map to six classes, as types 3, 4 and 5 share 0x400. The six bits together give
  // the mask 0x3F00. The type must be 1 to 8, since it indexes the table.
  bool shown(int type) {
    static const int32_t classes[8] = {0x100, 0x200, 0x400, 0x400, 0x400, 0x800, 0x1000, 0x2000};
    return KDS_Vect3D_IsDisplayed(ws_, classes[type - 1]) == 1;
  }
  KDS_Workst ws_ = nullptr;
  KglWindow* win_ = nullptr;
};

TEST_F(KdsVect3D, StoredAndRefusedVectors) {
  const float a[3] = {1, 2, 3}, up[3] = {0, 0, 5}, zero[3] = {0, 0, 0}, tiny[3] = {0, 0, 1e-7f};
  KDS_Vect3D v = nullptr;
  // The direction only gives the line of the vector and is normalised: (0, 0, 5) becomes (0, 0,
  // 1), and times the length -2 this is stored as (0, 0, -2). A negative length therefore reverses
  // the vector.
  ASSERT_EQ(KDS_Vect3D_Create(3, a, up, -2, 1, "F", 0, &v), KDS_OK);
  EXPECT_FLOAT_EQ(v->vector[0], 0);
  EXPECT_FLOAT_EQ(v->vector[1], 0);
  EXPECT_FLOAT_EQ(v->vector[2], -2);
  EXPECT_STREQ(v->label, "F");
  KDS_Vect3D w = nullptr;
  // A zero length and a zero direction are told apart by their error codes, and both leave the
  // output handle null.
  EXPECT_EQ(KDS_Vect3D_Create(3, a, up, 0, 1, nullptr, 0, &w), KDS_ERR_INVALID_DATA);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(KDS_Vect3D_Create(3, a, zero, 1, 1, nullptr, 0, &w), KDS_ERR_VECTOR_INVALID);
  EXPECT_EQ(w, nullptr);
  // Numbers only grow; the refused vectors are not kept (not drawn with
  // the type's live vector).
  w = make(1, {0, 0, 0}, {1, 0, 0}, 1);
  EXPECT_GT(w->number, v->number);
  EXPECT_FLOAT_EQ(w->vector[0], 1);
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0x400), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  const Drawn d =
      korvel_test::Feedback(ws_, [&] { glCallList(KDS_IntUtil_Vect3D_TypeList(ws_, 3)); });
  // Type 3's list holds the line of v alone. The type 1 vector is in another list, and the two
  // refused type 3 vectors would each have added a line.
  EXPECT_EQ(d.lines.size(), 1u);

  // Update: a refused direction changes nothing.
  const float b[3] = {7, 8, 9}, side[3] = {3, 0, 0};
  // The length 1e-7 is not zero but still too short for a direction. The start must stay at 1, so
  // the check has to come before anything is written.
  EXPECT_EQ(KDS_Vect3D_Update(v, b, tiny, 4), KDS_ERR_VECTOR_INVALID);
  EXPECT_FLOAT_EQ(v->start[0], 1);
  EXPECT_FLOAT_EQ(v->vector[2], -2);
  EXPECT_EQ(KDS_Vect3D_Update(nullptr, b, side, 0), KDS_ERR_INVALID_DATA);  // length first
  EXPECT_EQ(KDS_Vect3D_Update(nullptr, b, side, 1), KDS_ERR_INVALID_ID);
  // The direction (3, 0, 0) with length 4 gives (4, 0, 0); the old z of -2 must be gone, while the
  // type stays.
  ASSERT_EQ(KDS_Vect3D_Update(v, b, side, 4), KDS_OK);
  EXPECT_FLOAT_EQ(v->start[0], 7);
  EXPECT_FLOAT_EQ(v->vector[0], 4);
  EXPECT_FLOAT_EQ(v->vector[2], 0);
  EXPECT_EQ(v->type, 3);

  // Colours: the type's default, replaced by a copy.
  ColorMaterial* c = nullptr;
  ASSERT_EQ(KDS_Vect3D_GetColour(v, &c), KDS_OK);
  float r = 0, g = 0, bl = 0;
  ASSERT_EQ(CM_GetRGB(c, &r, &g, &bl), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 0);
  ColorMaterial* grey = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0.5f, 0.5f, 0.5f, &grey), 0);
  ASSERT_EQ(KDS_Vect3D_Colour(v, grey), KDS_OK);
  ColorMaterial* now = nullptr;
  ASSERT_EQ(KDS_Vect3D_GetColour(v, &now), KDS_OK);
  // The vector keeps its own material and only takes over the values. A pointer fetched earlier
  // therefore sees the new colour, and the caller still owns grey and destroys it.
  EXPECT_EQ(now, c);
  ASSERT_EQ(CM_GetRGB(now, &r, &g, &bl), 0);
  EXPECT_FLOAT_EQ(g, 0.5f);
  CM_Destroy(&grey);

  EXPECT_EQ(KDS_Vect3D_Exist(v), 1);
  ASSERT_EQ(KDS_Vect3D_Delete(&v), KDS_OK);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(KDS_Vect3D_Exist(w), 1);
  // Delete sets the handle it is given to null, so a second copy is needed to ask about a handle
  // whose vector is gone.
  KDS_Vect3D gone = w;
  ASSERT_EQ(KDS_Vect3D_Delete(&w), KDS_OK);
  EXPECT_EQ(KDS_Vect3D_Exist(gone), 0);
  EXPECT_EQ(KDS_Vect3D_Delete(&gone), KDS_ERR_INVALID_ID);
}

TEST_F(KdsVect3D, DisplayClassesPerWorkstation) {
  // One vector of each type, each 10 further up.
  for (int t = 1; t <= 8; ++t) make(t, {-100, -150.0f + 20 * t, 0}, {1, 0, 0}, 100);
  // Counts are compared with this starting value, so the test does not depend on what else the
  // workstation draws.
  const int32_t before = KDS_IntUtil_Workst_NumGroups(ws_);
  // 0x2100 is 0x2000 plus 0x100, which are types 8 and 1.
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0x2100), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), before + 1);
  // Display only notes a request. IsDisplayed answers for the last drawn picture and changes with
  // the next update.
  EXPECT_EQ(KDS_Vect3D_IsDisplayed(ws_, 0x3F00), 0);  // not drawn yet
  // Turns line heights back into type numbers: type t starts at world y -150 + 20t, which is pixel
  // 150 + 20t, so a line at 210 gives (210 - 150) / 20 = 3. Sorting makes the result independent
  // of the drawing order.
  auto rows = [&](const Drawn& d) {
    std::vector<int> out;
    for (const auto& l : d.lines)
      out.push_back(static_cast<int>(std::lround((l[0][1] - 150) / 20)));
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(rows(drawn()), (std::vector<int>{1, 8}));
  EXPECT_EQ(KDS_Vect3D_IsDisplayed(ws_, 0x100), 1);
  EXPECT_EQ(KDS_Vect3D_IsDisplayed(ws_, 0x400), 0);
  // All classes after the next draw; the entry stays one.
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0x3F00), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), before + 1);
  EXPECT_EQ(rows(drawn()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Types 3, 4 and 5 come together.
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0x400), KDS_OK);
  // A new mask replaces the old one and is not added to it, so type 1 disappears here.
  EXPECT_EQ(rows(drawn()), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(KDS_Vect3D_IsDisplayed(ws_, 0x100), 0);

  // The drawn picture has the vectors of the shown classes only: type 3 is
  // red, type 1 (white) is not shown.
  const korvel_test::Picture p = korvel_test::ReadPicture(win_, KGL_FRONT);
  // The lines cover pixels 200 to 300 in x, and 250 is clear of the head at the right end. A line
  // on a pixel border may fall into either row, so the neighbouring rows are tried too: 209 to 211
  // for type 3.
  auto lineAt = [&](int row, unsigned char r, unsigned char g, unsigned char b) {
    for (int dy = -1; dy <= 1; ++dy) {
      const korvel_test::Rgba c = p.at(250, 150 + 20 * row + dy);
      if (c[0] == r && c[1] == g && c[2] == b) return true;
    }
    return false;
  };
  EXPECT_TRUE(lineAt(3, 255, 0, 0));
  EXPECT_FALSE(lineAt(1, 255, 255, 255));

  // Removal.
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), before);
  // The first call with mask 0 removed the draw-list entry; with none left the same call is an
  // error.
  EXPECT_EQ(KDS_Vect3D_Display(ws_, 0), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Vect3D_IsDisplayed(ws_, 0x3F00), 0);
}

TEST_F(KdsVect3D, HeadsAndLabels) {
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0x3F00), KDS_OK);
  // Sizes are in pixels, which equal world units in this view. With heads 0 the head sizes are not
  // looked at, but the label offset still is.
  struct Case {
    const char* what;
    int32_t type;
    std::array<float, 3> dir;
    double length;
    int heads;
    float headLength, headWidth, labelOffset;
  } cases[] = {
      {"type 1, in the screen plane", 1, {1, 0, 0}, 100, 1, 15, 10, 5},
      {"type 1, long", 1, {1, 0, 0}, 250, 1, 15, 10, 5},
      {"type 8 scales with its length", 8, {1, 0, 0}, 300, 1, 22.5, 15, 7.5},
      {"type 2 end-on", 2, {0, 0, 1}, 100, 0, 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KDS_Vect3D v = make(c.type, {-200, 0, 0}, c.dir, c.length, 1, "L");
    const Drawn d = drawn();
    // For the first case this is -200 + 100 + 300 = 200. The end-on vector has no x part, so its
    // tip stays at 100.
    float tipX = -200 + static_cast<float>(c.dir[0] * c.length) + 300, tipY = 300;
    ASSERT_EQ(d.bitmaps.size(), 1u);
    EXPECT_NEAR(d.bitmaps[0][0], tipX + c.labelOffset, 0.01);
    EXPECT_NEAR(d.bitmaps[0][1], tipY, 0.01);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& poly : d.polygons) {
      for (const auto& p : poly) {
        minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
      }
    }
    if (c.heads == 0) {
      EXPECT_TRUE(d.polygons.empty());
    } else {
      ASSERT_FALSE(d.polygons.empty());
      // The head's point sits exactly on the vector's end, so the box around its polygons ends at
      // the tip and measures the head's length and full width. Type 8 at length 300 has all three
      // sizes 1.5 times as large: 22.5, 15 and 7.5.
      EXPECT_NEAR(maxX, tipX, 0.01);
      EXPECT_NEAR(maxX - minX, c.headLength, 0.01);
      EXPECT_NEAR(maxY - minY, c.headWidth, 0.01);
    }
    // The vector must go before the next case, as the checks expect one label and the polygons of
    // one head.
    ASSERT_EQ(KDS_Vect3D_Delete(&v), KDS_OK);
  }
  // A vector turned 60 degrees out of the screen plane: its head shrinks to
  // sin(90° × cos 60°) = sin 45° of the full size.
  KDS_Vect3D v = make(1, {0, 0, 0}, {0.5f, 0, std::sqrt(0.75f)}, 100);
  const Drawn d = drawn();
  ASSERT_FALSE(d.polygons.empty());
  float minX = 1e9f, maxX = -1e9f;
  for (const auto& poly : d.polygons) {
    for (const auto& p : poly) minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
  }
  // 15 × 0.7071 is about 10.61 pixels.
  EXPECT_NEAR(maxX - minX, 15 * std::sqrt(0.5), 0.01);
  ASSERT_EQ(KDS_Vect3D_Delete(&v), KDS_OK);
}

TEST_F(KdsVect3D, HighlightToggles) {
  KDS_Vect3D v = make(6, {0, 0, 0}, {1, 0, 0}, 100, 0);
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0x800), KDS_OK);
  // Colours are only returned by the GL_3D_COLOR feedback type. The fallback avoids indexing an
  // empty vector, because the failed EXPECT above does not leave the lambda.
  auto colour = [&] {
    const Drawn d = drawn(GL_3D_COLOR);
    EXPECT_EQ(d.lineColours.size(), 1u);
    return d.lineColours.empty() ? std::array<float, 4>{} : d.lineColours[0];
  };
  auto is = [](const std::array<float, 4>& c, float r, float g, float b) {
    return std::fabs(c[0] - r) < 0.01 && std::fabs(c[1] - g) < 0.01 && std::fabs(c[2] - b) < 0.01;
  };
  EXPECT_TRUE(is(colour(), 1, 1, 0));
  ASSERT_EQ(KDS_Vect3D_HighLight(v, 1), KDS_OK);  // not highlighted: nothing
  EXPECT_EQ(v->highlight, 0);
  // The argument works the other way round from the field: 0 switches the highlight on and sets
  // highlight to 1, and 1 switches it off.
  ASSERT_EQ(KDS_Vect3D_HighLight(v, 0), KDS_OK);
  EXPECT_TRUE(is(colour(), 0.8f, 0.2f, 0.2f));
  ASSERT_EQ(KDS_Vect3D_HighLight(v, 0), KDS_OK);  // already: nothing
  EXPECT_EQ(v->highlight, 1);
  ASSERT_EQ(KDS_Vect3D_HighLight(v, 1), KDS_OK);
  EXPECT_TRUE(is(colour(), 1, 1, 0));
  // An update recompiles the type's list at the next draw.
  const float s[3] = {0, 50, 0}, dir[3] = {1, 0, 0};
  ASSERT_EQ(KDS_Vect3D_Update(v, s, dir, 100), KDS_OK);
  const Drawn d = drawn();
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_NEAR(d.lines[0][0][1], 350, 0.01);
  // A changed view orientation recompiles the head, an unchanged one keeps
  // the list.
  KDS_Vect3D arrow = make(6, {0, 0, 0}, {1, 0, 0}, 100, 1);
  // Compiles through ComputeTypes and not through drawn(), so no workstation update runs between
  // setting an orientation and reading the head. The vector v has no arrow, so all polygons belong
  // to the new one.
  auto heads = [&] {
    EXPECT_EQ(KDS_IntUtil_Vect3D_ComputeTypes(ws_, 0x3F00), KDS_OK);
    return korvel_test::Feedback(ws_, [&] { glCallList(KDS_IntUtil_Vect3D_TypeList(ws_, 6)); })
        .polygons;
  };
  const auto flat = heads();
  ASSERT_FALSE(flat.empty());
  // The axes match the front view and only the origin differs; the head depends on the axes alone
  // and must come out identical.
  KDS_ViewKorsys same{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}};
  ASSERT_EQ(KDS_IntUtil_Vect3D_SetViewKorsys(ws_, &same), KDS_OK);
  EXPECT_EQ(heads(), flat);
  // Seen from above, the head lies in the x-z plane: edge-on here.
  KDS_ViewKorsys turned{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}};
  ASSERT_EQ(KDS_IntUtil_Vect3D_SetViewKorsys(ws_, &turned), KDS_OK);
  const auto edgeOn = heads();
  ASSERT_FALSE(edgeOn.empty());
  // The projection is still the front view, so a head built for a viewer above collapses onto the
  // line y = 300.
  for (const auto& poly : edgeOn) {
    for (const auto& p : poly) EXPECT_NEAR(p[1], 300, 0.01);
  }
  EXPECT_EQ(KDS_IntUtil_Vect3D_SetViewKorsys(nullptr, &turned), KDS_OK);  // shows no vectors
  ASSERT_EQ(KDS_Vect3D_Delete(&arrow), KDS_OK);
}

TEST_F(KdsVect3D, Picks) {
  KDS_Vect3D a = make(1, {-100, 50, 0}, {1, 0, 0}, 200);
  KDS_Vect3D b = make(4, {-100, -50, 0}, {1, 0, 0}, 200);
  ASSERT_EQ(KDS_Vect3D_Display(ws_, 0x3F00), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  // Runs both halves of a pick with the same mask: DrawInput draws the named vectors in selection
  // mode, and InterpPick turns each name stack into a handle and a type. It returns the number of
  // accepted hits and leaves the last one in out.
  auto pick = [&](int x, int y, int32_t mask, KDS_HandleSelection* out,
                  std::vector<uint32_t>* names) {
    int accepted = 0;
    for (const auto& n :
         korvel_test::Pick(ws_, x, y, [&] { KDS_IntUtil_Vect3D_DrawInput(mask); })) {
      KDS_HandleSelection s{};
      if (KDS_IntUtil_Vect3D_InterpPick(mask, static_cast<int32_t>(n.size()), n.data(), &s) == 1) {
        ++accepted;
        *out = s;
        if (names != nullptr) *names = n;
      }
    }
    return accepted;
  };
  KDS_HandleSelection s{};
  std::vector<uint32_t> names;
  // Both vectors are drawn for input, but b lies 100 pixels lower at y = 250, so one hit remains.
  EXPECT_EQ(pick(300, 350, 0x3F00, &s, nullptr), 1);
  EXPECT_EQ(s.handle, a);
  EXPECT_EQ(s.second, 1);
  EXPECT_EQ(pick(300, 250, 0x3F00, &s, &names), 1);
  EXPECT_EQ(s.handle, b);
  EXPECT_EQ(s.second, 4);
  // A class not in the mask is neither drawn nor accepted.
  EXPECT_EQ(pick(300, 350, 0x400, &s, nullptr), 0);
  // The stack saved from the type 4 hit is offered with the mask of type 1 and must be refused by
  // its class.
  EXPECT_EQ(
      KDS_IntUtil_Vect3D_InterpPick(0x100, static_cast<int32_t>(names.size()), names.data(), &s),
      0);
  // A hit naming a deleted vector: accepted, naming none.
  ASSERT_EQ(KDS_Vect3D_Delete(&b), KDS_OK);
  // Filled with values no pick would give, so the null and 0 below show that InterpPick wrote the
  // result.
  s = KDS_HandleSelection{&s, 9};
  EXPECT_EQ(
      KDS_IntUtil_Vect3D_InterpPick(0x3F00, static_cast<int32_t>(names.size()), names.data(), &s),
      1);
  EXPECT_EQ(s.handle, nullptr);
  EXPECT_EQ(s.second, 0);
  // A stack that ends after the type's name.
  names.pop_back();
  EXPECT_EQ(
      KDS_IntUtil_Vect3D_InterpPick(0x3F00, static_cast<int32_t>(names.size()), names.data(), &s),
      0);
}

}  // namespace KORVEL_UNITY_ID
