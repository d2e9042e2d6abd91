// The process's one archive of target geometry objects.  It owns every
// object in it, keeps them in insertion order and announces every change
// with "A geometry object has been added to or removed from the geometry
// archive"; restriction sets listen to it and let their restrictions look
// their targets up again.  Created on first use and never freed, so that
// listeners destroyed during static destruction still find it; its objects
// are deleted at program exit.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GEOMETRY_ARCHIVE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GEOMETRY_ARCHIVE_H

#include <string>
#include <vector>

#include <boost/iterator/indirect_iterator.hpp>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class GeometryArchive : public NSModelFoundation::ChangeSender {
 public:
  using Objects = std::vector<GeometryObject*>;
  using iterator = boost::indirect_iterator<Objects::iterator>;
  using const_iterator = boost::indirect_iterator<Objects::const_iterator, const GeometryObject>;

  static const NSModelFoundation::ChangeId kArchiveChanged;

  static GeometryArchive& getInstance();

  // Appends `object` and takes it over; an archived object of the same name
  // (with the objects built on it) is deleted first.  An object the archive
  // already holds, and null, change nothing.
  void addGeometryObject(GeometryObject* object);
  // Deletes the object of that name and every object built on it (through
  // getSubObjects, repeatedly); nothing when no object has the name.
  void deleteGeometryObject(const std::string& name);
  // The first object of that name, or null.
  GeometryObject* findGeometryObject(const std::string& name) const;

  iterator begin() { return iterator(objects_.begin()); }
  iterator end() { return iterator(objects_.end()); }
  const_iterator begin() const { return const_iterator(objects_.begin()); }
  const_iterator end() const { return const_iterator(objects_.end()); }
  std::size_t size() const { return objects_.size(); }

  // Deletes every object without announcing it (program exit, tests).
  void clear();

 private:
  GeometryArchive() = default;
  ~GeometryArchive() override;
  // Takes the named object and those built on it off the list and deletes
  // them; false when there is no such object.
  bool removeWithDependants(const std::string& name);

  Objects objects_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GEOMETRY_ARCHIVE_H
