// The manikin facade's attached geometry: target geometry as external
// objects, removing, walking points, OBJ skins (assimp as peer), the
// user-attached objects as data set, materials, surface-name filters, the
// surface-proxies file (python's ElementTree as peer) and mapped meshes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef KORVEL_HAVE_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif

#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/target_geometry.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable_container.h"
#include "ngkernel/model_foundation/inner_model/body_object.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSCommonCode::ExternalObject;
using NSKorvel::NSInterface::IBSplineSurface;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::AttachedObject;

// Hands out a reference to the shared instance that getInstance returns; the tests borrow the
// factory and never destroy it.
const KorvelFactory& Factory() { return *KorvelFactory::getInstance(); }

// The tests act through facade_ and look at the outcome through man_, so a result is checked on
// the kernel object itself and not just on what the facade reports. The helpers below all read
// man_.
class ManikinAttachedTest : public interface_test::StandardManTest {
 protected:
  // Gives nullptr in two cases: no object of the name is attached, or the one attached is not an
  // ExternalObject. A dynamic_cast of a null pointer stays null, so the lookup needs no check of
  // its own. Code that goes on to dereference the result needs the object to exist.
  const ExternalObject* External(const std::string& name) const {
    return dynamic_cast<const ExternalObject*>(man_->findAttachedObject(name));
  }
  // The mark is the mere presence of the attribute; its value is not read. False covers both an
  // unmarked object and a name that is not attached.
  bool UserAttached(const std::string& name) const {
    const AttachedObject* object = man_->findAttachedObject(name);
    return object && object->getAttrList().findAttribute("OOIfIsUserAttached");
  }
  // Requires an attached external object of this name. The coordinates are copied out, so the
  // vector stays usable after the object has been removed or replaced, which the round-trip and
  // import tests depend on.
  std::vector<Point3d> WorldPoints(const std::string& name) const {
    std::vector<Point3d> points;
    for (const auto* point : External(name)->getPoints())
      points.push_back(point->getWorldCoordinates());
    return points;
  }
  // Keeps the order of getAttachedObjects, so comparing two of these lists detects an added, a
  // missing and a reordered object alike.
  std::vector<std::string> AttachedNames() const {
    std::vector<std::string> names;
    for (const AttachedObject* object : man_->getAttachedObjects()) {
      names.push_back(object->getName());
    }
    return names;
  }

  // GoogleTest builds a new fixture for each test, so files written here are not shared between
  // tests.
  korvel_test::TempDir temp_;
};

// The size check is an ASSERT because the loop indexes b by the length of a. It leaves this helper
// alone; the calling test carries on. The tolerance is absolute, in the manikin's length unit, and
// a failure prints the index of the point.
void ExpectSamePoints(const std::vector<Point3d>& a, const std::vector<Point3d>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x(), b[i].x(), 1e-6) << i;
    EXPECT_NEAR(a[i].y(), b[i].y(), 1e-6) << i;
    EXPECT_NEAR(a[i].z(), b[i].z(), 1e-6) << i;
  }
}

// Runs the same checks over a table of geometry kinds, then removes two of the objects, and
// finally destroys the targets, which still belong to the test.
TEST_F(ManikinAttachedTest, EveryTargetKindBecomesAMarkedExternalObject) {
  const KorvelFactory& f = Factory();
  auto point = f.createTargetPoint("TP", Point3d(0, 0, 100000));
  auto segment = f.createTargetLineSegment("TS", Point3d(0, 0, 0), Point3d(0, 40000, 0));
  auto line = f.createTargetUnboundedLine("TL", Vector3d(1, 0, 0), Point3d(0, 0, 90000));
  auto polygon = f.createTargetPolygon(
      "TG", {Point3d(0, 0, 0), Point3d(30000, 0, 0), Point3d(30000, 30000, 0)});
  auto arc = f.createTargetArc("TA", Point3d(0, 0, 100000), 8000, Vector3d(1, 0, 0),
                               Vector3d(0, 1, 0), 0, M_PI);
  // The 2 fits as an order and not as a degree: four knots equal two control points plus two. The
  // curve is therefore the straight line between its two points.
  auto curve = f.createTargetBSplineCurve("TC", 2, {0, 0, 1, 1},
                                          {Point3d(0, 0, 0), Point3d(0, 0, 50000)}, {});
  const std::vector<std::vector<Point3d>> net = {{Point3d(0, 0, 0), Point3d(0, 20000, 0)},
                                                 {Point3d(20000, 0, 0), Point3d(20000, 20000, 0)}};
  // The same knot count in both directions with a two by two net gives a flat square with both
  // parameters running from 0 to 1.
  auto surface = f.createTargetBSplineSurface("TF", 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, net, {});
  // The control points are two-dimensional because they lie in the parameter range of the surface:
  // 0.1 to 0.9 stays inside its 0 to 1.
  auto on_surface = f.createTargetCurveOnSurface("TO", surface, 2, {0, 0, 1, 1},
                                                 {Point2d(0.1, 0.1), Point2d(0.9, 0.9)}, {});

  // The attach calls differ in their argument lists, so each is wrapped in a callable to fit one
  // table. The lambdas capture by reference, so the targets must not be destroyed before the loop
  // is done.
  struct Case {
    const char* name;
    std::function<void()> attach;
    // For the arc and the curves the count passed is the number of steps, giving one point more: 4
    // gives 5, 3 gives 4, 2 gives 3. The surface form takes points per direction instead, so 3 and
    // 4 give 12. The open polygon has three corners, and its two edges bring two points each.
    std::size_t points;
  } cases[] = {
      {"Point", [&] { facade_.attachGeomObject("Point", point); }, 1},
      {"Segment", [&] { facade_.attachGeomObject("Segment", segment); }, 2},
      {"Line", [&] { facade_.attachGeomObject("Line", line); }, 17},
      {"Polygon", [&] { facade_.attachGeomObject("Polygon", polygon); }, 4},  // two edges
      {"Arc", [&] { facade_.attachGeomObject("Arc", arc, 4); }, 5},           // count 4: 5 points
      {"Curve", [&] { facade_.attachGeomObject("Curve", curve, 3); }, 4},
      {"OnSurface", [&] { facade_.attachGeomObject("OnSurface", on_surface, 2); }, 3},
      {"Surfaces",
       [&] { facade_.attachGeomObject("Surfaces", std::vector<IBSplineSurface>{surface}, 3, 4); },
       12},
      {"Triangles",
       [&] {
         facade_.attachGeomObject("Triangles",
                                  {{Point3d(0, 0, 0), Point3d(1000, 0, 0), Point3d(0, 1000, 0)}});
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT, as the lines below dereference the object that this call has to create.
    ASSERT_EQ(ErrorOf(c.attach), 0);
    ASSERT_NE(External(c.name), nullptr);
    EXPECT_EQ(External(c.name)->getPoints().size(), c.points);
    EXPECT_TRUE(UserAttached(c.name));
    // A second object of the name is refused and the first stays.
    std::string text;
    // The same callable runs a second time with the same name and geometry, so the name is the one
    // thing that can be refused.
    EXPECT_EQ(ErrorOf(c.attach, &text), 90085);
    EXPECT_EQ(text, "An object of this name already exists");
    // An unchanged count shows that the refused call did not add its points to the object already
    // there.
    EXPECT_EQ(External(c.name)->getPoints().size(), c.points);
  }
  // The sampled materials of the mesh forms.
  EXPECT_EQ(External("Surfaces")->getMaterialName(0), "Material-Surfaces");
  // The default material name is "Material-" followed by the object's name, so it differs from
  // object to object.
  EXPECT_EQ(External("Triangles")->getMaterialName(0), "Material-Triangles");
  // The geometry was not taken over.
  EXPECT_TRUE(arc.isValid());

  // Both removers delete; an unknown name is refused.
  facade_.detachGeomObject("Arc");
  // Two different entry points remove here, and the lookups below expect the same outcome from
  // both.
  facade_.removeAttachedObject("Point");
  EXPECT_EQ(man_->findAttachedObject("Arc"), nullptr);
  EXPECT_EQ(man_->findAttachedObject("Point"), nullptr);
  std::string text;
  // Arc existed until a few lines above, so this also shows that a second removal of the same
  // object is an error and not a silent no-op.
  EXPECT_EQ(ErrorOf([&] { facade_.detachGeomObject("Arc"); }, &text), 90085);
  EXPECT_EQ(text, "An attached object of this name doesnt exist");
  EXPECT_EQ(ErrorOf([&] { facade_.removeAttachedObject("Arc"); }), 90085);

  // The curve was created from the surface, so it goes first; in the loop below the surface comes
  // last.
  on_surface.destroy();
  // The targets have different types, so they are destroyed through their common interface. The
  // vector holds plain pointers to the local variables and owns nothing.
  for (NSKorvel::NSInterface::ITargetObject* target :
       std::vector<NSKorvel::NSInterface::ITargetObject*>{&point, &segment, &line, &polygon, &arc,
                                                          &curve, &surface}) {
    target->destroy();
  }
}

// The walk is driven by names: an empty name asks for the start, each returned name is passed back
// in to get its neighbour, and an empty result means the end.
TEST_F(ManikinAttachedTest, NextPointWalksForwardAndBackward) {
  auto arc = Factory().createTargetArc("WalkArc", Point3d(0, 0, 100000), 8000, Vector3d(1, 0, 0),
                                       Vector3d(0, 1, 0), 0, M_PI);
  facade_.attachGeomObject("Walk", arc, 4);
  // The target is destroyed before the first walk, so the attached points must not depend on it.
  arc.destroy();
  std::vector<std::string> names;
  for (const auto* point : External("Walk")->getPoints()) names.push_back(point->getName());
  ASSERT_EQ(names.size(), 5u);

  std::vector<std::string> forward;
  // Passing p back in is what moves the walk on; the loop ends when the returned name is empty.
  for (std::string p = facade_.getNextPointOfAttachedObject("Walk", "", true); !p.empty();
       p = facade_.getNextPointOfAttachedObject("Walk", p, true)) {
    forward.push_back(p);
    // Stops a walk that would run in a circle: a sixth name ends the test where the loop would
    // otherwise not finish.
    ASSERT_LE(forward.size(), 5u);
  }
  std::vector<std::string> backward;
  for (std::string p = facade_.getNextPointOfAttachedObject("Walk", "", false); !p.empty();
       p = facade_.getNextPointOfAttachedObject("Walk", p, false)) {
    // Inserting at the front turns the visiting order round. Visiting the fifth point down to the
    // first stores first to fifth, so the list can be compared directly with the forward one.
    backward.insert(backward.begin(), p);
    ASSERT_LE(backward.size(), 5u);
  }
  EXPECT_EQ(forward.size(), 5u);
  EXPECT_EQ(forward, backward);
  // With an empty name the direction decides which end is meant: forward gives the first point,
  // backward the last.
  EXPECT_EQ(forward.front(), facade_.getNextPointOfAttachedObject("Walk", "", true));
  EXPECT_EQ(forward.back(), facade_.getNextPointOfAttachedObject("Walk", "", false));

  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.getNextPointOfAttachedObject("Nothing", "", true); }, &text),
            90030);
  EXPECT_EQ(text, "Unknown attached object");
  // The sliced skin is attached but no external object.
  EXPECT_EQ(ErrorOf([&] {
              facade_.getNextPointOfAttachedObject(man_->getGender() + "SlicedSkin", "", true);
            }),
            90030);
  // An unknown point is the kernel's error, converted.
  const int unknown = ErrorOf([&] { facade_.getNextPointOfAttachedObject("Walk", "X", true); });
  EXPECT_NE(unknown, 0);
  // Only the last four digits are fixed. The remainder 7 also keeps this case apart from the
  // unknown object above, since 90030 leaves 30.
  EXPECT_EQ(unknown % 10000, 7);
}

// Follows the recorded file name and its state through saving, attaching, removing and loading,
// and checks that a file and a memory image bring back the same two objects.
TEST_F(ManikinAttachedTest, UserAttachedObjectsRoundTripThroughFilesAndImages) {
  std::string name;
  Manikin::SaveState state;
  // Only the kernel's own objects, the skin and shoes among them: an empty
  // container.
  facade_.attachShoes(Manikin::getListOfShoeModels(man_->getGender()).at(0), false, nullptr);
  // Makes sure that shoes are really on; without them the empty container below would say nothing
  // about shoes being left out.
  ASSERT_FALSE(facade_.getShoeModel().empty());
  const std::string empty = temp_.file("empty.ext");
  facade_.saveExtObject(empty);
  // Both arguments are outputs. After a save the name is the full path that was passed in.
  facade_.getExtObjectFileName(name, state);
  EXPECT_EQ(state, Manikin::SAVED);
  EXPECT_EQ(name, empty);
  {
    // The node name comes without the leading letter of the tag: the text form of the same
    // container, used in the next test, reads BStorableContainer.
    NSModelFoundation::ModelFile file(empty);
    EXPECT_EQ(file.getTopNode().getNodeName(), "StorableContainer");
    EXPECT_TRUE(file.getTopNode().getMemberNodes().empty());
  }
  // Removing any attached object clears the record.
  facade_.attachGeomObject("Tri", {{Point3d(0, 0, 0), Point3d(1000, 0, 0), Point3d(0, 1000, 0)}});
  auto segment = Factory().createTargetLineSegment("RS", Point3d(0, 0, 0), Point3d(0, 40000, 0));
  facade_.attachGeomObject("Seg", segment);
  segment.destroy();
  // Since the save two objects have been attached and none removed, and the state is already
  // UNSAVED.
  facade_.getExtObjectFileName(name, state);
  EXPECT_EQ(state, Manikin::UNSAVED);

  const std::string file = temp_.file("objects.ext");
  facade_.saveExtObject(file);
  std::string image;
  facade_.saveMemoryExtObject(image);
  // The expected coordinates must be taken now, because Seg is removed right after and could not
  // be read later.
  const std::vector<Point3d> tri = WorldPoints("Tri");
  const std::vector<Point3d> seg = WorldPoints("Seg");
  facade_.removeAttachedObject("Seg");
  // The second save had recorded a file again; the removal has to drop both the state and the
  // name.
  facade_.getExtObjectFileName(name, state);
  EXPECT_EQ(state, Manikin::UNSAVED);
  EXPECT_EQ(name, "");

  // Into a manikin without user-attached objects: both objects, marked,
  // with their points, and the file recorded.
  for (const bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "file" : "image");
    // A new manikin for each pass, because the count below expects that neither object is there
    // yet.
    Manikin other = Factory().createManikin("Eve", "Man");
    // A manikin comes with attached objects of its own, so the check is for two more and not for
    // two in total.
    const auto before = other.getObject()->getAttachedObjects().size();
    if (from_file) {
      other.loadExtObject(file);
    } else {
      other.loadMemoryExtObject(image);
    }
    EXPECT_EQ(other.getObject()->getAttachedObjects().size(), before + 2);
    for (const char* object : {"Tri", "Seg"}) {
      const AttachedObject* loaded = other.getObject()->findAttachedObject(object);
      ASSERT_NE(loaded, nullptr) << object;
      // The mark has to come back with the object, or a loaded object would no longer count as
      // user-attached.
      EXPECT_NE(loaded->getAttrList().findAttribute("OOIfIsUserAttached"), nullptr);
    }
    // Tri and Seg are compared point by point and in order, so a reordering during storage would
    // fail as well.
    for (const auto& [object, expected] :
         std::vector<std::pair<std::string, std::vector<Point3d>>>{{"Tri", tri}, {"Seg", seg}}) {
      std::vector<Point3d> loaded;
      for (const auto* p :
           dynamic_cast<const ExternalObject*>(other.getObject()->findAttachedObject(object))
               ->getPoints()) {
        loaded.push_back(p->getWorldCoordinates());
      }
      ExpectSamePoints(loaded, expected);
    }
    if (from_file) {
      other.getExtObjectFileName(name, state);
      EXPECT_EQ(state, Manikin::SAVED);
      EXPECT_EQ(name, file);
    }
    other.destroy();
  }

  // setExtObjectFileName follows the reserved texts; a manikin without the
  // record gives 90070.
  facade_.setExtObjectFileName("-");
  // The text "-" gives NO_FILE, while "=" below gives SAVED together with an empty name. A SAVED
  // state therefore does not imply that there is a file name.
  facade_.getExtObjectFileName(name, state);
  EXPECT_EQ(state, Manikin::NO_FILE);
  facade_.setExtObjectFileName("=");
  facade_.getExtObjectFileName(name, state);
  EXPECT_EQ(state, Manikin::SAVED);
  EXPECT_EQ(name, "");
}

// Loading is not all or nothing. Input of the wrong type at the top changes nothing, but elements
// read before a bad one inside a container stay attached.
TEST_F(ManikinAttachedTest, LoadRefusesWhatIsNoContainerOfAttachedObjects) {
  facade_.attachGeomObject("Keep", {{Point3d(0, 0, 0), Point3d(1000, 0, 0), Point3d(0, 1000, 0)}});
  const auto before = AttachedNames();

  // A stored object that is no container creates nothing.
  std::string image;
  // Keep is written bare, without the container around it, into a string. The content is a valid
  // model file, so the type of the stored object is the one thing to refuse.
  NSModelFoundation::ModelFile(image, NSModelFoundation::ModelFile::StringIO)
      .save(*man_->findAttachedObject("Keep"), NSModelFoundation::ModelFile::Plain);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.loadMemoryExtObject(image); }, &text), 90070);
  EXPECT_EQ(text, "Unexpected object type");
  EXPECT_EQ(AttachedNames(), before);

  // A container whose second element is no attached object: the first stays.
  std::string mixed =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BStorableContainer>";
  // A real container with one element is saved first, so that the element's text below is the
  // kernel's own and not written by hand.
  NSModelFoundation::StorableContainer one;
  one.addStorable(*man_->findAttachedObject("Keep"));
  std::string keep;
  // The plain form is needed here, because the tags are searched for in the text.
  NSModelFoundation::ModelFile(keep, NSModelFoundation::ModelFile::StringIO)
      .save(one, NSModelFoundation::ModelFile::Plain);
  // The offset just behind the opening tag: the position found plus the length of the tag.
  const std::size_t open =
      keep.find("<BStorableContainer>") + std::string("<BStorableContainer>").size();
  // Searched from the end, so the closing tag of the outermost container is the one found.
  const std::size_t close = keep.rfind("</BStorableContainer>");
  // What lies between the two tags is the stored Keep object alone, ready to be put into another
  // container.
  std::string element = keep.substr(open, close - open);
  // Keep has to go before the load. Otherwise its name would be taken, and finding it afterwards
  // would not prove that the load had created it.
  facade_.removeAttachedObject("Keep");
  // The second element is a well-formed attribute list, so reading succeeds and the refusal comes
  // from its type.
  mixed += element + "<MAttrList/></BStorableContainer></KORVELModelNode>";
  EXPECT_EQ(ErrorOf([&] { facade_.loadMemoryExtObject(mixed); }), 90070);
  // The call failed and still left an object behind; a caller cannot take an error to mean that
  // the manikin is unchanged.
  EXPECT_TRUE(UserAttached("Keep"));

  // Unreadable bytes are the model file's error, converted.
  EXPECT_NE(ErrorOf([&] { facade_.loadMemoryExtObject("not a model file"); }), 0);
  // The path is formed, but nothing has been written there.
  EXPECT_NE(ErrorOf([&] { facade_.loadExtObject(temp_.file("missing.ext")); }), 0);
}

// The material file is stored on each object as an attribute, so setting it reaches the
// user-attached objects present at that moment and has no effect on later ones.
TEST_F(ManikinAttachedTest, MaterialsOfUserAttachedObjectsOnly) {
  EXPECT_TRUE(facade_.getExtObjectMaterialNames().empty());
  facade_.setExtObjectMaterialFilename("nothing.mtl");  // no object: no change, no error
  facade_.attachGeomObject("A", {{Point3d(0, 0, 0), Point3d(1000, 0, 0), Point3d(0, 1000, 0)}});
  facade_.attachGeomObject("B", {{Point3d(0, 0, 0), Point3d(0, 1000, 0), Point3d(0, 0, 1000)}});
  // One name per object, in the order of attaching.
  EXPECT_EQ(facade_.getExtObjectMaterialNames(),
            (std::vector<std::string>{"Material-A", "Material-B"}));

  facade_.setExtObjectMaterialFilename("first.mtl");
  facade_.setExtObjectMaterialFilename("skin.mtl");  // replaces
  facade_.attachGeomObject("C", {{Point3d(0, 0, 0), Point3d(1000, 0, 0), Point3d(0, 0, 1000)}});
  auto file_of = [&](const char* object) -> std::string {
    const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
        man_->findAttachedObject(object)->getAttrList().findAttribute("OOIf-KVS-MaterialFile"));
    return attribute ? attribute->get() : "<none>";
  };
  EXPECT_EQ(file_of("A"), "skin.mtl");
  EXPECT_EQ(file_of("B"), "skin.mtl");
  EXPECT_EQ(file_of("C"), "<none>");  // attached later
  // The kernel's own objects are never marked.
  const std::string skin = man_->getGender() + "SlicedSkin";
  EXPECT_FALSE(UserAttached(skin));
}

// A surface description whose primary flag the test sets.
class FlaggedSurf : public NSModelFoundation::manikin_testing::FixedSurf {
 public:
  // The geometry is a fixed unit square, the same for each instance, since the filter test depends
  // on the name and the flag alone.
  FlaggedSurf(const std::string& name, const std::string& owner, bool primary)
      : FixedSurf(name, owner,
                  {{Point3d(0, 0, 0), Point3d(0, 1, 0)}, {Point3d(1, 0, 0), Point3d(1, 1, 0)}},
                  {0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2),
        primary_(primary) {}
  // The value the primary and secondary filters are meant to sort by.
  bool isPrimary() const override { return primary_; }

 private:
  bool primary_;
};

TEST_F(ManikinAttachedTest, SurfaceNamesByFilter) {
  // No attach call follows: constructing the bag with the manikin is enough for the facade to find
  // it under its name.
  auto* bag = new NSModelFoundation::manikin_testing::SurfaceBag("Bag", *man_);
  bag->addSurface(new FlaggedSurf("P1", "Bag", true));
  bag->addSurface(new FlaggedSurf("S1", "Bag", false));
  bag->addSurface(new FlaggedSurf("P2", "Bag", true));

  struct Case {
    // A plain int, so the table can also hold values outside the enumeration. By the expected
    // lists 0 selects primary surfaces, 1 secondary and 2 both; 7 and -1 select nothing and raise
    // no error.
    int filter;
    std::vector<std::string> expected;
  } cases[] = {{0, {"Bag.P1", "Bag.P2"}},
               {1, {"Bag.S1"}},
               {2, {"Bag.P1", "Bag.S1", "Bag.P2"}},
               {7, {}},
               {-1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const auto filter = static_cast<Manikin::TSurfDescrFilter>(c.filter);
    // The lists are compared with their order: filter 2 must give P1, S1, P2 as added, not the
    // primary ones first.
    EXPECT_EQ(facade_.getSurfDescrNamesForAttachedObject("Bag", filter), c.expected);
    // The manikin-wide list holds the bag's names in the same order.
    std::vector<std::string> bag_names;
    for (const std::string& n : facade_.getAllSurfNames(filter)) {
      // The manikin-wide list also contains surfaces of other objects. rfind with position 0 can
      // match at the start alone, so this is a prefix test.
      if (n.rfind("Bag.", 0) == 0) bag_names.push_back(n);
    }
    EXPECT_EQ(bag_names, c.expected);
    // An unknown object gives an empty list here, unlike the point walk, which reports an error
    // for it.
    EXPECT_TRUE(facade_.getSurfDescrNamesForAttachedObject("NoSuchObject", filter).empty());
  }

  // The skin's list is that of the sliced skin: its ten surfaces, none of
  // them primary.
  std::vector<std::string> skin;
  // Takes the surfaces from the kernel's own iteration and leaves out the bag's. This has to
  // happen before shoes are attached, or their surfaces could end up in the expected list.
  for (auto it = man_->begin<NSModelFoundation::SurfDescr>();
       it != man_->end<NSModelFoundation::SurfDescr>(); ++it) {
    if (it->getName().rfind("Bag.", 0) != 0) skin.push_back(it->getName());
  }
  // Two empty lists would also compare equal, so the comparisons below need at least one surface
  // to mean anything.
  ASSERT_FALSE(skin.empty());
  EXPECT_EQ(facade_.getManikinSkinSurfNames(Manikin::ALL_SURFACES), skin);
  EXPECT_EQ(facade_.getManikinSkinSurfNames(Manikin::SECONDARY_SURFACES), skin);
  EXPECT_TRUE(facade_.getManikinSkinSurfNames(Manikin::PRIMARY_SURFACES).empty());

  // Shoes: the left shoe's list; none without shoes, and no error.
  EXPECT_TRUE(facade_.getShoeSurfDescrNames(Manikin::ALL_SURFACES).empty());
  const std::vector<std::string> models = Manikin::getListOfShoeModels(man_->getGender());
  ASSERT_FALSE(models.empty());
  facade_.attachShoes(models.front(), false, nullptr);
  // The object's name is the model name followed by "LeftShoe".
  const auto* left = man_->findAttachedObject(models.front() + "LeftShoe");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(facade_.getShoeSurfDescrNames(Manikin::ALL_SURFACES),
            facade_.getSurfDescrNamesForAttachedObject(left->getName(), Manikin::ALL_SURFACES));
  // The pointer left must not be used after this call.
  facade_.removeShoes(false);
  EXPECT_TRUE(facade_.getShoeSurfDescrNames(Manikin::ALL_SURFACES).empty());
  // The test created the bag with new and deletes it itself, while the manikin it was built on
  // still exists.
  delete bag;
}

// ------------------------------------------------------- surface proxies

// A model file with surface descriptions at several depths, one without
// parent, one without name, names that need escaping, and a member that is
// no surface description holding one.
const char kModel[] =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BExternalObject Name=\"Obj\">"
    "<MBPBasedSurfDescr Name=\"Top&amp;Co\" Parent=\"Pelvis\"/>"
    "<MGroup><MTrimmedSurfDescr Name=\"Say &quot;hi&quot; &lt;x&gt;\"/>"
    "<MDeeper><MBlendingSurfDescr Name=\"Deep\" Parent=\"A&apos;B\">"
    "<MBPBasedSurfDescr Name=\"Inside\"/></MBlendingSurfDescr></MDeeper></MGroup>"
    "<MBPBasedSurfDescr Parent=\"NoName\"/>"
    "<XBPBasedSurfDescr Name=\"NotAMember\"/>"
    "<MOtherSurfDescr Name=\"OtherKind\"/>"
    "</BExternalObject></KORVELModelNode>";

// python's own reading of both files: the proxies' (Name, Parent, Dir, File)
// and the surface descriptions it finds in the model file, one per line.
const char kPeer[] = R"(import sys
import xml.etree.ElementTree as ET
proxies, model, out = sys.argv[1:4]
root = ET.parse(proxies).getroot()
lines = ['root ' + root.tag]
for p in root.iter('MSurfDescrProxy'):
    lines.append('proxy|%s|%s|%s|%s' % (p.get('Name'), p.get('Parent', '<none>'), p.get('Dir'), p.get('File')))
top = list(ET.parse(model).getroot())[1]
def walk(node):
    for child in node:
        if not child.tag.startswith('M'):
            continue
        if child.tag[1:] in ('BPBasedSurfDescr', 'TrimmedSurfDescr', 'BlendingSurfDescr') and child.get('Name'):
            lines.append('found|%s|%s' % (child.get('Name'), child.get('Parent', '<none>')))
        walk(child)
walk(top)
open(out, 'w').write('\n'.join(lines) + '\n')
)";

// getline adds no empty line for a final line break: "a" and "b", each followed by a break, give
// two lines. Counts and the last element thus do not depend on how the text ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Checks the exact text of the frame and the first entry, then lets an independent XML parser read
// both files and compares what it finds in each.
TEST_F(ManikinAttachedTest, SurfaceProxiesParseAndListEverySurfaceDescription) {
  korvel_test::TempDir dir;
  const std::string model = dir.write("model.xml", kModel);
  const std::string proxies = dir.file("proxies.xml");
  // The output exists already with other content, so the exact first line below also shows that it
  // is replaced and not appended to.
  dir.write("proxies.xml", "old content");
  // The directory contains an ampersand and a quote, so an unescaped attribute would break the
  // XML. The member is static and needs no manikin.
  Manikin::genSurfaceProxies("D&\"ir", model, proxies);

  const std::vector<std::string> text = Lines(korvel_test::TempDir::read(proxies));
  // The frame alone has four lines, two opening and two closing; the indexing below relies on at
  // least that many.
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text[0], "<KORVELModelNode xmlns:xi=\"http://www.w3.org/2001/XInclude\">");
  EXPECT_EQ(text[1], "<MSurfaces>");
  EXPECT_EQ(text[2],
            "  <MSurfDescrProxy Name=\"Top&amp;Co\" Parent=\"Pelvis\" Dir=\"D&amp;&quot;ir\" "
            "File=\"model.xml\"/>");
  EXPECT_EQ(text[text.size() - 2], "</MSurfaces>");
  EXPECT_EQ(text.back(), "</KORVELModelNode>");

  const std::string python = "/usr/bin/python3";
  // Without the interpreter the test ends here as skipped; the text checks above have already run.
  if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const std::string script = dir.write("peer.py", kPeer);
  const std::string out = dir.file("peer.txt");
  // The order of the arguments must match the script, which unpacks proxies, model and output from
  // them.
  ASSERT_EQ(korvel_test::RunTool({python, script, proxies, model, out}), 0);
  std::vector<std::string> proxy_rows, found_rows;
  const std::vector<std::string> peer = Lines(korvel_test::TempDir::read(out));
  ASSERT_FALSE(peer.empty());
  EXPECT_EQ(peer[0], "root KORVELModelNode");
  for (const std::string& line : peer) {
    if (line.rfind("proxy|", 0) == 0) {
      const std::string rest = line.substr(6);
      // The parser has undone the escaping, so the directory is expected in its original form.
      EXPECT_NE(rest.find("|D&\"ir|model.xml"), std::string::npos) << line;
      // Cuts a row down to name and parent, the shape of the found rows.
      // "proxy|Top&Co|Pelvis|D&"ir|model.xml" loses its six-character prefix above and the
      // directory and file here, leaving "Top&Co|Pelvis".
      proxy_rows.push_back(rest.substr(0, rest.find("|D&\"ir|model.xml")));
    }
    if (line.rfind("found|", 0) == 0) found_rows.push_back(line.substr(6));
  }
  // Equal lists mean the same entries in document order, with none missing and none twice.
  EXPECT_EQ(proxy_rows, found_rows);
  // Four rows remain: the entry without a name, the tag starting with X and the kind not in the
  // script's list are left out. Inside counts although it sits within another surface description.
  EXPECT_EQ(found_rows, (std::vector<std::string>{"Top&Co|Pelvis", "Say \"hi\" <x>|<none>",
                                                  "Deep|A'B", "Inside|<none>"}));
}

TEST_F(ManikinAttachedTest, SurfaceProxiesFileNamesAndFailures) {
  korvel_test::TempDir dir;
  dir.write("model.xml", kModel);
  // A name with both separators: the file text follows the last of either
  // ("a\\b.xml" is a file name of its own here).
  dir.write("a\\b.xml", kModel);
  const std::string proxies = dir.file("p.xml");
  // The doubled backslash in the source is a single character in the path. The last separator is
  // that backslash, so the recorded text is b.xml although the file on disk has the longer name.
  Manikin::genSurfaceProxies("", dir.path() + "/a\\b.xml", proxies);
  EXPECT_NE(korvel_test::TempDir::read(proxies).find("File=\"b.xml\""), std::string::npos);
  Manikin::genSurfaceProxies("", dir.path() + "/model.xml", proxies);
  EXPECT_NE(korvel_test::TempDir::read(proxies).find("File=\"model.xml\""), std::string::npos);

  // An output that cannot be written: 90058, and an existing file is kept.
  std::string text;
  // The model is valid; the failure comes from the output's directory, which does not exist.
  EXPECT_EQ(
      ErrorOf(
          [&] { Manikin::genSurfaceProxies("", dir.file("model.xml"), dir.file("none/p.xml")); },
          &text),
      90058);
  EXPECT_EQ(text, "Failed to open output file");
  const std::string kept = dir.write("kept.xml", "keep me");
  // Here the model is what is missing. For the old content to survive, the model has to be read
  // before the output is opened for writing, since opening would empty it.
  EXPECT_NE(ErrorOf([&] { Manikin::genSurfaceProxies("", dir.file("missing.xml"), kept); }), 0);
  EXPECT_EQ(korvel_test::TempDir::read(kept), "keep me");
  // No surface description: the frame alone.
  const std::string plain =
      dir.write("empty.xml",
                "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
                "<BExternalObject Name=\"E\"/></KORVELModelNode>");
  Manikin::genSurfaceProxies("d", plain, proxies);
  // Two opening and two closing lines, with no entry between them.
  EXPECT_EQ(Lines(korvel_test::TempDir::read(proxies)).size(), 4u);
}

// ------------------------------------------------------------- OBJ skins

// A unit cube in inches with shared corners, a material library, and
// enough lines that the progress climbs in many steps.
std::string CubeObj() {
  std::string obj = "# cube\nmtllib cube.mtl\n";
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick the corner: 0 gives (0, 0, 10) and 7 gives (4, 4, 40). The shape is
    // a box 4 by 4 by 30, and the last corner written is the one the import test looks at.
    obj += "v " + std::to_string((i & 1) * 4) + " " + std::to_string((i >> 1 & 1) * 4) + " " +
           std::to_string((i >> 2 & 1) * 30 + 10) + "\n";
  }
  obj += "usemtl skin\n";
  // OBJ counts vertices from 1, so corner i has the number i + 1. The corners of a quad go round
  // its edge: 1, 2, 4, 3 is the face at height 10.
  const int quads[6][4] = {{1, 2, 4, 3}, {5, 6, 8, 7}, {1, 2, 6, 5},
                           {3, 4, 8, 7}, {1, 3, 7, 5}, {2, 4, 8, 6}};
  // Repeating the six faces gives 120 face lines without adding a vertex line, so the file gets
  // longer while the shape stays the same.
  for (int r = 0; r < 20; ++r) {
    for (const auto& q : quads) {
      obj += "f " + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) +
             " " + std::to_string(q[3]) + "\n";
    }
  }
  return obj;
}

// The callback receives nothing but the percentage, so it has to collect into a global, which the
// test clears before the import.
std::vector<int> g_progress;
void Record(int percent) { g_progress.push_back(percent); }

// Imports a box, then two inputs that must fail, then a triangle under the same name, and checks
// after each stage which object is attached.
TEST_F(ManikinAttachedTest, ObjImportReplacesOnlyAfterSuccess) {
  const std::string obj = temp_.write("cube.obj", CubeObj());
  std::string library;
  g_progress.clear();
  facade_.importSkinFromObj(obj, "Cube", library, &Record);
  EXPECT_EQ(library, "cube.mtl");
  ASSERT_NE(External("Cube"), nullptr);
  EXPECT_TRUE(UserAttached("Cube"));
  // Progress: rising, each value once, from above 0 up to 100.
  ASSERT_FALSE(g_progress.empty());
  EXPECT_GE(g_progress.front(), 1);
  EXPECT_EQ(g_progress.back(), 100);
  for (std::size_t i = 1; i < g_progress.size(); ++i) EXPECT_LT(g_progress[i - 1], g_progress[i]);
  // With 131 lines in the file, a handful of jumps would mean that the progress does not follow
  // the reading.
  EXPECT_GT(g_progress.size(), 5u);

#ifdef KORVEL_HAVE_ASSIMP
  // The scene belongs to the importer, which must therefore live until the counting is done.
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(obj, aiProcess_JoinIdenticalVertices);
  ASSERT_NE(scene, nullptr);
  unsigned vertices = 0;
  // The importer can split a file into several meshes, so the vertices are summed over all of
  // them.
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) vertices += scene->mMeshes[m]->mNumVertices;
  EXPECT_EQ(External("Cube")->getPoints().size(), vertices);
#endif
  // Inches to the manikin's unit: the corner (4, 4, 40) of the file.
  const auto* last = External("Cube")->getPoints().back();
  // The last vertex has the height 40, and 40 times 2540 is 101600. The tolerance is relative,
  // about 0.1 at this size, with a small absolute part added.
  EXPECT_NEAR(last->getWorldCoordinates().z(), 40 * 2540.0, 1e-6 * 40 * 2540.0 + 1e-6);

  // A broken file keeps the skin the user had, under its name.
  const std::vector<Point3d> before = WorldPoints("Cube");
  const auto names_before = AttachedNames();
  // The face refers to vertices 2 and 9 while the file defines a single one.
  const std::string broken = temp_.write("broken.obj", "v 1 2 3\nf 1 2 9\n");
  // A recognisable value, to show that a failed import does not write to the output argument.
  library = "unchanged";
  EXPECT_NE(ErrorOf([&] { facade_.importSkinFromObj(broken, "Cube", library, nullptr); }), 0);
  EXPECT_NE(ErrorOf([&] {
              facade_.importSkinFromObj(temp_.file("missing.obj"), "Cube", library, nullptr);
            }),
            0);
  EXPECT_EQ(library, "unchanged");
  EXPECT_EQ(AttachedNames(), names_before);
  ExpectSamePoints(WorldPoints("Cube"), before);
  EXPECT_TRUE(UserAttached("Cube"));

  // A good file replaces it: one object of the name, without progress.
  const std::string smaller = temp_.write("tri.obj", "v 0 0 10\nv 4 0 10\nv 0 4 10\nf 1 2 3\n");
  facade_.importSkinFromObj(smaller, "Cube", library, nullptr);
  // The triangle file names no material library, so success sets the text to empty and does not
  // leave the previous value.
  EXPECT_EQ(library, "");
  EXPECT_EQ(External("Cube")->getPoints().size(), 3u);
  int count = 0;
  // The comparison yields 0 or 1, so the sum is the number of objects with this name.
  for (const std::string& n : AttachedNames()) count += n == "Cube";
  EXPECT_EQ(count, 1);
  // The total is unchanged as well, so nothing of the replaced skin is left under another name.
  EXPECT_EQ(AttachedNames().size(), names_before.size());
}

// ------------------------------------------------------- mapped meshes

TEST_F(ManikinAttachedTest, MappedMeshReadsBackWithTheSamePoints) {
  // The faces below refer to these four points by zero-based index.
  const std::vector<Point3d> points = {Point3d(0, 0, 100000), Point3d(5000, 0, 100000),
                                       Point3d(0, 5000, 100000), Point3d(5000, 5000, 100000)};
  // A triangle and a quad name seven corners but share the four points, so the object read back
  // must have four points and not seven.
  const std::vector<std::vector<int>> faces = {{0, 1, 2}, {1, 3, 2, 0}};
  const std::string out = temp_.file("mapped.ext");
  const auto before = AttachedNames();
  // The result goes to the file alone. The identity matrix leaves the coordinates as they are,
  // which makes the direct comparison below possible.
  facade_.mapExternalObject("Garment", faces, points, {0}, {{0, "Cloth"}}, "G", "", {{"A", "B"}},
                            Matrix4d::unity(), false, out);
  EXPECT_EQ(AttachedNames(), before);  // the temporary object is gone again

  // Reading the result with the ordinary loader shows that the mapping writes the same kind of
  // file as saving does.
  facade_.loadExtObject(out);
  const ExternalObject* garment = External("Garment");
  ASSERT_NE(garment, nullptr);
  ASSERT_EQ(garment->getPoints().size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // localName takes the point's own part of its full name. Numbering starts at 1, so index 0 is
    // G_1 and index 3 is G_4, in the order of the input.
    EXPECT_EQ(NSModelFoundation::BodyObject::localName(garment->getPoints()[i]->getName()),
              "G_" + std::to_string(i + 1));
    // Wrapped into lists of one point to reuse the tolerance of the helper.
    ExpectSamePoints({garment->getPoints()[i]->getWorldCoordinates()}, {points[i]});
  }
  // The name comes from the entry for index 0 in the map passed above, in place of the default
  // "Material-Garment".
  EXPECT_EQ(garment->getMaterialName(0), "Cloth");
}

}  // namespace KORVEL_UNITY_ID
