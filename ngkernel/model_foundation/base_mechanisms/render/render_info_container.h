// Every kernel object that offers drawable elements is a render information
// container: it owns its render information records and a list of material
// names to which render ids refer by index.  Mixed into its users (the inner
// model, attached objects, point containers, the skin) by inheritance.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_INFO_CONTAINER_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_INFO_CONTAINER_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/render/render_info.h"

namespace NSModelFoundation {

class RenderInfoContainer {
 public:
  RenderInfoContainer() = default;
  RenderInfoContainer(const RenderInfoContainer&) = delete;
  RenderInfoContainer& operator=(const RenderInfoContainer&) = delete;
  // Deletes the render information it still holds.
  virtual ~RenderInfoContainer();

  int numMaterials() const { return static_cast<int>(material_names_.size()); }
  // The first index of the name (exact comparison), or -1.
  int getMaterialIndex(const std::string& name) const;
  // The name at the index, or a shared empty string outside the list.
  const std::string& getMaterialName(int index) const;

  // The first render information of the container that is a RenderInfo<T>,
  // or null.
  template <class T>
  RenderInfo<T>* findRenderInfo() const {
    for (AbstractRenderInfo* info : render_infos_) {
      if (auto* typed = dynamic_cast<RenderInfo<T>*>(info)) return typed;
    }
    return nullptr;
  }

  const std::vector<AbstractRenderInfo*>& getRenderInfos() const { return render_infos_; }

 protected:
  // Appends the render information; the container owns it.
  void addRenderInfo(AbstractRenderInfo& info) { render_infos_.push_back(&info); }
  // Takes the first occurrence out without deleting it.
  void removeRenderInfo(AbstractRenderInfo& info);
  // Grows the list with empty names up to the index and sets the name.
  void setMaterialName(int index, const std::string& name);
  // Appends a render id to a render information (which then owns it).
  template <class T>
  void addRenderId(RenderInfo<T>& info, RenderId<T>* id) {
    info.push_back(id);
  }

 private:
  std::vector<AbstractRenderInfo*> render_infos_;
  std::vector<std::string> material_names_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_INFO_CONTAINER_H
