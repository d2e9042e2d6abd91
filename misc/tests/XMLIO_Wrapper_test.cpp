#include "misc/XMLIO_Wrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "misc/xml_convert.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/external_tools.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/test_storable.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
using NS_XMLInputOutput::XMLInputOutputException;

TEST(XMLConvert, EscapingAndUnescaping) {
  struct Case {
    std::string text, to_xml;
  } cases[] = {
      {"a&b'c\"d<e>f\ng", "a&amp;b&apos;c&quot;d&lt;e&gt;f<br>g"},
      {"\xe4\t\xff\x7f\x01", "##228;##9;\xff##127;##1;"},
      {"plain ##65; text", "plain ##65; text"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertToXML(c.text.c_str()), c.to_xml) << c.text;
    EXPECT_EQ(convertFromXML(c.to_xml.c_str()), c.text) << c.to_xml;
  }
  EXPECT_STREQ(convertFromXML("&amp;lt;"), "&lt;");
  EXPECT_STREQ(convertFromXML("##65;"), "##65;");
  EXPECT_EQ(XMLConvert::convertToXML("\xe4\x1f", false), "&#228;&#31;");
  EXPECT_EQ(XMLConvert::convertFromXML("&#228;&#31;", false), "\xe4\x1f");
  // A replacement is never scanned again.
  std::string text = "aaa";
  XMLConvert::replaceAll(text, "a", "aa");
  EXPECT_EQ(text, "aaaaaa");
}

template <class Call>
int CodeOf(Call call) {
  try {
    call();
  } catch (const XMLInputOutputException& e) {
    return e.getErrorcode();
  }
  return -1;
}

class XMLIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korvel_test::TestStorable::registerClass();
    model_ = std::make_unique<korvel_test::TestStorable>("Top", 3, 0.5, "top");
    for (int i = 0; i < 4; ++i) {
      auto child = std::make_unique<korvel_test::TestStorable>("C" + std::to_string(i), i, i * 0.25,
                                                               "child");
      for (int j = 0; j < i; ++j)
        child->children.push_back(
            std::make_unique<korvel_test::TestStorable>("G" + std::to_string(j), j, 1.5, "g"));
      model_->children.push_back(std::move(child));
    }
  }
  // The model written by the kernel in `method`.
  std::string Write(NSModelFoundation::ModelFile::StoreMethod method) {
    const std::string path = dir_.file("model" + std::to_string(method) + ".xml");
    NSModelFoundation::ModelFile(path).save(*model_, method);
    return path;
  }

  korvel_test::KernelInstallation installation_;
  TempDir dir_;
  std::unique_ptr<korvel_test::TestStorable> model_;
};

// Elements below a node, itself included, walked through the node handles.
int CountElements(const XMLIO_Node* node) {
  int total = 1;
  std::map<std::string, int> names;
  for (const XMLIO_Node& child : node->getNodes()) ++names[child.getNodeName()];
  for (const auto& [name, n] : names) {
    int count = -1;
    XMLIO_Node** children = XMLIO_getNodes(node, name.c_str(), &count);
    EXPECT_EQ(count, n);
    EXPECT_EQ(XMLIO_getNrNodes(node, name.c_str()), n);
    for (int i = 0; i < count; ++i) total += CountElements(children[i]);
    XMLIO_deleteNodes(children, count);
  }
  return total;
}

TEST_F(XMLIOTest, EveryStorageFormAgainstPython) {
  const std::string plain = Write(NSModelFoundation::ModelFile::Plain);
  const std::string script = dir_.write(
      "count.py",
      "import sys, xml.etree.ElementTree as ET\n"
      "r = ET.parse(sys.argv[1]).getroot()\n"
      "open(sys.argv[2], 'w').write('%d %d' % (len(list(r.iter())), len(list(r[1].iter()))))\n");
  ASSERT_EQ(korvel_test::RunTool({"/usr/bin/python3", script, plain, dir_.file("n.txt")}), 0);
  int all = 0, data = 0;
  std::istringstream(TempDir::read(dir_.file("n.txt"))) >> all >> data;
  ASSERT_GT(data, 10);

  using M = NSModelFoundation::ModelFile;
  for (M::StoreMethod method : {M::Plain, M::Zipped, M::Coded, M::CodedZipped}) {
    const std::string path = Write(method);
    XMLIO_Node* root = XMLIO_openFile(path.c_str(), 0);
    EXPECT_STREQ(XMLIO_getNodeName(root), "KORVELModelNode");
    EXPECT_EQ(CountElements(root), all) << method;
    XMLIO_Node* top = XMLIO_openFile(path.c_str(), 1);  // replaces the entry
    EXPECT_STREQ(XMLIO_getNodeName(top), "BTestStorable");
    EXPECT_EQ(CountElements(top), data) << method;
    EXPECT_EQ(XMLIO_getIntAttribute(top, "Count"), 3);
    EXPECT_EQ(XMLIO_getDoubleAttribute(top, "Value"), 0.5);
    EXPECT_EQ(XMLIO_getNrNodes(root, "VersionInfoNode"), 1);  // the first document lives on
    EXPECT_EQ(XMLIO_closeFile(path.c_str()), 1);
    EXPECT_EQ(XMLIO_closeFile(path.c_str()), 0);
    XMLIO_deleteNode(top);
    XMLIO_deleteNode(root);
  }
}

TEST_F(XMLIOTest, AttributesNodesAndErrors) {
  const std::string path = dir_.write(
      "doc.xml", "<Doc s=\"first\" t=\"second\" v=\"1 2 3\" p=\"4, 5, 6\"><Item/><Item/></Doc>");
  XMLIO_Node* doc = XMLIO_openFile(path.c_str(), 0);
  const char* s = XMLIO_getStringAttribute(doc, "s");
  EXPECT_STREQ(s, "first");
  const char* t = XMLIO_getStringAttribute(doc, "t");
  EXPECT_EQ(s, t);  // one static buffer
  EXPECT_STREQ(s, "second");
  t3DVector v = XMLIO_getVectorAttribute(doc, "v");
  t3DPoint p = XMLIO_getPointAttribute(doc, "p");
  EXPECT_EQ(v.x + v.y + v.z, 6.0);
  EXPECT_EQ(p.x * 100 + p.y * 10 + p.z, 456.0);
  EXPECT_EQ(XMLIO_attributeExists(doc, "s"), 1);
  EXPECT_EQ(XMLIO_attributeExists(doc, "x"), 0);
  int count = -1;
  EXPECT_EQ(XMLIO_getNodes(doc, "None", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(XMLIO_getNrNodes(doc, "None"), 0);
  XMLIO_Node* item = XMLIO_getNode(doc, "Item");
  EXPECT_STREQ(XMLIO_getNodeName(item), "Item");
  XMLIO_deleteNode(item);
  XMLIO_deleteNode(nullptr);

  EXPECT_EQ(CodeOf([&] { XMLIO_getNode(doc, "None"); }), 2);
  EXPECT_EQ(CodeOf([&] { XMLIO_getIntAttribute(doc, "x"); }), 1);
  EXPECT_EQ(CodeOf([&] { XMLIO_getStringAttribute(nullptr, "x"); }), 0);
  EXPECT_EQ(CodeOf([&] { XMLIO_openFile(dir_.file("none.xml").c_str(), 0); }), 12);
  EXPECT_EQ(XMLIO_closeFile(dir_.file("none.xml").c_str()), 0);  // not entered
  XMLIO_deleteNode(doc);
  EXPECT_EQ(XMLIO_closeFile(path.c_str()), 1);
}

}  // namespace KORVEL_UNITY_ID
