#include "base/FileCopy.h"

#include "base/SafeFile.h"

namespace korvane {

bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool executable,
                   std::error_code* error) {
  CopyRules rules;
  rules.FollowLinks = true;
  rules.FolderStays = true;
  rules.SameFileDone = true;
  rules.AddMode = executable ? 0700 : 0600;
  std::error_code ec;
  const bool copied = CopyFileWith(from, to, rules, ec);
  if (!copied && error) *error = ec;
  return copied;
}

}  // namespace korvane
