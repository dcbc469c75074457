/*
 * Answers --search and --references from the command line. The arguments are parsed, the pattern
 * is compiled, and the project is found and opened for reading. Every project file is then
 * scanned, and matches are written as FILE:LINE:TEXT. When the pattern reduces to one word that
 * the Quick Search Index can answer, and the project keeps such an index, a yes/no entry per file
 * narrows which files are read. The exit status is settled last, from what was found, what could
 * not be read and whether the project reports damage.
 */
#include "app/search_batch.h"

#include <memory>

#include "app/query_project.h"
#include "base/alerts.h"
#include "project/project_db.h"
#include "project/project_file_paths.h"
#include "project/project_list.h"
#include "project/quick_search_index.h"
#include "search/file_scan.h"
#include "search/index_word.h"
#include "search/pattern.h"
#include "search/search_options.h"

namespace codalith {

namespace {

// options starts with the quick index allowed and case ignored; the flags add or remove single
// bits. error holds the last argument problem met.
struct SearchArgs {
  std::string project;
  std::optional<std::string> pattern;
  bool references = false;
  uint32_t options = kSearchUseQuickIndex | kSearchIgnoreCase;
  std::string error;
};

// Parsing never stops at an error, so the last message wins. Words it does not know, such as
// --batch, are skipped.
SearchArgs ParseSearchArgs(const std::vector<std::string>& args) {
  SearchArgs q;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--search" || a == "--references") {
      if (!hasValue) {
        q.error = a + " needs " + (a == "--search" ? "a pattern" : "a symbol");
      } else if (q.pattern) {
        q.error = "only one --search or --references may be given";
      } else {
        q.pattern = args[++i];
        q.references = a == "--references";
      }
    } else if (a == "--word") {
      q.options |= kSearchWholeWords;
    } else if (a == "--regex") {
      q.options |= kSearchRegularExpressions;
    } else if (a == "--no-index") {
      q.options &= ~kSearchUseQuickIndex;
    } else if (a == "--case") {
      q.options &= ~kSearchIgnoreCase;
    } else if (a == "-p") {
      if (!hasValue)
        q.error = "-p needs a project name";
      else
        q.project = args[++i];
    }
  }
  // A reference search keeps only the quick-index bit and forces whole words, so --regex and
  // --case have no effect and case always counts. For example, "--no-index --regex --references f"
  // leaves just kSearchWholeWords.
  if (q.references) q.options = (q.options & kSearchUseQuickIndex) | kSearchWholeWords;
  return q;
}

class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) { line_.reserve(4096); }
  ~Output() { Flush(); }
  void Line(const std::string& path, int32_t line, std::string_view text) {
    line_.assign(path);
    line_ += ':';
    line_ += std::to_string(line + 1);
    line_ += ':';
    line_.append(text);
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), out_);
  }
  void Flush() { std::fflush(out_); }

 private:
  std::FILE* out_;
  std::string line_;
};

}  // namespace

std::optional<int> RunSearchQueryMode(const std::vector<std::string>& args, std::FILE* out,
                                      std::FILE* err) {
  SearchArgs q = ParseSearchArgs(args);
  // With neither --search nor --references and no error, the arguments are not a search, and the
  // caller carries on as usual.
  if (!q.pattern && q.error.empty()) return std::nullopt;
  // The checks run in order, so a missing project is reported before an empty pattern.
  if (q.error.empty() && q.project.empty()) q.error = "a project is needed: -p NAME";
  if (q.error.empty() && q.pattern->empty()) q.error = "the pattern is empty";
  if (!q.error.empty()) {
    std::fprintf(err, "codalith: %s\n", q.error.c_str());
    return 2;
  }
  std::unique_ptr<CompiledPattern> pattern;
  const PatternOptions how{.regularExpression = (q.options & kSearchRegularExpressions) != 0,
                           .foldCase = (q.options & kSearchIgnoreCase) != 0,
                           .wholeWords = (q.options & kSearchWholeWords) != 0};
  if (TryCompilePattern(*q.pattern, how, pattern) != PatternStatus::Ok) {
    std::fprintf(err, "codalith: %s\n", kPatternErrorMessage);
    return 2;
  }
  const std::optional<std::string> name = FindQueryProject(q.project, err);
  if (!name) return 2;
  const ProjectHandle h = OpenQueryProject(*name, err);
  if (h == kNoProject) return 2;

  // The index is asked only for a word it can answer, and only when the project keeps one.
  std::vector<uint8_t> may;
  if (const std::optional<std::string> word = QuickIndexWord(*pattern, q.options)) {
    OpenProject* p = GetProject(h);
    const std::optional<WordHash> hash = HashWord(*word);
    if (hash && p && (p->options & kOptQuickSearchIndex) && p->OpenQuickSearchIndex())
      may = WordTestAll(h, *hash);
  }
  const std::vector<std::string> files = ProjectFilePaths(h);
  Output lines(out);
  FileReadBuffer scratch;
  bool found = false;
  bool unreadable = false;
  for (size_t i = 0; i < files.size(); ++i) {
    // may has one entry per file in file-index order. When it is empty or shorter than files, the
    // remaining files are all scanned.
    if (i < may.size() && !may[i]) continue;
    const std::string& path = files[i];
    const int rc = ScanDiskFile(
        path, *pattern, ListedLines::Matching,
        [&](int32_t line, std::string_view text) {
          lines.Line(path, line, text);
          found = true;
          return true;
        },
        scratch);
    if (rc != 0) {
      // Standard output is flushed before stderr is written, so the message follows the lines
      // already printed when both go to one terminal.
      lines.Flush();
      std::fprintf(err, "Can't search %s.\n", path.c_str());
      unreadable = true;
    }
  }
  lines.Flush();
  int status = found ? 0 : 1;
  // Read failures and project damage override the found/not-found status: one unreadable file
  // gives 2 even if lines were found.
  if (unreadable) status = 2;
  if (const OpenProject* p = GetProject(h); p && p->damaged()) {
    std::fprintf(err, "codalith: project %s is damaged: %s\n", name->c_str(), p->damage.c_str());
    status = 2;
  }
  // Reached on every path after a successful open, since nothing returns between the open and this
  // close.
  CloseDatabase(h);
  return status;
}

}  // namespace codalith
