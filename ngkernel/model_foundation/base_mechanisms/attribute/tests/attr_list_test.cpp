/*
 * Checks attribute lists through complete model files, hand-written XML nodes and direct copies,
 * covering replacement, ownership and error codes. Note and PriorityNote are small storables held
 * by pointer attributes, and their registrations let a reader create them from element names.
 * RoundTrip supplies the file path, Find the typed lookup, and ErrorOf the number compared with an
 * expected code. Each test creates a KernelInstallation before it touches a list.
 */
#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/test_storable.h"
#include "testsupport/xml_document.h"

using korvel_test::KernelInstallation;
using korvel_test::XmlDocument;
using NSModelFoundation::Attribute;
using NSModelFoundation::AttrList;
using NSModelFoundation::BaseAttr;
using NSModelFoundation::BoolAttr;
using NSModelFoundation::DoubleAttr;
using NSModelFoundation::IModelNode;
using NSModelFoundation::IntAttr;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;
using NSModelFoundation::Storable;
using NSModelFoundation::StringAttr;

namespace KORVEL_UNITY_ID {

// A small storable that a pointer attribute can hold.
class Note : public Storable {
 public:
  explicit Note(std::string text) : Storable("", ""), text(std::move(text)) {}
  Note(const IModelNode& node, const std::string&)
      : Storable("", ""), text(node.getStringAttribute("Text")) {}
  static std::string getClassName() { return "Note"; }
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new Note(node, prefix);
  }
  // Virtual so that copying through a Note pointer keeps the derived type; PriorityNote overrides
  // it. The caller owns the result.
  virtual Note* clone() const { return new Note(text); }
  void save(OModelNode& node, OModelNode::SaveType type, bool) const override {
    node.createChild(getClassName(), type).setAttribute("Text", text);
  }
  // Changes the text of the existing object, so pointers to the note stay valid across a restore.
  void restore(const IModelNode& node) override { text = node.getStringAttribute("Text"); }
  std::string getClassNameForObject() const override { return getClassName(); }
  std::string text;
};

using NoteAttr = Attribute<Note*>;

// The string must equal the element name that save writes, without the save-type prefix.
const NSModelFoundation::RegisterStorable kRegisterNote("Note", &Note::create, typeid(Note));
// The attribute class needs an entry besides the one for Note, because the attribute and the
// object it holds are separate elements, each created by name.
const NSModelFoundation::RegisterStorable kRegisterNoteAttr(NoteAttr::getClassName(),
                                                            &NoteAttr::create, typeid(NoteAttr));

template <class A>
const A* Find(const AttrList& list, const std::string& name) {
  // The cast gives null for a missing name and also for an attribute of a different type, so a
  // non-null result confirms both name and type.
  return dynamic_cast<const A*>(list.findAttribute(name));
}

using korvel_test::ErrorOf;

// Saves `list` as the top object of a model file in `form` and reads it back.
std::unique_ptr<AttrList> RoundTrip(const AttrList& list, ModelFile::StoreMethod form,
                                    std::string* text = nullptr) {
  std::string content;
  {
    // The inner scope destroys the writer before content is copied or read again.
    ModelFile out(content, ModelFile::StringIO);
    out.save(list, form);
  }
  if (text) *text = content;
  ModelFile in(content, ModelFile::StringIO);
  Storable* restored = in.create(nullptr);
  auto* back = dynamic_cast<AttrList*>(restored);
  // The created object belongs to this function: one of the wrong type is deleted here, and a list
  // passes to the returned pointer. A null result therefore means that no list came back.
  if (!back) delete restored;
  return std::unique_ptr<AttrList>(back);
}

TEST(AttrList, ModelFileKeepsValuesExactlyAndDropsRunTimeAttributes) {
  KernelInstallation installation;
  // 0.1 and 1/3 have no exact binary form, and the others lie near the limits of the double range,
  // so a writer that loses digits or range fails the exact comparison below.
  const double tricky[] = {0.1, 1e-300, -2.5e307, 1.0 / 3.0,
                           std::numeric_limits<double>::denorm_min()};
  AttrList list;
  for (int i = 0; i < 5; ++i)
    list.addAttribute(new DoubleAttr("D" + std::to_string(i), tricky[i]), true);
  list.addAttribute(new IntAttr("Age", 42), true);
  list.addAttribute(new BoolAttr("Flag", true), true);
  list.addAttribute(new StringAttr("Gender", "Woman"), true);
  // The last argument, false, marks a run-time attribute: it stays in this list but is left out
  // when the list is stored. Cache below does the same for a pointer attribute.
  list.addAttribute(new StringAttr("Symmetry", "run time", false), true);
  list.addAttribute(new NoteAttr("Info", new Note("kept")), true);
  list.addAttribute(new NoteAttr("Cache", new Note("rebuilt"), false), true);

  for (ModelFile::StoreMethod form : {ModelFile::Plain, ModelFile::Automatic}) {
    std::string text;
    std::unique_ptr<AttrList> back = RoundTrip(list, form, &text);
    ASSERT_NE(back, nullptr);
    // Eleven attributes were added; without Symmetry and Cache, nine remain: five doubles, Age,
    // Flag, Gender and Info.
    EXPECT_EQ(back->getAttributes().size(), 9u);
    for (int i = 0; i < 5; ++i) {
      const DoubleAttr* d = Find<DoubleAttr>(*back, "D" + std::to_string(i));
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->get(), tricky[i]);
    }
    ASSERT_NE(Find<IntAttr>(*back, "Age"), nullptr);
    EXPECT_EQ(Find<IntAttr>(*back, "Age")->get(), 42);
    EXPECT_TRUE(Find<BoolAttr>(*back, "Flag")->get());
    EXPECT_EQ(Find<StringAttr>(*back, "Gender")->get(), "Woman");
    ASSERT_NE(Find<NoteAttr>(*back, "Info"), nullptr);
    EXPECT_EQ(Find<NoteAttr>(*back, "Info")->get()->text, "kept");
    EXPECT_EQ(back->findAttribute("Symmetry"), nullptr);
    EXPECT_EQ(back->findAttribute("Cache"), nullptr);
    // Only the plain form is compared as text; the automatic form is judged by the values it gives
    // back.
    if (form == ModelFile::Plain) {
      // The stored form: element names carry the save-type prefix and the
      // attribute's own class name; the name sits in the BaseAttr part.
      EXPECT_NE(text.find("<MAttribute-int- Value=\"42\">"), std::string::npos) << text;
      EXPECT_NE(text.find("<BBaseAttr Name=\"Age\"/>"), std::string::npos) << text;
      EXPECT_NE(text.find("<MAttribute-Note-Ptr->"), std::string::npos) << text;
      // This text is the value of Symmetry, so finding it would mean that a run-time attribute had
      // been written.
      EXPECT_EQ(text.find("run time"), std::string::npos);
    }
  }
  // The object reports the name of its base class, while the static name is the specific one used
  // for the stored element.
  EXPECT_EQ(list.findAttribute("Age")->getClassNameForObject(), "BaseAttr");
  EXPECT_EQ(IntAttr::getClassName(), "Attribute-int-");
}

TEST(AttrList, AddReplaceCopyAndRestore) {
  KernelInstallation installation;
  AttrList list;
  auto* first = new IntAttr("A", 1);
  EXPECT_TRUE(list.addAttribute(first, true));
  // Lives on the stack, so the list must not take it over. That holds because adding with false
  // refuses a name already present and leaves the attribute with the caller.
  IntAttr second("A", 2);
  EXPECT_FALSE(list.addAttribute(&second, false));  // caller keeps it
  EXPECT_EQ(list.findAttribute("A"), first);
  // With true the new attribute takes the place of the old one, so first is not used after this.
  EXPECT_TRUE(list.addAttribute(new IntAttr("A", 3), true));
  EXPECT_EQ(Find<IntAttr>(list, "A")->get(), 3);
  list.addAttribute(new NoteAttr("N", new Note("original")), true);
  EXPECT_EQ(list.findAttribute("missing"), nullptr);

  // A copy clones the attributes and the objects they point to.
  AttrList copy(list);
  ASSERT_NE(Find<NoteAttr>(copy, "N"), nullptr);
  // Both levels must differ: the attribute itself and, in the next check, the note it points to. A
  // copy sharing the note would let the change below reach the original list.
  EXPECT_NE(Find<NoteAttr>(copy, "N"), Find<NoteAttr>(list, "N"));
  EXPECT_NE(Find<NoteAttr>(copy, "N")->get(), Find<NoteAttr>(list, "N")->get());
  const_cast<NoteAttr*>(Find<NoteAttr>(copy, "N"))->get()->text = "changed";
  EXPECT_EQ(Find<NoteAttr>(list, "N")->get()->text, "original");

  // Restoring replaces attributes of the same name and keeps the others;
  // unknown classes are skipped; a Value of 7 is a true bool.
  XmlDocument doc(
      "<MAttrList>"
      "<MAttribute-int- Value='12abc'><BBaseAttr Name='A'/></MAttribute-int->"
      "<MAttribute-bool- Value='7'><BBaseAttr Name='B'/></MAttribute-bool->"
      "<MAttribute-bool- Value='0'><BBaseAttr Name='C'/></MAttribute-bool->"
      "<MUnknownThing Value='1'/>"
      "<MAttribute-int- Value='99'><BBaseAttr Name='A'/></MAttribute-int->"
      "</MAttrList>");
  // A holds 3 before this call; the first element sets it to 12 and the last to 99. N has no
  // element here and so survives.
  list.restore(doc.root());
  EXPECT_EQ(Find<IntAttr>(list, "A")->get(), 99);  // the later element replaces again
  EXPECT_TRUE(Find<BoolAttr>(list, "B")->get());
  EXPECT_FALSE(Find<BoolAttr>(list, "C")->get());
  EXPECT_EQ(Find<NoteAttr>(list, "N")->get()->text, "original");
  // Building from the node: the first of two equal names wins.
  AttrList built(doc.root(), "");
  // The same document gives 12 here, because building keeps the first A and drops the later 99.
  // The value also shows that 12abc is read up to its last leading digit.
  EXPECT_EQ(Find<IntAttr>(built, "A")->get(), 12);

  // A pointer attribute restores its object in place.
  XmlDocument note(
      "<MAttribute-Note-Ptr-><BBaseAttr Name='N'/><MNote Text='restored'/>"
      "</MAttribute-Note-Ptr->");
  // Taken before the restore: the new text shows up through this pointer only if the attribute
  // keeps its object and does not swap it for another.
  Note* held = Find<NoteAttr>(list, "N")->get();
  const_cast<NoteAttr*>(Find<NoteAttr>(list, "N"))->restore(note.root());
  EXPECT_EQ(held->text, "restored");
}

TEST(AttrList, MalformedElementsAreRefused) {
  KernelInstallation installation;
  // Without registration the element would count as an unknown class and be skipped, as in the
  // previous test, instead of being refused for not being an attribute.
  korvel_test::TestStorable::registerClass();
  XmlDocument not_attr(
      "<MAttrList><MTestStorable Count='1' Value='2' Text='x'><BNamed Name='T'/>"
      "</MTestStorable></MAttrList>");
  EXPECT_EQ(ErrorOf([&] { AttrList list(not_attr.root(), ""); }), 28);
  AttrList list;
  list.addAttribute(new IntAttr("Keep", 1), true);
  EXPECT_EQ(ErrorOf([&] { list.restore(not_attr.root()); }), 28);
  // The failed restore must not cost the list what it held before.
  EXPECT_NE(list.findAttribute("Keep"), nullptr);

  for (const char* members : {"", "<MNote Text='a'/><MNote Text='b'/>"}) {
    XmlDocument doc(std::string("<MAttrList><MAttribute-Note-Ptr-><BBaseAttr Name='N'/>") +
                    members + "</MAttribute-Note-Ptr-></MAttrList>");
    // A stored pointer attribute must hold exactly one object, so two notes are refused and not
    // settled by taking the first.
    EXPECT_EQ(ErrorOf([&] { AttrList l(doc.root(), ""); }), 57) << members;
  }
  // A persistent pointer attribute without an object cannot be written.
  AttrList with_null;
  with_null.addAttribute(new NoteAttr("Null", nullptr), true);
  XmlDocument out("<Root/>");
  OModelNode root(out.element());
  // The null pointer is accepted when the attribute is added; the error comes only on saving, with
  // the same code as an element with a wrong number of objects.
  EXPECT_EQ(ErrorOf([&] { with_null.save(root, OModelNode::Member, true); }), 57);

  XmlDocument no_value(
      "<MAttrList><MAttribute-double-><BBaseAttr Name='D'/>"
      "</MAttribute-double-></MAttrList>");
  // A missing Value has its own code, distinct from those for a wrong class (28) and a wrong
  // object count (57).
  EXPECT_EQ(ErrorOf([&] { AttrList l(no_value.root(), ""); }), 33);
}

// A note with a priority, held through the attribute of its base class.
class PriorityNote : public Note {
 public:
  PriorityNote(std::string text, int priority) : Note(std::move(text)), priority(priority) {}
  // The base class reads Text and this class reads Priority from the same node, which is why save
  // puts both on one element.
  PriorityNote(const IModelNode& node, const std::string& prefix)
      : Note(node, prefix), priority(node.getIntAttribute("Priority")) {}
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new PriorityNote(node, prefix);
  }
  // Without this override a copy would be a plain Note holding only the text, and the priority
  // would be lost.
  Note* clone() const override { return new PriorityNote(text, priority); }
  void save(OModelNode& node, OModelNode::SaveType type, bool) const override {
    // The name is spelled out because getClassName is inherited and returns "Note". Calling
    // Note::save instead would create an element of that name, which reads back without a
    // priority.
    OModelNode self = node.createChild("PriorityNote", type);
    self.setAttribute("Text", text);
    self.setAttribute("Priority", priority);
  }
  void restore(const IModelNode& node) override {
    Note::restore(node);
    priority = node.getIntAttribute("Priority");
  }
  int priority;
};

// Naming NoteAttr as the base gives the attribute the class name of NoteAttr and a nested base
// part in its stored form, both checked in the test below.
struct PriorityNoteTraits : NSModelFoundation::AttrTraits<PriorityNote*> {
  using BaseAttribute = NoteAttr;
};
using PriorityNoteAttr = Attribute<PriorityNote*, PriorityNoteTraits, 0>;

// Registers only the object class, which is created by element name while the attribute is read.
// The attribute itself is constructed directly in the test.
const NSModelFoundation::RegisterStorable kRegisterPriorityNote("PriorityNote",
                                                                &PriorityNote::create,
                                                                typeid(PriorityNote));

TEST(AttrList, DerivedPointerAttributesKeepTheirType) {
  KernelInstallation installation;
  PriorityNoteAttr attr("Info", new PriorityNote("urgent", 3));
  EXPECT_EQ(PriorityNoteAttr::getClassName(), "Attribute-Note-Ptr-");
  ASSERT_NE(attr.get(), nullptr);
  EXPECT_EQ(attr.get()->priority, 3);

  std::unique_ptr<BaseAttr> copy(attr.clone());
  // The clone arrives as a BaseAttr pointer; the cast fails if cloning fell back to the base
  // attribute class.
  auto* typed = dynamic_cast<PriorityNoteAttr*>(copy.get());
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(typed->get(), nullptr);
  EXPECT_NE(typed->get(), attr.get());
  EXPECT_EQ(typed->get()->priority, 3);

  // Stored as an element of its own name holding the base attribute.
  XmlDocument out("<Root/>");
  OModelNode root(out.element());
  attr.save(root, OModelNode::Member, true);
  const IModelNode element = out.root().getMemberNode("Attribute-Note-Ptr-");
  // The outer element and its base part share one name. The attribute name lies one level deeper,
  // in BaseAttr, while the note is a member of the base part.
  const IModelNode base = element.getBaseClassNode("Attribute-Note-Ptr-");
  EXPECT_EQ(base.getBaseClassNode("BaseAttr").getStringAttribute("Name"), "Info");
  EXPECT_EQ(base.getMemberNode("PriorityNote").getIntAttribute("Priority"), 3);

  PriorityNoteAttr back(element, "");
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(back.get()->text, "urgent");
  EXPECT_EQ(back.getName(), "Info");
  // Set to 0 first, so that the 3 expected after the restore can only come from the stored
  // element.
  attr.get()->priority = 0;
  attr.restore(element);
  EXPECT_EQ(attr.get()->priority, 3);
}

}  // namespace KORVEL_UNITY_ID
