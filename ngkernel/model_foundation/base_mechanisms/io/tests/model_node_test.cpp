#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using namespace xercesc;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::OModelNode;

// A parsed document that stays alive for the test.
class Parsed {
 public:
  explicit Parsed(const std::string& xml) {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "test");
    parser_.parse(source);
  }
  IModelNode root() { return IModelNode(*parser_.getDocument()->getDocumentElement()); }

 private:
  XercesDOMParser parser_;
};

// A new document to write into.
class Written {
 public:
  Written() {
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
    document_ = impl->createDocument(nullptr, u"Root", nullptr);
  }
  ~Written() { document_->release(); }
  OModelNode root() { return OModelNode(*document_->getDocumentElement()); }
  IModelNode read() { return IModelNode(*document_->getDocumentElement()); }

 private:
  DOMDocument* document_;
};

TEST(ModelNode, WrittenValuesReadBackExactly) {
  korvel_test::KernelInstallation installation;
  Written doc;
  OModelNode object = doc.root().createChild("Joint", OModelNode::Member);
  const double doubles[] = {0.1, 1e-300, -2.5e300, 1.0 / 3.0, DBL_MIN, DBL_MAX, -0.0, 123456789.0};
  for (int i = 0; i < 8; ++i) object.setAttribute("D" + std::to_string(i), doubles[i]);
  object.setAttribute("I", -2147483647 - 1);
  object.setAttribute("S", std::string("Hüfte \"<&>\" ünd 漢字"));
  object.setAttribute("C", "text");
  object.setAttribute("S", std::string("replaced"));  // replaces the earlier value

  IModelNode node = doc.read().getMemberNode("Joint");
  EXPECT_EQ(node.getNodeName(), "Joint");
  for (int i = 0; i < 8; ++i) {
    double read = node.getDoubleAttribute("D" + std::to_string(i));
    EXPECT_EQ(read, doubles[i]) << i;
    EXPECT_EQ(std::signbit(read), std::signbit(doubles[i])) << i;
  }
  EXPECT_EQ(node.getIntAttribute("I"), -2147483647 - 1);
  EXPECT_EQ(node.getStringAttribute("S"), "replaced");
  EXPECT_EQ(node.getStringAttribute("C"), "text");

  // A Plain element and a short exact number.
  OModelNode more = doc.root().createChild("Points", OModelNode::Plain);
  more.setAttribute("X", 2.5);
  IModelNode points(more.getElement());
  EXPECT_EQ(points.getNodeName(), "oints");  // a Plain name loses its first character too
  EXPECT_EQ(points.getStringAttribute("X"), "2.5");
}

TEST(ModelNode, TypedGettersParseTheBeginning) {
  Parsed doc(R"(<Root A="12abc" B="abc" C=" 7" D="3.5e2x" E="-4" F="99999999999"/>)");
  IModelNode node = doc.root();
  EXPECT_EQ(node.getIntAttribute("A"), 12);
  EXPECT_EQ(node.getIntAttribute("B"), 0);
  EXPECT_EQ(node.getIntAttribute("C"), 7);
  EXPECT_EQ(node.getDoubleAttribute("D"), 350.0);
  EXPECT_EQ(node.getDoubleAttribute("B"), 0.0);
  EXPECT_EQ(node.getLongAttribute("E"), -4);
  EXPECT_EQ(node.getLongAttribute("F"), 99999999999L);
  EXPECT_TRUE(node.attributeExists("A"));
  EXPECT_FALSE(node.attributeExists("Z"));
}

TEST(ModelNode, MissingPiecesGiveTheirErrors) {
  korvel_test::KernelInstallation installation;
  Parsed doc(R"(<MJoint><BBody/></MJoint>)");
  IModelNode node = doc.root();
  std::string text;
  EXPECT_EQ(ErrorOf([&] { node.getIntAttribute("Angle"); }, &text), 33);
  EXPECT_EQ(text, "Class: Joint Attribute: Angle");
  EXPECT_EQ(ErrorOf([&] { node.getStringAttribute("Angle"); }), 33);
  EXPECT_EQ(ErrorOf([&] { node.getBaseClassNode("Joint"); }, &text), 14);
  EXPECT_EQ(text, "BJoint");
  EXPECT_EQ(ErrorOf([&] { node.getMemberNode("Body"); }, &text), 14);
  EXPECT_EQ(text, "MBody");
  // Names beyond 99 characters cannot be converted.
  EXPECT_EQ(ErrorOf([&] { node.attributeExists(std::string(100, 'a')); }), 51);
  EXPECT_FALSE(node.attributeExists(std::string(99, 'a')));
  Written out;
  EXPECT_EQ(ErrorOf([&] { out.root().createChild(std::string(99, 'x'), OModelNode::Member); }), 51);
  EXPECT_EQ(ErrorOf([&] { out.root().createChild("a b", OModelNode::Plain); }), 51);
  EXPECT_EQ(ErrorOf([&] { out.root().createChild("X", static_cast<OModelNode::SaveType>(3)); }),
            51);
  EXPECT_EQ(ErrorOf([&] { out.root().setAttribute("A", std::string("\xff\xfe")); }), 51);
}

TEST(ModelNode, ChildrenAndEntityNames) {
  Parsed doc(
      "<MCompound Name=''>\n"
      "  <BBodyPart><BBodyObject Name='Hip'/></BBodyPart>\n"
      "  text between\n"
      "  <MJoint Name='J1'/><!-- comment -->\n"
      "  <BOther Name='Later'/>\n"
      "  <MJoint Name='J2'/>\n"
      "  <MPoint Name='P'/>\n"
      "  <Mixed Name='Plain but M'/>\n"
      "</MCompound>");
  IModelNode node = doc.root();
  EXPECT_EQ(node.getEntityName(), "Hip");  // depth first through the B children

  auto names = [](const std::list<IModelNode>& nodes) {
    std::string all;
    for (const IModelNode& n : nodes) all += n.getStringAttribute("Name") + ";";
    return all;
  };
  EXPECT_EQ(names(node.getMemberNodes()), "J1;J2;P;Plain but M;");
  EXPECT_EQ(names(node.getMemberNodes("Joint")), "J1;J2;");
  EXPECT_EQ(node.getMemberNode("Joint").getStringAttribute("Name"), "J1");
  EXPECT_TRUE(node.getMemberNodes("Nothing").empty());

  Parsed nameless("<BThing><MChild Name='not a base part'/></BThing>");
  EXPECT_EQ(nameless.root().getEntityName(), "");
  Parsed long_name("<BThing Name='" + std::string(150, 'n') + "'/>");
  EXPECT_EQ(long_name.root().getEntityName(), std::string(99, 'n'));
}

}  // namespace KORVEL_UNITY_ID
