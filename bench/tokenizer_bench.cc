// Tokenizer throughput over a large real C text: every /usr/include/*.h (or the files named by
// $CODALITH_BENCH_C_FILES, separated by ':') concatenated at run time. Nothing of the corpus is
// kept in the repository. Reports tokens per second and bytes per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "parse/line_source.h"
#include "parse/tokenizer.h"

namespace {

// With the variable set, its ':'-separated entries are used in their order, empty ones skipped and
// extensions unchecked; otherwise only the top level of /usr/include is scanned, and errors land
// in ec instead of throwing.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  if (const char* list = std::getenv("CODALITH_BENCH_C_FILES")) {
    std::stringstream in(list);
    std::string path;
    while (std::getline(in, path, ':'))
      if (!path.empty()) files.push_back(path);
    return files;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/include", ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == ".h")
      files.push_back(entry.path().string());
  }
  // Sorting fixes the order of the concatenated corpus from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

const std::string& Corpus() {
  // Built once; a newline is appended to a file that lacks one so its last line does not join the
  // next file's first.
  static const std::string text = [] {
    std::string all;
    for (const std::string& path : CorpusFiles()) {
      std::ifstream in(path, std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (!all.empty() && all.back() != '\n') all.push_back('\n');
    }
    return all;
  }();
  return text;
}

void Run(benchmark::State& state, codalith::LineSource& source, uint32_t flags) {
  std::size_t tokens = 0;
  for (auto _ : state) {
    // A fresh Tokenizer over the same source each iteration; tokens sums every iteration, and
    // kIsRate divides that total by the elapsed time, giving tokens per second.
    codalith::Tokenizer t(source);
    t.SetFlags(flags);
    codalith::Token token;
    std::size_t n = 0;
    while (t.NextToken(token)) ++n;
    benchmark::DoNotOptimize(n);
    tokens += n;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Corpus().size()));
  state.counters["tokens/s"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
  // Corpus size in millions of bytes.
  state.counters["MB"] = static_cast<double>(Corpus().size()) / 1e6;
}

void BM_TokenizeCHeaders(benchmark::State& state) {
  codalith::TextLines lines(Corpus());
  Run(state, lines, codalith::Tokenizer::kCComments);
}
BENCHMARK(BM_TokenizeCHeaders)->Unit(benchmark::kMillisecond);

void BM_TokenizeCHeadersCopyingLines(benchmark::State& state) {
  codalith::TextLines lines(Corpus());
  // The same corpus read through a CopiedLines built on the TextLines.
  codalith::CopiedLines copying(lines);
  Run(state, copying, codalith::Tokenizer::kCComments);
}
BENCHMARK(BM_TokenizeCHeadersCopyingLines)->Unit(benchmark::kMillisecond);

void BM_TokenizeCHeadersMacroMode(benchmark::State& state) {
  codalith::TextLines lines(Corpus());
  // Same corpus and source, with kMacroMode instead of kCComments.
  Run(state, lines, codalith::Tokenizer::kMacroMode);
}
BENCHMARK(BM_TokenizeCHeadersMacroMode)->Unit(benchmark::kMillisecond);

}  // namespace
