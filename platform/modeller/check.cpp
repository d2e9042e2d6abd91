/*
 * Checks one entity by walking its links downwards, from a face to its loops, from a loop to its
 * coedges and from a coedge to its edge. Findings gather as text in a Checker and are printed only
 * after the walk, followed by their count. The options are plain globals, so a check level stays
 * in force for later calls until it is set again. Below level 30 links and missing data are looked
 * at; from 30 on, points are also compared with B-spline curves, to within SPAresabs.
 */
#include "platform/modeller/check.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/modeller/queries.h"

namespace {

int g_checkLevel = 20;
std::string g_igesDbtFile;

double Distance(const SPAposition& a, const SPAposition& b) {
  return std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()) +
                   (a.z() - b.z()) * (a.z() - b.z()));
}

class Checker {
 public:
  // Reads the type name at once, so the entity must not be null; api_check_entity tests that
  // first.
  explicit Checker(const ENTITY* e) : kind_(e->type_name()) {}
  void Problem(const std::string& text) { problems_.push_back(text); }
  void Write(FILE* out) const {
    for (const std::string& p : problems_) std::fprintf(out, "%s: %s\n", kind_.c_str(), p.c_str());
    std::fprintf(out, "%zu problem(s) found in %s\n", problems_.size(), kind_.c_str());
  }

  // A coedge walk calls this for each coedge, so an edge used twice in one face has its findings
  // listed twice.
  void Edge(const EDGE* e) {
    if (e->start() == nullptr || e->end() == nullptr) Problem("edge without vertex");
    if (e->geometry() == nullptr) Problem("edge without curve");
    if (g_checkLevel < 30 || e->start() == nullptr || e->end() == nullptr) return;
    // The position test covers INTCURVE geometry; edges on other curves pass with just the link
    // checks above.
    const auto* c = dynamic_cast<const INTCURVE*>(e->geometry());
    if (c == nullptr || c->def() == nullptr) return;
    // The parameters follow the curve while the vertices follow the edge, so a reversed edge pairs
    // its end vertex with start_param.
    const VERTEX* ends[2] = {e->sense() ? e->end() : e->start(),
                             e->sense() ? e->start() : e->end()};
    const double params[2] = {e->start_param(), e->end_param()};
    for (int i = 0; i < 2; ++i) {
      const APOINT* p = ends[i]->geometry();
      if (p == nullptr)
        Problem("vertex without point");
      else if (Distance(p->coords(), bs3_curve_eval(c->def(), params[i])) > SPAresabs)
        Problem(i == 0 ? "start vertex off the curve" : "end vertex off the curve");
    }
  }

  void Coedge(const COEDGE* c) {
    if (c->next() != nullptr && c->next()->previous() != c) Problem("successor does not lead back");
    if (c->previous() != nullptr && c->previous()->next() != c)
      Problem("predecessor does not lead on");
    if (c->edge() != nullptr && c->edge()->coedge() == nullptr) Problem("edge does not know it");
    if (c->edge() != nullptr) Edge(c->edge());
    const PCURVE* pc = c->geometry();
    if (pc != nullptr && pc->def() == nullptr) Problem("parameter-space curve without data");
    if (g_checkLevel < 30 || pc == nullptr || pc->def() == nullptr || c->edge() == nullptr ||
        c->start() == nullptr || c->start()->geometry() == nullptr)
      return;
    // The edge starts where the parameter-space curve does on its surface.
    const auto* ic = dynamic_cast<const INTCURVE*>(c->edge()->geometry());
    if (ic == nullptr || ic->def() == nullptr) return;
    const double t = c->edge()->sense() ? c->edge()->end_param() : c->edge()->start_param();
    if (Distance(c->start()->geometry()->coords(), bs3_curve_eval(ic->def(), t)) > SPAresabs)
      Problem("coedge start off its edge");
  }

  // The set of visited coedges stops the walk at the first repeat, even when the links circle
  // without coming back to the first coedge.
  void Ring(const COEDGE* first) {
    std::unordered_set<const COEDGE*> seen;
    const COEDGE* c = first;
    for (; c != nullptr && seen.insert(c).second; c = c->next()) {
      Coedge(c);
      if (c->next() != nullptr && c->end() != nullptr && c->next()->start() != nullptr &&
          c->end() != c->next()->start())
        Problem("ring not closed on shared vertices");
    }
    // The walk ends on null only when a next link is missing. A null first coedge is left out
    // because Loop has already reported it.
    if (c == nullptr && first != nullptr) Problem("open ring");
  }

  void Loop(const LOOP* l, const FACE* owner) {
    if (owner != nullptr && l->face() != owner) Problem("loop does not know its face");
    if (l->start() == nullptr) Problem("loop without coedge");
    Ring(l->start());
  }

  void Face(const FACE* f) {
    if (f->geometry() == nullptr) Problem("face without surface");
    std::unordered_set<const LOOP*> loops;
    // The set of visited loops keeps a list that links back on itself from running forever.
    for (const LOOP* l = f->loop(); l != nullptr && loops.insert(l).second; l = l->next())
      Loop(l, f);
    if (f->loop() == nullptr) Problem("face without loop");
  }

 private:
  std::string kind_;
  std::vector<std::string> problems_;
};

}  // namespace

outcome api_set_int_option(const char* name, int value) {
  if (name == nullptr || std::strcmp(name, "check_level") != 0 || value < 10 || value > 70)
    return outcome(API_FAILED);
  g_checkLevel = value;
  return outcome();
}

int get_int_option(const char* name) {
  return name != nullptr && std::strcmp(name, "check_level") == 0 ? g_checkLevel : 0;
}

outcome api_set_str_option(const char* name, const char* value) {
  if (name == nullptr || value == nullptr || std::strcmp(name, "iges_dbt_file") != 0)
    return outcome(API_FAILED);
  g_igesDbtFile = value;
  return outcome();
}

const char* get_str_option(const char* name) {
  // The pointer refers to the stored string, so the next successful api_set_str_option call can
  // invalidate it; copy the text to keep it.
  return name != nullptr && std::strcmp(name, "iges_dbt_file") == 0 ? g_igesDbtFile.c_str()
                                                                    : nullptr;
}

outcome api_check_entity(const ENTITY* entity, FILE* out) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  Checker check(entity);
  if (const auto* f = dynamic_cast<const FACE*>(entity)) {
    check.Face(f);
  } else if (const auto* l = dynamic_cast<const LOOP*>(entity)) {
    // With no owner given, the test of the loop's link to its face is skipped.
    check.Loop(l, nullptr);
  } else if (const auto* c = dynamic_cast<const COEDGE*>(entity)) {
    check.Coedge(c);
  } else if (const auto* e = dynamic_cast<const EDGE*>(entity)) {
    check.Edge(e);
  } else if (const auto* s = dynamic_cast<const SPLINE*>(entity)) {
    if (s->def() == nullptr) check.Problem("surface without data");
  } else if (const auto* ic = dynamic_cast<const INTCURVE*>(entity)) {
    if (ic->def() == nullptr) check.Problem("curve without data");
  }
  // Kinds without a branch above get just the count line, with zero problems. Findings do not
  // change the outcome, which reports only that the check ran.
  check.Write(out);
  return outcome();
}
