// Feeds arbitrary bytes as a patch XML file to loadPatchXmlDocument, beside a
// DTD and an entity file the document may name.  A load gives a document,
// released here, or null; a document never holds entity-reference nodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <xercesc/dom/DOM.hpp>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/sight/patch_xml.h"

// Xerces-C 3.2.4 loses about 150 bytes in its prolog scanner for every
// document naming an external DTD subset; the leak checker passes over that
// allocation site only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}

namespace {

void write(const std::string& path, const char* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

bool holdsEntityReference(const xercesc::DOMNode* node) {
  if (node->getNodeType() == xercesc::DOMNode::ENTITY_REFERENCE_NODE) return true;
  for (const xercesc::DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling())
    if (holdsEntityReference(c)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("patch_xml");
  static const bool beside = [&] {
    const std::string dtd =
        "<!ELEMENT patch (point*)><!ELEMENT point (#PCDATA)><!ATTLIST point name CDATA #REQUIRED>";
    write(dir + "/patch.dtd", dtd.data(), dtd.size());
    write(dir + "/points.ent", "1 2 3", 5);
    return true;
  }();
  (void)beside;
  const std::string path = dir + "/patch.xml";
  write(path, reinterpret_cast<const char*>(data), size);
  xercesc::DOMDocument* document = loadPatchXmlDocument(path);
  if (!document) return 0;
  fuzz_floor::Reached();
  if (holdsEntityReference(document)) std::abort();
  document->release();
  return 0;
}
