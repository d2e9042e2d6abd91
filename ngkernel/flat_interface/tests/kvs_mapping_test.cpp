// Names and identifiers of a manikin's objects through the flat interface:
// every object of the standard Man maps to its identifier and back, and the
// refusals give their codes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IConstLine3d;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IManSurf;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::Manikin;

// The tests translate between names and identifiers of a manikin's objects in both directions and
// compare the result with the kernel's own view, reached through the facade, KvsId and the skin's
// slices. The mapping fixture creates one manikin and wraps the calls, so that names and error
// codes can be compared as plain text and numbers. Texts and lists handed out by the interface
// belong to the caller, who frees them after copying. The last test creates its own manikin and
// follows cross sections to their body part and back.
class KvsMappingTest : public kvs_test::KvsSession {
 protected:
  // The base class is constructed first, so its part of the session exists when Create runs. A
  // constructor cannot use the ASSERT macros, so a failed creation shows only in `id_`, which the
  // tests check for being above 0.
  KvsMappingTest() : id_(Create("a")) {}

  Manikin manikin() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }

  // The name of `object` in `form`, or the result code as text.
  std::string Name(long type, long object, long form = OF_GENERIC, long man = 0) {
    char* name = nullptr;
    // 0 stands for the fixture's own manikin; it cannot clash with a real one, since the
    // identifiers are positive.
    const long code = KVS_MapId2Name(man ? man : id_, type, object, form, &name);
    // The code becomes text so that one comparison covers names and refusals alike. No text is
    // freed on this path.
    if (code != KVSERR_OK) return "code " + std::to_string(code);
    // Copied before the interface's text is freed on the next line.
    std::string text = name;
    kvsFreeString(&name);
    return text;
  }
  long Id(long type, const std::string& name, long* code = nullptr) {
    long id = 0;
    const long result = KVS_MapName2Id(id_, type, name.c_str(), &id);
    // The code is optional. Callers that leave it out recognise a failure by the identifier -1,
    // which the interface writes.
    if (code) *code = result;
    return id;
  }
  std::vector<std::string> Objects() {
    std::vector<IRenderable> renderables;
    manikin().getListOfRenderables(renderables);
    std::vector<std::string> names;
    for (const IRenderable& r : renderables) {
      // The skeleton's container is left out, so that what remains can be asked for skin points
      // and tried as owner of a skin surface.
      if (r.getName() != "InnerModel") names.push_back(r.getName());
    }
    return names;
  }

  long id_;
};

TEST_F(KvsMappingTest, EveryObjectMapsToItsIdentifierAndBack) {
  ASSERT_GT(id_, 0);
  Manikin man = manikin();
  std::vector<BodyPart> parts;
  man.getListOfSimpleBodyParts(parts);
  ASSERT_FALSE(parts.empty());
  for (const BodyPart& part : parts) {
    EXPECT_EQ(Id(MPM_ELEMENT, part.getName()), KvsId::getId(part)) << part.getName();
    EXPECT_EQ(Name(MPM_ELEMENT, KvsId::getId(part)), part.getName());
  }
  // Skin surfaces, found by their qualified names.
  int surfaces = 0;
  auto& kernel = *man.getObject();
  for (auto it = kernel.begin<NSModelFoundation::SurfDescr>();
       it != kernel.end<NSModelFoundation::SurfDescr>(); ++it) {
    const IManSurf surface(&*it, false);
    ++surfaces;
    EXPECT_EQ(Name(MPM_SKIN_SURFACE, KvsId::getId(surface)), surface.getName());
    int named = 0;
    // Each object is tried as the owner, because the surface does not name it here. A wrong owner
    // gives an error code and is passed over; exactly one must succeed.
    for (const std::string& object : Objects()) {
      const std::string qualified = object + "." + surface.getName();
      long code = 0;
      const long found = Id(MPM_SKIN_SURFACE, qualified, &code);
      if (code != KVSERR_OK) continue;
      ++named;
      EXPECT_EQ(found, KvsId::getId(surface)) << qualified;
    }
    EXPECT_EQ(named, 1) << surface.getName();
  }
  EXPECT_GT(surfaces, 0);

  std::vector<IJoint> joints;
  man.getListOfJoints({}, joints);
  ASSERT_FALSE(joints.empty());
  for (const IJoint& joint : joints) {
    // Going in, the name carries its container; coming back it does not: "InnerModel.GHZ" leads to
    // an identifier whose name is "GHZ".
    const std::string qualified = "InnerModel." + joint.getName();
    EXPECT_EQ(Id(MPM_JOINT, qualified), KvsId::getId(joint)) << qualified;
    // A joint has one identifier, whether it is asked for as a joint or as a point of the
    // skeleton.
    EXPECT_EQ(Id(MPM_SKELETON, qualified), KvsId::getId(joint)) << qualified;
    EXPECT_EQ(Name(MPM_JOINT, KvsId::getId(joint)), joint.getName());
    EXPECT_EQ(Name(MPM_SKELETON, KvsId::getId(joint)), joint.getName());
  }

  std::vector<ISkinPoint> skin;
  man.getListOfSkinPoints(Objects(), skin, Manikin::ALL_POINTS);
  ASSERT_FALSE(skin.empty());
  // First, middle and last stand for the whole skin: 1001 points would give the indices 0, 500 and
  // 1000. The assertion above keeps size() - 1 from wrapping round.
  for (std::size_t i : {std::size_t{0}, skin.size() / 2, skin.size() - 1}) {
    const std::string name = man.getGenName(skin[i]);
    EXPECT_EQ(Id(MPM_SKINPOINT, name), KvsId::getId(skin[i])) << name;
    // Asking for active skin points finds the same identifier as asking for skin points in
    // general.
    EXPECT_EQ(Id(MPM_ACTIVE_SKINPOINT, name), KvsId::getId(skin[i])) << name;
    EXPECT_EQ(Name(MPM_SKINPOINT, KvsId::getId(skin[i])), name);
  }

  // This is an object separate from any the interface uses, so equal numbers below mean that a
  // measure's identifier does not depend on the KvsBodyMeas that gave it.
  const KvsBodyMeas measures(man.getBMAdmin());
  for (const std::string& name : measures.getListOfBodyMeas(BMD_ALL_MEASURES)) {
    const long measure = Id(MPM_BODYMEAS, name);
    EXPECT_EQ(measure, measures.getBodyMeasId(name));
    EXPECT_EQ(Name(MPM_BODYMEAS, measure), name);
  }

  long hip = 0;
  EXPECT_EQ(KVS_MapHipCenter2Id(id_, &hip), KVSERR_OK);
  // The hip centre is the skeleton point GHZ, so the short call and the qualified name must agree.
  EXPECT_EQ(hip, Id(MPM_SKELETON, "InnerModel.GHZ"));
  EXPECT_EQ(Name(MPM_SKELETON, hip), "GHZ");
  long point = 0;
  EXPECT_EQ(KVS_MapPointName2Id(id_, "PHPT", &point), KVSERR_OK);
  // The point is found by its bare name as a body point, and by its container's name as part of
  // the skeleton, with one identifier for both.
  EXPECT_EQ(point, Id(MPM_BODYPOINT, "PHPT"));
  EXPECT_EQ(Id(MPM_SKELETON, "HPointContainer.PHPT"), point);
  EXPECT_EQ(Name(MPM_SKELETON, point), "PHPT");
}

TEST_F(KvsMappingTest, UnknownNamesKindsAndPointersGiveTheirCodes) {
  ASSERT_GT(id_, 0);
  struct Case {
    long type;
    const char* name;
    long code;
  };
  // The rows differ in what is wrong. "HPointContainer.PHPT" exists but is no joint, so it counts
  // as an unknown name. Surfaces have a code of their own for a bad owner as well as a bad
  // surface. The last three kinds are refused as kinds, even with GHZ, a name that does exist.
  const Case cases[] = {
      {MPM_ELEMENT, "", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_ELEMENT, "NoSuchPart", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_SKELETON, "NoSuchPoint", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_SKELETON, "InnerModel.NoSuchPoint", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_JOINT, "HPointContainer.PHPT", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_BODYPOINT, "NoSuchPoint", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_SKINPOINT, "NoSuchPoint", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_BODYMEAS, "NoSuchMeasure", KVSERR_UNKNOWN_OBJECTNAME},
      {MPM_SKIN_SURFACE, "NoSuchOwner.Surface", KVSERR_INVALID_SKIN_SURF_NAME},
      {MPM_SKIN_SURFACE, "InnerModel.Surface", KVSERR_INVALID_SKIN_SURF_NAME},
      {MPM_SECTION, "GHZ", KVSERR_UNKNOWN_OBJECT_TYPE},
      {MPM_LENGTH, "GHZ", KVSERR_UNKNOWN_OBJECT_TYPE},
      {MPM_SURFACE, "GHZ", KVSERR_UNKNOWN_OBJECT_TYPE},
  };
  for (const Case& c : cases) {
    long code = 0;
    EXPECT_EQ(Id(c.type, c.name, &code), -1) << c.type << " " << c.name;
    EXPECT_EQ(code, c.code) << c.type << " " << c.name;
  }
  // A skeleton point that is no joint is no joint.
  long code = 0;
  std::vector<NSKorvel::NSInterface::IBodyPoint> points;
  Manikin man = manikin();
  man.getListOfSkeletonPoints({}, points);
  for (const auto& p : points) {
    if (IJoint(p).isValid()) continue;
    EXPECT_EQ(Id(MPM_JOINT, "InnerModel." + p.getName(), &code), -1) << p.getName();
    EXPECT_EQ(code, KVSERR_UNKNOWN_OBJECTNAME);
    // The two directions refuse the same point with different codes: by name it is unknown, by
    // identifier it is an invalid joint.
    EXPECT_EQ(Name(MPM_JOINT, KvsId::getId(p)), "code " + std::to_string(KVSERR_INVALID_JOINT_ID));
    break;
  }

  long out = 7;
  EXPECT_EQ(KVS_MapName2Id(id_, MPM_ELEMENT, nullptr, &out), KVSERR_NULL_POINTER);
  // A null name is refused before the output is touched, whereas an unknown manikin, two lines on,
  // has already set it to -1.
  EXPECT_EQ(out, 7);
  EXPECT_EQ(KVS_MapName2Id(id_ + 100, MPM_ELEMENT, "x", &out), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(KVS_MapId2Name(id_, MPM_ELEMENT, 0, OF_GENERIC, nullptr), KVSERR_NULL_POINTER);
  char* element = nullptr;
  EXPECT_EQ(KVS_MapElement2Type(id_, "x", nullptr, &out), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_MapElement2Type(id_, "x", &element, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_MapHipCenter2Id(id_, nullptr), KVSERR_NULL_POINTER);

  // Name forms are checked before the kind; unknown identifiers of every
  // kind are refused.
  const long part = Id(MPM_ELEMENT, "NoSuchPart");
  // Everything is wrong in this call: the form, the kind, and the identifier, which is -1 from the
  // failed lookup above. The code for the form shows which check comes first.
  EXPECT_EQ(Name(MPM_SECTION, part, 21020), "code " + std::to_string(KVSERR_INVALID_NAME_TYPE));
  EXPECT_EQ(Name(MPM_SECTION, part, 21024), "code " + std::to_string(KVSERR_INVALID_NAME_TYPE));
  for (long type : {MPM_SECTION, MPM_LENGTH, MPM_SURFACE}) {
    // With a valid form the kind is judged next, before the identifier.
    EXPECT_EQ(Name(type, 1), "code " + std::to_string(KVSERR_UNKNOWN_OBJECT_TYPE));
  }
  const std::string unspecified = "code " + std::to_string(KVSERR_UNSPECIFIED_ERROR);
  for (long type :
       {MPM_SKELETON, MPM_BODYPOINT, MPM_SKINPOINT, MPM_ELEMENT, MPM_SKIN_SURFACE, MPM_BODYMEAS}) {
    EXPECT_EQ(Name(type, 12345), unspecified) << type;
  }
  // Joints answer an unknown number with their own code, where the kinds in the loop give the
  // unspecified error.
  EXPECT_EQ(Name(MPM_JOINT, 12345), "code " + std::to_string(KVSERR_INVALID_JOINT_ID));
}

TEST_F(KvsMappingTest, AnotherManikinsObjectsAreRefused) {
  const long other = Create("b");
  ASSERT_GT(other, 0);
  const long joint = Id(MPM_JOINT, "InnerModel.GHUL");
  // The body part is reached through the joint's parent, so both identifiers come from the
  // fixture's manikin.
  const long part =
      Id(MPM_ELEMENT, manikin().getInnerModel().findJoint("GHUL").getParent().getName());
  const std::string refused = "code " + std::to_string(KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(Name(MPM_JOINT, joint, OF_GENERIC, other), refused);
  EXPECT_EQ(Name(MPM_SKELETON, joint, OF_GENERIC, other), refused);
  EXPECT_EQ(Name(MPM_BODYPOINT, joint, OF_GENERIC, other), refused);
  EXPECT_EQ(Name(MPM_ELEMENT, part, OF_GENERIC, other), refused);
  // The same identifier works with its own manikin, so the refusals above come from the manikin
  // and not from the number.
  EXPECT_EQ(Name(MPM_JOINT, joint, OF_GENERIC), "GHUL");
}

TEST_F(KvsMappingTest, NameFormsGiveIndividualNamesWhereThereAreAny) {
  ASSERT_GT(id_, 0);
  // A joint with a default name gives it; one without, its generic name or
  // the refusal.
  Manikin man = manikin();
  const long hip = Id(MPM_JOINT, "InnerModel.GHUL");
  // The first name in this list is what both individual forms are expected to return.
  const std::vector<std::string> defaults = man.getAllNames("GHUL");
  ASSERT_FALSE(defaults.empty());
  EXPECT_EQ(Name(MPM_JOINT, hip, OF_INDIVIDUAL), defaults.front());
  EXPECT_EQ(Name(MPM_JOINT, hip, OF_INDIVIDUAL_PREFERED), defaults.front());
  EXPECT_EQ(Name(MPM_JOINT, hip, OF_GENERIC), "GHUL");
  // Every joint has a default name; a skin point has none.
  std::vector<ISkinPoint> skin;
  man.getListOfSkinPoints(Objects(), skin, Manikin::ALL_POINTS);
  std::string bare;
  long point = -1;
  for (const ISkinPoint& p : skin) {
    const std::string name = man.getGenName(p);
    // Looks for a point without any name beyond its generic one, the only case in which the two
    // individual forms differ.
    if (man.getAllNames(name).empty()) {
      bare = name;
      point = KvsId::getId(p);
      break;
    }
  }
  ASSERT_FALSE(bare.empty());
  // The preferring form falls back to the generic name, while the strict form below reports that
  // there is no individual one.
  EXPECT_EQ(Name(MPM_SKINPOINT, point, OF_INDIVIDUAL_PREFERED), bare);
  EXPECT_EQ(Name(MPM_SKINPOINT, point, OF_INDIVIDUAL),
            "code " + std::to_string(KVSERR_INDIVIDUAL_NAME_NOT_FOUND));
  // From here on the strict form succeeds. The generic form still gives the old name, and the new
  // one leads back to the same point.
  man.setUserdefName(bare, "Mine");
  EXPECT_EQ(Name(MPM_SKINPOINT, point, OF_INDIVIDUAL), "Mine");
  EXPECT_EQ(Name(MPM_SKINPOINT, point, OF_GENERIC), bare);
  EXPECT_EQ(Id(MPM_SKINPOINT, "Mine"), point);

  const long measure = Id(MPM_BODYMEAS, "KPH");
  ASSERT_NE(measure, -1);
  // The installed measures have readable names, and a name leads back.
  EXPECT_EQ(Name(MPM_BODYMEAS, measure, OF_INDIVIDUAL), "Body height");
  EXPECT_EQ(Name(MPM_BODYMEAS, measure, OF_INDIVIDUAL_PREFERED), "Body height");
  EXPECT_EQ(Name(MPM_BODYMEAS, measure, OF_GENERIC), "KPH");
  // Either name of a measure can be used to find it, with the same identifier as "KPH".
  EXPECT_EQ(Id(MPM_BODYMEAS, "Body height"), measure);
  EXPECT_EQ(Id(MPM_BODYMEAS, "No such measure"), -1);
}

TEST_F(KvsMappingTest, PickedNamesGiveTheirElementAndKind) {
  ASSERT_GT(id_, 0);
  Manikin man = manikin();
  auto picked = [&](const std::string& name, long* type) -> std::string {
    char* element = nullptr;
    // `type` is passed straight through, so a caller can see whether a failed call has changed it.
    const long code = KVS_MapElement2Type(id_, name.c_str(), &element, type);
    if (code != KVSERR_OK) return "code " + std::to_string(code);
    std::string text = element;
    kvsFreeString(&element);
    return text;
  };
  long type = 0;
  std::vector<IRenderable> renderables;
  man.getListOfRenderables(renderables);
  bool skin_line = false;
  for (const IRenderable& renderable : renderables) {
    std::vector<IConstLine3d> lines;
    std::vector<BodyPart> parts;
    renderable.getLines(lines, &parts, nullptr);
    // Objects without such lines have no parts[0] to compare with.
    if (parts.empty()) continue;
    const bool inner = renderable.getName() == "InnerModel";
    skin_line = skin_line || !inner;
    // A picked line is named by "RL_", its object and its number. Number 0 must give the first
    // entry of `parts`, which getLines fills for the lines of that object.
    EXPECT_EQ(picked("RL_" + renderable.getName() + "_0", &type), parts[0].getName());
    // The kind depends on the object the line belongs to: lines of InnerModel count as skeleton,
    // those of other objects as surface.
    EXPECT_EQ(type, inner ? MPM_SKELETON : MPM_SURFACE) << renderable.getName();
  }

  // A joint gives the body part it starts; a point that starts none, its
  // own body part.
  IJoint shoulder = man.getInnerModel().findJoint("GHUL");
  BodyPart started(nullptr, false);
  for (BodyPart successor : shoulder.getParent().getSuccessors()) {
    // Compares the kernel objects behind the two joints, which are the same only if this successor
    // begins at the shoulder. The joint's own parent is the part before it, so it would be the
    // wrong answer here.
    if (successor.getStartJoint().getObject() == shoulder.getObject()) {
      started = successor;
      break;
    }
  }
  ASSERT_TRUE(started.isValid());
  EXPECT_EQ(picked("InnerModel.GHUL", &type), started.getName());
  EXPECT_EQ(type, MPM_JOINT);
  std::vector<NSKorvel::NSInterface::IBodyPoint> points;
  man.getListOfSkeletonPoints({}, points);
  for (auto& p : points) {
    // Joints are passed over, because they follow the other rule and give the part they start.
    if (IJoint(p).isValid()) continue;
    EXPECT_EQ(picked("InnerModel." + p.getName(), &type), p.getParent().getName());
    EXPECT_EQ(type, MPM_BODYPOINT);
    break;
  }

  std::vector<ISkinPoint> skin;
  man.getListOfSkinPoints(Objects(), skin, Manikin::ALL_POINTS);
  ASSERT_FALSE(skin.empty());
  EXPECT_EQ(picked(man.getGenName(skin[0]), &type), skin[0].getParent().getName());
  EXPECT_EQ(type, MPM_SKINPOINT);

  type = 5;
  EXPECT_EQ(picked("NoSuchName", &type), "code " + std::to_string(KVSERR_UNKNOWN_NAME));
  // A name that is not known leaves the kind as it was, so its value means something only after
  // success.
  EXPECT_EQ(type, 5);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

class KvsCrossSectionTest : public kvs_test::KvsSession {};

TEST_F(KvsCrossSectionTest, ElementsListTheirCrossSectionsAndEachLeadsBack) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  // The skin's own slice names are the oracle.
  std::set<std::string> slices;
  for (auto* object : man.getObject()->getAttachedObjects()) {
    // The cast picks the first attached object that is a sliced skin, and the loop stops there.
    if (auto* skin = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object)) {
      for (const auto* slice : skin->getSlices()) slices.insert(slice->getName());
      break;
    }
  }
  ASSERT_FALSE(slices.empty());
  std::vector<BodyPart> parts;
  man.getListOfSimpleBodyParts(parts);
  std::size_t listed = 0;
  for (const BodyPart& part : parts) {
    std::vector<std::string> expected;
    // A gap at 0 does not end the search, since the numbering may begin at 1; the first gap from 1
    // on does. With slices P_1 and P_2, 0 is passed over, 1 and 2 are taken and 3 ends the loop.
    for (int i = 0;; ++i) {
      const std::string name = part.getName() + "_" + std::to_string(i);
      if (slices.count(name)) {
        expected.push_back(name);
      } else if (i >= 1) {
        break;
      }
    }
    tNameList list{};
    ASSERT_EQ(KVS_MapElement2CrossSections(id, part.getName().c_str(), &list), KVSERR_OK);
    // The names are copied, as the list itself is released at the end of each round. A part
    // without slices gives an empty vector.
    std::vector<std::string> got(list.names, list.names + list.count);
    EXPECT_EQ(got, expected) << part.getName();
    for (const std::string& name : got) {
      char* element = nullptr;
      EXPECT_EQ(KVS_MapCrossSection2Element(id, name.c_str(), &element), KVSERR_OK) << name;
      EXPECT_STREQ(element, part.getName().c_str());
      // An output that still holds a text is refused.
      EXPECT_EQ(KVS_MapCrossSection2Element(id, name.c_str(), &element), KVSERR_INVALID_PARAMETER);
      // Frees the text and sets the pointer back to null, without which the next name would be
      // refused.
      kvsFreeString(&element);
    }
    listed += got.size();
    tListObject object{};
    object.names = list;
    DestroyListObjectCont(&object, LT_NAMES);
  }
  // Parts without slices pass with two empty lists, so the total has to show that some names were
  // compared at all.
  EXPECT_GT(listed, 0u);

  tNameList list{};
  EXPECT_EQ(KVS_MapElement2CrossSections(id, "NoSuchPart", &list), KVSERR_UNKNOWN_ELEMENT_NAME);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(KVS_MapElement2CrossSections(id, nullptr, &list), KVSERR_NULL_POINTER);
  char* element = nullptr;
  EXPECT_EQ(KVS_MapCrossSection2Element(id, "", &element), KVSERR_INVALID_PARAMETER);
  // The name has the usual form, but no slice bears it, so the code differs from that for the
  // empty name.
  EXPECT_EQ(KVS_MapCrossSection2Element(id, "NoSuchPart_0", &element), KVSERR_INVALID_SKIN_SLICE);
  EXPECT_EQ(KVS_MapCrossSection2Element(id, "x", nullptr), KVSERR_NULL_POINTER);
  // None of the refusals left a text behind, so there is nothing to free here.
  EXPECT_EQ(element, nullptr);
}

}  // namespace KORVEL_UNITY_ID
