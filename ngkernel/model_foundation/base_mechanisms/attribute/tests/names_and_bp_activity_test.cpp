#include "ngkernel/model_foundation/base_mechanisms/attribute/names_and_bp_activity.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

using korvel_test::KernelInstallation;
using korvel_test::XmlDocument;
using NSModelFoundation::BPActivityBackup;
using NSModelFoundation::IModelNode;
using NSModelFoundation::IntAttr;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::ModelFile;
using NSModelFoundation::NameBackup;
using NSModelFoundation::NamesAndBPActivity;
using NSModelFoundation::Storable;

namespace KORVEL_UNITY_ID {

// All a name backup asks of a manikin when it is taken.
struct NamedManikin {
  NameBackup::NameMap getUserDefNames() const { return names; }
  NameBackup::NameMap names;
};

std::string Transcode(const XMLCh* text) {
  char* chars = xercesc::XMLString::transcode(text);
  std::string result(chars);
  xercesc::XMLString::release(&chars);
  return result;
}

// The element as "Tag(Attr=value,...)[children]", attributes and children in
// document order.
std::string Outline(const xercesc::DOMElement& element) {
  std::string result = Transcode(element.getTagName());
  const xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
  if (attributes->getLength() > 0) {
    result += "(";
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
      const xercesc::DOMNode* a = attributes->item(i);
      if (i > 0) result += ",";
      result += Transcode(a->getNodeName()) + "=" + Transcode(a->getNodeValue());
    }
    result += ")";
  }
  if (const xercesc::DOMElement* child = element.getFirstElementChild()) {
    result += "[";
    for (; child; child = child->getNextElementSibling()) {
      result += Outline(*child);
      if (child->getNextElementSibling()) result += " ";
    }
    result += "]";
  }
  return result;
}

std::string SaveToString(const Storable& object) {
  std::string content;
  ModelFile out(content, ModelFile::StringIO);
  out.save(object, ModelFile::Plain);
  return content;
}

BPActivityBackup ActivityOf(const std::string& entries) {
  XmlDocument xml("<BBPActivityBackup>" + entries + "<MAttrList/></BBPActivityBackup>");
  return BPActivityBackup(IModelNode(xml.element()), "");
}

TEST(NamesAndBPActivity, StoredFormIsAMemberElementUnderTheRoot) {
  KernelInstallation installation;
  const NameBackup names(NamedManikin{{{"Knee", "InnerModel.KneeR"}}});
  const NamesAndBPActivity bundle(names, ActivityOf("<MNameEntry GenericName='InnerModel.A'/>"));

  std::string content = SaveToString(bundle);
  XmlDocument xml(content);
  // Beside the version node, the root holds the bundle and nothing else.
  std::vector<std::string> objects;
  for (const xercesc::DOMElement* child = xml.element().getFirstElementChild(); child;
       child = child->getNextElementSibling()) {
    if (Transcode(child->getTagName()) != "VersionInfoNode") objects.push_back(Outline(*child));
  }
  EXPECT_EQ(objects,
            std::vector<std::string>{
                "MNamesAndBPActivity["
                "MNameBackup[MNameEntry(GenericName=InnerModel.KneeR,UserdefName=Knee) MAttrList] "
                "MBPActivityBackup[MNameEntry(GenericName=InnerModel.A) MAttrList]]"})
      << content;
}

TEST(NamesAndBPActivity, ModelFileRoundTrip) {
  KernelInstallation installation;
  NamedManikin manikin{{{"Knee", "InnerModel.KneeR"}, {"Patella", "InnerModel.KneeR"}}};
  NamesAndBPActivity bundle(
      NameBackup(manikin),
      ActivityOf("<MNameEntry GenericName='Shoe.Toe'/><MNameEntry GenericName='InnerModel.A'/>"));
  bundle.getNameBackup().getAttrList().addAttribute(new IntAttr("Names", 1), true);
  bundle.getBPActivityBackup().getAttrList().addAttribute(new IntAttr("Points", 2), true);

  std::string content = SaveToString(bundle);
  ModelFile in(content, ModelFile::StringIO);
  std::unique_ptr<Storable> read(in.create(nullptr));
  auto* back = dynamic_cast<NamesAndBPActivity*>(read.get());
  ASSERT_NE(back, nullptr) << content;
  EXPECT_EQ(back->getNameBackup().getNames(), manikin.names);
  EXPECT_EQ(back->getBPActivityBackup().getNames(),
            (BPActivityBackup::NameSet{"InnerModel.A", "Shoe.Toe"}));
  EXPECT_NE(back->getNameBackup().getAttrList().findAttribute("Names"), nullptr);
  EXPECT_NE(back->getBPActivityBackup().getAttrList().findAttribute("Points"), nullptr);

  // An empty bundle comes back empty.
  std::string empty = SaveToString(NamesAndBPActivity());
  ModelFile empty_in(empty, ModelFile::StringIO);
  std::unique_ptr<Storable> empty_read(empty_in.create(nullptr));
  auto* empty_back = dynamic_cast<NamesAndBPActivity*>(empty_read.get());
  ASSERT_NE(empty_back, nullptr) << empty;
  EXPECT_TRUE(empty_back->getNameBackup().getNames().empty());
  EXPECT_TRUE(empty_back->getBPActivityBackup().getNames().empty());
}

TEST(NamesAndBPActivity, MissingMemberNodesFailTheLookup) {
  KernelInstallation installation;
  const char* const kBroken[] = {
      "<MNamesAndBPActivity><MBPActivityBackup><MAttrList/></MBPActivityBackup>"
      "</MNamesAndBPActivity>",
      "<MNamesAndBPActivity><MNameBackup><MAttrList/></MNameBackup></MNamesAndBPActivity>",
      "<MNamesAndBPActivity><MNameBackup/>"
      "<MBPActivityBackup><MAttrList/></MBPActivityBackup></MNamesAndBPActivity>",
      "<MNamesAndBPActivity><MNameBackup><MAttrList/></MNameBackup>"
      "<MBPActivityBackup/></MNamesAndBPActivity>",
  };
  for (const char* broken : kBroken) {
    XmlDocument xml(broken);
    try {
      NamesAndBPActivity bundle(IModelNode(xml.element()), "");
      ADD_FAILURE() << "no error for " << broken;
    } catch (const ModelBaseException& e) {
      EXPECT_EQ(e.getErrorNum(), 14) << broken;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
