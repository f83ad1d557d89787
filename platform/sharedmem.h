#pragma once
// A named block of memory that the processes of one machine share (POSIX
// shared memory). The block behaves like a named file mapping: it lives as
// long as some process holds it open, and the last holder to let go removes
// the name, so a block left behind by a process that died is not taken for a
// live one. Every holder keeps a shared flock on the block for that purpose;
// a program outside the client that opens the block must do the same.
#include <QByteArray>
#include <QtGlobal>

class PlatformSharedMemory {
public:
    PlatformSharedMemory() = default;
    ~PlatformSharedMemory();
    PlatformSharedMemory(const PlatformSharedMemory&) = delete;
    PlatformSharedMemory& operator=(const PlatformSharedMemory&) = delete;

    // Opens the block of that name (its bytes, without a leading "/"),
    // creating it with size bytes, all zero, when no process holds it, and
    // maps all of it for reading and writing. *existed tells whether another
    // process held it already. Returns 0, or a system error code
    // (syserror.h) with nothing kept open.
    int open(const QByteArray& name, qsizetype size, bool* existed = nullptr);
    // Unmaps the block and lets it go (removing the name when this was the
    // last holder).
    void close();

    bool isMapped() const { return m_data != nullptr; }
    uchar* data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    QByteArray m_path;
    int m_fd = -1;
    uchar* m_data = nullptr;
    qsizetype m_size = 0;
};
