// The object factory: target objects enter the geometry archive only once
// they are built, replace their namesakes and are found again by name; a
// face whose loops meet across a seam is closed with connecting curves
// that never outlive a failure; manikins come with their task and their
// file-name records, also when read back from each storage form.
#include "ngkernel/interface/korvel_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/move_posture.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ITargetBSplineSurface;
using NSKorvel::NSInterface::ITargetCurveOnSurface;
using NSKorvel::NSInterface::ITargetFace;
using NSKorvel::NSInterface::ITargetFaceBoundary;
using NSKorvel::NSInterface::ITargetFaceBoundarySegment;
using NSKorvel::NSInterface::ITargetObject;
using NSKorvel::NSInterface::ITargetPoint;
using NSKorvel::NSInterface::ITriangle3d;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::ModelFile;
namespace pp = NSCommonCode::NSPosturePrediction;

using interface_test::ErrorOf;

pp::GeometryArchive& Archive() { return pp::GeometryArchive::getInstance(); }

// The names in the archive, in archive order.
std::vector<std::string> ArchivedNames() {
  std::vector<std::string> names;
  for (const pp::GeometryObject& object : Archive()) names.push_back(object.getName());
  return names;
}

class FactoryTargetTest : public ::testing::Test {
 protected:
  FactoryTargetTest() { Archive().clear(); }
  ~FactoryTargetTest() override { Archive().clear(); }

  // A triangular prism around the z axis, closed in u (its first and last
  // rows coincide: u = 0 and u = 1 are the same seam in space), z = 10 v.
  ITargetBSplineSurface Prism(const std::string& name) const {
    std::vector<std::vector<Point3d>> net;
    for (const Point3d& p :
         {Point3d(10, 0, 0), Point3d(-5, 8.66, 0), Point3d(-5, -8.66, 0), Point3d(10, 0, 0)}) {
      net.push_back({p, p + Vector3d(0, 0, 10)});
    }
    return factory_->createTargetBSplineSurface(name, 2, 2, {0, 0, 1.0 / 3, 2.0 / 3, 1, 1},
                                                {0, 0, 1, 1}, net, {});
  }
  // The flat sheet [0, 10] x [0, 10] (x = 10 u, y = 10 v).
  ITargetBSplineSurface Sheet(const std::string& name) const {
    return factory_->createTargetBSplineSurface(
        name, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
        {{Point3d(0, 0, 0), Point3d(0, 10, 0)}, {Point3d(10, 0, 0), Point3d(10, 10, 0)}}, {});
  }
  // A polyline through `points` of the parameter plane, parameters 0 .. 1.
  ITargetCurveOnSurface Polyline(const std::string& name, const ITargetBSplineSurface& surface,
                                 const std::vector<Point2d>& points) const {
    std::vector<double> knots{0};
    for (std::size_t i = 0; i < points.size(); ++i) {
      knots.push_back(static_cast<double>(i) / static_cast<double>(points.size() - 1));
    }
    knots.push_back(1);
    return factory_->createTargetCurveOnSurface(name, surface, 2, knots, points, {});
  }
  static ITargetFaceBoundary Loop(const std::vector<ITargetCurveOnSurface>& curves) {
    std::vector<ITargetFaceBoundarySegment> segments;
    for (const ITargetCurveOnSurface& curve : curves) segments.emplace_back(curve, 0.0, 1.0);
    return ITargetFaceBoundary(segments);
  }

  korvel_test::KernelInstallation installation_;
  const KorvelFactory* factory_ = KorvelFactory::getInstance();
};

TEST_F(FactoryTargetTest, EveryKindIsArchivedUnderItsNameAndWrapped) {
  const ITargetBSplineSurface sheet = Sheet("Sheet");
  struct Case {
    const char* name;
    std::function<pp::GeometryObject*()> create;  // the facade's object
  };
  const std::vector<Case> cases = {
      {"P", [&] { return factory_->createTargetPoint("P", Point3d(1, 2, 3)).getObject(); }},
      {"L",
       [&] {
         return factory_->createTargetUnboundedLine("L", Vector3d(0, 0, 1), Point3d(1, 1, 0))
             .getObject();
       }},
      {"R",
       [&] {
         return factory_->createTargetBoundedLine("R", Vector3d(1, 0, 0), Point3d(0, 5, 0))
             .getObject();
       }},
      {"S",
       [&] {
         return factory_->createTargetLineSegment("S", Point3d(0, 0, 0), Point3d(1, 2, 3))
             .getObject();
       }},
      {"A",
       [&] {
         return factory_
             ->createTargetArc("A", Point3d(1, 1, 1), 2.5, Vector3d(1, 0, 0), Vector3d(0, 1, 0),
                               0.25, 1.5)
             .getObject();
       }},
      {"E",
       [&] { return factory_->createTargetUnboundedPlane("E", Vector3d(0, 0, 1), 7).getObject(); }},
      {"Poly",
       [&] {
         return factory_->createTargetPolygon("Poly", {Point3d(0, 0, 0), Point3d(1, 0, 0)})
             .getObject();
       }},
      {"C",
       [&] {
         return factory_
             ->createTargetBSplineCurve("C", 2, {0, 0, 1, 1}, {Point3d(0, 0, 0), Point3d(3, 0, 0)},
                                        {})
             .getObject();
       }},
      {"Surf",
       [&] {
         const ITargetBSplineSurface surface = Sheet("Surf");
         return static_cast<const ITargetObject&>(surface).getObject();
       }},
      {"Cons",
       [&] {
         return Polyline("Cons", sheet, {Point2d(0, 0), Point2d(1, 1)}).getObject();
       }},
      {"G",
       [&] {
         return factory_->createTargetGroup("G", {"P", "L"}).getObject();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Archive().size();
    pp::GeometryObject* made = c.create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), c.name);
    EXPECT_EQ(Archive().size(), before + 1);
    EXPECT_EQ(factory_->findTargetObject(c.name).getObject(), made);
  }
  // The surface part of a target surface is the archived geometry object.
  EXPECT_EQ(factory_->findTargetObject("Sheet").getObject(),
            static_cast<const ITargetObject&>(sheet).getObject());
  EXPECT_EQ(ITargetBSplineSurface(factory_->findTargetObject("Sheet")).getObject(),
            sheet.getObject());
}

// A new object replaces its namesake and what was built on it; a missing
// name is 90038.
TEST_F(FactoryTargetTest, ReplacementByNameAndMissingNames) {
  const ITargetBSplineSurface sheet = Sheet("S");
  Polyline("OnS", sheet, {Point2d(0, 0), Point2d(1, 1)});
  factory_->createTargetPoint("Other", Point3d(0, 0, 0));
  ASSERT_EQ(ArchivedNames(), (std::vector<std::string>{"S", "OnS", "Other"}));

  const ITargetPoint point = factory_->createTargetPoint("S", Point3d(4, 5, 6));
  EXPECT_EQ(ArchivedNames(), (std::vector<std::string>{"Other", "S"}));
  const ITargetPoint found(factory_->findTargetObject("S"));
  ASSERT_TRUE(found.isValid());
  EXPECT_EQ(found.getObject(), point.getObject());
  EXPECT_EQ(found.getCoords(), Point3d(4, 5, 6));

  std::string text;
  EXPECT_EQ(ErrorOf([&] { factory_->findTargetObject("OnS"); }, &text), 90038);
  EXPECT_EQ(text, "unkown target object");
  EXPECT_EQ(ErrorOf([&] { factory_->findTargetObject(""); }), 90038);
}

// A constructor that refuses its arguments leaves the archive as it was,
// the namesake included; the kernel's number arrives.
TEST_F(FactoryTargetTest, AFailingConstructorArchivesNothing) {
  struct Case {
    const char* what;
    int error;
    std::function<void()> create;
  };
  const std::vector<Case> cases = {
      {"negative arc radius", 50014,
       [&] {
         factory_->createTargetArc("X", Point3d(0, 0, 0), -1, Vector3d(1, 0, 0), Vector3d(0, 1, 0),
                                   0, 1);
       }},
      {"zero plane normal", 50015,
       [&] { factory_->createTargetUnboundedPlane("X", Vector3d(0, 0, 0), 1); }},
      {"polygon without corners", 50008, [&] { factory_->createTargetPolygon("X", {}); }},
      {"curve knots", 43,
       [&] {
         factory_->createTargetBSplineCurve("X", 2, {0, 1}, {Point3d(0, 0, 0), Point3d(1, 0, 0)},
                                            {});
       }},
      {"surface rows below the order", 48,
       [&] {
         factory_->createTargetBSplineSurface(
             "X", 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
             {{Point3d(0, 0, 0), Point3d(0, 1, 0)}, {Point3d(1, 0, 0), Point3d(1, 1, 0)}}, {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Archive().clear();
    const ITargetPoint old = factory_->createTargetPoint("X", Point3d(1, 1, 1));
    EXPECT_EQ(ErrorOf(c.create), c.error);
    EXPECT_EQ(ArchivedNames(), std::vector<std::string>{"X"});
    EXPECT_EQ(factory_->findTargetObject("X").getObject(), old.getObject());
  }
}

// A curve on a surface cannot take its own surface's name: replacing the
// surface would delete what the new curve lies on.  A facade without
// surface gives no curve either.
TEST_F(FactoryTargetTest, ANewObjectCannotReplaceWhatItIsBuiltOn) {
  const ITargetBSplineSurface sheet = Sheet("S");
  EXPECT_EQ(ErrorOf([&] { Polyline("S", sheet, {Point2d(0, 0), Point2d(1, 1)}); }), 90006);
  EXPECT_EQ(ArchivedNames(), std::vector<std::string>{"S"});
  EXPECT_EQ(factory_->findTargetObject("S").getObject(),
            static_cast<const ITargetObject&>(sheet).getObject());

  const ITargetBSplineSurface none(nullptr, false);
  EXPECT_EQ(ErrorOf([&] { Polyline("T", none, {Point2d(0, 0), Point2d(1, 1)}); }), 90029);
  EXPECT_EQ(ArchivedNames(), std::vector<std::string>{"S"});
}

// On the prism, a curve running along the bottom and up the seam at u = 1
// ends where the curve down the seam at u = 0 starts: the same point in
// space, not in the parameter plane.
TEST_F(FactoryTargetTest, ASeamIsClosedWithOneConnectingCurve) {
  const ITargetBSplineSurface prism = Prism("Prism");
  const ITargetCurveOnSurface a =
      Polyline("A", prism, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)});
  const ITargetCurveOnSurface b = Polyline("B", prism, {Point2d(0, 1), Point2d(0, 0)});
  bool closed = false;
  const ITargetFace face = factory_->createTargetFace("F", prism, {Loop({a, b})}, closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ArchivedNames(), (std::vector<std::string>{"Prism", "A", "B", "F_TmpCons_001", "F"}));
  ASSERT_TRUE(face.isValid());
  EXPECT_EQ(factory_->findTargetObject("F").getObject(), face.getObject());
  const std::vector<pp::Face::Loop>& loops = face.getObject()->getBoundaries();
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 3u);
  EXPECT_EQ(loops[0][0].cons, a.getObject());
  EXPECT_EQ(loops[0][2].cons, b.getObject());
  const pp::Face::_dummy& link = loops[0][1];
  EXPECT_EQ(link.cons, factory_->findTargetObject("F_TmpCons_001").getObject());
  EXPECT_EQ(link.cons->getSurface(), prism.getObject());
  EXPECT_EQ(link.lowerLimit, 0.0);
  EXPECT_EQ(link.upperLimit, 1.0);
  EXPECT_TRUE(pp::samePoint2d(link.cons->getPoint(0), Point2d(1, 1)));
  EXPECT_TRUE(pp::samePoint2d(link.cons->getPoint(1), Point2d(0, 1)));

  // Loops that are closed already need no curve.
  const ITargetCurveOnSurface ring = Polyline(
      "Ring", prism, {Point2d(0.2, 0.2), Point2d(0.8, 0.2), Point2d(0.2, 0.8), Point2d(0.2, 0.2)});
  closed = true;
  factory_->createTargetFace("G", prism, {Loop({ring})}, closed);
  EXPECT_FALSE(closed);
  EXPECT_EQ(ArchivedNames().back(), "G");
  EXPECT_EQ(ArchivedNames().size(), 7u);
}

// The counter runs over every loop of the face.
TEST_F(FactoryTargetTest, ConnectingCurvesAreCountedPerFace) {
  const ITargetBSplineSurface prism = Prism("Prism");
  const ITargetCurveOnSurface a =
      Polyline("A", prism, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)});
  const ITargetCurveOnSurface b = Polyline("B", prism, {Point2d(0, 1), Point2d(0, 0)});
  const ITargetCurveOnSurface ring = Polyline("Ring", prism, {Point2d(0, 0.5), Point2d(1, 0.5)});
  bool closed = false;
  const ITargetFace face =
      factory_->createTargetFace("F", prism, {Loop({a, b}), Loop({ring})}, closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ArchivedNames(), (std::vector<std::string>{"Prism", "A", "B", "Ring", "F_TmpCons_001",
                                                       "F_TmpCons_002", "F"}));
  EXPECT_EQ(face.getObject()->getBoundaries()[1].size(), 2u);
}

// Loops that cannot be closed fail with the face's own error (50017) and
// leave neither face nor connecting curve behind.
TEST_F(FactoryTargetTest, AFailedClosingLeavesNoCurve) {
  struct Case {
    const char* what;
    std::function<std::vector<ITargetFaceBoundary>(const ITargetBSplineSurface&)> loops;
    bool on_sheet;
  };
  const std::vector<Case> cases = {
      {"ends apart in space on a flat sheet",
       [&](const ITargetBSplineSurface& s) {
         return std::vector<ITargetFaceBoundary>{
             Loop({Polyline("A", s, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)}),
                   Polyline("B", s, {Point2d(0, 1), Point2d(0, 0)})})};
       },
       true},
      {"the seam closes, the next gap is apart in space",
       [&](const ITargetBSplineSurface& s) {
         return std::vector<ITargetFaceBoundary>{
             Loop({Polyline("A", s, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)}),
                   Polyline("B", s, {Point2d(0, 1), Point2d(0, 0.5)})})};
       },
       false},
      {"the seam closes, the second attempt fails (a curve on another surface)",
       [&](const ITargetBSplineSurface& s) {
         const ITargetBSplineSurface twin = Prism("Twin");
         return std::vector<ITargetFaceBoundary>{
             Loop({Polyline("A", s, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)}),
                   Polyline("B", twin, {Point2d(0, 1), Point2d(0, 0)})})};
       },
       false},
      {"the next connecting curve would replace the loop's own curve",
       [&](const ITargetBSplineSurface& s) {
         bool closed = false;
         factory_->createTargetFace(
             "F", s,
             {Loop({Polyline("A", s, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)}),
                    Polyline("B", s, {Point2d(0, 1), Point2d(0, 0)})})},
             closed);
         // The first face's connecting curve runs once round the top: it
         // meets itself across the seam only.
         const ITargetCurveOnSurface top(factory_->findTargetObject("F_TmpCons_001"));
         return std::vector<ITargetFaceBoundary>{Loop({top})};
       },
       false},
      {"a segment without curve",
       [&](const ITargetBSplineSurface& s) {
         const ITargetCurveOnSurface none(nullptr, false);
         return std::vector<ITargetFaceBoundary>{
             Loop({Polyline("A", s, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)}), none})};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Archive().clear();
    const ITargetBSplineSurface surface = c.on_sheet ? Sheet("Surface") : Prism("Surface");
    const std::vector<ITargetFaceBoundary> loops = c.loops(surface);
    const std::vector<std::string> before = ArchivedNames();
    bool closed = true;
    EXPECT_EQ(ErrorOf([&] { factory_->createTargetFace("F", surface, loops, closed); }), 50017);
    EXPECT_FALSE(closed);
    EXPECT_EQ(ArchivedNames(), before);
  }
}

TEST_F(FactoryTargetTest, RemoveAllTargetObjectsEmptiesTheArchive) {
  const ITargetBSplineSurface prism = Prism("Prism");
  const ITargetCurveOnSurface a =
      Polyline("A", prism, {Point2d(0, 0), Point2d(1, 0), Point2d(1, 1)});
  const ITargetCurveOnSurface b = Polyline("B", prism, {Point2d(0, 1), Point2d(0, 0)});
  bool closed = false;
  factory_->createTargetFace("F", prism, {Loop({a, b})}, closed);
  factory_->createTargetPoint("P", Point3d(0, 0, 0));
  factory_->createTargetGroup("G", {"P", "F"});
  ASSERT_EQ(Archive().size(), 7u);
  factory_->removeAllTargetObjects();
  EXPECT_EQ(Archive().size(), 0u);
  EXPECT_EQ(ErrorOf([&] { factory_->findTargetObject("P"); }), 90038);
  factory_->removeAllTargetObjects();  // an empty archive stays empty
  EXPECT_EQ(Archive().size(), 0u);
}

TEST_F(FactoryTargetTest, RenderTrianglesAreOwnedByTheirFacade) {
  const Point3d a(1, 2, 3), b(4, 5, 6), c(7, 8, 10);
  const ITriangle3d triangle = KorvelFactory::getInstance()->createRenderTriangle(a, b, c);
  ASSERT_TRUE(triangle.isValid());
  EXPECT_EQ(triangle.getPoint1(), a);
  EXPECT_EQ(triangle.getPoint2(), b);
  EXPECT_EQ(triangle.getPoint3(), c);
  const ITriangle3d copy = triangle;  // an owning facade copies its triangle
  EXPECT_NE(copy.getObject(), triangle.getObject());
  EXPECT_EQ(copy.getPoint3(), c);
}

// ----------------------------------------------------------------- manikins

// The text of the file-name record `name`; "<none>" without one.
std::string Record(const KorvelManikin& manikin, const std::string& name) {
  const auto* attribute = dynamic_cast<const NSModelFoundation::AddManikinInfoAttr*>(
      manikin.getAttrList().findAttribute(name));
  const auto* info =
      attribute ? dynamic_cast<const NSModelFoundation::AddStringInfo*>(attribute->get()) : nullptr;
  return info ? info->getInfoString() : "<none>";
}

// The restriction set of the attribute "Task", or null.
pp::RestrSet* TaskOf(const KorvelManikin& manikin) {
  const auto* attribute = dynamic_cast<const NSModelFoundation::Attribute<pp::RestrSet*>*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrTask));
  return attribute ? attribute->get() : nullptr;
}

const std::vector<std::string>& AllRecords() {
  static const std::vector<std::string> names = {
      "PostureFileName", "FlexibilityFileName",      "BodyMeasureFileName", "ExtObjectFileName",
      "TaskFileName",    "NamesAndActivityFileName", "RefPointFileName"};
  return names;
}

class FactoryManikinTest : public ::testing::Test {
 protected:
  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir dir_;
  const KorvelFactory* factory_ = KorvelFactory::getInstance();
};

TEST_F(FactoryManikinTest, ANewManikinHasItsTaskAndItsSevenRecords) {
  const Manikin facade = factory_->createManikin("Adam", "Man");
  std::unique_ptr<KorvelManikin> manikin(facade.getObject());
  ASSERT_NE(manikin, nullptr);
  EXPECT_EQ(manikin->getName(), "Adam");
  EXPECT_EQ(manikin->getGender(), "Man");

  pp::RestrSet* task = TaskOf(*manikin);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->size(), 0u);
  EXPECT_EQ(task->getManikin(), manikin.get());
  EXPECT_TRUE(manikin->getAttrList().findAttribute(NSModelFoundation::kAttrTask)->isPersistent());

  for (const std::string& name : AllRecords()) EXPECT_EQ(Record(*manikin, name), "-") << name;
  // Each record listens for its own change: moving the posture empties
  // only the posture record.
  interface_test::MovePosture(*manikin);
  for (const std::string& name : AllRecords()) {
    EXPECT_EQ(Record(*manikin, name), name == "PostureFileName" ? "" : "-") << name;
  }

  EXPECT_NE(ErrorOf([&] { factory_->createManikin("Nobody", "NoSuchGender"); }), 0);
}

// Every storage form is read (the coded ones with the installation's key
// settings); an empty name keeps the saved name, another replaces it.
TEST_F(FactoryManikinTest, AMemoryManikinIsReadFromEveryStorageForm) {
  std::unique_ptr<KorvelManikin> saved(factory_->createManikin("Adam", "Man").getObject());
  struct Case {
    ModelFile::StoreMethod method;
    const char* name;
    const char* expected;
  };
  const std::vector<Case> cases = {{ModelFile::Plain, "", "Adam"},
                                   {ModelFile::Zipped, "Eve", "Eve"},
                                   {ModelFile::Coded, "", "Adam"},
                                   {ModelFile::CodedZipped, "Cain", "Cain"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string path = dir_.file("adam" + std::to_string(c.method) + ".man");
    ModelFile(path).save(*saved, c.method);
    std::unique_ptr<KorvelManikin> read(factory_->createMemoryManikin(path, c.name).getObject());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), c.expected);
    EXPECT_EQ(read->getGender(), "Man");
    pp::RestrSet* task = TaskOf(*read);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->getManikin(), read.get());
    for (const std::string& name : AllRecords()) {
      const bool attached = name != "FlexibilityFileName" && name != "ExtObjectFileName";
      EXPECT_EQ(Record(*read, name), attached ? "-" : "<none>") << name;
    }
  }
  // A missing file: the model-file reader's error 10, converted.
  EXPECT_EQ(ErrorOf([&] { factory_->createMemoryManikin(dir_.file("missing.man"), ""); }), 10);
}

// A manikin saved without task is read without one and without task record.
TEST_F(FactoryManikinTest, AMemoryManikinWithoutTaskHasNoTaskRecord) {
  KorvelManikin plain("Abel", "Man");
  const std::string path = dir_.file("abel.man");
  ModelFile(path).save(plain, ModelFile::Plain);
  std::unique_ptr<KorvelManikin> read(factory_->createMemoryManikin(path, "").getObject());
  EXPECT_EQ(read->getName(), "Abel");
  EXPECT_EQ(TaskOf(*read), nullptr);
  EXPECT_EQ(Record(*read, "TaskFileName"), "<none>");
  EXPECT_EQ(Record(*read, "PostureFileName"), "-");
}

}  // namespace KORVEL_UNITY_ID
