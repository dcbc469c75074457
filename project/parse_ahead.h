#pragma once
// Reading and parsing project files that are not open in a buffer, for synchronization and for
// adding files: the file is read whole into memory and parsed from there (no file buffer, no
// private copy, no line store), as `codalith --symbols` does.
//
// ParseAhead runs that work for a list of files on worker threads, ahead of the main thread,
// which takes the results strictly in list order and does everything that touches the
// database itself. The database therefore ends up byte for byte as a single-threaded run in
// the same order leaves it. Workers only read files and run the parsers, which keep no state
// between calls (the keyword tables are built before the first worker starts).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "parse/document_type.h"
#include "parse/line_source.h"
#include "parse/parse_driver.h"
#include "platform/file_stamp.h"
#include "project/project_db.h"

namespace codalith {

struct ParsedFile {
  bool readOk = false;
  int error = 0;    // errno of a failed read
  FileStamp stamp;  // taken from the open file before it was read
  std::unique_ptr<TextLines> lines;
  // The symbols as the database stores them (DatabaseSymbols): converted, and the parser's
  // list freed, where the file was parsed, so that a worker does that part too.
  std::vector<SymbolInput> symbols;
  bool parsed = false;  // false: interrupted (background), nothing to store
};

// Reads `path` whole and, with `parse`, parses it by `type`.
ParsedFile ReadAndParse(const std::string& path, const DocumentType& type,
                        const ParseRequest& request, bool parse);

struct ParseJob {
  std::string path;
  int type = 0;  // in the table given to ParseAhead
  bool parse = true;
  bool skip =
      false;  // nothing to read (an open buffer serves this file): Take gives an empty result
};

// How many worker threads parse ahead: by default one per processor, at most two (the main
// thread stores meanwhile). 0 runs every job inside Take. Tests and benchmarks set it.
void SetParseWorkers(int count);  // -1: the default
int ParseWorkers();

class ParseAhead {
 public:
  // `table` is copied; `request` must not poll for input (workers cannot).
  ParseAhead(std::vector<ParseJob> jobs, const DocumentTypeTable& table, ParseRequest request);
  ~ParseAhead();  // stops the workers and waits for them
  ParseAhead(const ParseAhead&) = delete;
  ParseAhead& operator=(const ParseAhead&) = delete;

  size_t size() const { return jobs_.size(); }
  // The result of job i; jobs are taken in increasing order, each once.
  ParsedFile Take(size_t i);

 private:
  void Work();

  std::vector<ParseJob> jobs_;
  DocumentTypeTable table_;
  ParseRequest request_;
  std::vector<std::unique_ptr<ParsedFile>> done_;
  std::mutex mutex_;
  std::condition_variable ready_;    // a job finished
  std::condition_variable advance_;  // the main thread took one (room in the window)
  size_t next_ = 0;                  // next job to claim
  size_t taken_ = 0;                 // jobs the main thread has taken
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace codalith
