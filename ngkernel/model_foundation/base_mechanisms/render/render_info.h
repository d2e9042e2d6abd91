// The render information of one primitive type T: an owned list of render
// ids of that type, in the order they were appended.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_INFO_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_INFO_H

#include <iostream>
#include <typeinfo>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/render/abstract_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/abstract_render_info.h"

namespace NSModelFoundation {

template <class T>
class RenderInfo : public AbstractRenderInfo {
 public:
  RenderInfo() = default;
  RenderInfo(const RenderInfo&) = delete;
  RenderInfo& operator=(const RenderInfo&) = delete;
  // Deletes every render id.
  ~RenderInfo() override {
    for (RenderId<T>* id : ids_) delete id;
    ids_.clear();
  }

  const std::type_info& getType() const override { return typeid(T); }
  // Copying is not provided: writes the kernel's not-implemented notice and
  // returns null.
  AbstractRenderInfo* clone() const override {
    std::cout << "Method "
              << "RenderInfo<T>"
              << "::"
              << "clone"
              << " not yet implemented in file "
              << "render_info.h"
              << ", line " << __LINE__ << std::endl;
    return nullptr;
  }

  // Appends a render id; the render information owns it.
  void push_back(RenderId<T>* id) { ids_.push_back(id); }
  const std::vector<RenderId<T>*>& getRenderIds() const { return ids_; }

 private:
  std::vector<RenderId<T>*> ids_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_INFO_H
