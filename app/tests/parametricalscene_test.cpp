// The parametric scene in the geometry store: parameter values and
// measures, the nine kinds built at the origin and placed (every sample at
// Origin + R·(S·p)), the validation texts, user-defined copies reproducing
// their source, the relations (the worked cases, references by component,
// chains after exactly ten passes, the inverse computations) and applying
// the scene as one undoable step.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/scene/ParaRelations.h"
#include "app/scene/ParameterValue.h"
#include "app/scene/ParametricScene.h"
#include "app/scene/TemplateGeometry.h"
#include "app/tests/geoenv_fixture.h"
#include "geom/geolabel.h"
#include "geom/groupobjects.h"

namespace KORVEL_UNITY_ID {

using Vec = std::array<double, 3>;

// ---- Parameter values and measures (no store needed) ------------------------------

TEST(ParameterValueTest, EvaluationTypesAndTexts) {
  CurrentMeasures measures{{"Height", 1750.0}};
  ParameterValue fixed("A", 12.5);
  EXPECT_EQ(fixed.eval(measures), 12.5);
  ParameterValue variable("B", 0);
  variable.Type = ParameterValue::kVariable;
  variable.MeasureName = "Height";
  EXPECT_EQ(variable.eval(measures), 1750.0);
  variable.MeasureName = "Missing";
  EXPECT_EQ(variable.eval(measures), 0.0);  // no current value: 0, no error
  ParameterValue odd("C", 1);
  odd.Type = 7;
  try {
    odd.eval(measures);
    ADD_FAILURE() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ(text, "ParameterValue::eval(): Unknown Type");
  }
  EXPECT_STREQ(PV_TypeText(1), "fixed");
  EXPECT_STREQ(PV_TypeText(2), "variable");
  EXPECT_STREQ(PV_TypeText(0), "[unknown]");

  ParameterSet set;
  mergeParameters(&set, {ParameterValue("X", 1), ParameterValue("Y", 2)}, false);
  mergeParameters(&set, {ParameterValue("X", 5)}, false);
  EXPECT_EQ(set["X"].FixedValue, 1);  // kept
  mergeParameters(&set, {ParameterValue("X", 5)}, true);
  EXPECT_EQ(set["X"].FixedValue, 5);  // replaced
  set["Y"].Type = ParameterValue::kVariable;
  set["Y"].MeasureName = "Reach";
  set["Y"].ReferenceObject = "Floor";
  setFixedParameter(&set, "Y", 3);
  EXPECT_EQ(set["Y"].Type, ParameterValue::kFixed);
  EXPECT_EQ(set["Y"].ReferenceObject, "Floor");  // the rest kept
  EXPECT_TRUE(getUsedMeasures(set).empty());
  set["X"].Type = ParameterValue::kVariable;
  set["X"].MeasureName = "Reach";
  EXPECT_EQ(getUsedMeasures(set), std::set<std::string>{"Reach"});
  try {
    getParameter(set, "Z");
    ADD_FAILURE();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Parameter Value 'Z' not found!");
  }
  try {
    evalParameter(set, "Z");
    ADD_FAILURE();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Parameter/Measure Z not defined!");
  }
}

TEST(ParameterValueTest, UnitsLimitsAndDefinitions) {
  struct Case {
    int unit;
    const char* table;
    const char* file;
    int shortDecimals, unitDecimals;
  };
  const Case cases[] = {{1, "[mm]", "[mm]", 1, 1},
                        {2, "[\xB0]", "[deg]", 2, 2},
                        {3, "[]", "[]", 1, 3},
                        {9, "", "", 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PV_UnitTableText(c.unit), c.table) << c.unit;
    EXPECT_EQ(PV_UnitFileText(c.unit), c.file) << c.unit;
    EXPECT_EQ(PV_ShortDecimals(c.unit), c.shortDecimals) << c.unit;
    EXPECT_EQ(PV_UnitDecimals(c.unit), c.unitDecimals) << c.unit;
  }
  // Unit 3: limits with one decimal, the current value with three.
  EXPECT_EQ(PV_FormatValue(2.5, PV_ShortDecimals(3)), "2.5");
  EXPECT_EQ(PV_FormatValue(2.5, PV_UnitDecimals(3)), "2.500");

  MeasureDefinitions defs = {MeasureDefinition("A"), MeasureDefinition("B")};
  EXPECT_FALSE(hasDuplicateMeasures(defs));
  EXPECT_EQ(getMeasureDefinition(defs, "B").LowerLimit, -5000.0);
  defs.push_back(MeasureDefinition("A"));
  EXPECT_TRUE(hasDuplicateMeasures(defs));
  try {
    getMeasureDefinition(defs, "C");
    ADD_FAILURE();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Unknown Measure Name 'C'!");
  }

  CurrentMeasures m{{"A", 10.0}};
  EXPECT_FALSE(raiseCurrentMeasure(&m, "A", 5.0));  // already above: unchanged
  EXPECT_EQ(m["A"], 10.0);
  EXPECT_TRUE(raiseCurrentMeasure(&m, "A", 12.0));
  EXPECT_EQ(m["A"], 12.0);
  EXPECT_TRUE(lowerCurrentMeasure(&m, "A", 11.0));
  EXPECT_EQ(m["A"], 11.0);
  EXPECT_FALSE(lowerCurrentMeasure(&m, "A", 20.0));
  try {
    raiseCurrentMeasure(&m, "Q", 0);
    ADD_FAILURE();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Unknown Measure: Q");
  }
}

// ---- Relations (no store needed) --------------------------------------------------

std::unique_ptr<TemplateGeometry> Point(const std::string& name) {
  return TG_Create(ObjectParameter(name, TG_POINT));
}

void Fix(TemplateGeometry* o, const char* name, double value, const char* reference = "",
         int component = -1) {
  ParameterValue& p = o->objectParameter().parameters[name];
  p.Name = name;
  p.Type = ParameterValue::kFixed;
  p.FixedValue = value;
  p.ReferenceObject = reference;
  if (component >= 0) p.Component = component;
}

void ExpectVec(const double* v, const Vec& e, double tol, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], e[k], tol) << what << " [" << k << "]";
}

TEST(ParaRelationsTest, GlobalRelationsAndReferencesByComponent) {
  ParametricScene scene;
  auto a = Point("A");
  Fix(a.get(), "Rel-Origin-x", 100);
  Fix(a.get(), "Rel-Origin-y", 200);
  Fix(a.get(), "Rel-Origin-z", 300);
  Fix(a.get(), "Rel-Angle-z", 90);
  scene.addObject(std::move(a));
  scene.updateRelations();
  const ParaCoordSys& c = scene.findObject("A")->placedCoordSys;
  ExpectVec(c.Origin, {100, 200, 300}, 1e-9, "origin");
  ExpectVec(c.AxisX, {0, 1, 0}, 1e-12, "x");
  ExpectVec(c.AxisY, {-1, 0, 0}, 1e-12, "y");
  ExpectVec(c.AxisZ, {0, 0, 1}, 1e-12, "z");

  // B's x measured along A's y axis (component 2); y and z global; the
  // rotation in A's frame.
  auto b = Point("B");
  Fix(b.get(), "Rel-Origin-x", 50, "A", 2);
  Fix(b.get(), "Rel-Origin-y", 7);
  Fix(b.get(), "Rel-Origin-z", 0);
  Fix(b.get(), "Rel-Angle-x", 0, "A", 0);
  scene.addObject(std::move(b));
  scene.updateRelations();
  const ParaCoordSys& cb = scene.findObject("B")->placedCoordSys;
  // O = Ox + vx·Ax + ((Oy − Ox)·Ay + vy)·Ay + ((Oz − Ox)·Az + vz)·Az with
  // Ox = (100, 200, 300), Ax = (−1, 0, 0), Oy = Oz = 0, Ay, Az global.
  ExpectVec(cb.Origin, {100 - 50, 200 + (-200 + 7), 300 + (-300)}, 1e-9, "B origin");
  ExpectVec(cb.AxisX, {0, 1, 0}, 1e-12, "B x");

  // Component 0 on a referenced origin parameter throws.
  auto bad = Point("Bad");
  Fix(bad.get(), "Rel-Origin-x", 1, "A", 0);
  scene.addObject(std::move(bad));
  try {
    scene.updateRelations();
    ADD_FAILURE();
  } catch (const char* text) {
    EXPECT_STREQ(text, "getRelationAxis(): invalid Axis, C_GLOBAL");
  }
  scene.removeObject("Bad", false);
  // "[global]" names no object: the global system.
  auto g = Point("G");
  Fix(g.get(), "Rel-Origin-x", 5, "[global]", 1);
  scene.addObject(std::move(g));
  scene.updateRelations();
  ExpectVec(scene.findObject("G")->placedCoordSys.Origin, {5, 0, 0}, 1e-12, "G");
}

TEST(ParaRelationsTest, ChainsSettleAfterExactlyTenPasses) {
  // P1 refers to P2, P2 to P3 ... P12 is global at x = 1000; each adds 10
  // along the previous x axis.  Listed from the head of the chain, one pass
  // moves the settled part one link: after ten passes P3..P12 are right
  // and P1, P2 still stale.
  ParametricScene scene;
  const int n = 12;
  for (int k = 1; k <= n; ++k) {
    auto p = Point("P" + std::to_string(k));
    if (k < n)
      Fix(p.get(), "Rel-Origin-x", 10, ("P" + std::to_string(k + 1)).c_str(), 1);
    else
      Fix(p.get(), "Rel-Origin-x", 1000);
    scene.addObject(std::move(p));
  }
  scene.updateRelations();
  for (int k = 1; k <= n; ++k) {
    const double settled = 1000 + 10 * (n - k);
    const double x = scene.findObject("P" + std::to_string(k))->placedCoordSys.Origin[0];
    if (k >= 3)
      EXPECT_NEAR(x, settled, 1e-9) << k;
    else
      EXPECT_LT(x, settled - 1) << k;
  }
  scene.updateRelations();
  EXPECT_NEAR(scene.findObject("P1")->placedCoordSys.Origin[0], 1000 + 10 * (n - 1), 1e-9);
}

// ---- In the store -------------------------------------------------------------------

class ParametricSceneTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    PV_CurrentMeasures().clear();
    GeoEnvTest::TearDown();
  }
  static std::vector<Vec> Samples(unsigned long id) {
    ScopedGeoObject r;
    std::vector<Vec> out;
    if (KGSU_GetData(id, &r.r) != 0) return out;
    auto add = [&](const t3DPoint& p) { out.push_back({p.x, p.y, p.z}); };
    switch (r.r.type) {
      case GT_POINT:
        add(r.r.data.point);
        break;
      case GT_LINE_SEGMENT:
        add(r.r.data.line.p1);
        add(r.r.data.line.p2);
        break;
      case GT_LINE:
        add(r.r.data.line.p1);
        break;
      case GT_CIRCLE: {
        // The centre and the point one radius along the normal: where the
        // store starts the circle's angle is its own choice.
        const tCircle& c = r.r.data.circle;
        const t3DVector& a = c.majorAxis;
        const t3DVector& b = c.minorAxis;
        const t3DVector n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        add(c.center);
        add(t3DPoint{c.center.x + c.radius * n.x, c.center.y + c.radius * n.y,
                     c.center.z + c.radius * n.z});
        break;
      }
      case GT_PLANE:
        add(r.r.data.planePV.point);
        break;
      case GT_SPHERE:
        add(r.r.data.sphere.center);
        out.push_back({r.r.data.sphere.radius, 0, 0});  // compared as a length
        break;
      case GT_BSPLINE_SURFACE: {
        const tBSplineSurface& s = r.r.data.bsplineSurface;
        for (int i = 0; i < s.numOfControlPtsU; ++i)
          for (int j = 0; j < s.numOfControlPtsV; ++j) add(s.controlPts[i][j]);
        break;
      }
      default:
        break;
    }
    return out;
  }
  static Vec Place(const ParaCoordSys& c, const Vec& s, const Vec& p) {
    Vec q{s[0] * p[0], s[1] * p[1], s[2] * p[2]}, out;
    for (int i = 0; i < 3; ++i)
      out[i] = c.Origin[i] + c.AxisX[i] * q[0] + c.AxisY[i] * q[1] + c.AxisZ[i] * q[2];
    return out;
  }
};

TEST_F(ParametricSceneTest, EveryKindIsPlacedAtOriginPlusRotatedScaledTemplate) {
  struct Case {
    int kind;
    Vec scale;
  };
  // Circles and spheres keep their shape only under a uniform scale.
  const Case cases[] = {{TG_POINT, {2, 3, 4}},        {TG_LINE, {2, 3, 4}},
                        {TG_LINE_SEGMENT, {2, 3, 4}}, {TG_CIRCLE, {2, 2, 2}},
                        {TG_PLANE, {2, 3, 4}},        {TG_PARALLELOGRAM, {2, 3, 0.5}},
                        {TG_SPHERE, {1.5, 1.5, 1.5}}, {TG_CYLINDER, {2, 1, 1}}};
  for (const Case& c : cases) {
    const std::string name = "K" + std::to_string(c.kind);
    // The template at the origin, built once unplaced.
    auto bare = TG_Create(ObjectParameter(name + "_BARE", c.kind));
    ASSERT_TRUE(bare) << c.kind;
    const TG_Built template_ = bare->createGeometry();
    ASSERT_NE(template_.id, 0) << c.kind;
    const std::vector<Vec> p = Samples(static_cast<unsigned long>(template_.id));
    ASSERT_FALSE(p.empty()) << c.kind;

    auto o = TG_Create(ObjectParameter(name, c.kind));
    Fix(o.get(), "Scale-x", c.scale[0]);
    Fix(o.get(), "Scale-y", c.scale[1]);
    Fix(o.get(), "Scale-z", c.scale[2]);
    Fix(o.get(), "Rel-Origin-x", 100);
    Fix(o.get(), "Rel-Origin-y", -200);
    Fix(o.get(), "Rel-Origin-z", 300);
    Fix(o.get(), "Rel-Angle-x", 30);
    Fix(o.get(), "Rel-Angle-y", -20);
    Fix(o.get(), "Rel-Angle-z", 75);
    computeCoordinateSystem(o.get(), RelationMap(), ReferenceCoordSysMap());
    const TG_Built placed = o->placeGeometry();
    ASSERT_NE(placed.id, 0) << c.kind;
    EXPECT_EQ(placed.name, name);  // the geometry name: the object name upper-cased
    const std::vector<Vec> q = Samples(static_cast<unsigned long>(placed.id));
    ASSERT_EQ(q.size(), p.size()) << c.kind;
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (c.kind == TG_SPHERE && k == 1) {
        EXPECT_NEAR(q[k][0], c.scale[0] * p[k][0], 1e-9) << "the radius";
        continue;
      }
      const Vec e = Place(o->placedCoordSys, c.scale, p[k]);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[k][i], e[i], 1e-9) << c.kind << " " << k;
    }
  }
}

TEST_F(ParametricSceneTest, TemplatesAtTheOriginAndTheirValidation) {
  // A segment of Length 500 along (0, 0, 2) ends at (0, 0, 500); a line
  // keeps its direction's length.
  auto seg = TG_Create(ObjectParameter("seg", TG_LINE_SEGMENT));
  Fix(seg.get(), "Direction-u", 0);
  Fix(seg.get(), "Direction-w", 2);
  std::vector<Vec> s = Samples(static_cast<unsigned long>(seg->createGeometry().id));
  ASSERT_EQ(s.size(), 2u);
  ExpectVec(s[1].data(), {0, 0, 500}, 1e-12, "segment end");
  // A line is handed over with its direction as given; the store keeps
  // only its direction.
  auto line = TG_Create(ObjectParameter("line", TG_LINE));
  Fix(line.get(), "Direction-u", 0);
  Fix(line.get(), "Direction-v", -3);
  {
    ScopedGeoObject r;
    ASSERT_EQ(KGSU_GetData(static_cast<unsigned long>(line->createGeometry().id), &r.r), 0);
    const t3DVector& d = r.r.data.line.p2;
    EXPECT_NEAR(d.x, 0, 1e-12);
    EXPECT_LT(d.y, 0);
    EXPECT_NEAR(d.z, 0, 1e-12);
  }
  // The defaults at the origin: circle of radius 250 about x, plane with
  // normal x, the parallelogram's corners, the sphere of radius 50.
  {
    ScopedGeoObject c, pl, pa, sp;
    auto make = [](int kind, ScopedGeoObject* r) {
      auto o = TG_Create(ObjectParameter("d" + std::to_string(kind), kind));
      ASSERT_EQ(KGSU_GetData(static_cast<unsigned long>(o->createGeometry().id), &r->r), 0);
    };
    make(TG_CIRCLE, &c);
    make(TG_PLANE, &pl);
    make(TG_PARALLELOGRAM, &pa);
    make(TG_SPHERE, &sp);
    EXPECT_NEAR(c.r.data.circle.radius, 250, 1e-12);
    EXPECT_NEAR(c.r.data.circle.majorAxis.x, 0, 1e-12);  // both axes across x
    EXPECT_NEAR(c.r.data.circle.minorAxis.x, 0, 1e-12);
    EXPECT_NEAR(std::fabs(pl.r.data.planePV.normal.x), 1, 1e-12);
    EXPECT_NEAR(sp.r.data.sphere.radius, 50, 1e-12);
    const tBSplineSurface& b = pa.r.data.bsplineSurface;
    std::set<std::pair<long, long>> corners;
    for (int i = 0; i < b.numOfControlPtsU; ++i)
      for (int j = 0; j < b.numOfControlPtsV; ++j) {
        EXPECT_NEAR(b.controlPts[i][j].z, 0, 1e-12);
        corners.insert({std::lround(b.controlPts[i][j].x), std::lround(b.controlPts[i][j].y)});
      }
    const std::set<std::pair<long, long>> expected = {{0, 0}, {500, 0}, {500, 500}, {0, 500}};
    EXPECT_EQ(corners, expected);
  }
  struct Case {
    int kind;
    std::vector<std::pair<const char*, double>> values;
    const char* text;
  };
  const Case cases[] = {
      {TG_LINE, {{"Direction-u", 0}}, "Error creating Line: invalid direction!"},
      {TG_LINE_SEGMENT, {{"Direction-u", 0}}, "Error creating LineSegment: invalid direction!"},
      // The diameter is tested first: its radius is below 0.00001.
      {TG_CIRCLE,
       {{"Diameter", 0.000015}, {"Normal-u", 0}},
       "Error creating Circle: invalid diameter!"},
      {TG_CIRCLE, {{"Normal-u", 0}}, "Error creating Circle: invalid normal!"},
      {TG_PLANE, {{"Normal-u", 0}}, "Error creating Plane: invalid normal!"},
      {TG_PARALLELOGRAM,
       {{"SpawningVector1-u", 0}},
       "Error creating Parallelogram: invalid spawning vector 1!"},
      {TG_PARALLELOGRAM,
       {{"SpawningVector2-v", 0}},
       "Error creating Parallelogram: invalid spawning vector 2!"},
      {TG_PARALLELOGRAM, {{"Length1", 0}}, "Error creating Parallelogram: invalid length 1!"},
      {TG_PARALLELOGRAM, {{"Length2", 0}}, "Error creating Parallelogram: invalid length 2!"},
      {TG_SPHERE, {{"Diameter", 0}}, "Error creating Sphere: invalid diameter!"},
      {TG_CYLINDER, {{"Diameter", 0}, {"Height", 0}}, "Error creating Cylinder: invalid diameter!"},
      {TG_CYLINDER, {{"Height", 0}}, "Error creating Cylinder: invalid height!"},
      {TG_CYLINDER, {{"Axis-u", 0}}, "Error creating Cylinder: invalid axis!"},
  };
  for (const Case& c : cases) {
    auto o = TG_Create(ObjectParameter("bad", c.kind));
    for (const auto& [name, value] : c.values) Fix(o.get(), name, value);
    try {
      o->placeGeometry();
      ADD_FAILURE() << c.text;
    } catch (const char* text) {
      EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(IdOf("BAD"), 0u) << "nothing left behind: " << c.text;
  }
  EXPECT_EQ(TG_Create(ObjectParameter("none", 9)), nullptr);
}

TEST_F(ParametricSceneTest, AUserDefinedCopyReproducesItsSource) {
  // A segment as the source, its object defined in a turned and moved frame.
  auto src = TG_Create(ObjectParameter("src", TG_LINE_SEGMENT));
  Fix(src.get(), "Direction-v", 1);
  Fix(src.get(), "Rel-Origin-x", 40);
  Fix(src.get(), "Rel-Angle-y", 30);
  computeCoordinateSystem(src.get(), RelationMap(), ReferenceCoordSysMap());
  ASSERT_NE(src->placeGeometry().id, 0);
  const std::vector<Vec> source = Samples(IdOf("SRC"));

  ParaCoordSys frame;
  const double c = std::cos(0.7), s = std::sin(0.7);
  const double origin[3] = {10, 20, 30}, x[3] = {c, s, 0}, y[3] = {-s, c, 0}, z[3] = {0, 0, 1};
  auto copy = std::make_unique<TG_UserDefined>(ObjectParameter("copy", TG_USER_DEFINED), "", frame);
  copy->setDefinitionOrigin(origin);
  copy->setDefinitionAxes(x, y, z);
  copy->setSourceGeometry("SRC");
  EXPECT_EQ(copy->copyName, "PARA_SCENE_COPY_COPY_SRC");
  EXPECT_TRUE(copy->isCopyOf("SRC"));
  ASSERT_NE(copy->copyId, 0);
  // Placed in its definition system with unit scales: where the source was.
  const TG_Built placed = copy->placeGeometry();
  ASSERT_NE(placed.id, 0);
  const std::vector<Vec> again = Samples(static_cast<unsigned long>(placed.id));
  ASSERT_EQ(again.size(), source.size());
  for (std::size_t k = 0; k < source.size(); ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(again[k][i], source[k][i], 1e-9) << k;

  // Renamed, it is no copy of its source any more; a clone shares the copy.
  copy->objectParameter().ObjectName = "renamed";
  EXPECT_FALSE(copy->isCopyOf("SRC"));
  const long copyId = copy->copyId;
  {
    std::unique_ptr<TemplateGeometry> clone = copy->clone();
    EXPECT_FALSE(static_cast<TG_UserDefined*>(clone.get())->ownsCopy);
  }
  EXPECT_EQ(IdOf("PARA_SCENE_COPY_COPY_SRC"), static_cast<unsigned long>(copyId));
  // A new object of the same name finds the copy and does not own it.
  TG_UserDefined found(ObjectParameter("copy", TG_USER_DEFINED), "SRC", frame);
  EXPECT_EQ(found.copyId, copyId);
  EXPECT_FALSE(found.ownsCopy);
  copy.reset();  // the owner deletes the copy
  EXPECT_EQ(IdOf("PARA_SCENE_COPY_COPY_SRC"), 0u);
}

TEST_F(ParametricSceneTest, TheInverseComputationsOfOriginAndAxes) {
  ParametricScene scene;
  auto ref = Point("Ref");
  Fix(ref.get(), "Rel-Origin-x", 100);
  Fix(ref.get(), "Rel-Angle-z", 90);
  scene.addObject(std::move(ref));
  scene.updateRelations();
  ParaCoordSys frame;
  auto t = std::make_unique<TG_UserDefined>(ObjectParameter("T", TG_USER_DEFINED), "", frame);
  for (const char* n : {"Rel-Origin-x", "Rel-Origin-y", "Rel-Origin-z", "Rel-Angle-x"}) {
    const int component = n[4] == 'O' ? n[11] - 'x' + 1 : 0;
    Fix(t.get(), n, 0, "Ref", component);
  }
  scene.setTemporaryObject(std::move(t));
  const double p[3] = {130, 50, -20};
  scene.setTemporaryOrigin(p);
  const ParameterSet& set = scene.temporaryObject()->objectParameter().parameters;
  // Ref's axes: x = (0, 1, 0), y = (−1, 0, 0), z = (0, 0, 1), at (100, 0, 0).
  EXPECT_NEAR(set.at("Rel-Origin-x").FixedValue, 50, 1e-9);
  EXPECT_NEAR(set.at("Rel-Origin-y").FixedValue, -30, 1e-9);
  EXPECT_NEAR(set.at("Rel-Origin-z").FixedValue, -20, 1e-9);
  // The forward computation gives the point back.
  scene.updateTemporaryRelations();
  ExpectVec(scene.temporaryObject()->placedCoordSys.Origin, {130, 50, -20}, 1e-9, "forward");

  // Axes turned 90° further about z: relative angles (0, 0, 90).
  const double x[3] = {-1, 0, 0}, y[3] = {0, -1, 0}, z[3] = {0, 0, 1};
  scene.setTemporaryAxes(x, y, z);
  EXPECT_NEAR(set.at("Rel-Angle-x").FixedValue, 0, 1e-9);
  EXPECT_NEAR(set.at("Rel-Angle-y").FixedValue, 0, 1e-9);
  EXPECT_NEAR(set.at("Rel-Angle-z").FixedValue, 90, 1e-9);
  scene.updateTemporaryRelations();
  ExpectVec(scene.temporaryObject()->placedCoordSys.AxisX, {-1, 0, 0}, 1e-9, "axis x");

  // Only for user-defined temporaries; and only one at a time.
  EXPECT_THROW(scene.setTemporaryObject(Point("again")), const char*);
  scene.commitTemporaryObject();
  EXPECT_EQ(scene.objects().size(), 2u);
  EXPECT_THROW(scene.updateTemporaryRelations(), const char*);
  scene.setTemporaryObject(Point("pt"));
  EXPECT_THROW(scene.setTemporaryOrigin(p), const char*);
}

TEST_F(ParametricSceneTest, ApplyBuildsOneUndoableGroup) {
  ParametricScene scene;
  auto a = TG_Create(ObjectParameter("Seat", TG_PLANE));
  auto b = TG_Create(ObjectParameter("Bar", TG_CYLINDER));
  auto bad = TG_Create(ObjectParameter("Broken", TG_SPHERE));
  Fix(bad.get(), "Diameter", 0);
  Fix(a.get(), "Rel-Origin-z", 400);
  scene.addObject(std::move(a));
  scene.addObject(std::move(bad));
  scene.addObject(std::move(b));
  scene.updateRelations();
  int created = -1, processed = -1;
  std::set<std::string> failed;
  ASSERT_EQ(scene.apply(true, &created, &processed, &failed), 0);
  EXPECT_EQ(created, 2);
  EXPECT_EQ(processed, 3);
  EXPECT_EQ(failed, std::set<std::string>{"Broken"});
  const unsigned long group = IdOf("PARAMETRICAL_SCENE");
  ASSERT_NE(group, 0u);
  const unsigned long seat = IdOf("SEAT");
  ASSERT_NE(seat, 0u);
  {
    tIDList members{0, nullptr};
    ASSERT_EQ(KGS_GetChildren(group, &members), 0);
    EXPECT_EQ(members.count, 2);
    MemFreeF2(&members.ids, __FILE__, __LINE__);
    tGeoLabel label = GetLabel(seat);
    EXPECT_STREQ(label.text, "Seat");
    EXPECT_EQ(label.position[0], 5);
    EXPECT_EQ(label.position[2], 5);
    StrFreeF2(&label.text, __FILE__, __LINE__);
  }
  EXPECT_NEAR(Samples(seat)[0][2], 400, 1e-9);

  // Again with the seat moved; one undo brings back the first scene.
  Fix(scene.findObject("Seat"), "Rel-Origin-z", 600);
  scene.updateRelations();
  ASSERT_EQ(scene.apply(false, &created, &processed, nullptr), 0);
  EXPECT_NEAR(Samples(IdOf("SEAT"))[0][2], 600, 1e-9);
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_NE(IdOf("SEAT"), 0u);
  EXPECT_NEAR(Samples(IdOf("SEAT"))[0][2], 400, 1e-9);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_NEAR(Samples(IdOf("SEAT"))[0][2], 600, 1e-9);

  // Stopped by the progress callback after the first object: it is kept.
  int calls = 0;
  ASSERT_EQ(scene.apply(false, &created, &processed, nullptr,
                        [&](double percent) {
                          EXPECT_NEAR(percent, calls * 100.0 / 3, 1e-9);
                          return ++calls == 2;
                        }),
            0);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(processed, 2);

  // No active object: the old scene goes, no empty group stays.
  for (const auto& o : scene.objects()) o->objectParameter().Active = false;
  ASSERT_EQ(scene.apply(false, &created, &processed, nullptr), 0);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(IdOf("PARAMETRICAL_SCENE"), 0u);
  EXPECT_EQ(IdOf("SEAT"), 0u);
  EXPECT_THROW(scene.setActive("Nobody", true), std::string);
}

TEST_F(ParametricSceneTest, AnApplyLeftByAnotherExceptionClosesItsUndoRecord) {
  ParametricScene scene;
  scene.addObject(TG_Create(ObjectParameter("First", TG_POINT)));
  auto second = TG_Create(ObjectParameter("Second", TG_POINT));
  second->objectParameter().parameters.erase("Scale-x");  // evalParameter throws a string
  scene.addObject(std::move(second));
  int created = 0;
  EXPECT_THROW(scene.apply(false, &created, nullptr, nullptr), std::string);
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(KV_GeoUndoIsOpen());
  ASSERT_NE(IdOf("FIRST"), 0u);
  // One undo takes back what was built.
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(IdOf("FIRST"), 0u);
}

TEST_F(ParametricSceneTest, RemovingWithKeepCopyLeavesTheCopy) {
  auto src = TG_Create(ObjectParameter("s", TG_POINT));
  ASSERT_NE(src->placeGeometry().id, 0);
  ParametricScene scene;
  ParaCoordSys frame;
  auto u = std::make_unique<TG_UserDefined>(ObjectParameter("U", TG_USER_DEFINED), "", frame);
  u->setSourceGeometry("S");
  ASSERT_NE(u->copyId, 0);
  scene.addObject(std::move(u));
  EXPECT_EQ(scene.removeObject("U", true), 0);
  EXPECT_NE(IdOf("PARA_SCENE_COPY_U_S"), 0u);
  EXPECT_EQ(scene.removeObject("U", true), 1);

  // Renaming a measure moves its current value and every parameter; with
  // no object the map stays as it was.
  {
    ParametricScene empty;
    PV_CurrentMeasures()["Old"] = 42;
    empty.renameMeasure("Old", "New");
    EXPECT_EQ(PV_CurrentMeasures().count("Old"), 1u);
    EXPECT_EQ(PV_CurrentMeasures().count("New"), 0u);
  }
  auto p = Point("P");
  Fix(p.get(), "Rel-Origin-x", 0);
  p->objectParameter().parameters["Rel-Origin-x"].Type = ParameterValue::kVariable;
  p->objectParameter().parameters["Rel-Origin-x"].MeasureName = "Old";
  scene.addObject(std::move(p));
  PV_CurrentMeasures()["Old"] = 42;
  scene.renameMeasure("Old", "New");
  EXPECT_EQ(PV_CurrentMeasures().count("Old"), 0u);
  EXPECT_EQ(PV_CurrentMeasures()["New"], 42);
  EXPECT_EQ(scene.usedMeasures(), std::set<std::string>{"New"});
  EXPECT_EQ(scene.objectsUsingMeasure("New"), std::vector<std::string>{"P"});
  scene.updateRelations();
  EXPECT_NEAR(scene.findObject("P")->placedCoordSys.Origin[0], 42, 1e-12);
}

}  // namespace KORVEL_UNITY_ID
