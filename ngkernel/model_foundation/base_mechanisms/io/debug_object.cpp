#include "ngkernel/model_foundation/base_mechanisms/io/debug_object.h"

#include <cstdlib>
#include <iostream>

namespace NSModelFoundation {

bool DebugObject::call_trace = false;
bool DebugObject::dump_call_stack_on_exception = false;
std::list<std::string> DebugObject::class_filter;
std::list<std::string> DebugObject::template_filter;
std::set<DebugObject::FunctionType> DebugObject::type_filter;
DebugObject::PerfData DebugObject::perf_data;

namespace {
const DebugObject::ObjectCounter g_object_counter;
}

DebugObject::ObjectCounter::ObjectCounter() {
  if (const char* filter = std::getenv("KORVEL_TRACE_CLASS_FILTER")) {
    call_trace = true;
    setClassFilter(filter);
  }
  if (std::getenv("KORVEL_DUMP_STACK_ON_EXCEPTION")) dump_call_stack_on_exception = true;
}

void DebugObject::setClassFilter(const std::string& filter) { class_filter = parseString(filter); }

std::list<std::string> DebugObject::parseString(const std::string& text) {
  std::list<std::string> names;
  if (text.empty()) {
    names.emplace_back();
    return names;
  }
  if (text[0] == '*') return names;
  std::string current;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == '|') {
      names.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) names.push_back(current);
  return names;
}

DebugObject::PerfData::~PerfData() {
  if (dump_on_exit) dump();
}

void DebugObject::PerfData::dump() const { dump(std::cout); }

void DebugObject::PerfData::dump(std::ostream& out) const {
  std::multimap<std::uint32_t, std::string> by_count;
  for (const auto& [name, count] : calls) by_count.emplace(count, name);
  out << "Top 20 called routines" << std::endl;
  out << "Routine" << std::string(40, ' ') << "Calls" << std::endl;
  int printed = 0;
  for (auto it = by_count.rbegin(); it != by_count.rend() && printed < 20; ++it, ++printed)
    out << it->second << std::string(10, ' ') << it->first << std::endl;
}

}  // namespace NSModelFoundation
