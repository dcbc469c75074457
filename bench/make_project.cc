// Builds a project's symbol database from a list of files, storing what the parser finds in
// each as a full synchronization would (bulk index insertion), so that lookups can be timed
// on a large tree without the editor's own project commands.
//
//   find TREE -name '*.[ch]' | make_project NAME
//
// NAME is the project's full name N (its path without extension); it is recorded in
// $CODALITH_HOME/PROJECTS.DB. Prints the files, symbols and seconds taken.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/directories.h"
#include "parse/document_type.h"
#include "parse/line_source.h"
#include "platform/file_stamp.h"
#include "project/file_symbols.h"
#include "project/project_db.h"
#include "project/project_list.h"

using namespace codalith;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_project NAME < FILE-LIST\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  mkdir(ProgramDirectoryPath().c_str(), 0700);
  const ProjectHandle h = CreateDatabase(argv[1]);
  if (h == kNoProject) {
    std::fprintf(stderr, "make_project: cannot create %s\n", argv[1]);
    return 1;
  }
  // Every file is added first: adding a file reads the index, which would merge the pending
  // insertions of a bulk store after each file.
  std::vector<std::pair<std::string, int32_t>> files;
  std::string path;
  while (std::getline(std::cin, path)) {
    if (path.empty()) continue;
    FileRecord r;
    r.path = path;
    const int32_t rec = AddFileRecord(h, r);
    if (rec >= 0) files.emplace_back(path, rec);
  }
  DocumentTypeTable types;
  BeginBulkStore(h);
  for (const auto& [file, rec] : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    TextLines lines(text.str());
    ParseAndStoreSymbols(h, rec, lines, types.Type(types.TypeForFile(file)), ParseRequest{},
                         GetFileStamp(file).value_or(FileStamp{}), file);
  }
  EndBulkStore(h);
  const size_t symbols = SymbolCount(h);
  const bool closed = CloseDatabase(h);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu files, %zu symbols, %.1f s\n", files.size(), symbols, seconds);
  return closed ? 0 : 1;
}
