#include "engine/io/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace eng {

namespace {

std::function<int(SaveStep)>& faultHook() {
    static std::function<int(SaveStep)> hook;
    return hook;
}

// The errno a test wants this step to fail with, or 0 to run the real call.
int injected(SaveStep step) {
    const auto& hook = faultHook();
    return hook ? hook(step) : 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void makeFolders(const std::string& dir) {
    if (dir.empty() || dir == "/" || dir == ".") return;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return;
    makeFolders(folderOf(dir));
    ::mkdir(dir.c_str(), 0755);
}

// 0 when every byte was written, else the errno of the write that failed.
int writeAll(int fd, const char* p, size_t n) {
    if (int e = injected(SaveStep::Write)) return e;
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;                             // no progress and no reason: do not spin
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

int syncFd(int fd, SaveStep step) {
    if (int e = injected(step)) return e;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int closeFd(int fd) {
    const int e = injected(SaveStep::Close);
    // The descriptor is closed either way; a close that fails may mean the data never reached the disk.
    if (::close(fd) != 0 && e == 0) return errno;
    return e;
}

}  // namespace

void setSaveFaultForTesting(std::function<int(SaveStep)> fault) { faultHook() = std::move(fault); }

bool saveFileAtomically(const std::string& path, std::string_view bytes, const char* who, unsigned mode) {
    const std::string dir = folderOf(path);
    makeFolders(dir);
    const std::string tmp = path + ".tmp";

    int err = injected(SaveStep::Open);
    int fd = -1;
    if (err == 0) {
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0) err = errno;
        // a temporary file left by a crash keeps its old permissions through O_TRUNC; the umask may
        // have narrowed the new ones
        else if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) err = errno;
        if (fd >= 0 && err != 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            fd = -1;
        }
    }
    if (fd < 0) {
        log("%s: cannot create %s: %s", who, tmp.c_str(), std::strerror(err));
        return false;
    }
    const char* step = "write";
    err = writeAll(fd, bytes.data(), bytes.size());
    if (err == 0) {
        step = "sync";
        err = syncFd(fd, SaveStep::SyncFile);
    }
    const int closeErr = closeFd(fd);
    if (err == 0 && closeErr != 0) {
        step = "close";
        err = closeErr;
    }
    if (err != 0) {
        log("%s: cannot %s %s: %s; %s is unchanged", who, step, tmp.c_str(), std::strerror(err), path.c_str());
        ::unlink(tmp.c_str());
        return false;
    }

    err = injected(SaveStep::Rename);
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        log("%s: cannot rename %s over %s: %s; %s is unchanged", who, tmp.c_str(), path.c_str(), std::strerror(err),
            path.c_str());
        ::unlink(tmp.c_str());
        return false;
    }

    // The rename itself must reach the disk, or a power cut could bring the old file back.
    err = injected(SaveStep::SyncFolder);
    int dfd = -1;
    if (err == 0) {
        dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) err = errno;
    }
    if (dfd >= 0) {
        err = ::fsync(dfd) == 0 ? 0 : errno;
        ::close(dfd);
    }
    if (err != 0) log("%s: cannot sync the folder %s: %s; %s may not survive a power cut", who, dir.c_str(),
                      std::strerror(err), path.c_str());
    return true;
}

}  // namespace eng
