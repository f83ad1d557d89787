/*
 * Tests the named shared memory wrapper and the mapping of errno values to system error codes and
 * texts. A block is opened by name and size; the out flag tells whether the name already held a
 * live block. The name lives while any holder has it, is removed by the last one, and a name left
 * by a dead process counts as new. Refused names give system error codes, and error texts end in
 * CR LF or are empty for unknown codes.
 */
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "sharedmem.h"
#include "syserror.h"
#include "testsupport.h"

namespace {

// A name of this test run only, so parallel runs never meet.
QByteArray UniqueName(const char* tag) {
    // Grows with every call, so two blocks of one test never share a name; the pid keeps processes
    // apart.
    static int counter = 0;
    return QByteArray("QuorinTest_") + tag + '_' + QByteArray::number(getpid()) + '_' + QByteArray::number(counter++);
}

// The named block shows up as a file under /dev/shm, which lets the tests see whether the name
// still exists.
bool NameExists(const QByteArray& name) { return QFileInfo::exists(QStringLiteral("/dev/shm/") + QString::fromLatin1(name)); }

}  // namespace

TEST(PlatformSharedMemory, SecondHolderSeesFirstHoldersBytes) {
    const QByteArray name = UniqueName("two");
    PlatformSharedMemory first;
    bool existed = true;
    // 0xFFFF is 65535 bytes, not a page multiple, yet size() reports exactly that and both ends
    // are readable and zero.
    ASSERT_EQ(first.open(name, 0xFFFF, &existed), 0);
    EXPECT_FALSE(existed);
    ASSERT_TRUE(first.isMapped());
    EXPECT_EQ(first.size(), 0xFFFF);
    EXPECT_EQ(first.data()[0], 0);
    EXPECT_EQ(first.data()[0xFFFE], 0);
    first.data()[10] = 0x5A;

    PlatformSharedMemory second;
    // Same name and size: existed turns true and the byte written through the first mapping is
    // visible here.
    ASSERT_EQ(second.open(name, 0xFFFF, &existed), 0);
    EXPECT_TRUE(existed);
    EXPECT_EQ(second.data()[10], 0x5A);
}

// A named mapping vanishes with its last holder; the name goes with it, and
// not before.
TEST(PlatformSharedMemory, LastHolderRemovesTheName) {
    const QByteArray name = UniqueName("last");
    auto* a = new PlatformSharedMemory;
    auto* b = new PlatformSharedMemory;
    ASSERT_EQ(a->open(name, 4096), 0);
    ASSERT_EQ(b->open(name, 4096), 0);
    a->data()[0] = 7;
    delete a;
    // After the first holder goes, the name must stay while b still holds the block.
    EXPECT_TRUE(NameExists(name));
    EXPECT_EQ(b->data()[0], 7);
    delete b;
    EXPECT_FALSE(NameExists(name));

    PlatformSharedMemory again;
    bool existed = true;
    ASSERT_EQ(again.open(name, 4096, &existed), 0);
    EXPECT_FALSE(existed);
    // Reopened after removal, the block is new and zero-filled, not the old contents.
    EXPECT_EQ(again.data()[0], 0);
}

// A process that dies holding the block leaves the name behind; nobody holds
// it, so the next one takes it as new instead of reading a dead process's
// bytes.
TEST(PlatformSharedMemory, BlockOfDeadProcessCountsAsNew) {
    const QByteArray name = UniqueName("dead");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        PlatformSharedMemory m;
        if (m.open(name, 4096) != 0) _exit(1);
        m.data()[0] = 9;
        // _exit skips destructors, so the block is never closed and its name stays.
        _exit(0);  // no close: the name stays behind
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(NameExists(name));

    PlatformSharedMemory m;
    bool existed = true;
    ASSERT_EQ(m.open(name, 4096, &existed), 0);
    // The name exists, but no live process holds it, so open reports it as new.
    EXPECT_FALSE(existed);
    m.close();
    EXPECT_FALSE(NameExists(name));
}

TEST(PlatformSharedMemory, RefusedNamesGiveSystemErrorCodes) {
    PlatformSharedMemory m;
    // An empty name, a name with a slash and a 300-character name are all refused, and none leaves
    // a mapping.
    EXPECT_EQ(m.open(QByteArray(), 4096), kSysErrBadArguments);
    EXPECT_EQ(m.open(QByteArray("a/b"), 4096), kSysErrInvalidParameter);
    EXPECT_NE(m.open(QByteArray(300, 'x'), 4096), 0);
    EXPECT_FALSE(m.isMapped());
    EXPECT_EQ(m.data(), nullptr);
}

TEST(PlatformSyserror, ErrnoValuesMapToSystemCodes) {
    const struct {
        int err;
        int code;
    } cases[] = {{0, 0},
                 {ENOENT, kSysErrFileNotFound},
                 {EACCES, kSysErrAccessDenied},
                 {EPERM, kSysErrAccessDenied},
                 {ENOMEM, kSysErrNotEnoughMemory},
                 {EINVAL, kSysErrInvalidParameter},
                 {EEXIST, kSysErrAlreadyExists},
                 {ENAMETOOLONG, kSysErrNameTooLong},
                 {EXDEV, kSysErrGeneralFailure}};
    for (const auto& c : cases) EXPECT_EQ(PlatformErrorFromErrno(c.err), c.code) << c.err;
}

TEST(PlatformSyserror, TextsEndWithLineBreakAndUnknownCodesHaveNone) {
    for (int code : {kSysErrFileNotFound, kSysErrAccessDenied, kSysErrBadArguments, kSysErrAlreadyExists}) {
        const QString text = PlatformErrorText(code);
        EXPECT_GT(text.size(), 2) << code;
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << code;
    }
    // The text is the C library's message for the matching errno followed by CR LF.
    EXPECT_EQ(PlatformErrorText(kSysErrFileNotFound), QString::fromLocal8Bit(std::strerror(ENOENT)) + "\r\n");
    // Zero, unknown and negative codes all give an empty text.
    EXPECT_EQ(PlatformErrorText(0), QString());
    EXPECT_EQ(PlatformErrorText(99999), QString());
    EXPECT_EQ(PlatformErrorText(-1), QString());
}
