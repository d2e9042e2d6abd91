#include "ngkernel/interface/interface_exception.h"

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSKorvel {
namespace NSInterface {

InterfaceException::InterfaceException(Errorcode code, const std::string& add_info)
    : code_(code), add_info_(add_info) {}

InterfaceException::InterfaceException(const NSModelFoundation::BaseException& kernel_exception)
    : code_(static_cast<Errorcode>(kernel_exception.getErrorNum())),
      add_info_("File: " + kernel_exception.getFile() +
                ", Line: " + std::to_string(kernel_exception.getLine()) + kernel_exception.what()),
      kernel_info_(kernel_exception.getAdditionalText()) {}

InterfaceException::~InterfaceException() = default;

}  // namespace NSInterface
}  // namespace NSKorvel
