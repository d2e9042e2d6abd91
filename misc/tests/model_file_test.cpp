/*
 * Feeds small XML documents and files to IModelNode and ModelFile and checks the values they
 * return and the codes they throw. The node tests parse a string with XmlDocument and wrap its
 * root element, so they need no file. The ModelFile tests derive from a fixture with a kernel
 * installation and a temporary directory; they read a file through getTopNode, change it through
 * the nodes and save it from the same ModelFile. Raised turns an expected throw into a value, so
 * error checks read like the other comparisons.
 */
#include "misc/model_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "misc/o_model_node.h"
#include "misc/tests/misc_test_support.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"
#include "testsupport/external_tools.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
using NS_XMLInputOutput::IModelNode;
using NS_XMLInputOutput::ModelFile;
using NS_XMLInputOutput::XMLInputOutputException;

// Gives the tests the code's text.
class ExceptionText : public XMLInputOutputException {
 public:
  explicit ExceptionText(const XMLInputOutputException& e) : XMLInputOutputException(e) {}
  std::string Text() const { return what(); }
};

// Returns a copy of the exception, so a test can check its code and its info after the catch block
// has ended. If nothing is thrown, it records a failure without stopping the test and returns code
// -1, which matches none of the codes expected here. An exception of another type is not caught
// and passes through to the test framework.
template <class Call>
XMLInputOutputException Raised(Call call) {
  try {
    call();
  } catch (const XMLInputOutputException& e) {
    return e;
  }
  ADD_FAILURE() << "no exception";
  return XMLInputOutputException("", 0, -1, "");
}

TEST(XMLInputOutputException, TextsOfTheCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "Internal Error"},
               {13, "XML file corrupt. VersionInfo node and a data node are required"},
               {24, "he store-method could not be identified (AUTOMATIC)"},
               {27, "An error occurred during creation of output transcoder"},
               {19, "[UNKNOWN]"},
               {40, "[UNKNOWN]"}};
  // File, line and info are the same in all cases, so only the code can select the text. Codes 19
  // and 40 show that a number without a text of its own gives "[UNKNOWN]" and is still returned
  // unchanged by both getters.
  for (const Case& c : cases) {
    ExceptionText e(XMLInputOutputException("file.cpp", 7, c.code, "info"));
    EXPECT_EQ(e.Text(), c.text);
    EXPECT_EQ(e.getErrorcode(), c.code);
    EXPECT_EQ(e.getErrorNum(), c.code);
    EXPECT_EQ(e.getAddInfo(), "info");
  }
}

TEST(XMLInputOutputException, DeveloperModePrintsEveryConstruction) {
  const std::vector<std::string> env = {"KORVEL_ROOT=" + korvel_test::SourceDir(),
                                        "KORVEL_DEVEL=1"};
  korvel_test::ChildResult r = korvel_test::RunChild({"devel"}, env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Exception in file child.cpp, line 12\n"
            "Msg: Requested node was not found (caught silently)\n");
  // The child's environment holds just the listed entries, so a KORVEL_DEVEL set in the shell that
  // runs the tests cannot reach it. Without that variable the same run must print nothing to
  // standard output.
  r = korvel_test::RunChild({"devel"}, {"KORVEL_ROOT=" + korvel_test::SourceDir()});
  EXPECT_EQ(r.out, "");
}

TEST(IModelNode, ReadingMembers) {
  const std::string long_value(256, 'v');
  korvel_test::XmlDocument doc(
      "<Top a=\"1.0, 2.5, -3\" b=\"1.0 2.5 -3\" c=\"7\" i=\"12abc\" d=\"0.25\" long=\"" +
      long_value +
      "\"><First>text</First><Mixed><Inner/>after</Mixed><First/>"
      "<MPoint/><!-- c --><MPoint/><Other/></Top>");
  IModelNode top(doc.element());
  // Attribute a separates its numbers with a comma and a blank, b with a blank alone; both must
  // give the same vector.
  for (const char* name : {"a", "b"}) {
    t3DVector v = top.getVectorAttribute(name);
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, 2.5);
    EXPECT_EQ(v.z, -3.0);
  }
  // The value "7" holds a single number: it becomes x, and the coordinates without a number are 0.
  t3DPoint p = top.getPointAttribute("c");
  EXPECT_EQ(p.x, 7.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.0);
  // Reading stops at the first character that does not belong to the number, so "12abc" gives 12
  // and no exception.
  EXPECT_EQ(top.getIntAttribute("i"), 12);
  EXPECT_EQ(top.getDoubleAttribute("d"), 0.25);
  EXPECT_EQ(top.getNodeName(), "Top");
  // Top has two First children and the second is empty, so "text" shows that getNode picks the
  // first match.
  EXPECT_EQ(top.getNode("First").getTextContent(), "text");
  EXPECT_EQ(top.getNode("Mixed").getTextContent(), "");  // first child is an element
  EXPECT_EQ(top.getNodes("First").size(), 2u);
  // The six are First, Mixed, First, MPoint, MPoint and Other. The comment node is not counted,
  // nor is Inner, which is a child of Mixed.
  EXPECT_EQ(top.getNodes().size(), 6u);
  // The name is given without its leading M: "Point" finds the two MPoint elements.
  EXPECT_EQ(top.getMemberNodes("Point").size(), 2u);
  EXPECT_TRUE(top.getNodes("None").empty());

  // getNode throws code 2 for a name that getNodes would answer with an empty list, so callers
  // that can do without the node should ask getNodes.
  XMLInputOutputException e = Raised([&] { top.getNode("Missing"); });
  EXPECT_EQ(e.getErrorcode(), 2);
  EXPECT_EQ(e.getAddInfo(), "Missing");
  e = Raised([&] { top.getVectorAttribute("missing"); });
  EXPECT_EQ(e.getErrorcode(), 1);
  EXPECT_EQ(e.getAddInfo(), "Class: Top Attribute: missing");
  // A value of 256 characters is refused with code 0 instead of being cut. The next check shows
  // that the node remains usable after the throw.
  EXPECT_EQ(Raised([&] { top.getStringAttribute("long"); }).getErrorcode(), 0);
  EXPECT_EQ(top.getStringAttribute("c"), "7");
}

TEST(IModelNode, LimitsOfNamesAndText) {
  const std::string name(100, 'n');
  korvel_test::XmlDocument doc("<Top><" + name + ">" + std::string(100, 't') + "</" + name +
                               "><Ok>" + std::string(99, 't') + "</Ok></Top>");
  IModelNode top(doc.element());
  // Fetched through getNodes without a name, because the list can be built even though reading the
  // name of this element throws.
  IModelNode long_one = top.getNodes().front();
  EXPECT_EQ(Raised([&] { long_one.getNodeName(); }).getErrorcode(), 0);
  EXPECT_EQ(Raised([&] { long_one.getTextContent(); }).getErrorcode(), 0);
  // Together with the refusal above this fixes the limit for text: 99 characters are returned
  // whole, 100 throw.
  EXPECT_EQ(top.getNode("Ok").getTextContent(), std::string(99, 't'));
}

TEST(IModelNode, SettersChangeTheElement) {
  korvel_test::XmlDocument doc("<Top a=\"x\">old<Child/></Top>");
  IModelNode top(doc.element());
  top.setAttribute("n", 0.1);
  top.setAttribute("a", std::string("y"));
  top.setTextContent("new");
  // A double is stored with six decimals, so 0.1 becomes "0.100000"; digits beyond the sixth
  // decimal would be lost.
  EXPECT_EQ(top.getStringAttribute("n"), "0.100000");
  EXPECT_EQ(top.getStringAttribute("a"), "y");
  // The old text is gone, the new text is the last child.
  EXPECT_EQ(top.getTextContent(), "");
  // Setting the text leaves child elements in place, so Child is still there and now stands before
  // the text. That is why getTextContent, which looks at the first child, returns an empty string,
  // while the element itself yields "new".
  EXPECT_EQ(top.getNodes().size(), 1u);
  EXPECT_EQ(NSModelFoundation::fromXml(doc.element().getTextContent()), "new");
  // A blank is not allowed in an XML attribute name; the failure arrives as an
  // XMLInputOutputException with code 0.
  EXPECT_EQ(Raised([&] { top.setAttribute("bad name", std::string("v")); }).getErrorcode(), 0);
}

class ModelFileTest : public ::testing::Test {
 protected:
  korvel_test::KernelInstallation installation_;
  TempDir dir_;
};

TEST_F(ModelFileTest, KernelErrorsArriveWithTheirCodes) {
  const std::string no_data =
      dir_.write("nodata.xml",
                 "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
                 "PATCHLVL=\"0\"/></KORVELModelNode>");
  // Here 12 stands for a path that cannot be read as a file, 24 for content that is not XML, and
  // 13 for a document that lacks the required nodes when the data node is asked for.
  struct Case {
    std::string path;
    bool data_node;
    int code;
  } cases[] = {
      {dir_.file("missing.xml"), false, 12},
      {dir_.path(), false, 12},  // a directory
      {dir_.write("garbage.xml", "not xml at all <"), false, 24},
      {no_data, true, 13},
      {dir_.write("plain.xml", "<Doc><A/></Doc>"), true, 13},
  };
  for (const Case& c : cases) {
    // Constructed outside Raised: a bad path does not throw here, only when getTopNode reads the
    // file.
    ModelFile file(c.path);
    EXPECT_EQ(Raised([&] { file.getTopNode(c.data_node); }).getErrorcode(), c.code) << c.path;
  }
  // The same file that gave 13 above is accepted when no data node is asked for, and the root
  // element is returned.
  ModelFile root_only(no_data);
  EXPECT_EQ(root_only.getTopNode(false).getNodeName(), "KORVELModelNode");
}

TEST_F(ModelFileTest, SavingWhatWasNotReadIsRefused) {
  ModelFile file(dir_.file("never.xml"));
  // getTopNode was not called, so there is no document to write. The refusal must come before any
  // content reaches the target.
  XMLInputOutputException e =
      Raised([&] { file.save(dir_.file("out.xml"), ModelFile::Plain, true); });
  EXPECT_EQ(e.getErrorcode(), 0);
  EXPECT_EQ(e.getAddInfo(), "nothing read");
  EXPECT_TRUE(TempDir::read(dir_.file("out.xml")).empty());
}

// A template changed through the setters and saved under another path: an
// independent reader (python's xml.etree) finds every change.
TEST_F(ModelFileTest, ChangedTemplateSavedElsewhere) {
  const std::string python = "/usr/bin/python3";
  const std::string templ = dir_.write(
      "template.xml",
      "<UserModel version=\"1\"><anthropometric><stature value=\"0\"/><mass value=\"0\"/>"
      "</anthropometric><name>default</name></UserModel>");
  const std::string saved = dir_.file("saved.xml");
  const std::string zipped = dir_.file("saved.zip.xml");
  {
    // The nodes refer to the document held by file, so changes made through top, anthro and their
    // children are what both save calls write. The block ends the ModelFile before the results are
    // read.
    ModelFile file(templ);
    IModelNode top = file.getTopNode(false);
    IModelNode anthro = top.getNode("anthropometric");
    anthro.getNode("stature").setAttribute("value", 1755.5);
    anthro.getNode("mass").setAttribute("value", std::string("78.25"));
    top.getNode("name").setTextContent("Tall & <heavy>");
    top.setAttribute("version", std::string("2"));
    file.save(saved, ModelFile::Plain, true);
    file.save(zipped, ModelFile::Zipped, false);
  }
  // Saving under another path must leave the template on disk with its old values.
  EXPECT_NE(TempDir::read(templ).find("<stature value=\"0\"/>"), std::string::npos);

  const std::string script =
      "import sys, xml.etree.ElementTree as ET\n"
      "r = ET.parse(sys.argv[1]).getroot()\n"
      "out = open(sys.argv[2], 'w')\n"
      "out.write('%s %s %s %s %s' % (r.tag, r.get('version'),"
      " r.find('anthropometric/stature').get('value'),"
      " r.find('anthropometric/mass').get('value'), r.find('name').text))\n";
  const std::string script_file = dir_.write("read.py", script);
  ASSERT_EQ(korvel_test::RunTool({python, script_file, saved, dir_.file("py.txt")}), 0);
  EXPECT_EQ(TempDir::read(dir_.file("py.txt")), "UserModel 2 1755.500000 78.25 Tall & <heavy>");

  // The compressed copy reads back through the model file.
  ModelFile copy(zipped);
  IModelNode top = copy.getTopNode(false);
  // The value was written as "1755.500000"; 1755.5 has an exact binary form, so the comparison
  // needs no tolerance.
  EXPECT_EQ(top.getNode("anthropometric").getNode("stature").getDoubleAttribute("value"), 1755.5);
  EXPECT_EQ(top.getNode("name").getTextContent(), "Tall & <heavy>");
}

}  // namespace KORVEL_UNITY_ID
