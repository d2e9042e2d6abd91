// Helpers of the sliced-skin tests: the fixture manikin with a skin read
// from the fixture writer, an element dump for comparing saved skins, and a
// posture setter.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_TESTS_SKIN_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_TESTS_SKIN_TEST_SUPPORT_H

#include <xercesc/dom/DOM.hpp>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace NSSkin {
namespace skin_testing {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::SaveRestoreRegistry;

// Reads a "SlicedSkin" element into `manikin`; the skin belongs to it.
inline SlicedSkin* ReadSkin(BasicManikin& manikin, const std::string& xml) {
  korvel_test::XmlDocument doc(xml);
  SaveRestoreRegistry::CreationGuard scope(&manikin, true);
  NSModelFoundation::Storable* object =
      SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
  return dynamic_cast<SlicedSkin*>(object);
}

// The fixture manikin in a registry scope of its own (a copy makes one), so
// that objects read for it find it and its parts, not those of another
// manikin of the test.
inline std::unique_ptr<BasicManikin> MakeManikin(const std::string& name = "Manikin") {
  return std::unique_ptr<BasicManikin>(
      NSModelFoundation::manikin_testing::MakeManikin(name)->clone());
}

struct SkinFixture {
  explicit SkinFixture(const korvel_test::FixtureSkinOptions& options = {})
      : manikin(MakeManikin()), skin(ReadSkin(*manikin, korvel_test::FixtureSkinXml(options))) {}
  std::unique_ptr<BasicManikin> manikin;
  SlicedSkin* skin;
};

// The element with its attributes (sorted by name) and children, as text.
inline std::string Dump(const xercesc::DOMElement& element) {
  using NSModelFoundation::fromXml;
  std::string out = "<" + fromXml(element.getTagName());
  std::map<std::string, std::string> attributes;
  const xercesc::DOMNamedNodeMap* map = element.getAttributes();
  for (XMLSize_t i = 0; i < map->getLength(); ++i) {
    attributes[fromXml(map->item(i)->getNodeName())] = fromXml(map->item(i)->getNodeValue());
  }
  for (const auto& a : attributes) out += " " + a.first + "=\"" + a.second + "\"";
  out += ">";
  for (const xercesc::DOMElement* child = element.getFirstElementChild(); child;
       child = child->getNextElementSibling()) {
    out += Dump(*child);
  }
  return out + "</" + fromXml(element.getTagName()) + ">";
}

// A point or vector as three numbers, for the finite-difference checks.
inline std::vector<double> Flat(const Point3d& p) { return {p.x(), p.y(), p.z()}; }
inline std::vector<double> Flat(const Vector3d& v) { return {v.x(), v.y(), v.z()}; }

// The derivative in `map` by `dof`; zero where the map has none.
inline Point3d Entry(const NSModelFoundation::DOFPointMap& map, const DegreeOfFreedom& dof) {
  auto it = map.find(dof);
  return it == map.end() ? Point3d() : it->second;
}

// Every degree of freedom that may move the skin: the tree's posture and
// anthropometric ones and the slices' scales.
inline DOFSet AllDOFs(BasicManikin& manikin) {
  DOFSet dofs;
  for (auto it = manikin.begin<DegreeOfFreedom>(), end = manikin.end<DegreeOfFreedom>(); it != end;
       ++it) {
    dofs.insert(*it);
  }
  return dofs;
}

}  // namespace skin_testing
}  // namespace NSSkin
}  // namespace NSCommonCode

namespace korvel_test {
// Where two texts first differ, with some context, for failure messages.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = i > 80 ? i - 80 : 0;
  return "at " + std::to_string(i) + ":\n  " + a.substr(from, 200) + "\n  " + b.substr(from, 200);
}
}  // namespace korvel_test

namespace NSCommonCode {
namespace NSSkin {
namespace skin_testing {

// The saved skin as text.
inline std::string SavedText(const SlicedSkin& skin) {
  korvel_test::XmlDocument doc("<root/>");
  NSModelFoundation::OModelNode out(doc.element());
  skin.save(out, NSModelFoundation::OModelNode::Plain, true);
  return Dump(*doc.element().getFirstElementChild());
}

// The posture degrees of freedom of the manikin's tree, in iteration order.
using NSModelFoundation::manikin_testing::PostureDOFs;

// Sets every posture angle (not the translations) to a value in [-0.7, 0.7].
inline void RandomPosture(BasicManikin& manikin, std::mt19937& random) {
  std::uniform_real_distribution<double> angle(-0.7, 0.7);
  for (const DegreeOfFreedom& dof : PostureDOFs(manikin)) {
    if (dof.getName().find("Translation") == std::string::npos) {
      dof.setCurrentValue(angle(random));
    }
  }
}

}  // namespace skin_testing
}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_TESTS_SKIN_TEST_SUPPORT_H
