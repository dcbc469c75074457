#pragma once
// Save temporaries and the journal that proves them ours. A save writes its text, and the copy
// of the previous version for the backup folder, into temporary files that take their final
// names by a rename. A crash before the rename leaves them behind, beside the user's files.
//
// Every such temporary is named "TFnnnnnn.codalith-save" and, the moment it has been created
// (with O_EXCL, so the file is new and ours), its path, device and inode are written and synced
// into a journal in the program's own folder: "TFnnnnnn.SAV", made for the save and held with
// an exclusive lock until the save ends, when it is deleted. A journal that nobody holds was
// left by an instance that died during a save; RemoveStaleSaveTemporaries deletes the files it
// lists, but only those that still are the very files recorded (same name pattern, same device
// and inode, a plain file nobody holds locked), then the journal itself. Before each temporary
// is made, its folder is recorded: a crash between the making and the record leaves an empty
// temporary, which is deleted when it is a plain empty file of our name pattern, nobody holds it
// locked, and it was made no earlier than the journal's last write.

#include <cstdint>
#include <string>

namespace codalith {

// The extension of save temporaries.
inline constexpr const char* kSaveTemporaryExtension = ".codalith-save";
// The extension of save journals.
inline constexpr const char* kSaveJournalExtension = ".SAV";

// "TF", six digits and `extension`: the names NewTempFile gives with that extension.
bool IsOwnNumberedName(const std::string& name, const std::string& extension);

// The journal of one save, kept in `folder` (the program's folder) for the life of this
// object. Without a folder, or when the journal cannot be made, nothing is recorded and the
// save goes on: a crash then leaves the temporaries as it always would have.
class SaveJournal {
 public:
  explicit SaveJournal(const std::string& folder);
  ~SaveJournal();
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;

  // A save temporary in `directory`, recorded in the journal before any byte is written into
  // it; kNoDiskFile when it cannot be made.
  int NewTemporary(const std::string& directory);

 private:
  void Record(int file);
  void Append(uint64_t device, uint64_t inode, const std::string& path);
  std::string folder_;
  int journal_ = -1;
};

// The folder save journals are kept in: the scratch file's folder (the program's folder).
std::string SaveJournalFolder();

// Deletes what the save journals in `folder` that no running instance holds list, and those
// journals. Returns the number of temporaries deleted.
int RemoveStaleSaveTemporaries(const std::string& folder);

}  // namespace codalith
