// The flat record of a save against the model file the same save writes:
// saves that write different files give different records, equal saves
// equal records, and copied content counts as written.
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_record.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using NSModelFoundation::ModelFile;
using NSModelFoundation::ModelRecord;
using NSModelFoundation::OModelNode;

using Script = std::function<void(OModelNode&)>;

// An object whose save is the script, below its own element "BScripted".
class Scripted : public NSModelFoundation::Storable {
 public:
  explicit Scripted(Script script) : Storable("", ""), script_(std::move(script)) {}
  // Everything the script does lands below an element that this object creates itself, so the node
  // handed in by the caller gains exactly one child. The kind passed in by the caller decides how
  // that child is named: the file test below finds it as "BScripted".
  void save(OModelNode& node, OModelNode::SaveType type, bool) const override {
    OModelNode own = node.createChild(getClassNameForObject(), type);
    script_(own);
  }
  // Nothing is read back in these tests; they only save and compare what was saved.
  void restore(const NSModelFoundation::IModelNode&) override {}
  std::string getClassNameForObject() const override { return "Scripted"; }

 private:
  Script script_;
};

// With StringIO the string takes the place of the file, so save() writes straight into `content`.
// The temporary ModelFile is gone at the end of that statement, before `content` is returned.
// Plain keeps the text readable, which the search for literal elements further down depends on.
std::string FileOf(const Script& script) {
  std::string content;
  ModelFile(content, ModelFile::StringIO).save(Scripted(script), ModelFile::Plain);
  return content;
}
std::string RecordOf(const Script& script) { return ModelRecord::of(Scripted(script)); }

// A parsed element for copyContent, alive for the test.
class Source {
 public:
  // The input source only wraps the bytes of `xml`, which therefore have to stay alive until
  // parse() returns; the parsed tree does not refer to them afterwards.
  explicit Source(const std::string& xml) {
    xercesc::MemBufInputSource in(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "s");
    parser_.parse(in);
  }
  // The reference points into the document that parser_ owns, so it is valid only as long as this
  // Source. The scripts capture the Source by reference and must run before it goes out of scope.
  const xercesc::DOMElement& element() { return *parser_.getDocument()->getDocumentElement(); }

 private:
  xercesc::XercesDOMParser parser_;
};

TEST(ModelRecord, SavesThatWriteDifferentFilesHaveDifferentRecords) {
  korvel_test::KernelInstallation installation;
  // copied_a is the baseline and each of the others differs from it in one place: copied_b in an
  // attribute of a nested child, copied_c in a text between two children, copied_d by a missing
  // attribute on the top element.
  Source copied_a("<S a='1' b='x'><c/>text<d e='2'/></S>");
  Source copied_b("<S a='1' b='x'><c/>text<d e='3'/></S>");
  Source copied_c("<S a='1' b='x'><c/>texts<d e='2'/></S>");
  Source copied_d("<S a='1'><c/>text<d e='2'/></S>");
  struct Case {
    const char* what;
    Script one, other;
  };
  // The first case pairs "ab" with "c" and "a" with "bc". Run together, both give "abc", so a
  // record that did not mark where a name ends would take the two saves for the same.
  const std::vector<Case> cases = {
      {"where the name ends", [](OModelNode& n) { n.setAttribute("ab", "c"); },
       [](OModelNode& n) { n.setAttribute("a", "bc"); }},
      {"nesting",
       [](OModelNode& n) {
         n.createChild("X", OModelNode::Plain).createChild("Y", OModelNode::Plain);
       },
       [](OModelNode& n) {
         n.createChild("X", OModelNode::Plain);
         n.createChild("Y", OModelNode::Plain);
       }},
      {"which element holds the attribute",
       [](OModelNode& n) {
         // X is kept and gets its attribute only after Y exists. The record therefore has to tie
         // the attribute to the element it was set on, not to the one created last.
         OModelNode x = n.createChild("X", OModelNode::Member);
         n.createChild("Y", OModelNode::Member);
         x.setAttribute("A", 1);
       },
       [](OModelNode& n) {
         n.createChild("X", OModelNode::Member);
         n.createChild("Y", OModelNode::Member).setAttribute("A", 1);
       }},
      {"order of children",
       [](OModelNode& n) {
         n.createChild("X", OModelNode::Member);
         n.createChild("Y", OModelNode::Member);
       },
       [](OModelNode& n) {
         n.createChild("Y", OModelNode::Member);
         n.createChild("X", OModelNode::Member);
       }},
      {"the last bit of a double", [](OModelNode& n) { n.setAttribute("D", 0.1); },
       [](OModelNode& n) { n.setAttribute("D", std::nextafter(0.1, 1.0)); }},
      {"a replaced value", [](OModelNode& n) { n.setAttribute("S", std::string("old")); },
       [](OModelNode& n) {
         // Setting the same name twice leaves the second value in force, so this save must not be
         // taken for the one that only ever set "old".
         n.setAttribute("S", std::string("old"));
         n.setAttribute("S", std::string("new"));
       }},
      {"the kind of element", [](OModelNode& n) { n.createChild("X", OModelNode::Member); },
       [](OModelNode& n) { n.createChild("X", OModelNode::BaseClass); }},
      {"an empty value or none", [](OModelNode& n) { n.setAttribute("S", ""); },
       [](OModelNode&) {}},
      {"a copied attribute", [&](OModelNode& n) { n.copyContent(copied_a.element()); },
       [&](OModelNode& n) { n.copyContent(copied_b.element()); }},
      {"copied text", [&](OModelNode& n) { n.copyContent(copied_a.element()); },
       [&](OModelNode& n) { n.copyContent(copied_c.element()); }},
      {"a copied attribute less", [&](OModelNode& n) { n.copyContent(copied_a.element()); },
       [&](OModelNode& n) { n.copyContent(copied_d.element()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files have to differ first, otherwise a difference between the records would prove
    // nothing. The assertion ends the whole test, so later cases are not run after such a failure.
    ASSERT_NE(FileOf(c.one), FileOf(c.other));
    EXPECT_NE(RecordOf(c.one), RecordOf(c.other));
    // The same calls again give the same record.
    EXPECT_EQ(RecordOf(c.one), RecordOf(c.one));
    EXPECT_EQ(RecordOf(c.other), RecordOf(c.other));
  }
}

TEST(ModelRecord, CopiedContentIsWrittenAndRecordsChecksNoNames) {
  korvel_test::KernelInstallation installation;
  Source source("<S a='1' b='x'><c/>text<!-- note --><d e='2'/></S>");
  const std::string file = FileOf(
      [&](OModelNode& n) { n.createChild("K", OModelNode::Member).copyContent(source.element()); });
  // The Member kind puts an "M" before "K". The copied element's own name "S" does not appear; its
  // attributes, children, text and comment move into the new element, and the quotes come out as
  // double ones.
  EXPECT_NE(file.find("<BScripted><MK a=\"1\" b=\"x\"><c/>text<!-- note --><d e=\"2\"/></MK>"),
            std::string::npos)
      << file;

  // A name no document takes: the file refuses it, the record keeps it;
  // an unknown kind of element is refused by both.
  const Script bad_name = [](OModelNode& n) { n.createChild("a b", OModelNode::Plain); };
  EXPECT_EQ(ErrorOf([&] { FileOf(bad_name); }), 51);
  EXPECT_NE(RecordOf(bad_name),
            RecordOf([](OModelNode& n) { n.createChild("ab", OModelNode::Plain); }));
  const Script bad_type = [](OModelNode& n) {
    n.createChild("X", static_cast<OModelNode::SaveType>(3));
  };
  EXPECT_EQ(ErrorOf([&] { RecordOf(bad_type); }), 51);
  // A node of a record refuses to hand out its element, with the same number 51.
  EXPECT_EQ(ErrorOf([&] { RecordOf([](OModelNode& n) { n.getElement(); }); }), 51);
}

}  // namespace KORVEL_UNITY_ID
