#include "sharedmem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "syserror.h"

namespace {

// True when the name still leads to the block that fd has open: a holder
// that let go may have removed the name between our open and our lock.
bool NameStillLeadsTo(const QByteArray& path, int fd) {
    struct stat mine {};
    struct stat named {};
    if (fstat(fd, &mine) != 0) return false;
    int probe = shm_open(path.constData(), O_RDONLY | O_CLOEXEC, 0);
    if (probe < 0) return false;
    bool same = fstat(probe, &named) == 0 && named.st_ino == mine.st_ino && named.st_dev == mine.st_dev;
    ::close(probe);
    return same;
}

}  // namespace

PlatformSharedMemory::~PlatformSharedMemory() { close(); }

int PlatformSharedMemory::open(const QByteArray& name, qsizetype size, bool* existed) {
    close();
    if (existed) *existed = false;
    if (name.isEmpty() || size <= 0) return kSysErrBadArguments;
    if (name.contains('\0')) return kSysErrInvalidParameter;
    const QByteArray path = '/' + name;

    // A few rounds at most: a round is lost only when the last holder let go
    // of the block between our open and our lock.
    for (int round = 0; round < 16; ++round) {
        bool fresh = false;
        int fd = shm_open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fresh = true;
        } else if (errno == EEXIST) {
            fd = shm_open(path.constData(), O_RDWR | O_CLOEXEC, 0);
            if (fd < 0) {
                if (errno == ENOENT) continue;
                return PlatformErrorFromErrno(errno);
            }
            // Nobody holds it: a process ended without removing it. Its text
            // belongs to no live process, so the block counts as new.
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) fresh = true;
        } else {
            return PlatformErrorFromErrno(errno);
        }

        if (flock(fd, LOCK_SH) != 0) {
            int err = errno;
            ::close(fd);
            return PlatformErrorFromErrno(err);
        }
        if (!NameStillLeadsTo(path, fd)) {
            ::close(fd);
            continue;
        }

        struct stat st {};
        if (fstat(fd, &st) != 0 || (st.st_size < size && ftruncate(fd, size) != 0)) {
            int err = errno;
            ::close(fd);
            return PlatformErrorFromErrno(err);
        }
        void* view = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            int err = errno;
            ::close(fd);
            return PlatformErrorFromErrno(err);
        }
        m_path = path;
        m_fd = fd;
        m_data = static_cast<uchar*>(view);
        m_size = size;
        if (existed) *existed = !fresh;
        return 0;
    }
    return kSysErrGeneralFailure;
}

void PlatformSharedMemory::close() {
    if (m_data) munmap(m_data, static_cast<size_t>(m_size));
    m_data = nullptr;
    m_size = 0;
    if (m_fd >= 0) {
        // The last holder removes the name, as a named mapping vanishes when
        // its last handle is closed.
        if (flock(m_fd, LOCK_EX | LOCK_NB) == 0 && NameStillLeadsTo(m_path, m_fd))
            shm_unlink(m_path.constData());
        ::close(m_fd);
    }
    m_fd = -1;
    m_path.clear();
}
