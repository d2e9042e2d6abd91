/*
 * Gives surface descriptions their shared services: a per-thread stack of name mappers, the
 * primary flag, and a private copy of the XML element they were read from. A restoring caller
 * pushes a mapper, code that resolves names asks for the top one, and the caller pops it again on
 * the same thread. A derived class calls keepElement while its source node is still alive and can
 * later save through writeKeptElement.
 */
#include "ngkernel/model_foundation/manikin/surf_descr.h"

#include <xercesc/dom/DOM.hpp>

#include <iostream>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"

namespace NSModelFoundation {

namespace {

// Per thread: each thread loads its own surfaces.
std::vector<const ObjectNameMapper*>& mapperStack() {
  thread_local std::vector<const ObjectNameMapper*> stack;
  return stack;
}

}  // namespace

// A document of its own holding the copied element as its root.
struct SurfDescr::KeptElement {
  xercesc::DOMDocument* document = nullptr;
};

void SurfDescr::KeptElementDeleter::operator()(KeptElement* kept) const {
  // A document made by createDocument belongs to its caller and is freed with release, not delete;
  // the copied element goes with it.
  if (kept->document) kept->document->release();
  delete kept;
}

SurfDescr::SurfDescr(const std::string& name, const std::string& prefix) : Storable(name, prefix) {}

SurfDescr::~SurfDescr() = default;

void SurfDescr::setObjectNameMapper(const ObjectNameMapper* mapper) {
  std::vector<const ObjectNameMapper*>& stack = mapperStack();
  if (mapper) {
    stack.push_back(mapper);
  } else if (!stack.empty()) {
    stack.pop_back();
  }
}

const ObjectNameMapper* SurfDescr::getObjectNameMapper() {
  const std::vector<const ObjectNameMapper*>& stack = mapperStack();
  return stack.empty() ? nullptr : stack.back();
}

void SurfDescr::readIsPrimaryAttribute(const IModelNode& node) {
  primary_ = false;
  try {
    std::string value;
    // The capitalised spelling decides alone when both exist: Primary "0" beside primary "1" gives
    // false.
    if (node.attributeExists("Primary")) {
      value = node.getStringAttribute("Primary");
    } else if (node.attributeExists("primary")) {
      value = node.getStringAttribute("primary");
    }
    primary_ = value == "1" || value == "true" || value == "yes";
  } catch (const ModelBaseException&) {
    primary_ = false;
  }
}

void SurfDescr::keepElement(const IModelNode& node) {
  xercesc::DOMImplementation* impl =
      xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
  std::unique_ptr<KeptElement, KeptElementDeleter> kept(new KeptElement);
  kept->document = impl->createDocument();
  // A DOM node belongs to its document, so the element is imported with its whole subtree before
  // it can be appended here.
  xercesc::DOMNode* copy = kept->document->importNode(&node.getElement(), true);
  kept->document->appendChild(copy);
  // Replaced last, so an exception above leaves an earlier copy in place.
  kept_ = std::move(kept);
}

void SurfDescr::writeKeptElement(OModelNode& node, OModelNode::SaveType type) const {
  // Needs a kept element; callers check hasKeptElement first.
  node.createChild(getClassNameForObject(), type)
      .copyContent(*kept_->document->getDocumentElement());
}

void SurfDescr::reportNotImplemented(const std::string& class_name, const std::string& method,
                                     const char* file, int line) {
  std::cout << "Method " << class_name << "::" << method << " not yet implemented in file " << file
            << ", line " << line << std::endl;
}

}  // namespace NSModelFoundation
