// Flat access to XML documents for the procedural modules.
//
// XMLIO_openFile reads a document (any storage form of a model file) and
// hands out a node handle: a heap-allocated IModelNode that the caller
// frees with XMLIO_deleteNode (arrays with XMLIO_deleteNodes).  Handles stay
// valid while their document is open.  Documents are kept in a table by
// their path, exactly as given; one not closed lives to the end of the
// process.  Texts returned come from one static buffer per function, valid
// until that function is called again.
//
// Every failure inside the XML classes reaches the caller as an
// XMLInputOutputException (not caught here); a null handle gives code 0.
#ifndef KORVEL_MISC_XMLIO_WRAPPER_H
#define KORVEL_MISC_XMLIO_WRAPPER_H

#include "base/geomtypes.h"
#include "misc/i_model_node.h"

using XMLIO_Node = NS_XMLInputOutput::IModelNode;

// flag 0: the root element; 1: the data element of a model file (after its
// version).  An earlier document of the same path stays alive, its entry
// is replaced.
XMLIO_Node* XMLIO_openFile(const char* path, int flag);
// 1 when the document of path was open and is now closed, else 0.
int XMLIO_closeFile(const char* path);

XMLIO_Node* XMLIO_getNode(const XMLIO_Node* node, const char* name);
int XMLIO_getNrNodes(const XMLIO_Node* node, const char* name);
// The children of that name, in an array from the tracked allocator; *count
// receives its length (0 and a null array when there is none).
XMLIO_Node** XMLIO_getNodes(const XMLIO_Node* node, const char* name, int* count);
void XMLIO_deleteNode(XMLIO_Node* node);
void XMLIO_deleteNodes(XMLIO_Node** nodes, int count);

const char* XMLIO_getNodeName(const XMLIO_Node* node);
int XMLIO_attributeExists(const XMLIO_Node* node, const char* name);
int XMLIO_getIntAttribute(const XMLIO_Node* node, const char* name);
double XMLIO_getDoubleAttribute(const XMLIO_Node* node, const char* name);
const char* XMLIO_getStringAttribute(const XMLIO_Node* node, const char* name);
t3DPoint XMLIO_getPointAttribute(const XMLIO_Node* node, const char* name);
t3DVector XMLIO_getVectorAttribute(const XMLIO_Node* node, const char* name);

// XMLConvert with the hash table ("##<n>;"), into a static buffer.
const char* convertToXML(const char* text);
const char* convertFromXML(const char* text);

#endif  // KORVEL_MISC_XMLIO_WRAPPER_H
