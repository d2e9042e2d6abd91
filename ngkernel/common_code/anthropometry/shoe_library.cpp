#include "ngkernel/common_code/anthropometry/shoe_library.h"

#include <algorithm>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"

namespace NSKorvel {

using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;

namespace {

const NSModelFoundation::RegisterStorable kRegisterShoeLibrary("ShoeLibrary", &ShoeLibrary::create,
                                                               typeid(ShoeLibrary));

// The files of one side: always the definition file, the others when set.
void saveSide(const OModelNode& model, const char* element, const std::string& file,
              const std::string& geometry, const std::string& nice) {
  OModelNode side = model.createChild(element, OModelNode::Member);
  side.setAttribute("filename", file);
  if (!geometry.empty()) side.setAttribute("geomfilename", geometry);
  if (!nice.empty()) side.setAttribute("nicegeomfilename", nice);
}

}  // namespace

ShoeLibrary::ShoeLibrary() : Storable("", "") {}

ShoeLibrary::ShoeLibrary(const IModelNode& /*node*/, const std::string& /*prefix*/)
    : Storable("", "") {}

ShoeLibrary::~ShoeLibrary() = default;

NSModelFoundation::Storable* ShoeLibrary::create(const IModelNode& node,
                                                 const std::string& prefix) {
  return new ShoeLibrary(node, prefix);
}

bool ShoeLibrary::sameGenders(const std::vector<std::string>& a,
                              const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (const std::string& gender : a) {
    if (std::find(b.begin(), b.end(), gender) == b.end()) return false;
  }
  return true;
}

std::string ShoeLibrary::getStringAttribute(const IModelNode& node, const std::string& name) {
  return node.attributeExists(name) ? node.getStringAttribute(name) : std::string();
}

void ShoeLibrary::loadGenders(const IModelNode& node, TShoeModel& model) {
  model.genders.clear();
  for (const IModelNode& gender : node.getMemberNodes("Gender")) {
    model.genders.push_back(getStringAttribute(gender, "name"));
  }
}

void ShoeLibrary::loadShoeModelinfo(const IModelNode& node, TShoeModel& model) {
  model.name = getStringAttribute(node, "name");
  loadGenders(node, model);
  model.directory = getStringAttribute(node, "directory");
  for (const IModelNode& child : node.getMemberNodes()) {
    const std::string name = child.getNodeName();
    if (name == "LeftShoe") {
      model.leftFileName = getStringAttribute(child, "filename");
      model.leftGeomFileName = getStringAttribute(child, "geomfilename");
      model.leftNiceGeomFileName = getStringAttribute(child, "nicegeomfilename");
    } else if (name == "RightShoe") {
      model.rightFileName = getStringAttribute(child, "filename");
      model.rightGeomFileName = getStringAttribute(child, "geomfilename");
      model.rightNiceGeomFileName = getStringAttribute(child, "nicegeomfilename");
    } else if (name == "GenderList") {
      loadGenders(child, model);
    } else if (name == "IconFile") {
      model.iconFile = getStringAttribute(child, "filename");
    }
  }
}

void ShoeLibrary::load(const std::string& file_name) {
  file_name_ = file_name;
  models_.clear();
  try {
    ModelFile file(file_name);
    for (const IModelNode& child : file.getTopNode().getMemberNodes("ShoeModel")) {
      TShoeModel model;
      loadShoeModelinfo(child, model);
      models_.push_back(model);
    }
  } catch (const NSModelFoundation::BaseException&) {
    throw KorvelException("ShoeLibrary", __LINE__, 53, file_name);
  }
}

void ShoeLibrary::save(const std::string& file_name) {
  // The library takes a new name only once the file under it is written.
  const std::string target = file_name.empty() ? file_name_ : file_name;
  ModelFile(target).save(*this, ModelFile::Automatic);
  file_name_ = target;
}

void ShoeLibrary::merge(const std::string& file_name) {
  ShoeLibrary other;
  other.load(file_name);
  for (const TShoeModel& model : other.models_) setShoeModel(model);
}

void ShoeLibrary::setShoeModel(const TShoeModel& model) {
  for (TShoeModel& own : models_) {
    if (own.name == model.name && sameGenders(own.genders, model.genders)) {
      own = model;
      return;
    }
  }
  models_.push_back(model);
}

void ShoeLibrary::removeShoeModel(const std::string& name,
                                  const std::vector<std::string>& genders) {
  for (auto it = models_.begin(); it != models_.end(); ++it) {
    if (it->name == name && sameGenders(it->genders, genders)) {
      models_.erase(it);
      return;
    }
  }
}

std::vector<ShoeLibrary::TShoeModel> ShoeLibrary::getShoeModelsForGender(
    const std::string& gender) const {
  std::vector<TShoeModel> result;
  for (const TShoeModel& model : models_) {
    if (std::find(model.genders.begin(), model.genders.end(), gender) != model.genders.end()) {
      result.push_back(model);
    }
  }
  return result;
}

std::vector<std::string> ShoeLibrary::getShoeModelNamesForGender(const std::string& gender) const {
  std::vector<std::string> names;
  for (const TShoeModel& model : getShoeModelsForGender(gender)) names.push_back(model.name);
  return names;
}

void ShoeLibrary::attachShoesToManikin(KorvelManikin& manikin,
                                       const std::string& model_name) const {
  manikin.attachShoes(model_name, true, this);
}

void ShoeLibrary::save(OModelNode& node, OModelNode::SaveType type, bool /*qualified*/) const {
  OModelNode library = node.createChild("ShoeLibrary", type);
  for (const TShoeModel& model : models_) {
    OModelNode entry = library.createChild("ShoeModel", OModelNode::Member);
    entry.setAttribute("name", model.name);
    if (!model.directory.empty()) entry.setAttribute("directory", model.directory);
    OModelNode genders = entry.createChild("GenderList", OModelNode::Member);
    for (const std::string& gender : model.genders) {
      genders.createChild("Gender", OModelNode::Member).setAttribute("name", gender);
    }
    saveSide(entry, "LeftShoe", model.leftFileName, model.leftGeomFileName,
             model.leftNiceGeomFileName);
    saveSide(entry, "RightShoe", model.rightFileName, model.rightGeomFileName,
             model.rightNiceGeomFileName);
    if (!model.iconFile.empty()) {
      entry.createChild("IconFile", OModelNode::Member).setAttribute("filename", model.iconFile);
    }
  }
}

void ShoeLibrary::restore(const IModelNode& /*node*/) {}

}  // namespace NSKorvel
