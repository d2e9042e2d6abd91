// The selection manager and its wrappers.
#include "app/toolkit/SelectMngr.h"

#include <new>

#include "app/toolkit/BaseGui.h"
#include "base/matfunc.h"

namespace {

void Check(int rc, long line) {
  if (rc != 0) throw GuiKorvelError(rc, __FILE__, line);
}

template <class T>
T* Find(std::map<unsigned long, std::unique_ptr<T>>& map, unsigned long id) {
  auto it = map.find(id);
  if (it != map.end()) return it->second.get();
  T* made = new (std::nothrow) T(id);
  if (!made) throw ProcessError(PROC_NO_MEMORY, "SelectMngr", __LINE__);
  map.emplace(id, std::unique_ptr<T>(made));
  return made;
}

}  // namespace

// ---- PointSelect

void PointSelect::init(int flags) {
  Check(KV_PointSelectInit(id_, nullptr, nullptr, nullptr, nullptr, nullptr, flags), __LINE__);
}

void PointSelect::initWithCallback(int flags, tPointSelectPointFunc callback, void* clientData) {
  Check(KV_PointSelectInit(id_, callback, nullptr, nullptr, nullptr, clientData, flags), __LINE__);
}

void PointSelect::cancel() { Check(KV_PointSelectCancel(id_), __LINE__); }
void PointSelect::clearPoint() { Check(KV_PointSelectClearPoint(id_), __LINE__); }

double* PointSelect::getPoint(double* point) {
  Check(KV_PointSelectGetPoint(id_, point), __LINE__);
  return point;
}

void PointSelect::setPoint(const double* point) {
  Check(KV_PointSelectSetPoint(id_, point), __LINE__);
}

// ---- GeometryNameSelect

void GeometryNameSelect::init(int mask, tGeoNameSelectNameFunc name, tGeoNameSelectErrorFunc error,
                              void* clientData) {
  Check(KV_GeometryNameSelectInit(id_, name, error, clientData, mask), __LINE__);
}

void GeometryNameSelect::cancel() { Check(KV_GeometryNameSelectCancel(), __LINE__); }

void GeometryNameSelect::clearGeoName() { Check(KV_GeometryNameSelectClearGeoName(id_), __LINE__); }

std::string GeometryNameSelect::getGeoName() {
  const char* name = nullptr;
  Check(KV_GeometryNameSelectGetGeoName(id_, &name), __LINE__);
  return name ? name : "";
}

void GeometryNameSelect::setGeoName(const std::string& name) {
  Check(KV_GeometryNameSelectSetGeoName(id_, name.c_str()), __LINE__);
}

// ---- DirSelect

void DirSelect::init(bool normalise) {
  Check(KV_DirSelectInit(id_, normalise ? 1 : 0, nullptr, nullptr, nullptr, nullptr), __LINE__);
}

void DirSelect::initWithCallback(bool normalise, tDirSelectVectorFunc callback, void* clientData) {
  Check(KV_DirSelectInit(id_, normalise ? 1 : 0, callback, nullptr, nullptr, clientData), __LINE__);
}

void DirSelect::cancel() { Check(KV_DirSelectCancel(id_), __LINE__); }
void DirSelect::clearVector() { Check(KV_DirSelectClearVector(id_), __LINE__); }

double* DirSelect::getVector(double* vector, bool normalise) {
  Check(KV_DirSelectGetVector(id_, vector), __LINE__);
  if (normalise) MAT_NormalizeVector(vector);
  return vector;
}

void DirSelect::setVector(const double* vector) {
  Check(KV_DirSelectSetVector(id_, vector), __LINE__);
}

void DirSelect::showVector() { Check(KV_DirSelectShowVector(id_, 1), __LINE__); }
void DirSelect::hideVector() { Check(KV_DirSelectShowVector(id_, 0), __LINE__); }

std::string DirSelect::getDescription() const {
  const BaseGui gui;
  return gui.getStText(gui.getId(id_, "ST_Description"));
}

// ---- TopologySelect

namespace {
KV_TopologySelectOps g_topologyOps{};
int Missing() { return 1; }
}  // namespace

extern "C" {
void KV_SetTopologySelectOps(const KV_TopologySelectOps* ops) {
  g_topologyOps = ops ? *ops : KV_TopologySelectOps{};
}
const KV_TopologySelectOps* KV_GetTopologySelectOps(void) { return &g_topologyOps; }
}  // extern "C"

void TopologySelect::init(long kind, tTopologyAcceptFunc accept, tTopologyErrorFunc error,
                          void* clientData) {
  const auto& ops = g_topologyOps;
  Check(ops.init ? ops.init(id_, accept, error, clientData, kind) : Missing(), __LINE__);
}
void TopologySelect::cancel() {
  Check(g_topologyOps.cancel ? g_topologyOps.cancel() : Missing(), __LINE__);
}
void TopologySelect::clearName() {
  Check(g_topologyOps.clearName ? g_topologyOps.clearName(id_) : Missing(), __LINE__);
}
std::string TopologySelect::getName() {
  const char* name = nullptr;
  Check(KV_AutonomTopologySelectGetName(id_, &name), __LINE__);
  return name ? name : "";
}
void TopologySelect::setName(const std::string& name) {
  Check(g_topologyOps.setName ? g_topologyOps.setName(id_, name.c_str()) : Missing(), __LINE__);
}
std::string TopologySelect::getDescription() const {
  const BaseGui gui;
  return gui.getStText(gui.getId(id_, "ST_Description"));
}

// ---- SelectMngr

SelectMngr& SelectMngr::getInstance() {
  static SelectMngr manager;
  return manager;
}

PointSelect* SelectMngr::getPointSelectById(unsigned long id) { return Find(points_, id); }

GeometryNameSelect* SelectMngr::getGeometryNameSelectById(unsigned long id) {
  return Find(geometryNames_, id);
}

DirSelect* SelectMngr::getDirSelectById(unsigned long id) { return Find(directions_, id); }

PointSelect* SelectMngr::getPointSelect(unsigned long parent, const std::string& name) {
  return getPointSelectById(BaseGui().getId(parent, name));
}

GeometryNameSelect* SelectMngr::getGeometryNameSelect(unsigned long parent,
                                                      const std::string& name) {
  return getGeometryNameSelectById(BaseGui().getId(parent, name));
}

DirSelect* SelectMngr::getDirSelect(unsigned long parent, const std::string& name) {
  return getDirSelectById(BaseGui().getId(parent, name));
}

TopologySelect* SelectMngr::getTopologySelectById(unsigned long id) {
  return Find(topologies_, id);
}

TopologySelect* SelectMngr::getTopologySelect(unsigned long parent, const std::string& name) {
  return getTopologySelectById(BaseGui().getId(parent, name));
}
