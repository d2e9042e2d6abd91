// The parametric scene: the program's parametric objects in list order (the
// order of relation passes and of building), the one object under edit and
// the measure definitions read last.  Applying the scene builds every
// active object into the geometry group "PARAMETRICAL_SCENE" as one
// undoable step (one undo also brings back the scene geometry it replaced).
//
// The operations throw the texts named below; they are not caught here.
// GUI thread only.
//
// The program's scene: objects in list order, the object under edit, ten
// relation passes, and `apply`, which builds every active object into the
// group "PARAMETRICAL_SCENE" as one undo step (one undo also brings back the
// scene it replaced; an apply left by an exception closes its undo record with
// what it built).
#ifndef KORVEL_APP_SCENE_PARAMETRICSCENE_H
#define KORVEL_APP_SCENE_PARAMETRICSCENE_H

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/scene/ParaRelations.h"
#include "app/scene/ParameterValue.h"
#include "app/scene/TemplateGeometry.h"

class ParametricScene {
 public:
  ParametricScene() = default;
  ParametricScene(const ParametricScene&) = delete;
  ParametricScene& operator=(const ParametricScene&) = delete;
  ~ParametricScene();

  const std::vector<std::unique_ptr<TemplateGeometry>>& objects() const { return objects_; }
  TemplateGeometry* findObject(const std::string& name) const;
  // Throws "ParametricScene::setActive(): object '<name>' not found!".
  void setActive(const std::string& name, bool active);
  // Removes an object of that name (its copy not kept), then appends.
  void addObject(std::unique_ptr<TemplateGeometry> object);
  // 0 when an object was removed, 1 when none has that name.  keepCopy: a
  // user-defined object leaves its copy geometry in the store.
  int removeObject(const std::string& name, bool keepCopy);
  // Every list object destroyed; the temporary object stays.
  void clear();
  // Takes the other scene's objects and measure definitions (the other
  // scene gets this one's); the temporary objects stay where they are.
  void takeContents(ParametricScene* other);

  // The object under edit ("No temporary parametrical object!" when none).
  TemplateGeometry* temporaryObject() const { return temporary_.get(); }
  // Throws "temporary parametrical object already exists!" when one exists.
  void setTemporaryObject(std::unique_ptr<TemplateGeometry> object);
  void destroyTemporaryObject() { temporary_.reset(); }
  void commitTemporaryObject();
  void setTemporaryObjectParameter(const ObjectParameter& parameter);
  void mergeTemporaryParameters(const std::vector<ParameterValue>& values);
  void updateTemporaryRelations();
  // For a user-defined temporary object ("No User Defined temporary
  // Object" otherwise).
  void setTemporaryOrigin(const double p[3]);
  void setTemporaryAxes(const double x[3], const double y[3], const double z[3]);
  bool temporaryIsCopyOf(const std::string& source) const;
  void setTemporarySourceGeometry(const std::string& source);

  // Measures.
  std::set<std::string> usedMeasures() const;
  std::vector<std::string> objectsUsingMeasure(const std::string& measure) const;
  void renameMeasure(const std::string& oldName, const std::string& newName);
  MeasureDefinitions& measureDefinitions() { return definitions_; }

  // Relations: one object (the first of that name), and ten passes over the
  // list.
  void updateObjectRelations(const std::string& name);
  void updateRelations();

  // Builds every active object (see the file comment).  The callback gets
  // the percentage done and returns true to stop.  Failed objects' names
  // (the object name when its parameters were refused, the geometry name
  // when the store made nothing) go to `failed`.  0.
  int apply(bool createLabels, int* created, int* processed, std::set<std::string>* failed,
            const std::function<bool(double)>& progress = nullptr);

 private:
  TemplateGeometry* requireTemporary() const;
  std::vector<std::unique_ptr<TemplateGeometry>> objects_;
  std::unique_ptr<TemplateGeometry> temporary_;
  MeasureDefinitions definitions_;
};

// The program's one scene.
ParametricScene& PS_Scene();

#endif  // KORVEL_APP_SCENE_PARAMETRICSCENE_H
