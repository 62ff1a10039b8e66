#pragma once
// The index of the installed problems (ProblemBase.xml) and their folders.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/SetupPaths.h"
#include "base/Ui.h"
#include "base/ListControl.h"
#include "base/Text.h"

namespace korvane {

struct ProblemBaseEntry {
  int32_t Number = 0;
  Text Id;  // decimal digits, zero-padded to at least four
  Text GId;
  Text Name;
  int32_t TestCount = 0;
  std::unique_ptr<ProblemBaseEntry> Next;
};

class ProblemBase {
 public:
  ProblemBase(const SetupPaths& paths, Ui& ui);
  ~ProblemBase();

  int32_t maxProblNumber = 0;
  std::unique_ptr<ProblemBaseEntry> Entries;
  // The main window's problem list; Refresh does nothing until it is set.
  ListControl* BoundList = nullptr;

  // Appends the entries of ProblemBase.xml; 0, or 1 or 2 after a message.
  int Load();
  // Writes ProblemBase.xml beside and renames it into place; false after a message.
  bool Save();
  Text NewId() const;
  std::filesystem::path NewFolder() const;
  ProblemBaseEntry* Find(int32_t number) const;
  // Removes the first entry with that number and saves; false when none has it.
  bool Remove(int32_t number);
  void FillList(ListControl& list) const;
  void Refresh();

  // Appends an empty entry in constant time.
  ProblemBaseEntry& Append();
  // false, after telling the user, when ProblemBase.xml exists but was not read in full:
  // saving the part that was read would lose the rest.
  bool MayChange();
  // The bytes Save writes.
  std::string SaveText() const;

  const SetupPaths& Paths() const { return paths_; }

 private:
  const SetupPaths& paths_;
  Ui& ui_;
  std::unique_ptr<ProblemBaseEntry>* tail_ = &Entries;
  bool unread_ = false;
};

// The line of an entry in a problem list: "0007. Title".
Text ListLine(const ProblemBaseEntry& entry);
// The Id of a list line: its text before the first ". ".
Text IdOfLine(const Text& line);
// The folder of a problem, or nothing when the Id is not one or more decimal digits.
std::optional<std::filesystem::path> ProblemFolder(const SetupPaths& paths, const Text& id);

inline constexpr const char* kCannotLoadBase = "Error: cannot load problem base";
inline constexpr const char* kCannotSaveBase = "Error: cannot save problem base";
inline constexpr const char* kBaseNotRead =
    "Error: the problem base could not be read in full, so it is left unchanged";

}  // namespace korvane
