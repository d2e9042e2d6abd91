// Saving and restoring a model of about 100,000 elements in every storage
// form, beside the bare Xerces-C parse of the same plain text and the flat
// record of the same save.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_record.h"
#include "testsupport/test_storable.h"

namespace {

using korvel_test::TestStorable;
using NSModelFoundation::ModelFile;
using NSModelFoundation::Storable;

// The repository's installation, a private temporary directory and a cipher
// key of the benchmark's own, set before anything of the kernel starts.
struct Environment {
  Environment() {
    bench_support::UseRepositoryInstallation(__FILE__);
    setenv("KORVEL_MODEL_KEY", "BenchKey456", 1);
    setenv("KORVEL_MODEL_IV", "0123456789abcdef", 1);
    TestStorable::registerClass();
  }
} g_environment;

// 250 objects of 199 objects each plus the top: 50,001 storables, each an
// element and its named base part: 100,002 elements.
const TestStorable& Model() {
  static std::unique_ptr<TestStorable> top = [] {
    auto root = std::make_unique<TestStorable>("Top", 0, 0.0, "top");
    for (int i = 0; i < 250; ++i) {
      auto group = std::make_unique<TestStorable>("G" + std::to_string(i), i, i * 0.1, "group");
      for (int j = 0; j < 199; ++j)
        group->children.push_back(std::make_unique<TestStorable>(
            "P" + std::to_string(i) + "_" + std::to_string(j), j, j / 3.0, "point"));
      root->children.push_back(std::move(group));
    }
    return root;
  }();
  return *top;
}

std::string Saved(ModelFile::StoreMethod method) {
  std::string content;
  ModelFile(content, ModelFile::StringIO).save(Model(), method);
  return content;
}

void BM_Save(benchmark::State& state) {
  auto method = static_cast<ModelFile::StoreMethod>(state.range(0));
  const TestStorable& model = Model();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string content;
    ModelFile(content, ModelFile::StringIO).save(model, method);
    bytes = content.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The flat record of the same save, which builds no document: the cheap
// comparison of saved states beside BM_Save.
void BM_Record(benchmark::State& state) {
  const TestStorable& model = Model();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = NSModelFoundation::ModelRecord::of(model).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Restore(benchmark::State& state) {
  std::string content = Saved(static_cast<ModelFile::StoreMethod>(state.range(0)));
  for (auto _ : state) {
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<Storable> object(file.create(nullptr));
    benchmark::DoNotOptimize(object.get());
  }
}

// The same round trip through a file (written beside and renamed).
void BM_SaveRestoreFile(benchmark::State& state) {
  auto method = static_cast<ModelFile::StoreMethod>(state.range(0));
  std::string name = std::string(getenv("TEMP")) + "/bench.xml";
  for (auto _ : state) {
    ModelFile(name).save(Model(), method);
    ModelFile file(name);
    std::unique_ptr<Storable> object(file.create(nullptr));
    benchmark::DoNotOptimize(object.get());
  }
}

// Xerces-C alone: the plain text parsed into a DOM.
void BM_XercesParseOnly(benchmark::State& state) {
  std::string content = Saved(ModelFile::Plain);
  for (auto _ : state) {
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(content.data()),
                                      content.size(), "bench");
    xercesc::XercesDOMParser parser;
    parser.setDoNamespaces(false);
    parser.parse(source);
    benchmark::DoNotOptimize(parser.getDocument());
  }
}

// Xerces-C alone: the same elements and attributes built into a DOM and
// written as plain text, without model nodes or storables.
void BM_XercesBuildAndWriteOnly(benchmark::State& state) {
  using namespace xercesc;
  DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
  auto add = [](DOMDocument* doc, DOMElement* parent, const TestStorable& object, bool top,
                auto& self) -> void {
    DOMElement* element = doc->createElement(top ? u"BTestStorable" : u"MTestStorable");
    parent->appendChild(element);
    XMLCh buffer[64];
    XMLString::transcode(std::to_string(object.count).c_str(), buffer, 63);
    element->setAttribute(u"Count", buffer);
    char number[32];
    snprintf(number, sizeof number, "%.17g", object.value);
    XMLString::transcode(number, buffer, 63);
    element->setAttribute(u"Value", buffer);
    XMLString::transcode(object.text.c_str(), buffer, 63);
    element->setAttribute(u"Text", buffer);
    DOMElement* named = doc->createElement(u"BNamed");
    element->appendChild(named);
    XMLString::transcode(object.getName().c_str(), buffer, 63);
    named->setAttribute(u"Name", buffer);
    for (const auto& child : object.children) self(doc, element, *child, false, self);
  };
  std::size_t bytes = 0;
  for (auto _ : state) {
    DOMDocument* doc = impl->createDocument(nullptr, u"KORVELModelNode", nullptr);
    add(doc, doc->getDocumentElement(), Model(), true, add);
    MemBufFormatTarget target(1023);
    auto* ls = static_cast<DOMImplementationLS*>(impl);
    DOMLSSerializer* writer = ls->createLSSerializer();
    DOMLSOutput* output = ls->createLSOutput();
    output->setByteStream(&target);
    writer->write(doc->getDocumentElement(), output);
    bytes = target.getLen();
    output->release();
    writer->release();
    doc->release();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

#define FORMS \
  Arg(ModelFile::Plain)->Arg(ModelFile::Zipped)->Arg(ModelFile::Coded)->Arg(ModelFile::CodedZipped)
BENCHMARK(BM_Save)->FORMS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->FORMS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRestoreFile)
    ->Arg(ModelFile::Plain)
    ->Arg(ModelFile::Automatic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XercesParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XercesBuildAndWriteOnly)->Unit(benchmark::kMillisecond);

}  // namespace
