// Relations between parametric objects: an object's placed coordinate
// system follows from its six relation parameters ("Rel-Origin-x/-y/-z",
// "Rel-Angle-x/-y/-z") and from the placed systems of the objects those
// parameters name as their reference.  References that name no object of
// the scene resolve to the global system.
//
// The placed coordinate system from the six relation parameters and the
// referenced objects.
#ifndef KORVEL_APP_SCENE_PARARELATIONS_H
#define KORVEL_APP_SCENE_PARARELATIONS_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/scene/TemplateGeometry.h"

// Parameter name -> (reference object, component), for every parameter
// with a reference.
using RelationMap = std::map<std::string, std::pair<std::string, int>>;
// Reference object name -> its placed coordinate system.
using ReferenceCoordSysMap = std::map<std::string, ParaCoordSys>;

RelationMap PR_RelationMap(const TemplateGeometry& object);
// The placed systems of the first list objects named by the relations.
ReferenceCoordSysMap PR_ReferenceMap(const RelationMap& relations,
                                     const std::vector<std::unique_ptr<TemplateGeometry>>& objects);

ParaCoordSys getReferenceCoordSys(const std::string& name, const RelationMap& relations,
                                  const ReferenceCoordSysMap& references);
// The reference system's axis of the component; zero without a relation or
// for a component above 3; component 0 throws "getRelationAxis(): invalid
// Axis, C_GLOBAL".
void getRelationAxis(const std::string& name, const RelationMap& relations,
                     const ReferenceCoordSysMap& references, double axis[3]);
void getRelationOrigin(const std::string& name, const RelationMap& relations,
                       const ReferenceCoordSysMap& references, double origin[3]);
// Sets the object's placed coordinate system from its relation parameters.
void computeCoordinateSystem(TemplateGeometry* object, const RelationMap& relations,
                             const ReferenceCoordSysMap& references);

#endif  // KORVEL_APP_SCENE_PARARELATIONS_H
