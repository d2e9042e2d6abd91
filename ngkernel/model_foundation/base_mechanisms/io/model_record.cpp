#include "ngkernel/model_foundation/base_mechanisms/io/model_record.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <charconv>
#include <cstring>

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

// Every entry is a letter, numbers ending in ' ' and texts as their length,
// ':' and their bytes, so that no two sequences of calls give one record:
//   E parent tag           a new element
//   A element name value   an attribute set
//   K element attributes children
//                          copied content; attributes: count, then name
//                          and value each; children: count, then per child
//                          its type, name, value, attributes and children.
namespace NSModelFoundation {

std::string ModelRecord::of(const Storable& object) {
  ModelRecord record;
  OModelNode root(record, 0);
  object.save(root, OModelNode::BaseClass, true);
  return std::move(record.text_);
}

std::size_t ModelRecord::addChild(std::size_t parent, const std::string& tag) {
  text_ += 'E';
  number(parent);
  text(tag.data(), tag.size());
  return nodes_++;
}

void ModelRecord::addAttribute(std::size_t node, const std::string& name, const char* value) {
  text_ += 'A';
  number(node);
  text(name.data(), name.size());
  text(value, std::strlen(value));
}

void ModelRecord::addCopy(std::size_t node, const xercesc::DOMNode& source) {
  text_ += 'K';
  number(node);
  attributes(source);
  children(source);
}

void ModelRecord::number(std::size_t n) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  text_.append(buffer, result.ptr);
  text_ += ' ';
}

void ModelRecord::text(const char* data, std::size_t size) {
  number(size);
  text_.append(data, size);
}

// XMLCh text as its code units' bytes.
void ModelRecord::text(const XMLCh* data) {
  std::size_t size = 0;
  if (data)
    while (data[size]) ++size;
  number(size);
  text_.append(reinterpret_cast<const char*>(data), size * sizeof(XMLCh));
}

void ModelRecord::tree(const xercesc::DOMNode& node) {
  number(static_cast<std::size_t>(node.getNodeType()));
  text(node.getNodeName());
  text(node.getNodeValue());
  attributes(node);
  children(node);
}

void ModelRecord::attributes(const xercesc::DOMNode& node) {
  const xercesc::DOMNamedNodeMap* map = node.getAttributes();
  const XMLSize_t count = map ? map->getLength() : 0;
  number(count);
  for (XMLSize_t i = 0; i < count; ++i) {
    const xercesc::DOMNode* attribute = map->item(i);
    text(attribute->getNodeName());
    text(attribute->getNodeValue());
  }
}

void ModelRecord::children(const xercesc::DOMNode& node) {
  std::size_t count = 0;
  for (const xercesc::DOMNode* child = node.getFirstChild(); child; child = child->getNextSibling())
    ++count;
  number(count);
  for (const xercesc::DOMNode* child = node.getFirstChild(); child; child = child->getNextSibling())
    tree(*child);
}

}  // namespace NSModelFoundation
