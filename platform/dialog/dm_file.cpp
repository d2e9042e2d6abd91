// The dialog file: an XML document read with Xerces-C (SAX2) into a pending
// tree, checked whole, and only then turned into dialog objects.  A file with
// any fault is refused with the file name and line of the first fault and
// leaves the dialog manager as it was.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "platform/dialog/dm_internal.h"

namespace korvel_dm {
namespace {

namespace xc = XERCES_CPP_NAMESPACE;

// Deepest nesting of objects a dialog file may have.
constexpr int kMaxDepth = 64;

// Most dialog files a dialog may include, directly or through each other.
constexpr int kMaxIncludes = 64;

struct LoadError {
  LoadError(std::size_t l, std::string m, std::string f = std::string())
      : line(l), message(std::move(m)), file(std::move(f)) {}
  std::size_t line;
  std::string message;
  std::string file;  // empty: the file being loaded
};

std::string Utf8(const XMLCh* s) {
  if (!s) return std::string();
  xc::TranscodeToStr t(s, "UTF-8");
  return std::string(reinterpret_cast<const char*>(t.str()), t.length());
}

// One UTF-8 transcoder for a whole document: making one per string is most
// of a large dialog's reading time.
std::unique_ptr<xc::XMLTranscoder> MakeUtf8Transcoder() {
  xc::XMLTransService::Codes code = xc::XMLTransService::Ok;
  std::unique_ptr<xc::XMLTranscoder> t(xc::XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
      xc::XMLRecognizer::UTF_8, code, 16 * 1024));
  if (!t || code != xc::XMLTransService::Ok) throw LoadError{0, "no UTF-8 transcoder"};
  return t;
}

// One element of the file as read.
struct Node {
  std::string tag;
  std::size_t line = 0;
  std::string file;  // the included file it comes from; empty: the loaded one
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string text;
  std::vector<std::unique_ptr<Node>> children;

  const std::string* Attr(const std::string& name) const {
    for (const auto& a : attrs)
      if (a.first == name) return &a.second;
    return nullptr;
  }
};

class Handler : public xc::DefaultHandler {
 public:
  explicit Handler(std::string file = std::string())
      : file_(std::move(file)), utf8_(MakeUtf8Transcoder()) {}
  std::unique_ptr<Node> root;

  void setDocumentLocator(const xc::Locator* const locator) override { locator_ = locator; }

  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                    const xc::Attributes& attrs) override {
    if (stack_.size() > kMaxDepth) throw LoadError{Line(), "elements nested too deeply", file_};
    auto n = std::make_unique<Node>();
    n->tag = Text(qname);
    n->line = Line();
    n->file = file_;
    for (XMLSize_t k = 0; k < attrs.getLength(); ++k)
      n->attrs.emplace_back(Text(attrs.getQName(k)), Text(attrs.getValue(k)));
    Node* raw = n.get();
    if (stack_.empty()) {
      root = std::move(n);
    } else {
      stack_.back()->children.push_back(std::move(n));
    }
    stack_.push_back(raw);
  }
  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    stack_.pop_back();
  }
  void characters(const XMLCh* const chars, const XMLSize_t length) override {
    if (stack_.empty()) return;
    xc::TranscodeToStr t(chars, length, utf8_.get());
    stack_.back()->text.append(reinterpret_cast<const char*>(t.str()), t.length());
  }
  void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    throw LoadError{Line(), "a document type declaration is not allowed", file_};
  }
  void fatalError(const xc::SAXParseException& e) override {
    throw LoadError{static_cast<std::size_t>(e.getLineNumber()), Utf8(e.getMessage()), file_};
  }
  void error(const xc::SAXParseException& e) override { fatalError(e); }

 private:
  std::size_t Line() const {
    return locator_ ? static_cast<std::size_t>(locator_->getLineNumber()) : 0;
  }
  std::string Text(const XMLCh* s) const {
    if (!s) return std::string();
    xc::TranscodeToStr t(s, utf8_.get());
    return std::string(reinterpret_cast<const char*>(t.str()), t.length());
  }
  std::string file_;
  std::unique_ptr<xc::XMLTranscoder> utf8_;
  const xc::Locator* locator_ = nullptr;
  std::vector<Node*> stack_;
};

// Parses one dialog document held in memory; throws LoadError.
std::unique_ptr<Node> Parse(const char* text, std::size_t length, const std::string& file) {
  Handler handler(file);
  std::unique_ptr<xc::SAX2XMLReader> reader(xc::XMLReaderFactory::createXMLReader());
  reader->setFeature(xc::XMLUni::fgSAX2CoreValidation, false);
  reader->setFeature(xc::XMLUni::fgSAX2CoreNameSpaces, false);
  reader->setFeature(xc::XMLUni::fgXercesLoadExternalDTD, false);
  reader->setFeature(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
  xc::SecurityManager security;
  security.setEntityExpansionLimit(100);
  reader->setProperty(xc::XMLUni::fgXercesSecurityManager, &security);
  reader->setContentHandler(&handler);
  reader->setErrorHandler(&handler);
  reader->setLexicalHandler(&handler);
  xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text), length, "dialog");
  reader->parse(source);
  if (!handler.root) throw LoadError{1, "the file holds no element", file};
  return std::move(handler.root);
}

// Replaces every <include file="NAME"/> among the dialog's own children by the
// children of NAME's <dialog> element, in place.  NAME is a plain file name in
// the directory `dir` of the including file: no directory part, so a dialog
// reaches no file outside its own folder.  Included files may include others;
// a file included twice on one path is refused.
void ExpandIncludes(Node& root, const std::string& dir, std::vector<std::string>& path,
                    int& count) {
  std::vector<std::unique_ptr<Node>> children;
  for (auto& c : root.children) {
    if (c->tag != "include") {
      children.push_back(std::move(c));
      continue;
    }
    const std::string* name = c->Attr("file");
    if (!name || name->empty() || c->attrs.size() != 1)
      throw LoadError{c->line, "<include> needs a file and nothing else", c->file};
    if (name->find_first_of("/\\") != std::string::npos || *name == "." || *name == "..")
      throw LoadError{c->line, "the included file \"" + *name + "\" must be a plain file name",
                      c->file};
    for (const std::string& open : path)
      if (open == *name) throw LoadError{c->line, "\"" + *name + "\" includes itself", c->file};
    if (++count > kMaxIncludes) throw LoadError{c->line, "too many included files", c->file};
    const std::string full = dir.empty() ? *name : dir + "/" + *name;
    std::ifstream in(full, std::ios::binary);
    if (!in) throw LoadError{c->line, "the included file \"" + full + "\" cannot be read", c->file};
    std::ostringstream text;
    text << in.rdbuf();
    const std::string data = text.str();
    std::unique_ptr<Node> part = Parse(data.data(), data.size(), full);
    if (part->tag != "dialog" || !part->attrs.empty())
      throw LoadError{part->line, "an included file holds one <dialog> without attributes", full};
    path.push_back(*name);
    ExpandIncludes(*part, dir, path, count);
    path.pop_back();
    for (auto& pc : part->children) children.push_back(std::move(pc));
  }
  root.children = std::move(children);
}

// Builds the dialog from the read tree; throws LoadError.  Objects made so far
// are removed by the caller on failure.
class Builder {
 public:
  Builder(Dialog& d, std::vector<DM_ID>& made) : d_(d), made_(made) {}

  void Build(const Node& root) {
    if (root.tag != "dialog") throw LoadError{root.line, "the root element must be <dialog>"};
    const std::string* name = root.Attr("name");
    if (!name || name->empty()) throw LoadError{root.line, "the dialog has no name"};
    for (const auto& a : root.attrs)
      if (a.first != "name")
        throw LoadError{root.line, "unknown attribute \"" + a.first + "\" of <dialog>"};
    // User attributes first: objects anywhere may carry them.
    for (const auto& c : root.children)
      if (c->tag == "userattr") InFile(*c, [&] { UserAttribute(*c); });
    Obj* dlg = NewObject(DMC_dialog, *name, 0, 0);
    dlg->dialog = dlg->id;
    d_.id = dlg->id;
    made_.push_back(dlg->id);
    for (const auto& c : root.children) {
      if (c->tag == "userattr") continue;
      InFile(*c, [&] {
        if (c->tag == "rule") {
          Rule(*c);
        } else if (c->tag == "start") {
          Body(*c);
          d_.start = c->text;
        } else if (c->tag == "setup") {
          Setup(*c);
        } else {
          Object(*c, d_.id);
        }
      });
    }
    // Values that name objects are set once every object exists.
    for (const auto& p : pending_)
      InFile(*p.node, [&] { SetValue(p.node, p.object, p.attr, p.text); });
  }

  // Runs `f`; a fault it reports without a file lies in the file of `n`.
  template <class F>
  static void InFile(const Node& n, F&& f) {
    try {
      f();
    } catch (LoadError& e) {
      if (e.file.empty()) e.file = n.file;
      throw;
    }
  }

 private:
  struct Pending {
    const Node* node;
    DM_ID object;
    DM_Attribute attr;
    std::string text;
  };

  static bool IsReference(std::uint16_t t) {
    return t == DT_object || t == DT_color || t == DT_cursor || t == DT_font || t == DT_function;
  }

  void Body(const Node& n) {
    std::string message;
    if (!BodyParses(n.text, message))
      throw LoadError{n.line, "the rule does not parse: " + message};
  }

  void UserAttribute(const Node& n) {
    const std::string* name = n.Attr("name");
    const std::string* type = n.Attr("type");
    if (!name || name->empty() || !type)
      throw LoadError{n.line, "<userattr> needs a name and a type"};
    std::uint16_t t = *type == "boolean"   ? DT_boolean
                      : *type == "integer" ? DT_integer
                      : *type == "string"  ? DT_string
                                           : DT_void;
    if (t == DT_void) throw LoadError{n.line, "unknown type \"" + *type + "\""};
    std::string label = "." + *name;
    Val def;
    def.type = t;
    if (const std::string* dv = n.Attr("default"))
      if (!ParseVal(*dv, t, 0, def)) throw LoadError{n.line, "bad default \"" + *dv + "\""};
    for (const UserAttr& u : S().userAttrs)
      if (u.label == label) {
        if (u.type != t)
          throw LoadError{n.line, "attribute \"" + label + "\" declared with another type"};
        return;
      }
    if (AttrByName(*name)) throw LoadError{n.line, "\"" + *name + "\" is a built-in attribute"};
    S().userAttrs.push_back(UserAttr{label, t, def});
  }

  void Rule(const Node& n) {
    const std::string* name = n.Attr("name");
    if (!name || name->empty()) throw LoadError{n.line, "a rule needs a name"};
    if (d_.rules.count(*name)) throw LoadError{n.line, "two rules named \"" + *name + "\""};
    Body(n);
    korvel_dm::Rule r;
    r.body = n.text;
    if (const std::string* params = n.Attr("params")) {
      std::istringstream in(*params);
      for (std::string p; in >> p;) r.params.push_back(p);
    }
    d_.rules.emplace(*name, std::move(r));
  }

  void Setup(const Node& n) {
    Obj* s = Find(S().setup, false);
    for (const auto& a : n.attrs) {
      DM_Attribute attr = AttrByName(a.first);
      std::uint16_t t = AttrType(DMC_setup, attr);
      Val v;
      if (!attr || t == DT_void || IsReference(t))
        throw LoadError{n.line, "unknown attribute \"" + a.first + "\" of <setup>"};
      if (!ParseVal(a.second, t, d_.id, v))
        throw LoadError{n.line, "bad value \"" + a.second + "\""};
      setup_.emplace_back(attr, v);
    }
    (void)s;
  }

 public:
  std::vector<std::pair<DM_Attribute, Val>> setup_;

 private:
  void SetValue(const Node* n, DM_ID id, DM_Attribute attr, const std::string& text) {
    Obj* o = Find(id, false);
    std::uint16_t t = AttrType(o->cls, attr);
    Val v;
    if (!ParseVal(text, t, d_.id, v))
      throw LoadError{n->line, "bad value \"" + text + "\" for \"" + DM_AttributeName(attr) + "\""};
    if (DM_ErrorCode e = SetAttr(*o, attr, 0, 0, 0, v))
      throw LoadError{n->line, std::string("attribute \"") + DM_AttributeName(attr) +
                                   "\" cannot be set here (" + DM_ErrMsgText(e, 0) + ")"};
  }

  void Object(const Node& n, DM_ID parent) {
    DM_Class cls = ClassByName(n.tag);
    if (!cls || cls == DMC_dialog || cls == DMC_setup)
      throw LoadError{n.line, "unknown class <" + n.tag + ">"};
    const std::string* name = n.Attr("name");
    if (!name || name->empty() || name->find('.') != std::string::npos)
      throw LoadError{n.line, "<" + n.tag + "> needs a name without \".\""};
    Obj* p = Find(parent, false);
    if (ChildByName(*p, *name))
      throw LoadError{n.line, "two objects named \"" + *name + "\" in one parent"};
    Obj* o = NewObject(cls, *name, parent, d_.id);
    DM_ID id = o->id;
    made_.push_back(id);
    for (const auto& a : n.attrs) {
      if (a.first == "name") continue;
      if (a.first == "model") {
        Val b;
        if (!ParseVal(a.second, DT_boolean, 0, b))
          throw LoadError{n.line, "bad value \"" + a.second + "\""};
        Find(id, false)->model = b.i != 0;
        continue;
      }
      DM_Attribute attr = AttrByName(a.first);
      const AttrInfo* info = AttrByNumber(attr);
      if (!attr || (info && info->readonly) || attr == DMA_userdata)
        throw LoadError{n.line, "unknown attribute \"" + a.first + "\" of <" + n.tag + ">"};
      if (IsReference(AttrType(cls, attr)))
        pending_.push_back(Pending{&n, id, attr, a.second});
      else
        SetValue(&n, id, attr, a.second);
    }
    bool hasText = n.Attr("text") != nullptr;
    for (const auto& c : n.children) {
      if (c->tag == "on") {
        OnRule(*c, id);
      } else if (c->tag == "item") {
        if (cls != DMC_listbox && cls != DMC_optionmenu)
          throw LoadError{c->line, "<item> outside a list"};
        Item it;
        it.text = c->text;
        if (const std::string* act = c->Attr("active")) {
          Val b;
          if (!ParseVal(*act, DT_boolean, 0, b))
            throw LoadError{c->line, "bad value \"" + *act + "\""};
          it.active = b.i != 0;
        }
        if (const std::string* data = c->Attr("userdata")) ParseVal(*data, DT_void, 0, it.data);
        Obj* self = Find(id, false);
        if (it.active && !self->attrs.count(DMA_multisel))
          for (Item& other : self->items) other.active = false;
        self->items.push_back(std::move(it));
      } else if (c->tag == "cell") {
        if (cls != DMC_tablefield) throw LoadError{c->line, "<cell> outside a table field"};
        const std::string* r = c->Attr("row");
        const std::string* col = c->Attr("col");
        Val rv, cv;
        if (!r || !col || !ParseVal(*r, DT_integer, 0, rv) || !ParseVal(*col, DT_integer, 0, cv))
          throw LoadError{c->line, "<cell> needs row and col"};
        Val text;
        text.type = DT_string;
        text.s = c->text;
        if (SetAttr(*Find(id, false), DMA_content, 2, static_cast<std::uint32_t>(rv.i),
                    static_cast<std::uint32_t>(cv.i), text))
          throw LoadError{c->line, "cell outside the table"};
        // A cell may carry its own user data, as an item does.
        if (const std::string* data = c->Attr("userdata")) {
          Val ud;
          ParseVal(*data, DT_void, 0, ud);
          if (SetAttr(*Find(id, false), DMA_userdata, 2, static_cast<std::uint32_t>(rv.i),
                      static_cast<std::uint32_t>(cv.i), ud))
            throw LoadError{c->line, "bad user data of a cell"};
        }
      } else {
        Object(*c, id);
      }
    }
    // A text resource may give its text as element content.
    if (cls == DMC_text && !hasText) {
      Val v;
      v.type = DT_string;
      v.s = n.text;
      std::size_t b = v.s.find_first_not_of(" \t\r\n"), e = v.s.find_last_not_of(" \t\r\n");
      v.s = b == std::string::npos ? std::string() : v.s.substr(b, e - b + 1);
      SetAttr(*Find(id, false), DMA_text, 0, 0, 0, v);
    }
  }

  void OnRule(const Node& n, DM_ID id) {
    static const std::pair<const char*, DM_UInt> kEvents[] = {
        {"select", DM_EV_select},         {"activate", DM_EV_activate},
        {"deactivate", DM_EV_deactivate}, {"changed", DM_EV_changed},
        {"charinput", DM_EV_charinput},   {"close", DM_EV_close},
        {"extevent", DM_EV_extevent},     {"timer", DM_EV_timer},
        {"canvas", DM_EV_canvas},         {"dbselect", DM_EV_dbselect},
        {"modified", DM_EV_modified},     {"focus", DM_EV_focus},
    };
    const std::string* ev = n.Attr("event");
    EventRule r;
    for (const auto& k : kEvents)
      if (ev && *ev == k.first) r.evbit = k.second;
    if (!r.evbit) throw LoadError{n.line, "unknown event \"" + (ev ? *ev : std::string()) + "\""};
    if (r.evbit == DM_EV_extevent) {
      const std::string* num = n.Attr("number");
      Val v;
      if (!num || !ParseVal(*num, DT_integer, 0, v))
        throw LoadError{n.line, "an extevent rule needs a number"};
      r.number = static_cast<DM_Int>(v.i);
    }
    Body(n);
    r.body = n.text;
    Find(id, false)->rules.push_back(std::move(r));
  }

  Dialog& d_;
  std::vector<DM_ID>& made_;
  std::vector<Pending> pending_;
};

}  // namespace
}  // namespace korvel_dm

using namespace korvel_dm;

DM_ID DM_LoadDialogText(const char* text, std::size_t length, const char* name) {
  State& s = S();
  if (!s.init) {
    Fail(DM_E_NOINIT);
    return 0;
  }
  const std::string file = name ? name : "<dialog>";
  std::size_t userBefore = s.userAttrs.size();
  std::vector<DM_ID> made;
  Dialog d;
  d.file = file;
  try {
    std::unique_ptr<Node> root = Parse(text, length, std::string());
    const std::size_t slash = file.find_last_of('/');
    std::vector<std::string> path;
    int count = 0;
    ExpandIncludes(*root, slash == std::string::npos ? std::string() : file.substr(0, slash), path,
                   count);
    Builder b(d, made);
    b.Build(*root);
    if (!CreateInterp(d)) throw LoadError{1, "no rule interpreter"};
    Obj* setup = Find(s.setup, false);
    for (auto& [attr, v] : b.setup_) setup->attrs[attr] = v;
  } catch (const LoadError& e) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) DestroyObject(*it);
    s.userAttrs.resize(userBefore);
    const std::string& where = e.file.empty() ? file : e.file;
    Fail(DM_E_LOAD, where + ":" + std::to_string(e.line) + ": " + e.message);
    DM_TraceMessage(10, "%s:%zu: %s", where.c_str(), e.line, e.message.c_str());
    return 0;
  } catch (const xc::XMLException& e) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) DestroyObject(*it);
    s.userAttrs.resize(userBefore);
    Fail(DM_E_LOAD, file + ":" + std::to_string(e.getSrcLine()) + ": " + Utf8(e.getMessage()));
    return 0;
  }
  // Bindings made for every dialog apply to this one too.
  s.dialogs.push_back(d.id);
  DM_ID id = d.id;
  s.dialogInfo.emplace(id, std::move(d));
  return id;
}

DM_ID DM_LoadDialog(const char* path, DM_Options) {
  if (!S().init) {
    Fail(DM_E_NOINIT);
    return 0;
  }
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!path || !in) {
    Fail(DM_E_LOAD, std::string(path ? path : "") + ":0: cannot be read");
    return 0;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string data = text.str();
  return DM_LoadDialogText(data.data(), data.size(), path);
}
