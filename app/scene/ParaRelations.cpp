/*
 * Turns an object's relation parameters into its placed coordinate system. PR_RelationMap takes
 * the references out of the object's parameters, PR_ReferenceMap looks up the placed systems of
 * the objects they name, and computeCoordinateSystem combines both maps with the evaluated
 * parameter values. The reference map holds copies, so the referenced objects must be placed
 * before it is built; otherwise the object follows their old position.
 */
#include "app/scene/ParaRelations.h"

#include <cstring>

#include "base/matfunc.h"

namespace {
constexpr double kPi = 3.141592653589793;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

RelationMap PR_RelationMap(const TemplateGeometry& object) {
  RelationMap relations;
  for (const auto& [name, v] : object.objectParameter().parameters)
    if (!v.ReferenceObject.empty()) relations[name] = {v.ReferenceObject, v.Component};
  return relations;
}

ReferenceCoordSysMap PR_ReferenceMap(
    const RelationMap& relations, const std::vector<std::unique_ptr<TemplateGeometry>>& objects) {
  ReferenceCoordSysMap references;
  for (const auto& [name, relation] : relations) {
    if (references.count(relation.first)) continue;
    // The first object with the name wins. A name that matches nothing gets no entry, and the
    // lookups below then fall back to the default system or a zero origin.
    for (const auto& o : objects)
      if (o->objectParameter().ObjectName == relation.first) {
        references[relation.first] = o->placedCoordSys;
        break;
      }
  }
  return references;
}

ParaCoordSys getReferenceCoordSys(const std::string& name, const RelationMap& relations,
                                  const ReferenceCoordSysMap& references) {
  auto r = relations.find(name);
  if (r == relations.end()) return ParaCoordSys();
  auto c = references.find(r->second.first);
  return c == references.end() ? ParaCoordSys() : c->second;
}

void getRelationAxis(const std::string& name, const RelationMap& relations,
                     const ReferenceCoordSysMap& references, double axis[3]) {
  axis[0] = axis[1] = axis[2] = 0.0;
  auto r = relations.find(name);
  if (r == relations.end()) return;
  const ParaCoordSys c = getReferenceCoordSys(name, relations, references);
  const double* source = nullptr;
  switch (r->second.second) {
    case ParameterValue::kGlobal:
      // Thrown as a plain string literal, so a handler has to catch const char* or everything.
      throw "getRelationAxis(): invalid Axis, C_GLOBAL";
    case ParameterValue::kAxisX:
      source = c.AxisX;
      break;
    case ParameterValue::kAxisY:
      source = c.AxisY;
      break;
    case ParameterValue::kAxisZ:
      source = c.AxisZ;
      break;
    default:
      return;
  }
  std::memcpy(axis, source, 3 * sizeof(double));
}

void getRelationOrigin(const std::string& name, const RelationMap& relations,
                       const ReferenceCoordSysMap& references, double origin[3]) {
  origin[0] = origin[1] = origin[2] = 0.0;
  auto r = relations.find(name);
  if (r == relations.end()) return;
  auto c = references.find(r->second.first);
  if (c == references.end()) return;
  std::memcpy(origin, c->second.Origin, 3 * sizeof(double));
}

void computeCoordinateSystem(TemplateGeometry* object, const RelationMap& relations,
                             const ReferenceCoordSysMap& references) {
  const ParameterSet& p = object->objectParameter().parameters;
  const double alpha = evalParameter(p, "Rel-Angle-x") * kPi / 180.0;
  const double beta = evalParameter(p, "Rel-Angle-y") * kPi / 180.0;
  const double gamma = evalParameter(p, "Rel-Angle-z") * kPi / 180.0;
  // The reference of "Rel-Angle-x" alone orients the object; the two other angles supply only
  // their values.
  const ParaCoordSys ref = getReferenceCoordSys("Rel-Angle-x", relations, references);
  double r[16], rot[16];
  MAT_FillMatrixByColumns(r, ref.AxisX, ref.AxisY, ref.AxisZ, nullptr);
  // Rotations do not commute, so the order z, y, x is part of what the three angles mean. Another
  // order turns every object with two or more non-zero angles differently.
  MAT_MulMat(r, MAT_MakeRotz(rot, gamma));
  MAT_MulMat(r, MAT_MakeRoty(rot, beta));
  MAT_MulMat(r, MAT_MakeRotx(rot, alpha));
  ParaCoordSys& placed = object->placedCoordSys;
  MAT_GetColumn(r, 0, placed.AxisX);
  MAT_GetColumn(r, 1, placed.AxisY);
  MAT_GetColumn(r, 2, placed.AxisZ);

  const char* names[3] = {"Rel-Origin-x", "Rel-Origin-y", "Rel-Origin-z"};
  const double global[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double o[3][3], a[3][3], v[3];
  for (int k = 0; k < 3; ++k) {
    getRelationOrigin(names[k], relations, references, o[k]);
    v[k] = evalParameter(p, names[k]);
    getRelationAxis(names[k], relations, references, a[k]);
    // A zero axis means no relation or a component above 3; that coordinate is then measured along
    // the global axis.
    if (MAT_VectorLen(a[k]) < 0.01) std::memcpy(a[k], global[k], sizeof a[k]);
  }
  double dy[3], dz[3];
  for (int i = 0; i < 3; ++i) {
    dy[i] = o[1][i] - o[0][i];
    dz[i] = o[2][i] - o[0][i];
  }
  // The x reference is the base; the y and z references count only by their distance from it along
  // their own axis. With global axes, reference origins (10,0,0), (0,5,0), (0,0,0) and values 1,
  // 2, 3, sy is 5 + 2 = 7, sz is 0 + 3 = 3 and the origin becomes (11,7,3).
  const double sy = Dot(dy, a[1]) + v[1], sz = Dot(dz, a[2]) + v[2];
  for (int i = 0; i < 3; ++i)
    placed.Origin[i] = o[0][i] + v[0] * a[0][i] + sy * a[1][i] + sz * a[2][i];
}
