// Registers a storable class while the library loads:
//   static const RegisterStorable reg("Name", &Name::create, typeid(Name));
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_REGISTER_STORABLE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_REGISTER_STORABLE_H

#include <string>
#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSModelFoundation {

class RegisterStorable {
 public:
  RegisterStorable(const std::string& class_name, SaveRestoreRegistry::CreateFunction create,
                   const std::type_info& type) {
    SaveRestoreRegistry::getInstance().registerClass(class_name, create, type);
  }
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_REGISTER_STORABLE_H
