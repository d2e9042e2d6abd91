// Test helper: a manikin shaped like the 3.8 body model, of the gender
// "Man" in a private copy of the fixture installation: the 56 body parts of
// the model with detailed hands, each with as many length parameters as the
// length setters give it, a start joint with the model's number of angles
// (x, y, z; GHZ for the pelvis), and skin slices of six parameters named
// <part>_<number> for every number the circumference file can reach.
// Length limits 1 to 1000 (the thorax 0 to 1000; value 100), slice limits 0.05 to 1000 (value 1),
// angle limits -3 to 3 rad.  Its files are written by this generator into
// the installation's private model, mass, measuring-posture and seat
// directories; it has no typology of its own.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_TESTS_LEGACY_MANIKIN_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_TESTS_LEGACY_MANIKIN_H

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/kvs_c_emulation/kvs38_model.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace legacy_test {

using namespace NSModelFoundation;

// The functions below query the body model with this one flag set, so the part list, length counts
// and joint angles belong to the same variant.
inline Kvs38ModFlag LegacyManFlags() {
  Kvs38ModFlag f;
  f.man = f.detailedHands = f.noShoes = true;
  return f;
}

// The parent of each legacy body part in the skeleton.
inline std::string LegacyParent(const std::string& part) {
  // BEC has no entry because it is the root, and it must not be passed in: it would fall through
  // to the finger rule and yield a meaningless name. The caller handles it separately.
  static const std::map<std::string, std::string> kParents = {
      {"ULW", "BEC"}, {"OLW", "ULW"}, {"UBW", "OLW"}, {"OBW", "UBW"}, {"UHW", "OBW"},
      {"OHW", "UHW"}, {"BRK", "OBW"}, {"KO", "OHW"},  {"SEH", "KO"},  {"SBR", "BRK"},
      {"OAR", "SBR"}, {"UAR", "OAR"}, {"HAR", "UAR"}, {"SBL", "BRK"}, {"OAL", "SBL"},
      {"UAL", "OAL"}, {"HAL", "UAL"}, {"OSR", "BEC"}, {"USR", "OSR"}, {"FUR", "USR"},
      {"FBR", "FUR"}, {"OSL", "BEC"}, {"USL", "OSL"}, {"FUL", "USL"}, {"FBL", "FUL"}};
  const auto it = kParents.find(part);
  if (it != kParents.end()) return it->second;
  // Thumb and finger segments: segment 1 on the hand, the others on the
  // segment before.
  const std::string side = part.substr(3);
  // The third character is the segment number and the rest is the side. DG1R gives HAR, and DG3R
  // gives DG2R.
  if (part[2] == '1') return "HA" + side;
  return part.substr(0, 2) + std::to_string(part[2] - '0' - 1) + side;
}

// The length parameters the setters give a body part.
inline int LegacyLengthCount(const std::string& part) {
  // These parts bypass the model's own table, so the order matters: the lookup at the end serves
  // only the remaining parts and throws for a name the table lacks.
  if (part == "UHW") return 1;
  if (part == "FUR" || part == "FUL") return 2;
  if (part == "BEC" || part == "BRK") return 3;
  return Kvs38Model::getInstance().getBodyPartNumLengthParams(LegacyManFlags()).at(part);
}

// Builds the skeleton part by part, wraps it in a manikin, and then creates the skin from
// generated XML. The skin comes last because its slices refer to the body parts by name.
inline std::unique_ptr<BasicManikin> MakeLegacyManikin() {
  using manikin_testing::Anthro;
  using manikin_testing::Posture;
  Kvs38Model& model = Kvs38Model::getInstance();
  const Kvs38ModFlag flags = LegacyManFlags();
  // The root of the skeleton, which can only be translated, by up to 10000 each way. The pelvis
  // joint hangs on it.
  auto* ste = new StartBodyPart(
      "STE", {Posture("Translation-x", -1e4, 1e4, 0), Posture("Translation-y", -1e4, 1e4, 0),
              Posture("Translation-z", -1e4, 1e4, 0)});
  CompoundBodyPart::Children children{ste};
  // Finished parts by name, for finding the parent of a later one. The model's list must name
  // parents before their children, otherwise the at() call below throws.
  std::map<std::string, SimpleBodyPart*> made;
  for (const std::string& part : model.getBodyParts(flags)) {
    std::vector<DOFDefinition> lengths;
    for (int i = 0; i < LegacyLengthCount(part); ++i) {
      // Parameters are numbered from 0, as in BEC-l0. BRK alone may go down to zero.
      lengths.push_back(
          Anthro(part + "-l" + std::to_string(i), part == "BRK" ? 0.0 : 1.0, 1000.0, 100.0));
    }
    const int n = model.getBodyPartNumDegreesOfFreedom(flags).at(part);
    const std::string joint = part == "BEC" ? "GHZ" : "J" + part;
    std::vector<DOFDefinition> angles;
    const char* const axes[3] = {"-x", "-y", "-z"};
    int index[3] = {-1, -1, -1};
    for (int a = 0; a < 3; ++a) {
      // One angle means y only, two mean x and y, and any other count gives all three axes. The
      // index array holds each axis's position in the angle list, or -1 if absent: {-1, 0, -1} for
      // one angle and {0, 1, -1} for two.
      if ((n == 1 && a != 1) || (n == 2 && a == 2)) continue;
      index[a] = static_cast<int>(angles.size());
      angles.push_back(Posture(joint + axes[a], -3.0, 3.0));
    }
    SimpleBodyPart* body = nullptr;
    if (part == "BEC") {
      // The pelvis takes a reverse joint on the root and has no parent lookup; the other parts get
      // a plain joint on their parent.
      auto* ghz = new SimpleReverseJoint(*ste, joint, angles, index[0], index[1], index[2]);
      body = new SimpleBodyPart(part, lengths, ghz);
    } else {
      auto* start = new SimpleJoint(*made.at(LegacyParent(part)), joint, angles, index[0], index[1],
                                    index[2]);
      // Puts each start joint 10 along z in local coordinates, so that successive parts do not
      // collapse into one point.
      start->setLocalCoordinates(Point3d(0, 0, 10));
      body = new SimpleBodyPart(part, lengths, start);
    }
    // Registered only once complete, so a part can never be found as its own parent.
    made[part] = body;
    children.push_back(body);
  }
  auto manikin = std::make_unique<BasicManikin>("Man", "Body", children);
  // The seat files written below carry the same word as their Gender.
  manikin->getAttrList().addAttribute(new StringAttr(kAttrGender, "Man"), true);
  // Skin slices <part>_<s> for every number a circumference file reaches.
  std::ostringstream skin;
  skin << "<SlicedSkin><BSkin><BAttachedObject Name=\"Skin\"><MAttrList/></BAttachedObject>"
          "</BSkin>";
  for (const std::string& part : model.getBodyParts(flags)) {
    const int first = model.getBodyPartFirstSkinSlice(flags).at(part);
    // Takes the larger slice count of two flag sets, so the one skin has enough slices for both.
    // The second set has to know every part of the first, since at() throws for a missing name.
    const int count = std::max(model.getBodyPartNumSkinSlices(flags).at(part),
                               model
                                   .getBodyPartNumSkinSlices(Kvs38ModFlag{false, true, false, false,
                                                                          true, false, true, false})
                                   .at(part));
    // Runs from 0 up to and including first + count, which is wider than the count itself: with
    // first 1 and count 5 it makes slices 0 to 6. A part with a count of zero gets none.
    for (int s = 0; s <= first + count && count > 0; ++s) {
      const std::string slice = part + "_" + std::to_string(s);
      skin << "<MSkinSlice BodyPart=\"" << part << "\"><BBodyObject Name=\"" << slice
           << "\"><MAttrList/></BBodyObject><BModifiable>";
      // The slice name is part of each parameter name, as in UAR_1-posX, which keeps the names
      // distinct across slices.
      for (const char* axis : {"posX", "negX", "posY", "negY", "posZ", "negZ"}) {
        skin << "<MDOF Name=\"" << slice << "-" << axis
             << "\" Type=\"Anthro\" Lower=\"0.05\" Upper=\"1000\" Current=\"1\"/>";
      }
      skin << "</BModifiable><MSkinSliceCenter><BBodyPoint x=\"0\" y=\"0\" z=\"" << s
           << "\" Parent=\"" << part << "\"><BBodyObject Name=\"" << slice
           << "_Centre\"><MAttrList/></BBodyObject></BBodyPoint></MSkinSliceCenter>"
              "<MEffectingDOFs/>";
      for (int k = 1; k <= 4; ++k) {
        // The four points form a ring of radius 5 in the y-z plane: (0, 5), (5, 0), (0, -5) and
        // (-5, 0) for k from 1 to 4.
        const double y = k == 2 ? 5 : k == 4 ? -5 : 0;
        const double z = k == 1 ? 5 : k == 3 ? -5 : 0;
        skin << "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint><BBodyPoint x=\"" << s
             << "\" y=\"" << y << "\" z=\"" << z << "\" Parent=\"" << part
             << "\"><BBodyObject Name=\"" << slice << "_" << k
             << "\"><MAttrList/></BBodyObject></BBodyPoint></BSkinPoint></BSkinSlicePoint>"
                "</MSimpleSkinSlicePoint>";
      }
      skin << "</MSkinSlice>";
    }
  }
  skin << "<MLines/><MTriangles/><MExplicitSymmetry/><MSurfaces/></SlicedSkin>";
  korvel_test::XmlDocument doc(skin.str());
  // Must be in place before create and outlive it. The result of create is not used, so this guard
  // is the only link between the new skin and the manikin.
  SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
  SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
  return manikin;
}

// The fixture installation with the legacy-shaped "Man" in its private
// directories.
class LegacyManInstallation {
 public:
  // The manikin lives only while the constructor runs; what remains for a test is the set of
  // files. The names start with Man, matching the manikin's name and gender.
  LegacyManInstallation() {
    std::unique_ptr<BasicManikin> manikin = MakeLegacyManikin();
    ModelFile(fixture_.privateDir("MODEL_DEFINITION") + "/Man.def")
        .save(*manikin, ModelFile::Plain);
    // A container without any points, so the file exists and has its structure but adds nothing to
    // the model.
    fixture_.write(
        "MODEL_DEFINITION", "Man_tamberpoints.def",
        "<KORVELModelNode><VersionInfoNode PATCHLVL=\"0\" REVISION=\"0\" VERSION=\"0\"/>"
        "<BPointContainer-TamberPoint-><BAttachedObject Name=\"TamberPointContainer\">"
        "<MAttrList/></BAttachedObject></BPointContainer-TamberPoint-></KORVELModelNode>");
    // Only the pelvis has a volume, a box from -50 to 50, -100 to 100 and -150 to 150. In the
    // correction just the constant term is non-zero, so body measures have no influence on it.
    fixture_.write(
        "MASS_DEFINITION_PATH", "ManMassDefinition.def",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode><VersionInfoNode "
        "VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>\n<BCOGContainer::VolumeDefinition "
        "Name=\"Man\">\n<MBoxBodyPartVolume Name=\"BEC\" BodyPart=\"BEC\" "
        "Density=\"1050\" X=\"-50\" Y=\"-100\" Z=\"-150\" DX=\"100\" DY=\"200\" "
        "DZ=\"300\"/>\n<MMassCorrection BodyHeightCoeff=\"0\" "
        "WaistCircumferenceCoeff=\"0\" SH2BHRatioCoeff=\"0\" ConstantCoeff=\"1\"/>\n"
        "</BCOGContainer::VolumeDefinition>\n</KORVELModelNode>\n");
    // Taken from the same manikin object as the model file, with no angle changed in between, so
    // the joint names in both files agree.
    ModelFile(fixture_.privateDir("MEASURE_POSTURE_PATH") + "/ManMeasurePosture.pos")
        .save(NSModelFoundation::Posture(*manikin, false), ModelFile::Plain);
    // The two seats differ in name only. The linear coefficient is 0, which leaves the fixed 10 as
    // the tangent value whatever the body height.
    for (const char* seat : {"MITTEL", "HOCH"}) {
      fixture_.write("SEATS", std::string(seat) + ".seat",
                     std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode>"
                                 "<VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>\n"
                                 "<BSeatDefinition Name=\"") +
                         seat +
                         "\">\n<MParams Gender=\"Man\" TangentFixed=\"0\" NormalFixed=\"1\" "
                         "BodyMeasure=\"KPH\" TangentFixedCoeff=\"10\" TangentLinearCoeff=\"0\" "
                         "NormalLocation=\"-20\"/>\n</BSeatDefinition>\n</KORVELModelNode>\n");
    }
  }

 private:
  // Lists the four kinds of directory the constructor writes to; writing a further kind there
  // means adding it here too.
  korvel_test::FixtureInstallation fixture_{
      {"MODEL_DEFINITION", "MASS_DEFINITION_PATH", "MEASURE_POSTURE_PATH", "SEATS"}};
};

}  // namespace legacy_test

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_TESTS_LEGACY_MANIKIN_H
