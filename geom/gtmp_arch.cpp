#include "geom/gtmp_arch.h"

#include <vector>

#include "platform/modeller/construct.h"

namespace {
std::unique_ptr<geometry_tmp_archiv> g_archive;
}  // namespace

geometry_tmp_archiv* getGeometryTmpArchiv() {
  if (!g_archive) g_archive.reset(new geometry_tmp_archiv());
  return g_archive.get();
}

void deleteGeometryTmpArchiv() { g_archive.reset(); }

geometry_tmp_archiv* existingGeometryTmpArchiv() { return g_archive.get(); }

geometry_tmp_archiv::~geometry_tmp_archiv() { remove_all_manikins(); }

void geometry_tmp_archiv::add_geom_object(const ID_ptr& p) {
  if (p) objects_.emplace(p->Identifier(), p);
}

ID_ptr geometry_tmp_archiv::add_entity(ENTITY* entity, KORVELTypes type) {
  const ID_ptr p(new ID(entity, type, true));
  add_geom_object(p);
  return p;
}

ID_ptr geometry_tmp_archiv::manikin_record(int manikin, const std::string& name, KORVELTypes type) {
  std::unique_ptr<NameMap>& names = manikins_[manikin];
  if (!names) names.reset(new NameMap());
  const auto it = names->find(name);
  if (it != names->end()) return get_object(it->second);
  const ID_ptr p(new ID(type, name, layer_));
  names->emplace(name, p->Identifier());
  manikinObjects_.emplace(p->Identifier(), std::make_pair(manikin, name));
  objects_.emplace(p->Identifier(), p);
  return p;
}

ID_ptr geometry_tmp_archiv::add_manikin_point(double x, double y, double z, int manikin,
                                              const std::string& name) {
  const ID_ptr p = manikin_record(manikin, name, KORVEL_POINT);
  p->ReplaceEntity(new APOINT(SPAposition(x, y, z)));
  return p;
}

ID_ptr geometry_tmp_archiv::add_manikin_surface(const kvs_geometry_object* g, int manikin,
                                                const std::string& name) {
  if (g == nullptr) return ID_ptr();
  const tBSplineSurface& s = g->data.bsplineSurface;
  const int nu = s.numOfKnotsU - s.ordU, nv = s.numOfKnotsV - s.ordV;
  // The knots decide the counts; the rows must hold that many points.
  const bool rational = s.bspType == BT_RATIONAL;
  if (nu < 1 || nv < 1 || nu > s.numOfControlPtsU || nv > s.numOfControlPtsV ||
      s.controlPts == nullptr || s.knotsU == nullptr || s.knotsV == nullptr ||
      (rational && s.weights == nullptr))
    return ID_ptr();
  std::vector<SPAposition> points;
  std::vector<double> weights;
  points.reserve(static_cast<size_t>(nu) * nv);
  for (int i = 0; i < nu; ++i) {
    if (s.controlPts[i] == nullptr) return ID_ptr();
    const double* wrow = s.weights != nullptr ? s.weights[i] : nullptr;
    if (rational && wrow == nullptr) return ID_ptr();
    for (int j = 0; j < nv; ++j) {
      points.emplace_back(s.controlPts[i][j].x, s.controlPts[i][j].y, s.controlPts[i][j].z);
      // Weights of a non-rational surface without weight rows are skipped.
      weights.push_back(wrow != nullptr ? wrow[j] : 1.0);
    }
  }
  bs3_surface surface = bs3_surface_from_ctrlpts(
      s.ordU - 1, rational, BS_OPEN, nu, s.ordV - 1, rational, BS_OPEN, nv, points.data(),
      weights.data(), 1e-10, s.numOfKnotsU, s.knotsU, s.numOfKnotsV, s.knotsV, 1e-10);
  if (surface == nullptr) return ID_ptr();
  const ID_ptr p = manikin_record(manikin, name, KORVEL_BSPLINE_SURFACE);
  auto* spline = new SPLINE(surface);
  spline->add();
  p->ReplaceEntity(spline);
  return p;
}

ID_ptr geometry_tmp_archiv::get_object(std::uint32_t identifier) const {
  const auto it = objects_.find(identifier);
  return it != objects_.end() ? it->second : ID_ptr();
}

bool geometry_tmp_archiv::hasObject(std::uint32_t identifier) const {
  return objects_.count(identifier) != 0;
}

std::list<ID_ptr> geometry_tmp_archiv::get_IDlist() const {
  std::list<ID_ptr> out;
  for (const auto& e : objects_) out.push_back(e.second);
  return out;
}

void geometry_tmp_archiv::delete_object(const ID_ptr& p) {
  if (p) delete_object_by_id(p->Identifier());
}

void geometry_tmp_archiv::delete_object_by_id(std::uint32_t identifier) {
  const auto it = objects_.find(identifier);
  if (it == objects_.end()) return;
  int manikin = 0;
  std::string name;
  if (get_manikin_info(identifier, manikin, name) == 0) {
    remove_manikin_name(manikin, name);
    manikinObjects_.erase(identifier);
  }
  objects_.erase(it);
}

void geometry_tmp_archiv::clear() {
  remove_all_manikins();
  objects_.clear();
}

int geometry_tmp_archiv::get_manikin_info(std::uint32_t identifier, int& manikin,
                                          std::string& name) const {
  const auto it = manikinObjects_.find(identifier);
  if (it == manikinObjects_.end()) {
    manikin = 0;
    name.clear();
    return -100;
  }
  manikin = it->second.first;
  name = it->second.second;
  return 0;
}

void geometry_tmp_archiv::remove_manikin_name(int manikin, const std::string& name) {
  const auto it = manikins_.find(manikin);
  if (it == manikins_.end()) return;
  it->second->erase(name);
  if (it->second->empty()) remove_manikin(manikin);
}

void geometry_tmp_archiv::remove_manikin(int manikin) {
  const auto it = manikins_.find(manikin);
  if (it == manikins_.end()) return;
  for (const auto& entry : *it->second) {
    manikinObjects_.erase(entry.second);
    objects_.erase(entry.second);
  }
  manikins_.erase(it);
}

void geometry_tmp_archiv::remove_all_manikins() {
  while (!manikins_.empty()) remove_manikin(manikins_.begin()->first);
}
