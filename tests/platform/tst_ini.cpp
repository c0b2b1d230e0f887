/*
 * Exercises KqIniFile on real files in temporary folders: case-insensitive reads across encodings
 * and line ends, writes that keep the file's spelling, order and line ends, deleting and listing,
 * refusals to touch unreadable or non-text files, writes from two processes at once, values kept
 * by one object yet refreshed after any outside change, and the mode a write leaves. The helpers
 * at the top set up file content, stat identity, restored times and a scoped unreadable state for
 * the test slots. main doubles as a writer child when started with --writer, and concurrentWriters
 * and changesSeenByNextRead start this same executable in that mode.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kqini.h"

namespace {
// Gives the file's bytes, or an empty array when it cannot be opened, so a comparison against the
// expected content fails instead of stopping the test.
QByteArray readAll(const QString &f)
{
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
// Replaces the whole content: WriteOnly truncates, so a shorter content leaves no tail of the old
// bytes, and the file is closed when the QFile leaves scope, before the caller reads it again.
void writeAll(const QString &f, const QByteArray &b)
{
    QFile file(f);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(b);
}

// The struct is zeroed first, so a failed stat gives all-zero fields; callers compare inode, size
// and modification time taken before and after a change.
struct stat identidad(const QString &f)
{
    struct stat st {};
    ::stat(QFile::encodeName(f).constData(), &st);
    return st;
}

// Puts back the modification time a file had, to the nanosecond.
bool reponerHora(const QString &f, const struct stat &antes)
{
    // Both access and modification times are put back from the earlier stat; flag 0 makes
    // utimensat follow a symbolic link, and true means the call succeeded.
    const struct timespec horas[2] = {antes.st_atim, antes.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(f).constData(), horas, 0) == 0;
}

// Makes `fichero` writable but not readable for this thread: mode 0200, and
// as root the file system identity of another user, since root reads anything.
class SinLectura {
public:
    // Mode 0200 leaves only the owner's write bit; as root the folder and the file are both given
    // to uid 65534 and file system checks then run as that uid, so the refusal under test comes
    // from reading the file and not from the folder.
    SinLectura(const QString &carpeta, const QString &fichero) : m_fichero(QFile::encodeName(fichero))
    {
        ::chmod(m_fichero.constData(), 0200);
        if (::geteuid() == 0) {
            const uid_t otro = 65534;
            m_ok = ::chown(QFile::encodeName(carpeta).constData(), otro, otro) == 0
                   && ::chown(m_fichero.constData(), otro, otro) == 0;
            ::setfsuid(otro);
            m_cambiado = true;
        }
    }
    // The file system uid goes back to 0 before the chmod, and mode 0600 gives the owner read
    // back, so the later readAll of the same file can open it in either case.
    ~SinLectura()
    {
        if (m_cambiado)
            ::setfsuid(0);
        ::chmod(m_fichero.constData(), 0600);
    }
    // False only when running as root and either chown failed.
    bool ok() const { return m_ok; }

private:
    QByteArray m_fichero;
    // Set only after the file system uid was switched, so the destructor leaves the uid alone for
    // a non-root run.
    bool m_cambiado = false;
    bool m_ok = true;
};
}

class TstIni : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void writeKeepsSpellingOrderAndLineEnds();
    void deleteAndList();
    void valuesStaySingleLine();
    void concurrentWriters();
    void unreadableFileIsNotReplaced();
    void noTextIsNeverWritten_data();
    void noTextIsNeverWritten();
    void changesSeenByNextRead_data();
    void changesSeenByNextRead();
    void modeAfterWrite_data();
    void modeAfterWrite();
    void lockRefusedSaysWhy();
};

// Each row holds the file's raw bytes, the section and key spelled as the caller asks for them,
// and the value expected; an expected empty string means the key is not found.
void TstIni::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exact") << QByteArray("[Preferencias]\r\nAskOut=S\r\n") << "Preferencias" << "AskOut" << "S";
    QTest::newRow("other spelling") << QByteArray("[preferencias]\nAskOut=S\n") << "PREFERENCIAS" << "askOut" << "S";
    QTest::newRow("blanks around") << QByteArray("[ A ]\n  k  =  v w  \n") << "a" << "K" << "v w";
    // Backslashes and quotes come back exactly as written: values are not unescaped.
    QTest::newRow("raw value") << QByteArray("[A]\np=C:\\datos\\\"x\"\n") << "A" << "p" << "C:\\datos\\\"x\"";
    QTest::newRow("missing key") << QByteArray("[A]\nx=1\n") << "A" << "y" << "";
    QTest::newRow("key in other section") << QByteArray("[A]\nx=1\n[B]\ny=2\n") << "A" << "y" << "";
    QTest::newRow("empty file") << QByteArray() << "A" << "x" << "";
    // The explicit length 18 keeps the leading NUL byte, which would otherwise end the literal at
    // zero bytes.
    QTest::newRow("garbage") << QByteArray("\x00\xff\xfe garbage\n=\n[[[\n", 18) << "A" << "x" << "";
    QTest::newRow("windows-1252") << QByteArray("[Agencia]\r\nNOMBRE=Pe\xf1" "a \xc1lvarez\r\n") << "Agencia" << "NOMBRE" << QString::fromUtf8("Peña Álvarez");
    QTest::newRow("utf-8") << QByteArray("[Agencia]\nNOMBRE=Peña\n") << "Agencia" << "NOMBRE" << QString::fromUtf8("Peña");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n") << "A" << "x" << "1";
    // Keys match regardless of case, and of two matching keys the first in the file wins.
    QTest::newRow("first of duplicates") << QByteArray("[A]\nx=1\nX=2\n") << "A" << "x" << "1";
    QTest::newRow("cr line ends") << QByteArray("[A]\rx=1\r[B]\ry=2\r") << "b" << "y" << "2";
    QTest::newRow("cr line ends, no last") << QByteArray("[A]\rx=1\r[B]\ry=2") << "b" << "y" << "2";
    // A single CR inside a CRLF file still ends a line, so y=2 is found as its own key.
    QTest::newRow("one lone cr in a crlf file") << QByteArray("[A]\r\nx=1\ry=2\r\n") << "a" << "y" << "2";
}

// Besides the row's file, the same section and key are looked up in a file that does not exist,
// which must give a null string.
void TstIni::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    writeAll(f, content);
    QCOMPARE(KqIniFile(f).readString(section, key), expected);
    QCOMPARE(KqIniFile(dir.filePath("absent.ini")).readString(section, key), QString());
}

// Trace: askout matches AskOut, which keeps its spelling and gets S; Nueva is added after Color,
// the last key of Preferencias and before its blank line; Otra does not exist, so it is appended
// at the end after a blank line; every new line uses the file's CRLF and the leading comment
// stays.
void TstIni::writeKeepsSpellingOrderAndLineEnds()
{
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    writeAll(f, "; comment\r\n[Preferencias]\r\nAskOut=N\r\nColor=255\r\n\r\n[Databases]\r\nPath=\r\n");
    KqIniFile ini(f);
    ini.writeString("PREFERENCIAS", "askout", "S");
    ini.writeString("preferencias", "Nueva", "1");
    ini.writeString("Otra", "k", "v");
    QCOMPARE(readAll(f), QByteArray("; comment\r\n[Preferencias]\r\nAskOut=S\r\nColor=255\r\nNueva=1\r\n\r\n"
                                    "[Databases]\r\nPath=\r\n\r\n[Otra]\r\nk=v\r\n"));

    // An LF file stays LF; a new file is created owner-only.
    const QString g = dir.filePath("lf.ini");
    writeAll(g, "[A]\nx=1\n");
    KqIniFile(g).writeString("A", "y", "2");
    QCOMPARE(readAll(g), QByteArray("[A]\nx=1\ny=2\n"));
    const QString h = dir.filePath("new.ini");
    KqIniFile(h).writeString("A", "x", "1");
    // Neither group nor others may read a file the write created.
    QCOMPARE(QFile::permissions(h) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // A file of CR line ends (old Mac editors) keeps them.
    const QString cr = dir.filePath("cr.ini");
    writeAll(cr, "[A]\rx=1\r\r[B]\ry=2\r");
    KqIniFile(cr).writeString("A", "z", "3");
    // z=3 goes right after x=1 and before the empty line that closes section A, ended by CR like
    // the rest.
    QCOMPARE(readAll(cr), QByteArray("[A]\rx=1\rz=3\r\r[B]\ry=2\r"));

    // A Windows-1252 file is read and rewritten without losing its text.
    const QString w = dir.filePath("cp.ini");
    writeAll(w, "[Agencia]\r\nNOMBRE=Pe\xf1" "a\r\n");
    KqIniFile(w).writeString("Agencia", "DIR", "Calle Mayor");
    // The check goes through readString, so it holds whatever encoding the rewrite stores, as long
    // as the old name and the new value both read back.
    QCOMPARE(KqIniFile(w).readString("agencia", "nombre"), QString::fromUtf8("Peña"));
    QCOMPARE(KqIniFile(w).readString("agencia", "dir"), QString("Calle Mayor"));
}

// sectionKeys gives the keys in file order and spelling, sections gives the headers as spelled in
// the file, and every section lookup ignores case.
void TstIni::deleteAndList()
{
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    writeAll(f, "[programas]\nEditor=\nCalc=\nNavegador=\n[Editor]\nfilename=/usr/bin/ed\n[B]\nz=1\n");
    KqIniFile ini(f);
    QCOMPARE(ini.sectionKeys("Programas"), QStringList({"Editor", "Calc", "Navegador"}));
    ini.deleteKey("PROGRAMAS", "calc");
    QCOMPARE(ini.sectionKeys("programas"), QStringList({"Editor", "Navegador"}));
    // Only the section named Editor goes; the key Editor inside programas stays, which the
    // valueExists check that follows confirms.
    ini.eraseSection("editor");
    QVERIFY(!ini.sectionExists("Editor"));
    QCOMPARE(ini.sections(), QStringList({"programas", "B"}));
    QCOMPARE(ini.readString("b", "z"), QString("1"));
    // A key with an empty value still exists.
    QVERIFY(ini.valueExists("programas", "Editor"));
    QVERIFY(!ini.valueExists("programas", "Calc"));
}

// A value holding CR, LF and a section header must not split into new lines: no section B appears
// and A holds only x.
void TstIni::valuesStaySingleLine()
{
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    KqIniFile ini(f);
    ini.writeString("A", "x", "uno\r\n[B]\ny=2");
    QVERIFY(!ini.sectionExists("B"));
    QCOMPARE(ini.sectionKeys("A"), QStringList({"x"}));
}

// Two processes write different keys at the same time: none is lost.
void TstIni::concurrentWriters()
{
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    const int n = 60;
    QProcess a, b;
    const QString self = QCoreApplication::applicationFilePath();
    a.start(self, {"--writer", f, "a", QString::number(n)});
    b.start(self, {"--writer", f, "b", QString::number(n)});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    KqIniFile ini(f);
    for (int i = 0; i < n; ++i) {
        QCOMPARE(ini.readString("S", QString("a%1").arg(i)), QString::number(i));
        QCOMPARE(ini.readString("S", QString("b%1").arg(i)), QString::number(i));
    }
    QVERIFY(!QFile::exists(f + ".lock"));
}

// A main.ini that exists but cannot be read must not be replaced by the one
// key being written: every other setting would be lost.
void TstIni::unreadableFileIsNotReplaced()
{
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    const QByteArray antes("[Preferencias]\r\nUpdate=30.35\r\nAskOut=S\r\n[Databases]\r\nPath=/datos\r\n");
    writeAll(f, antes);
    {
        SinLectura sinLectura(dir.path(), f);
        QVERIFY(sinLectura.ok());
        QFile probar(f);
        // Confirms the setup took effect: the file exists yet cannot be opened, so the test cannot
        // pass on a readable file.
        QVERIFY(QFileInfo::exists(f) && !probar.open(QIODevice::ReadOnly));
        KqIniFile ini(f);
        // The read gives the caller's default instead of failing, while both writes must throw,
        // since a rewrite from nothing read would keep only the one key.
        QCOMPARE(ini.readString("Preferencias", "Update", "?"), QString("?"));
        QVERIFY_THROWS_EXCEPTION(IniError, ini.writeString("Preferencias", "AskOut", "N"));
        QVERIFY_THROWS_EXCEPTION(IniError, ini.deleteKey("Databases", "Path"));
    }
    // After the guard's scope ends, the file is byte for byte what it was.
    QCOMPARE(readAll(f), antes);
    QCOMPARE(KqIniFile(f).readString("Preferencias", "Update"), QString("30.35"));
}

// Bytes that are no INI text: its sections cannot be read, and a write would
// leave a file of two encodings. Nothing is read from it, and nothing written.
void TstIni::noTextIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QByteArray texto("[Preferencias]\r\nUpdate=30.35\r\nAskOut=S\r\n");
    QByteArray le, be, le32;
    for (const char c : texto) {
        le.append(c).append('\0');
        be.append('\0').append(c);
        le32.append(c).append(QByteArray(3, '\0'));
    }
    const QString utf16 = QString::fromUtf8("está codificado en UTF-16, y solo se leen UTF-8 y Windows-1252");
    const QString nulos = QString::fromUtf8("contiene caracteres nulos, que no son texto");
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE") + le << utf16;
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF") + be << utf16;
    QTest::newRow("utf-16 without bom") << le << nulos;
    // The four-byte mark is given with its length because it holds NULs; its first two bytes equal
    // the UTF-16 little-endian mark, so telling the two rows apart needs the bytes after them.
    QTest::newRow("utf-32") << QByteArray("\xFF\xFE\0\0", 4) + le32
                            << QString::fromUtf8("está codificado en UTF-32, y solo se leen UTF-8 y Windows-1252");
    // Length 41 keeps the NUL inside the Update value, which would otherwise cut the literal.
    QTest::newRow("nul inside a value") << QByteArray("[Preferencias]\r\nUpdate=30\0.35\r\nAskOut=S\r\n", 41) << nulos;
}

// A file that is not text reads as empty, and both a write and a delete throw with the path and
// the same reason while its bytes stay untouched.
void TstIni::noTextIsNeverWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    writeAll(f, content);
    KqIniFile ini(f);
    QCOMPARE(ini.readError(), reason);
    QCOMPARE(ini.readString("Preferencias", "AskOut", "?"), QString("?"));
    QCOMPARE(ini.sections(), QStringList());
    try {
        ini.writeString("Preferencias", "Update", "30.35");
        QFAIL("written");
    } catch (const IniError &e) {
        QCOMPARE(QString::fromStdString(e.what()), QString("No se puede escribir el fichero %1: %2").arg(f, reason));
    }
    QVERIFY_THROWS_EXCEPTION(IniError, ini.deleteKey("Preferencias", "AskOut"));
    QCOMPARE(readAll(f), content);
    QCOMPARE(KqIniFile(dir.filePath("absent.ini")).readError(), QString());
    // Once the file is replaced by valid text, the same object clears readError and reads the new
    // value, so the check is made again against the current file and not fixed at construction.
    writeAll(f, "[Preferencias]\nAskOut=S\n");
    QCOMPARE(ini.readError(), QString());
    QCOMPARE(ini.readString("Preferencias", "AskOut"), QString("S"));
}

void TstIni::changesSeenByNextRead_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("otro proceso") << "otro proceso";
    QTest::newRow("renombrado, mismo tamaño y hora") << "renombrado";
    QTest::newRow("en el sitio, hora repuesta") << "en el sitio";
    QTest::newRow("este proceso, otro objeto") << "este proceso";
}

// A value read once is kept; whoever changes the file afterwards, and
// however little the change shows in size and time, the next read sees it.
void TstIni::changesSeenByNextRead()
{
    QFETCH(QString, como);
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    const QByteArray viejo("[S]\r\na0=9\r\nb=1\r\n");
    QByteArray nuevo = viejo;
    nuevo.replace("a0=9", "a0=0");
    writeAll(f, viejo);
    KqIniFile ini(f);
    QCOMPARE(ini.readString("s", "A0"), QString("9"));
    const struct stat antes = identidad(f);

    if (como == "otro proceso") {
        QProcess otro;
        // With prefix a and count 1 the child writes key a0 with value 0, the same change as the
        // other branches.
        otro.start(QCoreApplication::applicationFilePath(), {"--writer", f, "a", "1"});
        QVERIFY(otro.waitForFinished(60000));
        QCOMPARE(otro.exitCode(), 0);
    } else if (como == "renombrado") {
        const QString temporal = dir.filePath("main.ini.nuevo");
        writeAll(temporal, nuevo);
        QVERIFY(reponerHora(temporal, antes));
        QVERIFY(QFile::rename(f, dir.filePath("main.ini.viejo")) && QFile::rename(temporal, f));
        QVERIFY(identidad(f).st_ino != antes.st_ino);
    } else if (como == "en el sitio") {
        QFile file(f);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The first 9 in the old bytes is the value of a0, so only that byte changes.
        QVERIFY(file.seek(viejo.indexOf('9')) && file.write("0") == 1);
        file.close();
        QVERIFY(reponerHora(f, antes));
        QCOMPARE(identidad(f).st_ino, antes.st_ino);
    } else {
        KqIniFile(f).writeString("S", "a0", "0");
    }
    const struct stat despues = identidad(f);
    QCOMPARE(despues.st_size, antes.st_size);
    if (como == "renombrado" || como == "en el sitio")
        QVERIFY(despues.st_mtim.tv_sec == antes.st_mtim.tv_sec && despues.st_mtim.tv_nsec == antes.st_mtim.tv_nsec);
    // Bytes equal to the new content also show that a write by another object or process keeps
    // CRLF and key order.
    QCOMPARE(readAll(f), nuevo);
    QCOMPARE(ini.readString("S", "a0"), QString("0"));
    QCOMPARE(ini.readString("S", "b"), QString("1"));
}

// before is the octal mode set up front, or -1 for no file; after is the mode expected once the
// change is made.
void TstIni::modeAfterWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("before");   // -1: no file yet
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("after");
    QTest::newRow("main.ini 0644, write") << "main.ini" << 0644 << "write" << 0600;
    QTest::newRow("main.ini 0664, delete key") << "main.ini" << 0664 << "delete" << 0600;
    QTest::newRow("main.ini 0640, erase section") << "main.ini" << 0640 << "erase" << 0600;
    QTest::newRow("main.ini new") << "main.ini" << -1 << "write" << 0600;
    QTest::newRow("other ini 0644 keeps it") << "comandos.ini" << 0644 << "write" << 0644;
    QTest::newRow("other ini 0664 keeps it") << "comandos.ini" << 0664 << "delete" << 0664;
}

// main.ini holds the portal's password in clear: whoever made it, a write
// leaves it readable by its owner only. Other files keep their modes.
void TstIni::modeAfterWrite()
{
    QFETCH(QString, name);
    QFETCH(int, before);
    QFETCH(QString, change);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString f = dir.filePath(name);
    if (before >= 0) {
        writeAll(f, "[Agencia]\r\nPWD=secreto\r\n[Otra]\r\nk=v\r\n");
        QCOMPARE(::chmod(QFile::encodeName(f).constData(), mode_t(before)), 0);
    }
    KqIniFile ini(f);
    if (change == "write")
        ini.writeString("Agencia", "USR", "ana");
    else if (change == "delete")
        ini.deleteKey("Otra", "k");
    else
        ini.eraseSection("Otra");
    QCOMPARE(int(identidad(f).st_mode & 07777), after);
    QCOMPARE(ini.readString("Agencia", "PWD"), before >= 0 ? QString("secreto") : QString());
}

// A folder the user may not write in: the reason is the permission, not a
// lock held by another program.
void TstIni::lockRefusedSaysWhy()
{
    QTemporaryDir dir;
    const QString f = dir.filePath("main.ini");
    const QByteArray antes("[Preferencias]\r\nUpdate=30.35\r\n");
    writeAll(f, antes);
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);
    const bool root = ::geteuid() == 0;
    if (root)
        ::setfsuid(65534);
    QString motivo;
    try {
        // If this write does not throw, motivo stays empty and the comparison below fails.
        KqIniFile(f).writeString("Preferencias", "AskOut", "S");
    } catch (const IniError &e) {
        motivo = QString::fromUtf8(e.what());
    }
    // The uid is restored before the chmod, which needs the folder's owner, and both come before
    // the comparisons so the temporary folder can still be removed when one fails.
    if (root)
        ::setfsuid(0);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    QCOMPARE(motivo, QStringLiteral("No se puede escribir el fichero %1: %2").arg(f, qt_error_string(EACCES)));
    QCOMPARE(readAll(f), antes);
}

// Exactly four arguments after the program name, starting with --writer, turn this run into a
// writer child: it writes n keys into section S and exits 1 on any exception, 0 otherwise; any
// other argument list runs the test slots.
int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--writer") {
        QCoreApplication app(argc, argv);
        KqIniFile ini(QString::fromLocal8Bit(argv[2]));
        const QString prefix = QString::fromLocal8Bit(argv[3]);
        // Text that is no number gives 0, so the child writes nothing and exits 0.
        const int n = QByteArray(argv[4]).toInt();
        try {
            for (int i = 0; i < n; ++i)
                ini.writeString("S", prefix + QString::number(i), QString::number(i));
        } catch (...) {
            return 1;
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstIni t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ini.moc"
