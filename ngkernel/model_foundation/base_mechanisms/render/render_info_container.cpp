#include "ngkernel/model_foundation/base_mechanisms/render/render_info_container.h"

#include <algorithm>

namespace NSModelFoundation {

RenderInfoContainer::~RenderInfoContainer() {
  while (!render_infos_.empty()) {
    AbstractRenderInfo* first = render_infos_.front();
    render_infos_.erase(render_infos_.begin());
    delete first;
  }
}

int RenderInfoContainer::getMaterialIndex(const std::string& name) const {
  auto it = std::find(material_names_.begin(), material_names_.end(), name);
  return it == material_names_.end() ? -1 : static_cast<int>(it - material_names_.begin());
}

const std::string& RenderInfoContainer::getMaterialName(int index) const {
  static const std::string* const empty = new std::string;
  if (index < 0 || index >= numMaterials()) return *empty;
  return material_names_[index];
}

void RenderInfoContainer::removeRenderInfo(AbstractRenderInfo& info) {
  auto it = std::find(render_infos_.begin(), render_infos_.end(), &info);
  if (it != render_infos_.end()) render_infos_.erase(it);
}

void RenderInfoContainer::setMaterialName(int index, const std::string& name) {
  if (static_cast<int>(material_names_.size()) < index + 1) material_names_.resize(index + 1);
  material_names_[index] = name;
}

}  // namespace NSModelFoundation
