// The pattern engine against std::regex (and RE2 and PCRE2 when they were found at configure
// time) on the lines of a real source tree: every engine looks for the first match in every
// line and counts the lines that match.
//
// The corpus is one text file named by $CODALITH_PATTERN_CORPUS (default
// /tmp/codalith-pattern-corpus.txt), for example the C++ library and Qt headers concatenated:
//   find /usr/include/c++/12 /usr/include/x86_64-linux-gnu/qt6 -type f -exec cat {} + >FILE

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "search/pattern.h"
#include "search/pattern_match.h"

#ifdef CODALITH_BENCH_RE2
#include <re2/re2.h>
#endif
#ifdef CODALITH_BENCH_PCRE2
// PCRE2 needs the code unit width before its header; 8 selects the byte-string functions used
// below.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace {

using codalith::CompiledPattern;

// Lines are kept without their terminators; bytes counts each line plus one for its newline, so
// "ab\r\n" gives the line "ab" and adds 3.
struct Corpus {
  std::vector<std::string> lines;
  std::size_t bytes = 0;
};

const Corpus& LoadCorpus() {
  // Read once, on the first call; a missing file gives an empty corpus with the warning below, and
  // every benchmark then runs over zero lines.
  static const Corpus corpus = [] {
    Corpus c;
    const char* env = std::getenv("CODALITH_PATTERN_CORPUS");
    std::ifstream in(env ? env : "/tmp/codalith-pattern-corpus.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // A trailing carriage return is dropped so that CRLF lines are matched like LF ones.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      c.bytes += line.size() + 1;
      c.lines.push_back(std::move(line));
    }
    if (c.lines.empty()) std::fprintf(stderr, "pattern_bench: the corpus is empty or missing\n");
    return c;
  }();
  return corpus;
}

// One benchmark case: the pattern in this program's syntax and in the common one.
struct Case {
  // Suffix of the registered names, as in "Codalith/Literal".
  const char* name;
  const char* ours;
  // fold and words are options of this program's engine; for the other engines whole words are
  // spelled with \b in common, and only fold is passed as a flag.
  bool fold;
  bool words;
  const char* common;  // ECMAScript / RE2 / PCRE2 syntax
};

const Case kCases[] = {
    {"Literal", "namespace", false, false, "namespace"},
    {"FoldedWord", "const_iterator", true, true, "\\bconst_iterator\\b"},
    {"ClassRepeat", "[a-z]+[0-9]+_t", false, false, "[a-z]+[0-9]+_t"},
    // Alternatives spelled with classes: #if, #ifdef, #include, #else, #elif, #define, ...
    {"ClassAlternatives", "^#[ \t]*[eid][nfl]", false, false, "^#[ \t]*[eid][nfl]"},
    {"DotStar", "return.*;", false, false, "return.*;"},
};

// lines_matched is the count of the last iteration; bytes processed are iterations times the
// corpus bytes.
void Finish(benchmark::State& state, std::size_t matched) {
  state.counters["lines_matched"] = static_cast<double>(matched);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(LoadCorpus().bytes));
}

void BM_Codalith(benchmark::State& state, const Case& c) {
  const Corpus& corpus = LoadCorpus();
  std::unique_ptr<CompiledPattern> p;
  // A pattern that fails to compile skips the case with an error instead of timing nothing.
  if (codalith::TryCompilePattern(
          c.ours, {.regularExpression = true, .foldCase = c.fold, .wholeWords = c.words}, p) !=
      codalith::PatternStatus::Ok) {
    state.SkipWithError("pattern does not compile");
    return;
  }
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::string& line : corpus.lines) {
      // Direction and start are reset before every line, so each line is searched forwards from
      // its first character; MatchLine's result is added to the count.
      p->forward = true;
      p->matchStart = 0;
      matched += codalith::MatchLine(*p, line);
    }
  }
  Finish(state, matched);
}

void BM_StdRegex(benchmark::State& state, const Case& c) {
  const Corpus& corpus = LoadCorpus();
  // optimize asks the library to favour matching speed; icase is added only for folding cases.
  auto flags = std::regex::ECMAScript | std::regex::optimize;
  if (c.fold) flags |= std::regex::icase;
  const std::regex re(c.common, flags);
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::string& line : corpus.lines) matched += std::regex_search(line, re);
  }
  Finish(state, matched);
}

#ifdef CODALITH_BENCH_RE2
// Case sensitivity is turned off for folding cases; PartialMatch succeeds on a match anywhere in
// the line.
void BM_Re2(benchmark::State& state, const Case& c) {
  const Corpus& corpus = LoadCorpus();
  RE2::Options options;
  options.set_case_sensitive(!c.fold);
  const RE2 re(c.common, options);
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::string& line : corpus.lines) matched += RE2::PartialMatch(line, re);
  }
  Finish(state, matched);
}
#endif

#ifdef CODALITH_BENCH_PCRE2
void BM_Pcre2Jit(benchmark::State& state, const Case& c) {
  const Corpus& corpus = LoadCorpus();
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.common), PCRE2_ZERO_TERMINATED,
                                 c.fold ? PCRE2_CASELESS : 0, &error, &offset, nullptr);
  if (!re) {
    state.SkipWithError("pcre2_compile failed");
    return;
  }
  // JIT compilation of the whole pattern; pcre2_match uses the JIT code when it is available.
  pcre2_jit_compile(re, PCRE2_JIT_COMPLETE);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::string& line : corpus.lines)
      matched += pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0, 0, md,
                             nullptr) >= 0;
  }
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  Finish(state, matched);
}
#endif

// Registers every case once per engine, named "Engine/Case"; the RE2 and PCRE2 entries exist only
// when their macros are defined.
int RegisterAll() {
  for (const Case& c : kCases) {
    const std::string name = c.name;
    benchmark::RegisterBenchmark(("Codalith/" + name).c_str(), BM_Codalith, c)
        ->Unit(benchmark::kMillisecond);
    // std::regex is measured with a single iteration, so its time is one pass over the corpus.
    benchmark::RegisterBenchmark(("StdRegex/" + name).c_str(), BM_StdRegex, c)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
#ifdef CODALITH_BENCH_RE2
    benchmark::RegisterBenchmark(("RE2/" + name).c_str(), BM_Re2, c)->Unit(benchmark::kMillisecond);
#endif
#ifdef CODALITH_BENCH_PCRE2
    benchmark::RegisterBenchmark(("PCRE2-JIT/" + name).c_str(), BM_Pcre2Jit, c)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  return 0;
}
// A namespace-scope initializer calls RegisterAll during static initialization, before the
// benchmark library's main runs.
const int kRegistered = RegisterAll();

}  // namespace
