/*
 * Runs the patch XML loader on small documents written into temporary folders and checks either
 * the DOM it returns or its refusal, which is a null pointer. Loaded documents go straight into an
 * owning handle, and text is turned into std::string before it is compared. The refused documents
 * are mostly paired with accepted ones that differ in a single respect, so a null result points to
 * that respect. Each test makes its own folders and shares no state with the others beyond the
 * constant declarations.
 */
#include "misc/sight/patch_xml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include "testsupport/scoped_env.h"

XERCES_CPP_NAMESPACE_USE

// Xerces-C 3.2.4 loses about 150 bytes in its prolog scanner for every
// document that names an external DTD subset, whatever the parser set-up
// (also without validation or an entity resolver).  The leak checker of the
// sanitizer build is told to pass over that one allocation site.
extern "C" const char* __lsan_default_suppressions() {
  // The pattern is matched against the function names in the leak's stack. It contains Xerces'
  // versioned namespace, so a library with another namespace suffix no longer matches it.
  return "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// A Xerces document is given back with release(), which frees the nodes and strings it owns, so
// the default delete of unique_ptr would be the wrong way to end it.
struct Released {
  void operator()(DOMDocument* d) const {
    if (d) d->release();
  }
};
using Document = std::unique_ptr<DOMDocument, Released>;

// transcode allocates a new buffer, which is copied into the string before it is released. The
// argument stays with its owner. Null becomes a visible "(null)", so a failed comparison prints it
// instead of building a string from a null pointer.
std::string narrow(const XMLCh* text) {
  if (!text) return "(null)";
  char* n = XMLString::transcode(text);
  std::string s(n);
  XMLString::release(&n);
  return s;
}

// Walks the whole subtree, the node itself included. The text content of an element looks the same
// whether an entity was replaced or kept as a reference node with children, so only this count
// tells the two apart.
int countEntityReferences(const DOMNode* node) {
  int n = node->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE ? 1 : 0;
  for (const DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling())
    n += countEntityReferences(c);
  return n;
}

// Needs a loaded document with a root element, which is why callers assert that the document is
// not null first.
std::string rootText(const Document& doc) {
  return narrow(doc->getDocumentElement()->getTextContent());
}

// Serves both as internal subset and as the content of a patch.dtd file, so both ways of declaring
// are tested against the same rules.
const char* const kDtd =
    "<!ELEMENT patch (point*)>\n"
    "<!ELEMENT point (#PCDATA)>\n"
    "<!ATTLIST point name CDATA #REQUIRED>\n";

TEST(PatchXml, LoadsValidatesOrRefusesByContent) {
  TempDir dir;
  const std::string internal = std::string("<!DOCTYPE patch [\n") + kDtd + "]>\n";
  // A document is validated only if it has a document type: <anything> loads without one, while
  // <vertex/> is refused under kDtd, although both are undeclared and well-formed.
  struct Case {
    const char* what;
    std::string content;
    bool loads;
  } cases[] = {
      // Refused with what the parser left of it given back (the leak
      // checker of the fuzz build sees it); the loads after it still work.
      {"malformed mixed content in the internal subset",
       "<!DOCTYPE patch [<!ELEMENT patch (#PCDATA%)>]>\n<patch>x</patch>", false},
      {"no document type: not validated", "<patch><anything at='1'/></patch>", true},
      {"valid against its own declaration",
       internal + "<patch><point name='a'>1 2 3</point></patch>", true},
      {"element the declaration lacks", internal + "<patch><vertex/></patch>", false},
      {"required attribute missing", internal + "<patch><point>1</point></patch>", false},
      {"not well-formed", "<patch><point></patch>", false},
      {"empty file", "", false},
      {"undeclared entity", "<patch>&nothing;</patch>", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    // The running number gives each case its own file, so no load can see the content of an
    // earlier case.
    const std::string path = dir.write("case" + std::to_string(i++) + ".xml", c.content);
    Document doc(loadPatchXmlDocument(path));
    EXPECT_EQ(doc != nullptr, c.loads) << c.what;
  }
  Document missing(loadPatchXmlDocument(dir.file("missing.xml")));
  EXPECT_EQ(missing, nullptr);
}

TEST(PatchXml, EntitiesReplacedAndPrefixedNamesKeptWhole) {
  TempDir dir;
  const std::string path =
      dir.write("p.xml",
                "<!DOCTYPE p:patch [<!ELEMENT p:patch (#PCDATA)>"
                "<!ATTLIST p:patch p:unit CDATA #REQUIRED xmlns:p CDATA #IMPLIED><!ENTITY who 'Man "
                "&amp; Woman'><!ENTITY both '&who;, twice &who;'>]>\n"
                "<p:patch p:unit='mm' xmlns:p='urn:x'>&both;</p:patch>");
  // The copy has its own buffer, so the comparison after the load would show a loader that altered
  // the characters of the path it was given.
  const std::string before = path;
  Document doc(loadPatchXmlDocument(path));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(path, before);
  const DOMElement* root = doc->getDocumentElement();
  EXPECT_EQ(narrow(root->getTagName()), "p:patch");
  // Null although xmlns:p is declared: names are not split into prefix and local part, so elements
  // and attributes are looked up by their full written name, such as p:unit.
  EXPECT_EQ(root->getNamespaceURI(), nullptr);
  XMLCh* name = XMLString::transcode("p:unit");
  EXPECT_EQ(narrow(root->getAttribute(name)), "mm");
  XMLString::release(&name);
  // &both; brings in who twice, and the &amp; inside who becomes a plain & only when who is itself
  // expanded.
  EXPECT_EQ(rootText(doc), "Man & Woman, twice Man & Woman");
  EXPECT_EQ(countEntityReferences(doc.get()), 0);
}

TEST(PatchXml, ExternalEntitiesOnlyFromTheDocumentsDirectory) {
  TempDir dir, other;
  dir.write("points.ent", "1 2 3");
  dir.write("patch.dtd", kDtd);
  const std::string secret = other.write("secret.txt", "secret");
  const std::string other_dtd = other.write("patch.dtd", kDtd);
  // The link sits beside the document but its target does not, so checking the folder of the
  // link's own name would not be enough to refuse it.
  ASSERT_EQ(symlink(secret.c_str(), dir.file("link.ent").c_str()), 0);
  mkdir(dir.file("sub").c_str(), 0700);
  dir.write("sub/inner.ent", "inner");

  // The declaration allows text in patch, so a refusal comes from the entity and not from
  // validation. The id stands between single quotes and must not contain one.
  auto withEntity = [](const std::string& system_id) {
    return "<!DOCTYPE patch [<!ELEMENT patch (#PCDATA)><!ENTITY e SYSTEM '" + system_id +
           "'>]>\n<patch>&e;</patch>";
  };
  {  // what the loader reads: files beside the document
    Document doc(loadPatchXmlDocument(dir.write("ok.xml", withEntity("points.ent"))));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(rootText(doc), "1 2 3");
    // This pair shows that the external declarations are really applied: the first document fits
    // them, the second uses an element they lack.
    Document valid(loadPatchXmlDocument(dir.write(
        "dtd.xml",
        "<!DOCTYPE patch SYSTEM 'patch.dtd'>\n<patch><point name='a'>1</point></patch>")));
    EXPECT_NE(valid, nullptr);
    Document invalid(loadPatchXmlDocument(
        dir.write("dtd_bad.xml", "<!DOCTYPE patch SYSTEM 'patch.dtd'>\n<patch><vertex/></patch>")));
    EXPECT_EQ(invalid, nullptr);
  }
  // For the ids that name an existing file, the refusal has to come from where the file lies. One
  // unreadable entity refuses the whole document, not just its text.
  const std::string refused[] = {
      secret,                                                                    // absolute path
      "../" + other.path().substr(other.path().rfind('/') + 1) + "/secret.txt",  // climbs out
      "link.ent",                  // symbolic link leading out
      "sub/inner.ent",             // another directory
      "file://" + secret,          // URI scheme
      "http://127.0.0.1:9/x.ent",  // network address
      "missing.ent",               // not there
  };
  int i = 0;
  for (const std::string& id : refused) {
    Document doc(
        loadPatchXmlDocument(dir.write("bad" + std::to_string(i++) + ".xml", withEntity(id))));
    EXPECT_EQ(doc, nullptr) << id;
  }
  // other_dtd has the same text as the accepted patch.dtd and the document fits it, so only its
  // location can be the reason for refusal.
  Document outside_dtd(loadPatchXmlDocument(dir.write(
      "dtd_out.xml",
      "<!DOCTYPE patch SYSTEM '" + other_dtd + "'>\n<patch><point name='a'>1</point></patch>")));
  EXPECT_EQ(outside_dtd, nullptr);
  Document parameter_entity(loadPatchXmlDocument(
      dir.write("pe.xml", "<!DOCTYPE patch [<!ENTITY % p SYSTEM '" + other_dtd +
                              "'> %p;]>\n<patch><point name='a'>1</point></patch>")));
  EXPECT_EQ(parameter_entity, nullptr);
}

TEST(PatchXml, EntityExpansionIsBounded) {
  TempDir dir;
  std::string decl = "<!ELEMENT patch (#PCDATA)><!ENTITY a0 'x'>";
  // Each level refers ten times to the one below, so a1 stands for 10 characters, a3 for 1000 and
  // a9 for 10^9. Both documents below carry all these declarations, so it is the reference used
  // that decides, not the declarations.
  for (int level = 1; level <= 9; ++level) {
    std::string body;
    for (int k = 0; k < 10; ++k) body += "&a" + std::to_string(level - 1) + ";";
    decl += "<!ENTITY a" + std::to_string(level) + " '" + body + "'>";
  }
  // 10^9 expansions: refused, and quickly.
  Document laughs(loadPatchXmlDocument(
      dir.write("laughs.xml", "<!DOCTYPE patch [" + decl + "]>\n<patch>&a9;</patch>")));
  EXPECT_EQ(laughs, nullptr);
  // A thousand characters from 111 expansions stay well inside the bound.
  Document fine(loadPatchXmlDocument(
      dir.write("fine.xml", "<!DOCTYPE patch [" + decl + "]>\n<patch>&a3;</patch>")));
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(rootText(fine), std::string(1000, 'x'));
}

}  // namespace KORVEL_UNITY_ID
