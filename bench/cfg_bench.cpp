// The configuration scanner over 10 MB of configuration text (tokens per
// second), and XMLIO_openFile with a walk of every node of a model file of
// about 100,000 elements beside the bare Xerces-C parse of the same file.
// The program links the application library: run it with KORVEL_ROOT set
// (KORVEL_ROOT=$PWD build/bench/cfg_bench), else it ends with exit code 10.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "misc/XMLIO_Wrapper.h"
#include "misc/cfg_scanner.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"
#include "testsupport/test_storable.h"

namespace {

using korvel_test::TestStorable;

struct Environment {
  Environment() {
    bench_support::UseRepositoryInstallation(__FILE__);
    TestStorable::registerClass();
  }
} g_environment;

std::string TempFile(const std::string& name) { return std::string(getenv("TEMP")) + "/" + name; }

// 10 MB of sections of "key = value" lines with strings, numbers, colours
// and comments.
const std::string& ConfigFile() {
  static const std::string path = [] {
    std::string file = TempFile("bench.cfg");
    std::FILE* out = std::fopen(file.c_str(), "w");
    std::fputs("KORVEL_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\nPUBLIC = 1\n", out);
    long written = 0;
    for (int s = 0; written < 10L * 1024 * 1024; ++s) {
      written += std::fprintf(out, "SECTION \"Module%d\"\n", s);
      for (int i = 0; i < 50; ++i)
        written += std::fprintf(out,
                                "  entry_%d = \"value %d\"  # note\n  colour_%d = 0.25 0.5 0.75 "
                                "1.0, 0.1 0.2 0.3 1.0, 0 0 0 1, 0 0 0 1\n  size_%d = %d.5e-3\n",
                                i, i, i, i, i * 17);
      written += std::fprintf(out, "ENDSECTION\n");
    }
    std::fclose(out);
    return file;
  }();
  return path;
}

void BM_CfgGetToken(benchmark::State& state) {
  const std::string& file = ConfigFile();
  char buffer[CFG_TOKEN_BUFFER_SIZE];
  long tokens = 0;
  for (auto _ : state) {
    CFG_OpenFile(file.c_str());
    while (CFG_GetToken(buffer) != CFG_TOKEN_EOF) ++tokens;
    CFG_CloseFile();
  }
  state.counters["tokens/s"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CfgGetToken)->Unit(benchmark::kMillisecond);

// 250 groups of 199 objects each and the top: about 100,000 elements.
const std::string& ModelFile() {
  static const std::string path = [] {
    TestStorable top("Top", 0, 0.0, "top");
    for (int i = 0; i < 250; ++i) {
      auto group = std::make_unique<TestStorable>("G" + std::to_string(i), i, i * 0.1, "group");
      for (int j = 0; j < 199; ++j)
        group->children.push_back(std::make_unique<TestStorable>(
            "P" + std::to_string(i) + "_" + std::to_string(j), j, j / 3.0, "point"));
      top.children.push_back(std::move(group));
    }
    std::string file = TempFile("bench_model.xml");
    NSModelFoundation::ModelFile(file).save(top, NSModelFoundation::ModelFile::Plain);
    return file;
  }();
  return path;
}

long Walk(const XMLIO_Node* node) {
  long n = 1;
  for (const XMLIO_Node& child : node->getNodes()) {
    benchmark::DoNotOptimize(XMLIO_getNodeName(&child));
    n += Walk(&child);
  }
  return n;
}

void BM_XMLIOOpenAndWalk(benchmark::State& state) {
  const std::string& file = ModelFile();
  long nodes = 0;
  for (auto _ : state) {
    XMLIO_Node* root = XMLIO_openFile(file.c_str(), 0);
    nodes = Walk(root);
    XMLIO_deleteNode(root);
    XMLIO_closeFile(file.c_str());
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_XMLIOOpenAndWalk)->Unit(benchmark::kMillisecond);

long WalkDom(const xercesc::DOMElement* element) {
  long n = 1;
  for (const xercesc::DOMElement* child = element->getFirstElementChild(); child;
       child = child->getNextElementSibling())
    n += WalkDom(child);
  return n;
}

// The peer: a bare Xerces-C DOM parse of the same file and the same walk.
void BM_XercesParseAndWalk(benchmark::State& state) {
  const std::string& file = ModelFile();
  long nodes = 0;
  for (auto _ : state) {
    xercesc::XercesDOMParser parser;
    parser.setDoNamespaces(false);
    xercesc::LocalFileInputSource source(NSModelFoundation::toXml(file).c_str());
    parser.parse(source);
    nodes = WalkDom(parser.getDocument()->getDocumentElement());
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_XercesParseAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace
