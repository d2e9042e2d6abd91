// The selection manager: the object-oriented controllers reach the point,
// direction and geometry-name selection models (kvpointselect,
// kvdirselect, kvgeonameselect) through small wrappers, one per dialog
// object and kind, that the manager owns.  A wrapper remembers the dialog
// object that carries the model's record and calls the model function with
// it; a non-zero result is thrown as GuiKorvelError with that number, an
// unknown child name as GuiError 1, and a wrapper that cannot be made as
// ProcessError 3 (PROC_NO_MEMORY).
//
// Wrappers are made on first request and live until the program ends; a
// new dialog object with the same identifier reuses its wrapper.  The
// topology selections come with the topology object names.  GUI thread
// only.
//
// The selection manager of the object-oriented controllers: one wrapper per
// dialog object and kind (`PointSelect`, `GeometryNameSelect`, `DirSelect`)
// over the selection models, made on first request and kept to the end of the
// program; the models' results thrown as `GuiKorvelError`, unknown children as
// `GuiError` 1.
#ifndef KORVEL_APP_TOOLKIT_SELECTMNGR_H
#define KORVEL_APP_TOOLKIT_SELECTMNGR_H

#include <map>
#include <memory>
#include <string>

#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvpointselect.h"
#include "app/toolkit/topologyselect.h"

class PointSelect {
 public:
  explicit PointSelect(unsigned long id) : id_(id) {}
  // KV_PointSelectInit with the flags and no callbacks.
  void init(int flags);
  // The callback as point callback, with its client data.
  void initWithCallback(int flags, tPointSelectPointFunc callback, void* clientData);
  void cancel();
  void clearPoint();
  // Fills and returns the caller's point (3 doubles).
  double* getPoint(double* point);
  void setPoint(const double* point);
  unsigned long getObjectId() const { return id_; }

 private:
  unsigned long id_;
};

class GeometryNameSelect {
 public:
  explicit GeometryNameSelect(unsigned long id) : id_(id) {}
  void init(int mask, tGeoNameSelectNameFunc name, tGeoNameSelectErrorFunc error, void* clientData);
  void cancel();
  void clearGeoName();
  std::string getGeoName();
  void setGeoName(const std::string& name);
  unsigned long getObjectId() const { return id_; }

 private:
  unsigned long id_;
};

class DirSelect {
 public:
  explicit DirSelect(unsigned long id) : id_(id) {}
  void init(bool normalise);
  void initWithCallback(bool normalise, tDirSelectVectorFunc callback, void* clientData);
  void cancel();
  void clearVector();
  // Fills and returns the caller's vector (3 doubles), made unit length
  // when `normalise` (a zero vector stays zero).
  double* getVector(double* vector, bool normalise);
  void setVector(const double* vector);
  void showVector();
  void hideVector();
  // The text of the entry's child "ST_Description".
  std::string getDescription() const;
  unsigned long getObjectId() const { return id_; }

 private:
  unsigned long id_;
};

// The topology object entry of the autonomous manikin's windows.
class TopologySelect {
 public:
  explicit TopologySelect(unsigned long id) : id_(id) {}
  // The required topology kind, the accept and the error function.
  void init(long kind, tTopologyAcceptFunc accept, tTopologyErrorFunc error, void* clientData);
  void cancel();
  void clearName();
  std::string getName();
  void setName(const std::string& name);
  std::string getDescription() const;
  unsigned long getObjectId() const { return id_; }

 private:
  unsigned long id_;
};

class SelectMngr {
 public:
  static SelectMngr& getInstance();

  PointSelect* getPointSelectById(unsigned long id);
  GeometryNameSelect* getGeometryNameSelectById(unsigned long id);
  DirSelect* getDirSelectById(unsigned long id);
  // The same for the child `name` of `parent`.
  PointSelect* getPointSelect(unsigned long parent, const std::string& name);
  GeometryNameSelect* getGeometryNameSelect(unsigned long parent, const std::string& name);
  DirSelect* getDirSelect(unsigned long parent, const std::string& name);
  TopologySelect* getTopologySelectById(unsigned long id);
  TopologySelect* getTopologySelect(unsigned long parent, const std::string& name);

  SelectMngr(const SelectMngr&) = delete;
  SelectMngr& operator=(const SelectMngr&) = delete;

 private:
  SelectMngr() = default;
  ~SelectMngr() = default;

  std::map<unsigned long, std::unique_ptr<PointSelect>> points_;
  std::map<unsigned long, std::unique_ptr<GeometryNameSelect>> geometryNames_;
  std::map<unsigned long, std::unique_ptr<DirSelect>> directions_;
  std::map<unsigned long, std::unique_ptr<TopologySelect>> topologies_;
};

#endif  // KORVEL_APP_TOOLKIT_SELECTMNGR_H
