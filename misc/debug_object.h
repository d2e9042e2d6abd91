// Call tracing: a DebugObject made at the start of a function stands on the
// process-wide call stack until the function is left.  Depending on the
// switches, making and destroying it writes "  <name> entered" / "  <name>
// left" to standard output and counts the call for the table of the most
// called routines; exception handlers print the stack of active functions.
//
// The switches, the class filter and the call statistics are the kernel's
// (one state per process, read from KORVEL_TRACE_CLASS_FILTER and
// KORVEL_DUMP_STACK_ON_EXCEPTION while the kernel loads); this class adds
// the objects, the call stack, the exclusion and type filters and the dumps.
// Objects must be destroyed in the reverse order of their making (function
// scope).  Single-threaded.
#ifndef KORVEL_MISC_DEBUG_OBJECT_H
#define KORVEL_MISC_DEBUG_OBJECT_H

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/debug_object.h"

namespace NS_XMLInputOutput {

class DebugObject : public NSModelFoundation::DebugObject {
 public:
  // Name: class (cut to 43 characters) "::" method (cut to 49).
  DebugObject(const std::string& class_name, const std::string& method, FunctionType type);
  // Name: class (18) "<" template (38) ">::" method (39).
  DebugObject(const std::string& class_name, const std::string& templ, const std::string& method,
              FunctionType type);
  // Name: the text (99 characters); type 3.
  explicit DebugObject(const std::string& text);
  ~DebugObject();
  DebugObject(const DebugObject&) = delete;
  DebugObject& operator=(const DebugObject&) = delete;

  const std::string& getName() const { return name_; }
  FunctionType getType() const { return type_; }

  // The calls per routine name and the flag that prints their table when
  // the process ends (the kernel's statistics).
  class PerfData {
   public:
    // Adds one call of name.
    void increment(const std::string& name, int);
    void dumpOnExit(bool on);
    void clear();
    void dump() const;
    void dump(std::ostream& out) const;
  };
  // A signed count of live objects per class name.
  class ObjectCounter {
   public:
    void increment(const std::string& class_name);
    void decrement(const std::string& class_name);
    long count(const std::string& class_name) const;

   private:
    std::map<std::string, long> counts_;
  };
  static PerfData& getPerfData();
  static ObjectCounter& getObjectCounter();

  static void enableCallTrace(bool on);
  static void enableDumpCallStackOnException(bool on);
  static bool dumpCallStackOnException();
  // Counting of calls, and the printing of their table at process end.
  static void enableCollectPerfData(bool on);
  // Names parsed as for the class filter ("A | B"; "*": none; "": one
  // empty name); classes of the exclusion filter are never traced.
  static void setTemplFilter(const std::string& filter);
  static void setTypeFilter(FunctionType type);
  static void setTypeFilter(const std::set<FunctionType>& types);
  // "Call stack contents:", the entry line of every traced object from the
  // innermost to the outermost, "End of call stack reached".
  static void dumpCallStack(std::ostream& stream);
  static void resetPerfData();
  static void dumpPerfData();

 private:
  void enter();
  bool traced() const;

  std::string name_;
  FunctionType type_;
};

}  // namespace NS_XMLInputOutput

#endif  // KORVEL_MISC_DEBUG_OBJECT_H
