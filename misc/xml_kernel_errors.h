// Internal: runs a call into the kernel's model-file classes and turns every
// exception that leaves it into an XMLInputOutputException of the same
// meaning (kernel 33 -> 1 missing attribute, 14 -> 2 missing node, 2 and 10
// -> 12 file does not open, 8 -> 14 parse error, 22 -> 24 no storage form fits,
// 6 -> 13 no version or data node, 24 -> 17 write error, anything else 0;
// out of memory 6).  The kernel's additional text (else its message) becomes
// the additional information.
#ifndef KORVEL_MISC_XML_KERNEL_ERRORS_H
#define KORVEL_MISC_XML_KERNEL_ERRORS_H

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <exception>
#include <new>
#include <string>

#include "misc/xml_input_output_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NS_XMLInputOutput {
namespace xml_detail {

int codeOfKernelError(long kernel_error);

template <class Call>
auto callKernel(const char* file, int line, Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const XMLInputOutputException&) {
    throw;
  } catch (const NSModelFoundation::ModelBaseException& e) {
    throw XMLInputOutputException(file, line, codeOfKernelError(e.getErrorNum()),
                                  e.getAddInfo().empty() ? std::string(e.what()) : e.getAddInfo());
  } catch (const NSModelFoundation::BaseException& e) {
    throw XMLInputOutputException(file, line, codeOfKernelError(e.getErrorNum()), e.what());
  } catch (const std::bad_alloc&) {
    throw XMLInputOutputException(file, line, 6, "");
  } catch (const xercesc::DOMException&) {
    throw XMLInputOutputException(file, line, 0, "DOM error");
  } catch (const xercesc::XMLException&) {
    throw XMLInputOutputException(file, line, 0, "XML error");
  } catch (const std::exception& e) {
    throw XMLInputOutputException(file, line, 0, e.what());
  }
}

}  // namespace xml_detail
}  // namespace NS_XMLInputOutput

#define KORVEL_XML_CALL(expression) \
  ::NS_XMLInputOutput::xml_detail::callKernel(__FILE__, __LINE__, [&]() { return expression; })

#endif  // KORVEL_MISC_XML_KERNEL_ERRORS_H
