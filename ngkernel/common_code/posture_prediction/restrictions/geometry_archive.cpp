#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"

#include <algorithm>
#include <cstdlib>

namespace NSCommonCode {
namespace NSPosturePrediction {

const NSModelFoundation::ChangeId GeometryArchive::kArchiveChanged(
    "A geometry object has been added to or removed from the geometry archive");

namespace {
GeometryArchive* g_archive = nullptr;

void EmptyArchiveAtExit() {
  if (g_archive) g_archive->clear();
}
}  // namespace

GeometryArchive& GeometryArchive::getInstance() {
  if (!g_archive) {
    g_archive = new GeometryArchive;
    std::atexit(&EmptyArchiveAtExit);
  }
  return *g_archive;
}

GeometryArchive::~GeometryArchive() { clear(); }

void GeometryArchive::clear() {
  Objects objects;
  objects.swap(objects_);
  for (GeometryObject* object : objects) delete object;
}

void GeometryArchive::addGeometryObject(GeometryObject* object) {
  if (!object) return;
  if (std::find(objects_.begin(), objects_.end(), object) != objects_.end()) return;
  removeWithDependants(object->getName());
  objects_.push_back(object);
  notifyListeners(kArchiveChanged);
}

void GeometryArchive::deleteGeometryObject(const std::string& name) {
  if (removeWithDependants(name)) notifyListeners(kArchiveChanged);
}

bool GeometryArchive::removeWithDependants(const std::string& name) {
  auto it = std::find_if(objects_.begin(), objects_.end(),
                         [&](const GeometryObject* o) { return o->getName() == name; });
  if (it == objects_.end()) return false;
  Objects removed{*it};
  objects_.erase(it);
  // Objects that keep pointers to a removed object go with it; the scan
  // starts again after each removal, since the removed object may itself
  // carry others.  Groups look their members up by name: they no longer
  // find the removed objects and stay.
  bool again = true;
  while (again) {
    again = false;
    for (auto o = objects_.begin(); o != objects_.end(); ++o) {
      const std::vector<GeometryObject*> subs = (*o)->getSubObjects();
      const bool depends = std::any_of(subs.begin(), subs.end(), [&](const GeometryObject* s) {
        return std::find(removed.begin(), removed.end(), s) != removed.end();
      });
      if (depends) {
        removed.push_back(*o);
        objects_.erase(o);
        again = true;
        break;
      }
    }
  }
  for (GeometryObject* object : removed) delete object;
  return true;
}

GeometryObject* GeometryArchive::findGeometryObject(const std::string& name) const {
  for (GeometryObject* object : objects_) {
    if (object->getName() == name) return object;
  }
  return nullptr;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
