// Loads the XML files of the patch data import (patch data sets with their
// skin point, reference point and body dimension data) into DOM documents.
// A document with a document type declaration is validated against it, and
// entity references are replaced by their content.  External entities and
// DTDs are read only from regular files in the document's own directory;
// any other system identifier (absolute paths, other directories, network
// addresses, URI schemes) makes the load fail, as does an entity expansion
// beyond a fixed bound.
#ifndef KORVEL_MISC_SIGHT_PATCH_XML_H
#define KORVEL_MISC_SIGHT_PATCH_XML_H

#include <string>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

// The document read from `path`, or null when the file cannot be read, is
// not well-formed, breaks its own document type declaration or refers to an
// entity outside its directory.  The caller owns the document and releases
// it (DOMDocument::release).  Reports nothing itself.
XERCES_CPP_NAMESPACE::DOMDocument* loadPatchXmlDocument(const std::string& path);

#endif  // KORVEL_MISC_SIGHT_PATCH_XML_H
