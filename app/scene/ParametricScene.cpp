/*
 * Keeps the scene's objects in one owning list and moves the object under edit into it on commit.
 * For a user-defined object, setting the origin or axes derives the Rel- parameters from the new
 * frame and drops the working copy, so the source geometry has to be set afterwards. Relations are
 * resolved against the list, which the temporary object is not part of until it is committed.
 * Applying reads the placed coordinate systems as they stand and runs no relation pass itself, so
 * relations must be brought up to date before it.
 */
#include "app/scene/ParametricScene.h"

#include <cmath>
#include <cstring>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "base/baseutils.h"
#include "base/eulerquat.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr const char* kGroupName = "PARAMETRICAL_SCENE";
constexpr const char* kUndoTitle = "TX_KV_CreateParametricalScene";
// Thrown as a plain character string, unlike the std::string text of setActive, so a caller needs
// a handler for each of the two types.
const char* const kNoTemporary = "No temporary parametrical object!";

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TG_UserDefined* UserDefined(TemplateGeometry* o) { return dynamic_cast<TG_UserDefined*>(o); }

}  // namespace

ParametricScene& PS_Scene() {
  static ParametricScene scene;
  return scene;
}

ParametricScene::~ParametricScene() = default;

TemplateGeometry* ParametricScene::findObject(const std::string& name) const {
  for (const auto& o : objects_)
    if (o->objectParameter().ObjectName == name) return o.get();
  return nullptr;
}

void ParametricScene::setActive(const std::string& name, bool active) {
  TemplateGeometry* o = findObject(name);
  if (!o) throw std::string("ParametricScene::setActive(): object '") + name + "' not found!";
  o->objectParameter().Active = active;
}

// Null is ignored. A replacement goes to the end of the list instead of the old object's place,
// which also changes when it is visited by the relation passes and by apply.
void ParametricScene::addObject(std::unique_ptr<TemplateGeometry> object) {
  if (!object) return;
  removeObject(object->objectParameter().ObjectName, false);
  objects_.push_back(std::move(object));
}

int ParametricScene::removeObject(const std::string& name, bool keepCopy) {
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if ((*it)->objectParameter().ObjectName != name) continue;
    // The flag must be cleared before the erase, because erasing destroys the object and its
    // destructor deletes the copy as long as ownsCopy is set.
    if (keepCopy)
      if (TG_UserDefined* u = UserDefined(it->get())) u->ownsCopy = false;
    objects_.erase(it);
    return 0;
  }
  return 1;
}

void ParametricScene::clear() { objects_.clear(); }

// The swap exchanges the owning pointers only: no object is destroyed or copied, so plain pointers
// to list objects stay valid but now belong to the other scene.
void ParametricScene::takeContents(ParametricScene* other) {
  objects_.swap(other->objects_);
  definitions_.swap(other->definitions_);
}

TemplateGeometry* ParametricScene::requireTemporary() const {
  if (!temporary_) throw kNoTemporary;
  return temporary_.get();
}

void ParametricScene::setTemporaryObject(std::unique_ptr<TemplateGeometry> object) {
  if (temporary_) throw "temporary parametrical object already exists!";
  temporary_ = std::move(object);
}

void ParametricScene::commitTemporaryObject() {
  requireTemporary();
  // From here on the object answers for its copy: when it is later removed from the list or the
  // list is cleared, its destructor deletes the copy geometry. The move below leaves temporary_
  // null, so the next edit can begin.
  if (TG_UserDefined* u = UserDefined(temporary_.get())) u->ownsCopy = true;
  objects_.push_back(std::move(temporary_));
}

void ParametricScene::setTemporaryObjectParameter(const ObjectParameter& parameter) {
  requireTemporary()->setObjectParameter(parameter);
}

void ParametricScene::mergeTemporaryParameters(const std::vector<ParameterValue>& values) {
  mergeParameters(&requireTemporary()->objectParameter().parameters, values, true);
}

void ParametricScene::updateTemporaryRelations() {
  TemplateGeometry* t = requireTemporary();
  const RelationMap relations = PR_RelationMap(*t);
  computeCoordinateSystem(t, relations, PR_ReferenceMap(relations, objects_));
}

void ParametricScene::setTemporaryOrigin(const double p[3]) {
  // The cast of a null pointer is null, so a missing temporary object and one of another kind end
  // in the same text.
  TG_UserDefined* t = UserDefined(temporary_.get());
  if (!t) throw "No User Defined temporary Object";
  // This also deletes the working copy, which was moved according to the old origin.
  t->setDefinitionOrigin(p);
  const RelationMap relations = PR_RelationMap(*t);
  const ReferenceCoordSysMap references = PR_ReferenceMap(relations, objects_);
  const char* names[3] = {"Rel-Origin-x", "Rel-Origin-y", "Rel-Origin-z"};
  for (const char* name : names) {
    double o[3], a[3], d[3];
    getRelationOrigin(name, relations, references, o);
    getRelationAxis(name, relations, references, a);
    // The offset from the relation's origin is projected on the relation's axis, which gives the
    // distance the fixed parameter stores. With p = (10, 20, 30), o = (0, 0, 5) and a = (0, 0, 1),
    // d is (10, 20, 25) and the parameter becomes 25.
    for (int k = 0; k < 3; ++k) d[k] = p[k] - o[k];
    setFixedParameter(&t->objectParameter().parameters, name, Dot(d, a));
  }
}

void ParametricScene::setTemporaryAxes(const double x[3], const double y[3], const double z[3]) {
  TG_UserDefined* t = UserDefined(temporary_.get());
  if (!t) throw "No User Defined temporary Object";
  t->setDefinitionAxes(x, y, z);
  const RelationMap relations = PR_RelationMap(*t);
  const ReferenceCoordSysMap references = PR_ReferenceMap(relations, objects_);
  double b[3][3];
  getRelationAxis("Rel-Origin-x", relations, references, b[0]);
  getRelationAxis("Rel-Origin-y", relations, references, b[1]);
  getRelationAxis("Rel-Origin-z", relations, references, b[2]);
  double bm[16], bt[16], m[16];
  MAT_FillMatrixByColumns(bm, b[0], b[1], b[2], nullptr);
  MAT_FillMatrixByColumns(m, x, y, z, nullptr);
  // The angles have to be relative to the relation axes, so the base is inverted first. The
  // transpose stands in when the inversion fails; for perpendicular unit axes the two are the same
  // matrix.
  if (MAT_InvertTransRotMatrix(bt, bm) != 1) MAT_Transpose(bt, bm);
  MAT_MulMat(bt, m);
  double angles[3] = {0, 0, 0};
  bool found = false;
  for (int mode : {MAT_EULER_FIRST, MAT_EULER_SMALLEST, MAT_EULER_PRINCIPAL}) {
    double copy[16];
    // Each selection works on a fresh copy of the product in bt, so a failed try cannot spoil the
    // input of the next.
    std::memcpy(copy, bt, sizeof copy);
    if (MAT_RotMat2EulerAngle(copy, angles, mode) == 1) {
      found = true;
      break;
    }
  }
  if (!found) angles[0] = angles[1] = angles[2] = 0.0;
  ParameterSet& set = t->objectParameter().parameters;
  // Parameters hold degrees while the angles are in radians: an angle of pi/2 is stored as 90.
  setFixedParameter(&set, "Rel-Angle-x", angles[0] * 180.0 / kPi);
  setFixedParameter(&set, "Rel-Angle-y", angles[1] * 180.0 / kPi);
  setFixedParameter(&set, "Rel-Angle-z", angles[2] * 180.0 / kPi);
}

bool ParametricScene::temporaryIsCopyOf(const std::string& source) const {
  // Checked first so that having no temporary object gives its own text, different from the one
  // for an object of another kind.
  requireTemporary();
  TG_UserDefined* t = UserDefined(temporary_.get());
  if (!t) throw "No User Defined temporary Object";
  return t->isCopyOf(source);
}

void ParametricScene::setTemporarySourceGeometry(const std::string& source) {
  TG_UserDefined* t = UserDefined(temporary_.get());
  if (!t) throw "No (user-defined) temporary parametrical object!";
  t->setSourceGeometry(source);
}

std::set<std::string> ParametricScene::usedMeasures() const {
  std::set<std::string> used;
  for (const auto& o : objects_) {
    const std::set<std::string> u = getUsedMeasures(o->objectParameter().parameters);
    used.insert(u.begin(), u.end());
  }
  return used;
}

std::vector<std::string> ParametricScene::objectsUsingMeasure(const std::string& measure) const {
  std::vector<std::string> names;
  for (const auto& o : objects_)
    if (getUsedMeasures(o->objectParameter().parameters).count(measure))
      names.push_back(o->objectParameter().ObjectName);
  return names;
}

void ParametricScene::renameMeasure(const std::string& oldName, const std::string& newName) {
  CurrentMeasures& measures = PV_CurrentMeasures();
  for (const auto& o : objects_) {
    // The current value moves to the new name at the first object, replacing any value stored
    // there; later rounds no longer find the old name. MeasureName is changed in fixed parameters
    // too, so a name kept there does not go stale.
    auto it = measures.find(oldName);
    if (it != measures.end()) {
      const double value = it->second;
      measures.erase(it);
      measures[newName] = value;
    }
    for (auto& [name, v] : o->objectParameter().parameters)
      if (v.MeasureName == oldName) v.MeasureName = newName;
  }
}

void ParametricScene::updateObjectRelations(const std::string& name) {
  TemplateGeometry* o = findObject(name);
  if (!o) return;
  const RelationMap relations = PR_RelationMap(*o);
  computeCoordinateSystem(o, relations, PR_ReferenceMap(relations, objects_));
}

void ParametricScene::updateRelations() {
  // A pass may read a referenced object that is itself updated later in the same pass, so chains
  // need several rounds. If A follows B and B follows C in the list order A, B, C, the first pass
  // settles C, the second B and the third A.
  for (int pass = 0; pass < 10; ++pass)
    for (const auto& o : objects_) updateObjectRelations(o->objectParameter().ObjectName);
}

namespace {

// Label and redraw of a new geometry.
void Label(long id, const std::string& text) {
  // The label record gets a writable, zero-terminated buffer, which lives only until this function
  // returns.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  tGeoLabel label{buffer.data(), {5, 5, 5}, 1, 12};
  SetLabel(static_cast<unsigned long>(id), label);
  TG_RedrawGeometry(id);
}

// The undo record takes the geometry and, for a group, its members.
void AddToUndo(long id) {
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(id));
  long type = 0, layer = 0;
  KGS_GetTypeAndLayer(static_cast<unsigned long>(id), &type, &layer);
  if (type != GT_GROUP) return;
  tIDList members{0, nullptr};
  if (KGSU_GetObjectsOfGroup(static_cast<unsigned long>(id), KGSU_MASK_ALL_TYPES, &members) == 0)
    for (int k = 0; k < members.count; ++k)
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(members.ids[k]));
  MemFreeF2(&members.ids, __FILE__, __LINE__);
}

// Gives the name the store holds for the id, or an empty string when it reports none.
std::string NameOf(long id) {
  char* name = nullptr;
  std::string s;
  if (KGS_GetName(static_cast<unsigned long>(id), &name) == 0 && name) s = name;
  StrFreeF2(&name, __FILE__, __LINE__);
  return s;
}

}  // namespace

int ParametricScene::apply(bool createLabels, int* created, int* processed,
                           std::set<std::string>* failed,
                           const std::function<bool(double)>& progress) {
  int made = 0, handled = 0;
  if (created) *created = 0;
  if (processed) *processed = 0;
  // The old group must go before the new one is created under the same name. Whether there was one
  // is remembered, because its removal is an undo step of its own that is joined with the creation
  // at the end.
  const bool replaced = KV_UtilDeleteGeoObjectWithUndo(kGroupName) == 0;
  KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  long group = 0;
  KV_CreateGeoGroup(kGroupName, nullptr, &group);
  if (group) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
  const std::string groupName = group ? NameOf(group) : std::string();

  // Whatever leaves the loop, the undo record is closed with what was built
  // (or cancelled when nothing was), so no later geometry undo mixes with it.
  auto finish = [&]() {
    if (made == 0) {
      KV_GeoUndoCancelUndo();
      // An empty group would otherwise stay behind when no object was built. It is deleted by the
      // name read back from the store.
      if (!groupName.empty()) KV_UtilDeleteGeoObject(groupName.c_str());
    } else {
      KV_GeoUndoSetUndo(kUndoTitle);
      // The two steps joined are the deletion of the old group and the creation of the new one;
      // without an old group there is only one step.
      if (replaced) KV_GroupUndoActions(2, kUndoTitle);
    }
    if (created) *created = made;
    if (processed) *processed = handled;
  };

  int active = 0;
  for (const auto& o : objects_)
    if (o->objectParameter().Active) ++active;
  int index = 0;
  try {
    for (const auto& o : objects_) {
      if (!o->objectParameter().Active) continue;
      ++handled;
      if (progress) {
        // Reports the share done before this object: four active objects give 0, 25, 50 and 75,
        // never 100. The divisor cannot be 0, since only an active object gets this far.
        const bool stop = progress(index * 100.0 / active);
        ++index;
        if (stop) break;
      }
      TG_Built built;
      try {
        built = o->placeGeometry();
      } catch (const char*) {
        // Only plain character strings, such as the refusals of createGeometry, count as the
        // failure of one object. A std::string or any other exception goes to the outer handler
        // and ends the whole run.
        if (failed) failed->insert(o->objectParameter().ObjectName);
        continue;
      }
      if (built.id == 0) {
        if (failed) failed->insert(o->objectParameter().GeoName);
        continue;
      }
      if (createLabels) Label(built.id, o->objectParameter().ObjectName);
      AddToUndo(built.id);
      if (group) KV_AddElementToGeoGroup(built.name.c_str(), group);
      ++made;
    }
  } catch (...) {
    // Closes the undo record before the exception travels on; the counts are filled in as well.
    finish();
    throw;
  }
  finish();
  return 0;
}
