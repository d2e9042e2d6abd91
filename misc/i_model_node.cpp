/*
 * Wraps the kernel's node over a Xerces DOM element and gives typed access to names, children,
 * attributes and text. Reads convert XML strings and pass names, attribute values and text content
 * through a length check; number reads start from the checked string attribute and parse it in the
 * C locale. Writes reach the same element through mutableElement, so a change shows in each copy
 * of the node. The document must outlive its nodes, as they hold no copy of the element's data.
 */
#include "misc/i_model_node.h"

#include <locale.h>
#include <xercesc/dom/DOM.hpp>

#include <cstdio>

#include "misc/xml_kernel_errors.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"

using NSModelFoundation::fromXml;
using NSModelFoundation::toXml;
using NSModelFoundation::toXmlName;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace NS_XMLInputOutput {

namespace {

constexpr std::size_t kMaxName = 99;
constexpr std::size_t kMaxText = 99;
constexpr std::size_t kMaxValue = 255;

// The limit itself is allowed: with kMaxName a name of 99 characters is returned and one of 100
// throws code 0.
std::string checked(std::string text, std::size_t limit, const char* what) {
  if (text.size() > limit)
    throw XMLInputOutputException(__FILE__, __LINE__, 0, std::string(what) + " too long");
  return text;
}

// Runs sscanf in the C locale (numbers with a decimal point).
template <class... Args>
int scanC(const char* text, const char* format, Args... args) {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // uselocale switches the calling thread only. The old locale must be put back, or later
  // formatting in this thread would keep the C rules.
  locale_t old = uselocale(c_locale);
  int n = std::sscanf(text, format, args...);
  uselocale(old);
  return n;
}

t3DPoint threeNumbers(const std::string& text) {
  double v[3] = {0, 0, 0};
  if (scanC(text.c_str(), "%lf, %lf, %lf", &v[0], &v[1], &v[2]) != 3) {
    // A failed comma form may already have filled some components, so they are cleared before the
    // blank form is tried. "1 2 3" matches only one number at first and is then read whole; "4 5"
    // ends as 4, 5, 0.
    v[0] = v[1] = v[2] = 0;
    scanC(text.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]);
  }
  t3DPoint p;
  p.x = v[0];
  p.y = v[1];
  p.z = v[2];
  return p;
}

}  // namespace

DOMElement& IModelNode::mutableElement() const {
  // Documents of model files are not constant: the kernel's node only
  // promises not to change them itself.
  return const_cast<DOMElement&>(node_.getElement());
}

std::string IModelNode::getNodeName() const {
  return checked(KORVEL_XML_CALL(fromXml(node_.getElement().getTagName())), kMaxName, "name");
}

// Looks at direct children only and compares the tag name exactly. With several matches the first
// in document order wins.
IModelNode IModelNode::getNode(const std::string& name) const {
  const auto wanted = KORVEL_XML_CALL(toXml(name));
  for (const DOMElement* child = node_.getElement().getFirstElementChild(); child;
       child = child->getNextElementSibling()) {
    if (wanted.compare(child->getTagName()) == 0) return IModelNode(*child);
  }
  throw XMLInputOutputException(__FILE__, __LINE__, 2, name);
}

// Unlike getNode, no match is not an error: the list is then empty.
std::list<IModelNode> IModelNode::getNodes(const std::string& name) const {
  const auto wanted = KORVEL_XML_CALL(toXml(name));
  std::list<IModelNode> nodes;
  for (const DOMElement* child = node_.getElement().getFirstElementChild(); child;
       child = child->getNextElementSibling()) {
    if (wanted.compare(child->getTagName()) == 0) nodes.emplace_back(*child);
  }
  return nodes;
}

std::list<IModelNode> IModelNode::getNodes() const {
  std::list<IModelNode> nodes;
  for (const DOMElement* child = node_.getElement().getFirstElementChild(); child;
       child = child->getNextElementSibling())
    nodes.emplace_back(*child);
  return nodes;
}

// The name "Width" finds the children called "MWidth".
std::list<IModelNode> IModelNode::getMemberNodes(const std::string& name) const {
  return getNodes("M" + name);
}

bool IModelNode::attributeExists(const std::string& name) const {
  return KORVEL_XML_CALL(node_.attributeExists(name));
}

std::string IModelNode::getStringAttribute(const std::string& name) const {
  // Testing first keeps a missing attribute, which throws code 1, apart from one that is present
  // but empty.
  if (!attributeExists(name)) {
    std::string element = KORVEL_XML_CALL(fromXml(node_.getElement().getTagName()));
    throw XMLInputOutputException(__FILE__, __LINE__, 1,
                                  "Class: " + element + " Attribute: " + name);
  }
  return checked(KORVEL_XML_CALL(node_.getStringAttribute(name)), kMaxValue, "value");
}

// "%d" stops at the first character that does not fit, so "3.7" gives 3. A missing or overlong
// attribute still throws in getStringAttribute.
int IModelNode::getIntAttribute(const std::string& name) const {
  int value = 0;
  scanC(getStringAttribute(name).c_str(), "%d", &value);
  return value;
}

double IModelNode::getDoubleAttribute(const std::string& name) const {
  double value = 0;
  scanC(getStringAttribute(name).c_str(), "%lf", &value);
  return value;
}

t3DVector IModelNode::getVectorAttribute(const std::string& name) const {
  return threeNumbers(getStringAttribute(name));
}

t3DPoint IModelNode::getPointAttribute(const std::string& name) const {
  return threeNumbers(getStringAttribute(name));
}

std::string IModelNode::getTextContent() const {
  // Only the first child counts: text that follows a comment or a child element is not returned.
  const DOMNode* first = node_.getElement().getFirstChild();
  if (!first || first->getNodeType() != DOMNode::TEXT_NODE) return std::string();
  return checked(KORVEL_XML_CALL(fromXml(first->getNodeValue())), kMaxText, "text");
}

void IModelNode::setTextContent(const std::string& text) {
  KORVEL_XML_CALL([&] {
    DOMElement& element = mutableElement();
    DOMNode* first = element.getFirstChild();
    // removeChild only detaches the node; release then gives its memory back to the document.
    if (first && first->getNodeType() == DOMNode::TEXT_NODE) element.removeChild(first)->release();
    element.appendChild(element.getOwnerDocument()->createTextNode(toXml(text).c_str()));
  }());
}

void IModelNode::setAttribute(const std::string& name, const std::string& text) {
  setAttr(name, text);
}

void IModelNode::setAttribute(const std::string& name, double value) {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t old = uselocale(c_locale);
  // "%lf" writes six decimals, so 0.1234567 becomes "0.123457". The largest double needs 309
  // digits before the point, about 317 characters with sign and decimals, which fits.
  char text[400];
  std::snprintf(text, sizeof text, "%lf", value);
  uselocale(old);
  setAttr(name, text);
}

void IModelNode::setAttr(const std::string& name, const std::string& text) {
  KORVEL_XML_CALL(mutableElement().setAttribute(toXmlName(name).c_str(), toXml(text).c_str()));
}

}  // namespace NS_XMLInputOutput
