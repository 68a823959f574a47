#pragma once
// Replacing a whole file so that a crash, a power cut or a full disk at any moment leaves either the
// old file or the new one, never a torn or empty one. The bytes go to "<path>.tmp" in the same
// folder, which is synced, closed and renamed over the file; then the folder is synced so that the
// rename itself reaches the disk. Every store the game writes (settings, local leaderboards) goes
// through here.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Writes bytes over path as above, making the missing folders first. On failure the old file is
// untouched, the temporary file is removed, one line "<who>: cannot <step> <file>: <reason>" is
// logged with the system's own reason, and the result is false. A folder that cannot be synced is
// logged too, but the new file is in place then and the result is true. The file gets the given
// permissions (0600 for a file that holds a secret: it is never readable by others, not even while
// it is being written).
bool saveFileAtomically(const std::string& path, std::string_view bytes, const char* who, unsigned mode = 0644);

// The steps a save goes through, for tests that play a failing disk.
enum class SaveStep { Open, Write, SyncFile, Close, Rename, SyncFolder };
// Tests: fault(step) is asked before each step; a non-zero answer is taken as the errno that step
// failed with (Write with ENOSPC is a full disk). Null puts the real system calls back.
void setSaveFaultForTesting(std::function<int(SaveStep)> fault);

}  // namespace eng
