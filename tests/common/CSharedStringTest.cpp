/*
 * Tests CSharedString, a named memory block holding one text as a little-endian character count
 * followed by the text's GBK bytes, so that processes opening the same name share that text. Each
 * test creates a block under a name made distinct by the process id and a counter, then writes
 * through setItem and reads through item. Some tests look at or overwrite the raw bytes through a
 * second mapping of the same name. Failures are checked through lastError after a call returns -1
 * or an empty text. The fixture resets shared state before and after each test, and that reset
 * also releases the global instance.
 */
#include <QtEndian>
#include <sys/wait.h>
#include <unistd.h>

#include "CSharedString.h"
#include "gbk.h"
#include "sharedmem.h"
#include "testsupport.h"

namespace {

QString UniqueName(const char* tag) {
    // The counter rises on each call and the process id is part of the name, so no two tests or
    // concurrent test runs open the same block by accident.
    static int counter = 0;
    return QStringLiteral("QuorinShared_%1_%2_%3").arg(QLatin1String(tag)).arg(getpid()).arg(counter++);
}

// The block's bytes as another program would see them: the length field and
// the first bytes of the text.
struct RawView {
    PlatformSharedMemory mem;
    // Opens the block by name with a size of 0xFFFF bytes and expects 0, the same success code
    // that Create returns.
    explicit RawView(const QString& name) { EXPECT_EQ(mem.open(GbkFromString(name), 0xFFFF), 0); }
    // Reads the first four bytes as a signed little-endian count, whatever the host byte order.
    qint32 length() const { return qFromLittleEndian<qint32>(mem.data()); }
    QByteArray bytes(int from, int count) const {
        // Copies count raw bytes starting at offset from, with no stop at a zero byte, so the
        // padding byte itself can be compared.
        return QByteArray(reinterpret_cast<const char*>(mem.data()) + from, count);
    }
};

class SharedString : public ::testing::Test {
protected:
    // Tests here and elsewhere set globals such as g_objSharedString, so state is cleared on both
    // sides of each test.
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
    // The tests read its count and expect zero after both successful and failing calls.
    MessageResponder boxes;
};

}  // namespace

TEST_F(SharedString, TextsComeBackAsWritten) {
    CSharedString s;
    ASSERT_EQ(s.Create(UniqueName("round")), 0);
    // The empty text and the trailing blanks check that nothing is trimmed or turned into a
    // non-empty value on the way back.
    const QString texts[] = {QStringLiteral("ZV9"), QStringLiteral("读者证号"), QStringLiteral("ZV800读者A1"),
                             QString(), QStringLiteral("with blanks  ")};
    for (const QString& t : texts) {
        EXPECT_EQ(s.setItem(t), 0);
        EXPECT_EQ(s.item(), t) << t.toStdString();
        EXPECT_FALSE(s.lastError().isSet());
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The layout the outside decoder reads: the character count little-endian,
// the GBK bytes, a zero byte when they fall short of twice the count.
TEST_F(SharedString, LayoutIsCountThenGbkBytes) {
    const QString name = UniqueName("layout");
    CSharedString s;
    ASSERT_EQ(s.Create(name), 0);
    RawView raw(name);
    // A block that has just been created reads as a zero count.
    EXPECT_EQ(raw.length(), 0);

    const struct {
        QString text;
        QByteArray bytes;  // what follows the length field
    } cases[] = {
        {QStringLiteral("ABC"), QByteArray("ABC\0", 4)},
        {QStringLiteral("中文"), QByteArray("\xD6\xD0\xCE\xC4")},
        {QStringLiteral("A中"), QByteArray("A\xD6\xD0\0", 4)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(s.setItem(c.text), 0);
        // The field counts characters, not bytes: "中文" stores 2 although its GBK form takes 4
        // bytes.
        EXPECT_EQ(raw.length(), c.text.size()) << c.text.toStdString();
        QByteArray lengthField(4, '\0');
        // Every count here is below 256, so only the low byte is set and the three zero bytes
        // confirm the little-endian order.
        lengthField[0] = static_cast<char>(c.text.size());
        EXPECT_EQ(raw.bytes(0, 4), lengthField);
        // For "ABC" the 3 bytes fall short of twice the count (6), so a zero byte follows. For
        // "中文" the 4 bytes equal twice the count, so no zero byte is expected.
        EXPECT_EQ(raw.bytes(4, c.bytes.size()), c.bytes) << c.text.toStdString();
    }
    // Written in by another program: a shorter text read up to its zero byte.
    qToLittleEndian<qint32>(3, raw.mem.data());
    // The count 3 would allow up to 6 bytes, but the zero byte after "AB" ends the text, and "XYZ"
    // is never read.
    memcpy(raw.mem.data() + 4, "AB\0XYZ", 6);
    EXPECT_EQ(s.item(), QStringLiteral("AB"));
}

TEST_F(SharedString, LongestTextFitsAndLongerIsRefused) {
    CSharedString s;
    ASSERT_EQ(s.Create(UniqueName("long")), 0);
    const QString longest(CSharedString::kMaxLength, QChar(0x4E2D));  // 32765 double-byte characters
    // 32765 characters of two bytes each come to 65530 bytes, which together with the four-byte
    // count fit within the 0xFFFF bytes that RawView maps.
    ASSERT_EQ(CSharedString::kMaxLength, 32765);
    ASSERT_EQ(s.setItem(longest), 0);
    EXPECT_EQ(s.item(), longest);

    // One more character is refused as a whole: the call returns -1, records error 5 with a source
    // ending in ".VBError", and writes nothing.
    EXPECT_EQ(s.setItem(longest + QLatin1Char('A')), -1);
    EXPECT_EQ(s.lastError().number, 5);
    EXPECT_TRUE(s.lastError().source.endsWith(QStringLiteral(".VBError")));
    EXPECT_EQ(s.item(), longest);  // left as it was
}

// A length that cannot be right (another program's fault) never reads past
// the block.
TEST_F(SharedString, BadLengthFromOutsideReadsWithinTheBlock) {
    const QString name = UniqueName("bad");
    CSharedString s;
    ASSERT_EQ(s.Create(name), 0);
    RawView raw(name);
    // Every byte after the count becomes 'x', so no zero byte can end the read early.
    memset(raw.mem.data() + 4, 'x', 0xFFFF - 4);
    qToLittleEndian<qint32>(0x7FFFFFFF, raw.mem.data());
    // A count of 0x7FFFFFFF is cut at the end of the block, which yields exactly 0xFFFF - 4
    // characters.
    EXPECT_EQ(s.item(), QString(0xFFFF - 4, QLatin1Char('x')));
    qToLittleEndian<qint32>(-3, raw.mem.data());
    // A negative count reads as an empty text.
    EXPECT_EQ(s.item(), QString());
}

TEST_F(SharedString, UseBeforeCreateRaisesError13) {
    CSharedString s;
    // Before Create, item returns an empty text and records error 13. The source is the program's
    // file title followed by ".VBError".
    EXPECT_EQ(s.item(), QString());
    EXPECT_EQ(s.lastError().number, 13);
    EXPECT_EQ(s.lastError().source, ProgramFileTitle() + QStringLiteral(".VBError"));
    EXPECT_EQ(s.setItem(QStringLiteral("x")), -1);
    EXPECT_EQ(s.lastError().number, 13);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SharedString, EmptyNameRaisesBadArguments) {
    CSharedString s;
    EXPECT_EQ(s.Create(QString()), -1);
    EXPECT_EQ(s.lastError().number, vbObjectError + 160);
    // Together these two checks fix vbObjectError at -2147221504, since adding 160 gives
    // -2147221344.
    EXPECT_EQ(s.lastError().number, -2147221344);
    EXPECT_TRUE(s.lastError().source.endsWith(QStringLiteral(".Windows")));
    EXPECT_FALSE(s.lastError().description.isEmpty());
    EXPECT_FALSE(s.isCreated());
}

TEST_F(SharedString, NameTheSystemRefusesRaisesItsError) {
    CSharedString s;
    // A slash in the name makes the create fail with vbObjectError + 87. Afterwards the object
    // behaves as if it had never been created, and item raises 13.
    EXPECT_EQ(s.Create(QStringLiteral("a/b")), -1);
    EXPECT_EQ(s.lastError().number, vbObjectError + 87);
    EXPECT_FALSE(s.isCreated());
    EXPECT_EQ(s.item(), QString());
    EXPECT_EQ(s.lastError().number, 13);
}

// The card decoder's exchange: one process writes, another opens the same
// name and reads it at once, and answers.
TEST_F(SharedString, TextCrossesBetweenProcesses) {
    const QString name = UniqueName("cross");
    CSharedString mine;
    ASSERT_EQ(mine.Create(name), 0);
    ASSERT_EQ(mine.setItem(QStringLiteral("ZV999读者")), 0);

    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    // The child opens the same name, reads the parent's text, sends it as GBK bytes down the pipe,
    // and then writes its own reply into the block.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each side closes the pipe end it does not use. The parent's read loop ends only when the
        // child's write end closes as the child exits.
        close(pipeFd[0]);
        CSharedString theirs;
        int rc = theirs.Create(name);
        // If the create fails, the child still sends bytes, and these make the text comparison
        // fail instead of leaving the parent waiting.
        QByteArray seen = rc == 0 ? GbkFromString(theirs.item()) : QByteArray("create failed");
        // Exit status 2 marks a failed pipe write, which the parent's status check turns into a
        // test failure.
        if (write(pipeFd[1], seen.constData(), seen.size()) < 0) _exit(2);
        theirs.setItem(QStringLiteral("ZV000子进程答复"));
        _exit(0);
    }
    close(pipeFd[1]);
    QByteArray seen;
    char buf[256];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) seen.append(buf, n);
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(GbkToString(seen), QStringLiteral("ZV999读者"));
    // The child wrote its reply before exiting and the parent waited for that exit, so the reply
    // is already in the block when the parent reads it.
    EXPECT_EQ(mine.item(), QStringLiteral("ZV000子进程答复"));
}

TEST_F(SharedString, NewNameReadsEmptyAndNameGoesWithLastHolder) {
    const QString name = UniqueName("fresh");
    {
        CSharedString a;
        ASSERT_EQ(a.Create(name), 0);
        EXPECT_EQ(a.item(), QString());
        a.setItem(QStringLiteral("old"));
        CSharedString b;
        ASSERT_EQ(b.Create(name), 0);
        // The second object opens the same name while the first still holds it, so it sees the
        // text already there.
        EXPECT_EQ(b.item(), QStringLiteral("old"));  // held by a: kept
    }
    CSharedString c;
    ASSERT_EQ(c.Create(name), 0);
    // Once both holders have gone out of scope, the name starts over as an empty block.
    EXPECT_EQ(c.item(), QString());
}

TEST_F(SharedString, SharedInstanceIsLetGoByTheReset) {
    const QString name = UniqueName("shared");
    ASSERT_EQ(g_objSharedString.Create(name), 0);
    g_objSharedString.setItem(QStringLiteral("ZV999"));
    // The reset releases the global instance, so the next create under the name finds a new, empty
    // block.
    ResetSharedState();
    EXPECT_FALSE(g_objSharedString.isCreated());
    CSharedString other;
    ASSERT_EQ(other.Create(name), 0);
    EXPECT_EQ(other.item(), QString());
}
