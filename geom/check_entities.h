// The topology check of a restored entity list: every entity is walked down
// to its vertices looking for missing links and geometry; bad entities are
// described, optionally taken off the list, and reported to a stream.
#ifndef KORVEL_GEOM_CHECK_ENTITIES_H
#define KORVEL_GEOM_CHECK_ENTITIES_H

#include <cstdio>
#include <list>
#include <string>

#include "platform/modeller/entity.h"

struct tBadEntityDescription {
  std::string name;       // the "Name" attribute, or "[unknown name]"
  std::string type_name;  // the modeller's type name
  int layer = 0;          // the "Layer" attribute, 0 without one
  std::string message;    // the first problem found
};

// Print levels 1 (header and summary) and 2 (also one line per entity); a
// null stream prints nothing.  Another level with a stream checks nothing.
std::list<tBadEntityDescription> CheckEntities(ENTITY_LIST& list, bool remove, FILE* stream,
                                               int print_level, const std::string& title);

// The message of one entity's check ("OK", "nothing to check" or a problem).
std::string CheckEntity(const ENTITY* entity);

#endif  // KORVEL_GEOM_CHECK_ENTITIES_H
