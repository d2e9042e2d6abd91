#include "geom/check_entities.h"

#include <map>

#include "geom/entity_tm.h"
#include "geom/id.h"
#include "platform/modeller/kinds.h"

namespace {

const char kOk[] = "OK";

// Every walk ends after as many steps as the restored list could hold
// links; a ring that never closes is cut off there.
const long kWalkLimit = 10000000;

std::string CheckEdge(const EDGE* e) {
  if (e->geometry() == nullptr) return "*** edge without a geometry! ***";
  if (e->start() == nullptr) return "*** edge without a start vertex! ***";
  if (e->start()->geometry() == nullptr) return "*** vertex without a geometry! ***";
  if (e->end() == nullptr) return "*** edge without a end vertex! ***";
  if (e->end()->geometry() == nullptr) return "*** vertex without a geometry! ***";
  return kOk;
}

std::string CheckCoedge(const COEDGE* c, bool geometry) {
  if (!geometry) return kOk;
  if (c->geometry() == nullptr) return "*** coedge without a geometry! ***";
  if (c->edge() == nullptr) return "*** coedge without a edge! ***";
  return CheckEdge(c->edge());
}

std::string CheckLoop(const LOOP* l, bool geometry) {
  const COEDGE* first = l->start();
  if (first == nullptr) return "*** loop without a coedge! ***";
  long steps = 0;
  for (const COEDGE* c = first; c != nullptr && steps < kWalkLimit; ++steps) {
    const std::string m = CheckCoedge(c, geometry);
    if (m != kOk) return m;
    c = c->next();
    if (c == first) break;
  }
  return kOk;
}

std::string CheckWire(const WIRE* w) {
  const COEDGE* first = w->coedge();
  if (first == nullptr) return "*** wire list without a coedge! ***";
  long steps = 0;
  for (const COEDGE* c = first; c != nullptr && steps < kWalkLimit; ++steps) {
    if (c->next() == c) return "*** infinite loop in wire! ***";
    c = c->next();
    if (c == first) break;
  }
  return kOk;
}

std::string CheckFace(const FACE* f) {
  const SURFACE* s = f->geometry();
  if (s == nullptr) return "*** face without a geometry! ***";
  if (!is_kind<SPLINE>(s))
    return std::string("*** geometry of face has wrong type (") + s->type_name() + ") ***";
  const LOOP* first = f->loop();
  if (first == nullptr) return "*** face without a loop! ***";
  long steps = 0;
  for (const LOOP* l = first; l != nullptr && steps < kWalkLimit; ++steps) {
    const std::string m = CheckLoop(l, true);
    if (m != kOk) return m;
    l = l->next();
    if (l == first) break;
  }
  return kOk;
}

std::string CheckBody(const BODY* b) {
  if (b->lump() == nullptr) return "*** body without a lump! ***";
  const SHELL* s = b->lump()->shell();
  if (s == nullptr) return "*** body without a shell! ***";
  if (s->wire() != nullptr) return CheckWire(s->wire());
  if (s->face() != nullptr) return CheckFace(s->face());
  return "*** body without a face or wire! ***";
}

void PrintTable(FILE* out, const std::map<std::string, long>& table) {
  for (const auto& entry : table)
    std::fprintf(out, "%-12s%6ld\n", (entry.first + ":").c_str(), entry.second);
}

void PrintRule(FILE* out) { std::fprintf(out, "%s\n", std::string(69, '=').c_str()); }

}  // namespace

std::string CheckEntity(const ENTITY* e) {
  if (const auto* b = dynamic_cast<const BODY*>(e)) return CheckBody(b);
  if (const auto* w = dynamic_cast<const WIRE*>(e)) return CheckWire(w);
  if (const auto* f = dynamic_cast<const FACE*>(e)) return CheckFace(f);
  if (const auto* d = dynamic_cast<const EDGE*>(e)) return CheckEdge(d);
  if (const auto* l = dynamic_cast<const LOOP*>(e)) return CheckLoop(l, false);
  if (const auto* c = dynamic_cast<const COEDGE*>(e)) return CheckCoedge(c, false);
  return "nothing to check";
}

std::list<tBadEntityDescription> CheckEntities(ENTITY_LIST& list, bool remove, FILE* stream,
                                               int print_level, const std::string& title) {
  std::list<tBadEntityDescription> bad;
  if (stream != nullptr && print_level != 1 && print_level != 2) {
    std::fprintf(stream, "*** Error in CheckEntities: invalid printLevel (%d)\n", print_level);
    return bad;
  }
  if (stream != nullptr) {
    PrintRule(stream);
    if (title.empty())
      std::fprintf(stream, "=                    checking entity-list %26s=\n", "");
    else
      std::fprintf(stream, "=                    checking entity-list %-26s=\n",
                   ("(" + title + ")").c_str());
    PrintRule(stream);
    std::fprintf(stream, "\n");
  }
  const int width = static_cast<int>(std::to_string(list.count()).size());
  std::map<std::string, long> all, badTypes;
  EntityListIter it(list);
  int number = 0;
  for (ENTITY* e = it.first(); e != nullptr; e = it.next()) {
    ++number;
    std::string name;
    if (!EntityName(e, name) || name.empty()) name = "[unknown name]";
    const auto* layer = FindNamedAttrib<ATTRIB_GEN_INTEGER>(e, "Layer");
    const int layer_number = layer != nullptr ? static_cast<int>(layer->value()) : 0;
    const std::string type = e->type_name();
    ++all[type];
    const std::string message = CheckEntity(e);
    if (stream != nullptr && print_level == 2)
      std::fprintf(stream, "%*d. %-20s (%-14slayer %3d) - %s\n", width, number,
                   ("\"" + name + "\" ").c_str(), (type + ",").c_str(), layer_number,
                   message.c_str());
    if (message != kOk && message != "nothing to check") {
      ++badTypes[type];
      bad.push_back(tBadEntityDescription{name, type, layer_number, message});
      if (remove) list.remove(e);
    }
  }
  if (stream != nullptr) {
    std::fprintf(stream, "\nentity list totally contains %d entities: \n", list.count());
    PrintTable(stream, all);
    std::fprintf(stream, "\ntherefrom %zu bad entities: \n", bad.size());
    PrintTable(stream, badTypes);
    std::fprintf(stream, "\n");
    PrintRule(stream);
    if (title.empty())
      std::fprintf(stream, "=                    checking entity-list done %21s=\n", "");
    else
      std::fprintf(stream, "=                    checking entity-list done %-21s=\n",
                   ("(" + title + ")").c_str());
    PrintRule(stream);
    std::fprintf(stream, "\n");
  }
  return bad;
}
