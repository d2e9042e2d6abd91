#include "misc/debug_object.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace NS_XMLInputOutput {

namespace {

using Base = NSModelFoundation::DebugObject;

std::vector<const DebugObject*>& callStack() {
  static auto* stack = new std::vector<const DebugObject*>;
  return *stack;
}

bool g_collect_perf_data = false;

std::string cut(const std::string& text, std::size_t n) { return text.substr(0, n); }

bool contains(const std::list<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

DebugObject::DebugObject(const std::string& class_name, const std::string& method,
                         FunctionType type)
    : name_(cut(class_name, 43) + "::" + cut(method, 49)), type_(type) {
  enter();
}

DebugObject::DebugObject(const std::string& class_name, const std::string& templ,
                         const std::string& method, FunctionType type)
    : name_(cut(class_name, 18) + "<" + cut(templ, 38) + ">::" + cut(method, 39)), type_(type) {
  enter();
}

DebugObject::DebugObject(const std::string& text)
    : name_(cut(text, 99)), type_(static_cast<FunctionType>(3)) {
  enter();
}

DebugObject::~DebugObject() {
  std::vector<const DebugObject*>& stack = callStack();
  if (!stack.empty()) stack.pop_back();
  if (call_trace && traced()) std::cout << "  " << name_ << " left" << std::endl;
}

void DebugObject::enter() {
  callStack().push_back(this);
  if (call_trace && traced()) std::cout << "  " << name_ << " entered" << std::endl;
  if (g_collect_perf_data) getPerfData().increment(name_, 1);
}

bool DebugObject::traced() const {
  const std::string class_name = name_.substr(0, name_.find(':'));
  if (!class_filter.empty() && !contains(class_filter, class_name)) return false;
  if (!template_filter.empty() && contains(template_filter, class_name)) return false;
  if (!type_filter.empty() && type_filter.count(type_) == 0) return false;
  return true;
}

void DebugObject::PerfData::increment(const std::string& name, int) { ++perf_data.calls[name]; }

void DebugObject::PerfData::dumpOnExit(bool on) { perf_data.dump_on_exit = on; }

void DebugObject::PerfData::clear() { perf_data.calls.clear(); }

void DebugObject::PerfData::dump() const { perf_data.dump(); }

void DebugObject::PerfData::dump(std::ostream& out) const { perf_data.dump(out); }

void DebugObject::ObjectCounter::increment(const std::string& class_name) { ++counts_[class_name]; }

void DebugObject::ObjectCounter::decrement(const std::string& class_name) { --counts_[class_name]; }

long DebugObject::ObjectCounter::count(const std::string& class_name) const {
  auto it = counts_.find(class_name);
  return it == counts_.end() ? 0 : it->second;
}

DebugObject::PerfData& DebugObject::getPerfData() {
  static PerfData data;
  return data;
}

DebugObject::ObjectCounter& DebugObject::getObjectCounter() {
  static auto* counter = new ObjectCounter;
  return *counter;
}

void DebugObject::enableCallTrace(bool on) { call_trace = on; }

void DebugObject::enableDumpCallStackOnException(bool on) { dump_call_stack_on_exception = on; }

bool DebugObject::dumpCallStackOnException() { return dump_call_stack_on_exception; }

void DebugObject::enableCollectPerfData(bool on) {
  g_collect_perf_data = on;
  getPerfData().dumpOnExit(on);
}

void DebugObject::setTemplFilter(const std::string& filter) {
  // The exclusion filter is parsed as the class filter is.
  std::list<std::string> classes = class_filter;
  setClassFilter(filter);
  template_filter.swap(class_filter);
  class_filter.swap(classes);
}

void DebugObject::setTypeFilter(FunctionType type) { type_filter = {type}; }

void DebugObject::setTypeFilter(const std::set<FunctionType>& types) { type_filter = types; }

void DebugObject::dumpCallStack(std::ostream& stream) {
  stream << "Call stack contents:\n";
  const std::vector<const DebugObject*>& stack = callStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if ((*it)->traced()) stream << "  " << (*it)->name_ << " entered\n";
  stream << "End of call stack reached\n";
}

void DebugObject::resetPerfData() { getPerfData().clear(); }

void DebugObject::dumpPerfData() { getPerfData().dump(); }

}  // namespace NS_XMLInputOutput
