// The contour plot's face builder: the longest line bounds the face, the
// others are its holes whatever their order; no lines, no face.  The
// window: planes of each kind on the connected workspace, refusals, the
// plane pick, the contour of the standard Man as polylines and a face, and
// the plane update following a moved named plane.
#include "app/analysis/contourplot.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/select.h"
#include "geom/geofacet.h"
#include "graphic/kdscontour.h"
#include "graphic/kdsworkst.h"

namespace contourplot_test {

class ContourFaceTest : public GeoEnvTest {};

// A closed square ring of side s around (cx, cy) in the plane z = 0.
std::vector<t3DPoint> Ring(double cx, double cy, double s) {
  return {{cx - s, cy - s, 0},
          {cx + s, cy - s, 0},
          {cx + s, cy + s, 0},
          {cx - s, cy + s, 0},
          {cx - s, cy - s, 0}};
}

TEST_F(ContourFaceTest, TheLongestLineIsTheOuterBoundary) {
  std::vector<t3DPoint> hole1 = Ring(-100, 0, 20), outer = Ring(0, 0, 300),
                        hole2 = Ring(100, 0, 30);
  const t3DPolygon lines[3] = {{5, hole1.data()}, {5, outer.data()}, {5, hole2.data()}};
  const CPlanePV plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  long face = 0;
  ASSERT_EQ(KV_ContourPlotCreateFace(3, lines, &plane, 7, &face), 0);
  ASSERT_NE(face, 0);
  EXPECT_EQ(NameOf(static_cast<unsigned long>(face)), "CONTOUR_FACE_07");
  ScopedGeoObject rec;
  ASSERT_EQ(KGS_GetData(GT_FACE, static_cast<unsigned long>(face), &rec.r), 0);
  EXPECT_EQ(rec.r.data.face.numOfBoundaries, 3);
  // The face's facets cover the ring minus the holes: 600² - 40² - 60².
  auto* facets =
      static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), __FILE__, __LINE__));
  ASSERT_EQ(ExtGeoFacet_GetTriangles(static_cast<unsigned long>(face), -1, facets), 0);
  double area = 0;
  for (int t = 0; t < facets->numOfTriangles; ++t) {
    const tShadingPointWithNormale* const* v = facets->triangles[t].vertices;
    area += 0.5 * std::abs((v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) -
                           (v[2]->x - v[0]->x) * (v[1]->y - v[0]->y));
  }
  GeoFacet_DeleteTriangleList(&facets);
  EXPECT_NEAR(area, 600.0 * 600 - 40 * 40 - 60 * 60, 10.0);
  // The temporary plane, curve and support surface are gone.
  for (const char* tmp : {"CTRPLT_TMP_PLANE", "CTRPLT_TMP_BSP_CRV", "CTRPLT_TMP_SUPPORT_SURFACE"})
    EXPECT_EQ(IdOf(tmp), 0u) << tmp;
  EXPECT_EQ(KV_ContourPlotCreateFace(0, lines, &plane, 8, &face), 1);
  EXPECT_EQ(face, 0);
}

class ContourPlotWindowTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    PressBox(1);
    ASSERT_EQ(KV_WspContourPlotInit(workspace_->input.canvas), 0);
  }
  void TearDown() override {
    KV_WspContourPlotDeInit();
    GeoEnvTest::TearDown();
  }
  DM_ID P(const char* name) {
    return Id((std::string("W_KV_ManikinContourPlot.GB_ContourPlot.GB_Plane.") + name).c_str());
  }
  DM_ID W(const char* name) { return Id((std::string("W_KV_ManikinContourPlot.") + name).c_str()); }
  void Set(const char* field, const char* text) { BdmSetString(P(field), DMA_content, 0, text); }
  bool Visible(DM_ID o) { return BdmGetBoolean(o, DMA_visible, 0) != 0; }
  std::string Shown() { return shown_.lines.empty() ? "" : shown_.lines[0]; }
  std::vector<float> Plane() {
    float n[3] = {0, 0, 0}, d = 0;
    KDS_Workst_Get_ContourPlane(workspace_->workstation, n, &d);
    return {n[0], n[1], n[2], d};
  }
  int32_t Lines() {
    int32_t count = 0;
    KDS_ContourLine** lines = nullptr;
    KDS_Workst_Get_ContourLine(workspace_->workstation, KV_DisplayManikinRecord(manGraph_), &count,
                               &lines);
    if (lines) KDS_Manikin_FreeContourLines(count, &lines);
    return count;
  }
};

TEST_F(ContourPlotWindowTest, PlanesOfEachKindAndTheirRefusals) {
  Set("ET_zDistance", "hip");
  EXPECT_EQ(KV_WspContourPlotApply(0), 1);
  EXPECT_EQ(Shown(), KV_GetStringFromISA("TX_KV_ERR_43"));
  EXPECT_TRUE(Visible(W("PB_Show")));
  EXPECT_EQ(Plane(), (std::vector<float>{0, 0, 0, 0}));
  Set("ET_yDistance", "-120.5");
  EXPECT_EQ(KV_WspContourPlotApply(1), 0);
  EXPECT_EQ(Plane(), (std::vector<float>{0, 1, 0, -120.5f}));
  EXPECT_TRUE(Visible(W("PB_Hide")));
  // An empty plane name starts a plane pick.
  Set("ET_Plane", "  ");
  EXPECT_EQ(KV_WspContourPlotApply(3), 1);
  EXPECT_TRUE(Visible(P("PB_StopPlane")));
  EXPECT_FALSE(Visible(P("PB_SelectPlane")));
  EXPECT_EQ(KV_WspContourPlotStopSelect(), 0);
  EXPECT_TRUE(Visible(P("PB_SelectPlane")));
  // A name of more than nine characters is kept cut to nine.
  ScopedGeoObject pl;
  pl.r.type = GT_PLANE;
  pl.r.data.planePV = {{0, 0, 700}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  long global = 0, local = 0;
  ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&pl.r, 0, &global, &local, "LONGPLANE12", 0),
            0);
  shown_.lines.clear();
  Set("ET_Plane", "longplane12");
  EXPECT_EQ(KV_WspContourPlotApply(3), 1);
  EXPECT_EQ(BdmGetStringEx(P("ET_Plane"), DMA_content, 0, 0), std::string("LONGPLANE12"));
  EXPECT_NE(Shown().find("LONGPLANE"), std::string::npos) << Shown();
  EXPECT_EQ(Plane(), (std::vector<float>{0, 0, 0, 0}));
  // With the plane of the shortened name, the named plane holds.
  ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&pl.r, 0, &global, &local, "LONGPLANE", 0), 0);
  EXPECT_EQ(KV_WspContourPlotApply(3), 0);
  EXPECT_EQ(Plane(), (std::vector<float>{0, 0, 1, 700}));
  // Moving the plane: the plane update follows it.
  pl.r.data.planePV.point.z = 800;
  ASSERT_EQ(KGS_SetData(static_cast<unsigned long>(global), &pl.r), 0);
  ASSERT_EQ(KV_WspContourPlotUpdatePlanes(), 0);
  EXPECT_EQ(Plane(), (std::vector<float>{0, 0, 1, 800}));
  // Planes at the entered distance, numbered.
  Set("ET_xDistance", "many");
  ASSERT_EQ(KV_WspContourPlotCreatePlane(2), 0);
  EXPECT_EQ(BdmGetStringEx(P("ET_xDistance"), DMA_content, 0, 0), std::string("0.0"));
  ScopedGeoObject made;
  ASSERT_EQ(KGS_GetData(GT_PLANE, IdOf("CTRPLN1"), &made.r), 0);
  EXPECT_NEAR(made.r.data.planePV.normal.x, 1, 1e-12);
}

// A picked geometry point fills the distance of the plane kind and applies
// it; the stop buttons go back.
TEST_F(ContourPlotWindowTest, APickFillsTheDistanceAndAppliesIt) {
  ASSERT_EQ(KV_WspContourPlotSelect(1), 0);
  EXPECT_TRUE(Visible(P("PB_StopY")));
  tAppCntxt* c = nullptr;
  KV_AppCntxtGet(&c);
  auto* s = c ? static_cast<tSelectState*>(c->modeData) : nullptr;
  ASSERT_TRUE(s && s->work);
  KDS_InputElem e{};
  e.kind = KDS_INPUT_ENVIRON;
  e.payload.environ.storeId = static_cast<int32_t>(point_);
  KDS_InputList list{1, &e};
  ASSERT_EQ(s->work(&list), 0);
  EXPECT_EQ(BdmGetStringEx(P("ET_yDistance"), DMA_content, 0, 0), std::string("-500.0"));
  EXPECT_EQ(Plane(), (std::vector<float>{0, 1, 0, -500}));
  EXPECT_FALSE(Visible(P("PB_StopY")));
  EXPECT_TRUE(Visible(P("PB_SelectY")));
}

TEST_F(ContourPlotWindowTest, TheContourAtHipHeightBecomesPolylinesAndAFace) {
  EXPECT_EQ(KV_WspContourPlotCreateGeo(0, 0), 1);
  EXPECT_EQ(Shown(), KV_GetStringFromISA("TX_KV_ERR_8012"));
  Set("ET_zDistance", "950");
  ASSERT_EQ(KV_WspContourPlotApply(0), 0);
  const int32_t lines = Lines();
  ASSERT_GE(lines, 1);
  const int undo = KV_UndoCount();
  ASSERT_EQ(KV_WspContourPlotCreateGeo(1, 1), 0);
  EXPECT_EQ(KV_UndoCount(), undo + 1);
  ASSERT_NE(IdOf("CONTOUR01"), 0u);
  if (lines == 1) {
    EXPECT_EQ(TypeOf(IdOf("CONTOUR_POLYLINE_01")), GT_POLYLINE);
  } else {
    EXPECT_EQ(TypeOf(IdOf("CONTOUR_POLYLINES01")), GT_GROUP);
    for (int k = 1; k <= lines; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "CONTOUR_POLYLINE_01_%02d", k);
      EXPECT_EQ(TypeOf(IdOf(name)), GT_POLYLINE) << name;
    }
  }
  ScopedGeoObject f;
  ASSERT_EQ(KGS_GetData(GT_FACE, IdOf("CONTOUR_FACE_01"), &f.r), 0);
  EXPECT_EQ(f.r.data.face.numOfBoundaries, lines);
  // Hidden, the contour gives no lines: message 56.
  ASSERT_EQ(KV_WspContourPlotSetVisibility(0), 0);
  EXPECT_TRUE(Visible(W("PB_Show")));
}

}  // namespace contourplot_test
