// The static part of call tracing: the switches read from the environment
// (KORVEL_TRACE_CLASS_FILTER, KORVEL_DUMP_STACK_ON_EXCEPTION) while the
// library loads, the class filter, and the call statistics with their
// "Top 20 called routines" printout.  The kernel only keeps them; trace
// objects that fill them belong to the XML library above it.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_DEBUG_OBJECT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_DEBUG_OBJECT_H

#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace NSModelFoundation {

class DebugObject {
 public:
  enum FunctionType { kConstructor, kDestructor, kMethod, kStaticMethod, kFunction };

  // Call statistics: calls per routine name.
  class PerfData {
   public:
    ~PerfData();
    // Prints the 20 most called routines, highest counts first, on `out`
    // (standard output by default).
    void dump(std::ostream& out) const;
    void dump() const;
    bool dump_on_exit = false;
    std::map<std::string, std::uint32_t> calls;
  };

  // Reads the environment while the library loads.
  class ObjectCounter {
   public:
    ObjectCounter();
  };

  // Replaces the class filter by the names of `filter` ("A | B"; "*" means
  // no restriction, an empty text one empty name).
  static void setClassFilter(const std::string& filter);

  static bool call_trace;
  static bool dump_call_stack_on_exception;
  static std::list<std::string> class_filter;
  static std::list<std::string> template_filter;
  static std::set<FunctionType> type_filter;
  static PerfData perf_data;

 private:
  static std::list<std::string> parseString(const std::string& text);
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_DEBUG_OBJECT_H
