// The temporary geometry archive: geometry for distance computations that
// is not (only) in the store — points and skin surfaces of manikins, bare
// modeller entities — next to handles of store objects taking part in the
// same computations.
//
// The archive's own records draw identifiers from the store's counter but
// are not registered with the geometry manager.  Manikin objects are cached
// per manikin and name, so repeated calls update one record.  Deleting a
// store object withdraws it from the archive as well.
#ifndef KORVEL_GEOM_GTMP_ARCH_H
#define KORVEL_GEOM_GTMP_ARCH_H

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/baseutils.h"
#include "geom/id.h"

class geometry_tmp_archiv {
 public:
  geometry_tmp_archiv() = default;
  ~geometry_tmp_archiv();
  geometry_tmp_archiv(const geometry_tmp_archiv&) = delete;
  geometry_tmp_archiv& operator=(const geometry_tmp_archiv&) = delete;

  // Enters the handle under its identifier; one present keeps its entry.
  void add_geom_object(const ID_ptr& p);
  // Adopts the entity into a new record with a generated name.
  ID_ptr add_entity(ENTITY* entity, KORVELTypes type);
  // The manikin's point of that name, made on first use, now at (x, y, z).
  ID_ptr add_manikin_point(double x, double y, double z, int manikin, const std::string& name);
  // The manikin's B-spline surface of that name, made on first use, now the
  // surface of the object's B-spline payload.  A payload whose arrays do not
  // hold the counts its knots call for is refused: empty handle, nothing
  // made or changed.
  ID_ptr add_manikin_surface(const kvs_geometry_object* g, int manikin, const std::string& name);
  ID_ptr get_object(std::uint32_t identifier) const;
  bool hasObject(std::uint32_t identifier) const;
  // All entries in ascending identifier order.
  std::list<ID_ptr> get_IDlist() const;
  void delete_object(const ID_ptr& p);
  void delete_object_by_id(std::uint32_t identifier);
  void clear();

 private:
  typedef std::map<std::string, std::uint32_t> NameMap;
  int get_manikin_info(std::uint32_t identifier, int& manikin, std::string& name) const;
  ID_ptr manikin_record(int manikin, const std::string& name, KORVELTypes type);
  void remove_manikin_name(int manikin, const std::string& name);
  void remove_manikin(int manikin);
  void remove_all_manikins();

  const int layer_ = 0;
  std::map<int, std::unique_ptr<NameMap>> manikins_;
  std::map<std::uint32_t, std::pair<int, std::string>> manikinObjects_;
  std::map<std::uint32_t, ID_ptr> objects_;
};

// The process's archive, made on first use.
geometry_tmp_archiv* getGeometryTmpArchiv();
// Destroys the process's archive (the end of the geometry interface).
void deleteGeometryTmpArchiv();
// The process's archive when it exists, else null (store deletion uses it).
geometry_tmp_archiv* existingGeometryTmpArchiv();

#endif  // KORVEL_GEOM_GTMP_ARCH_H
