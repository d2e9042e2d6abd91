// The one exception of the kernel object interface: an error code and a
// text.  Its codes share one number space with the kernel's exception
// family (a converted kernel exception carries its error number); the
// layer's own codes are listed in Errorcode.
#ifndef KORVEL_NGKERNEL_INTERFACE_INTERFACE_EXCEPTION_H
#define KORVEL_NGKERNEL_INTERFACE_INTERFACE_EXCEPTION_H

#include <exception>
#include <string>

namespace NSKorvel {
namespace NSInterface {

class InterfaceException : public std::exception {
 public:
  enum Errorcode : int {
    // A facade flagged undestroyable was copied or assigned.
    UNCREATEABLE_OBJECT = 20003,
  };

  InterfaceException(Errorcode code, const std::string& add_info)
      : code_(code), add_info_(add_info) {}
  InterfaceException(const InterfaceException&) = default;
  ~InterfaceException() override = default;

  Errorcode getErrorCode() const { return code_; }
  const std::string& getAddInfo() const { return add_info_; }
  const char* what() const noexcept override { return add_info_.c_str(); }

 private:
  Errorcode code_;
  std::string add_info_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_INTERFACE_EXCEPTION_H
