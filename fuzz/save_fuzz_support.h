// Saving what a fuzz target has read, as the last use of it: the object is
// written into a fresh XML document that is then thrown away.
#ifndef KORVEL_FUZZ_SAVE_FUZZ_SUPPORT_H
#define KORVEL_FUZZ_SAVE_FUZZ_SUPPORT_H

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"

namespace fuzz_support {

// Saves `object` (with its members, recursively) under the root of a new
// document; the XML library is set up for this and shut down again, also
// when the save throws.
template <class T>
void SaveToDocument(const T& object) {
  using NSModelFoundation::OModelNode;
  using NSModelFoundation::toXml;
  xercesc::XMLPlatformUtils::Initialize();
  {
    xercesc::DOMImplementation* dom =
        xercesc::DOMImplementationRegistry::getDOMImplementation(toXml("Core").c_str());
    xercesc::DOMDocument* document = dom->createDocument(nullptr, toXml("root").c_str(), nullptr);
    try {
      OModelNode out(*document->getDocumentElement());
      object.save(out, OModelNode::Member, true);
    } catch (...) {
      document->release();
      xercesc::XMLPlatformUtils::Terminate();
      throw;
    }
    document->release();
  }
  xercesc::XMLPlatformUtils::Terminate();
}

}  // namespace fuzz_support

#endif  // KORVEL_FUZZ_SAVE_FUZZ_SUPPORT_H
