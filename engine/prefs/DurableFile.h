#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tamo::engine {

// The points a durable write passes, in order.
enum class SaveStage {
  TemporaryWritten,  // the new content is whole and synced in the temporary file
  Renamed,           // the temporary file has replaced the target and the folder is synced
};

// Replaces file with content so that a crash at any moment leaves either the old or the
// new file whole: the folder is created when missing, the content goes to a temporary
// file beside the target ("<name>.tmp-XXXXXX", locked while the write lasts), which is
// synced and renamed over the target, then the folder is synced. On failure *error says
// which step failed and why (errno text), no temporary file is left behind and the target
// is untouched. A process killed mid-write leaves its temporary file: see below.
// The observer, when set, is told of each stage as it is reached.
bool WriteFileDurably(const std::filesystem::path& file, std::string_view content,
                      const std::function<void(SaveStage)>& observer, std::string* error);

// Removes the temporary files that writes of file by processes that died left beside it:
// exactly the names WriteFileDurably makes, regular files only (never through a link), and
// none that a live write still holds. The file itself and every other name are left alone.
// Returns how many were removed; *error tells of one that could not be.
int RemoveInterruptedWrites(const std::filesystem::path& file, std::string* error);

// Renames file to "<name>.<suffix>-<N>" with the first free N from 1, never replacing an
// existing file. On success *asideName is the new file name (without the folder).
bool MoveAsideNumbered(const std::filesystem::path& file, std::string_view suffix, std::string* asideName,
                       std::string* error);

}  // namespace tamo::engine
