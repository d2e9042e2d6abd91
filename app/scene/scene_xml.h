// Owning handles of the XML input nodes the scene's readers walk.
#ifndef KORVEL_APP_SCENE_SCENE_XML_H
#define KORVEL_APP_SCENE_SCENE_XML_H

#include <memory>

#include "misc/XMLIO_Wrapper.h"

struct SceneXmlNodeDeleter {
  void operator()(XMLIO_Node* n) const { XMLIO_deleteNode(n); }
};
using SceneXmlNode = std::unique_ptr<XMLIO_Node, SceneXmlNodeDeleter>;

// The children of one name, released with the object.
struct SceneXmlNodes {
  XMLIO_Node** items = nullptr;
  int count = 0;
  SceneXmlNodes(const XMLIO_Node* parent, const char* name) {
    items = XMLIO_getNodes(parent, name, &count);
  }
  ~SceneXmlNodes() { XMLIO_deleteNodes(items, count); }
  SceneXmlNodes(const SceneXmlNodes&) = delete;
  SceneXmlNodes& operator=(const SceneXmlNodes&) = delete;
};

#endif  // KORVEL_APP_SCENE_SCENE_XML_H
