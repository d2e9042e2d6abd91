/*
 * Wraps the XML node classes in plain functions working on heap-allocated node handles.
 * XMLIO_openFile enters a document in the path table and returns its first handle, from which the
 * getters take further handles or values. They pass the node through a null check and turn null
 * names into empty strings. The table owns the documents and the caller owns the handles, so a
 * document must stay open while its handles are in use.
 */
#include "misc/XMLIO_Wrapper.h"

#include <list>
#include <map>
#include <memory>
#include <string>

#include "base/memory.h"
#include "misc/model_file.h"
#include "misc/xml_convert.h"
#include "misc/xml_input_output_exception.h"

using NS_XMLInputOutput::ModelFile;
using NS_XMLInputOutput::XMLInputOutputException;

namespace {

struct Documents {
  std::map<std::string, std::unique_ptr<ModelFile>> open;
  // Documents whose entry another open of the same path replaced: their
  // nodes stay valid.
  std::list<std::unique_ptr<ModelFile>> replaced;
};

Documents& documents() {
  static auto* docs = new Documents;  // lives to the end of the process
  return *docs;
}

const XMLIO_Node& checked(const XMLIO_Node* node) {
  if (!node) throw XMLInputOutputException(__FILE__, __LINE__, 0, "no node");
  return *node;
}

std::string text(const char* s) { return s ? s : ""; }

// One static result buffer per function.
template <int Function>
const char* keep(std::string value) {
  // The template number picks the buffer, so two functions sharing a number would overwrite each
  // other's result. The new text is complete before the buffer changes, which lets a returned text
  // be passed back into the same function.
  static auto* buffer = new std::string;
  *buffer = std::move(value);
  return buffer->c_str();
}

}  // namespace

XMLIO_Node* XMLIO_openFile(const char* path, int flag) {
  // Building the document and taking its node come before the table is touched: if either throws,
  // an earlier document of this path keeps its entry.
  auto file = std::make_unique<ModelFile>(text(path));
  auto node = std::make_unique<XMLIO_Node>(file->getTopNode(flag != 0));
  Documents& docs = documents();
  auto& entry = docs.open[text(path)];
  if (entry) docs.replaced.push_back(std::move(entry));
  entry = std::move(file);
  return node.release();
}

// Closes just the current entry: after opening one path twice, the first close gives 1 and the
// second 0, while the replaced document stays in its list.
int XMLIO_closeFile(const char* path) { return documents().open.erase(text(path)) ? 1 : 0; }

XMLIO_Node* XMLIO_getNode(const XMLIO_Node* node, const char* name) {
  return new XMLIO_Node(checked(node).getNode(text(name)));
}

int XMLIO_getNrNodes(const XMLIO_Node* node, const char* name) {
  return static_cast<int>(checked(node).getNodes(text(name)).size());
}

XMLIO_Node** XMLIO_getNodes(const XMLIO_Node* node, const char* name, int* count) {
  std::list<XMLIO_Node> found = checked(node).getNodes(text(name));
  if (count) *count = 0;
  if (found.empty()) return nullptr;
  auto** nodes = static_cast<XMLIO_Node**>(
      MemAlloc0F2(found.size() * sizeof(XMLIO_Node*), __FILE__, __LINE__));
  if (!nodes) throw XMLInputOutputException(__FILE__, __LINE__, 6, "");
  int n = 0;
  try {
    for (const XMLIO_Node& child : found) nodes[n++] = new XMLIO_Node(child);
  } catch (...) {
    // The handles copied so far go together with the array, and whatever the copy threw reaches
    // the caller as code 6.
    XMLIO_deleteNodes(nodes, n);
    throw XMLInputOutputException(__FILE__, __LINE__, 6, "");
  }
  if (count) *count = n;
  return nodes;
}

void XMLIO_deleteNode(XMLIO_Node* node) { delete node; }

// The count must be the one XMLIO_getNodes reported. The handles come from new but the array does
// not, so delete[] must not be used on it.
void XMLIO_deleteNodes(XMLIO_Node** nodes, int count) {
  if (!nodes) return;
  for (int i = 0; i < count; ++i) delete nodes[i];
  MemFreeF2(&nodes, __FILE__, __LINE__);
}

const char* XMLIO_getNodeName(const XMLIO_Node* node) {
  return keep<0>(checked(node).getNodeName());
}

int XMLIO_attributeExists(const XMLIO_Node* node, const char* name) {
  return checked(node).attributeExists(text(name)) ? 1 : 0;
}

int XMLIO_getIntAttribute(const XMLIO_Node* node, const char* name) {
  return checked(node).getIntAttribute(text(name));
}

double XMLIO_getDoubleAttribute(const XMLIO_Node* node, const char* name) {
  return checked(node).getDoubleAttribute(text(name));
}

const char* XMLIO_getStringAttribute(const XMLIO_Node* node, const char* name) {
  return keep<1>(checked(node).getStringAttribute(text(name)));
}

t3DPoint XMLIO_getPointAttribute(const XMLIO_Node* node, const char* name) {
  return checked(node).getPointAttribute(text(name));
}

t3DVector XMLIO_getVectorAttribute(const XMLIO_Node* node, const char* name) {
  return checked(node).getVectorAttribute(text(name));
}

const char* convertToXML(const char* value) {
  return keep<2>(XMLConvert::convertToXML(text(value), true));
}

const char* convertFromXML(const char* value) {
  return keep<3>(XMLConvert::convertFromXML(text(value), true));
}
