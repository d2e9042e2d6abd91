#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSModelFoundation {

template class Attribute<int>;
template class Attribute<bool>;
template class Attribute<double>;
template class Attribute<std::string>;

namespace {

const RegisterStorable kRegisterInt(IntAttr::getClassName(), &IntAttr::create, typeid(IntAttr));
const RegisterStorable kRegisterBool(BoolAttr::getClassName(), &BoolAttr::create, typeid(BoolAttr));
const RegisterStorable kRegisterDouble(DoubleAttr::getClassName(), &DoubleAttr::create,
                                       typeid(DoubleAttr));
const RegisterStorable kRegisterString(StringAttr::getClassName(), &StringAttr::create,
                                       typeid(StringAttr));

}  // namespace

}  // namespace NSModelFoundation
