#include "kqini.h"
#include "kqfichero.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLockFile>
#include <QStringDecoder>
#include <functional>

namespace {

bool isSectionLine(const QString &t, QString *name)
{
    const QString s = t.trimmed();
    if (s.startsWith(u'[')) {
        const int close = s.indexOf(u']');
        if (close > 0) {
            if (name) *name = s.mid(1, close - 1).trimmed();
            return true;
        }
    }
    return false;
}

bool isKeyLine(const QString &t, QString *key, QString *value)
{
    const QString s = t.trimmed();
    if (s.isEmpty() || s.startsWith(u';') || s.startsWith(u'#') || s.startsWith(u'['))
        return false;
    const int eq = s.indexOf(u'=');
    if (eq <= 0)
        return false;
    if (key) *key = s.left(eq).trimmed();
    if (value) *value = s.mid(eq + 1).trimmed();
    return true;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the lines that belong to a section (after its header).
bool findSection(const QStringList &lines, const QString &section, int *header, int *end)
{
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionLine(lines[i], &name) && same(name, section)) {
            int j = i + 1;
            while (j < lines.size() && !isSectionLine(lines[j], nullptr))
                ++j;
            *header = i;
            *end = j;
            return true;
        }
    }
    return false;
}

QString singleLine(QString v)
{
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

KqIniFile::KqIniFile(QString fileName) : m_file(std::move(fileName)) {}

QString KqIniFile::decode(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(b);
    if (!utf8.hasError())
        return s;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(b);
    return QString::fromLatin1(b);
}

KqIniFile::Contenido KqIniFile::analizar(const QByteArray &bytes)
{
    Contenido c;
    // Keep the line ending the file already uses.
    const int nl = bytes.left(65536).indexOf('\n');
    if (nl >= 0)
        c.crlf = nl > 0 && bytes.at(nl - 1) == '\r';
    c.lineas = decode(bytes).split(u'\n');
    for (QString &l : c.lineas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!c.lineas.isEmpty() && c.lineas.last().isEmpty())
        c.lineas.removeLast();
    return c;
}

std::optional<KqIniFile::Contenido> KqIniFile::leer(QString *motivo) const
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!f.exists())
            return Contenido();
        *motivo = f.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *motivo = f.errorString();
        return std::nullopt;
    }
    return analizar(bytes);
}

// Readers give the defaults for a file they cannot read, as for a missing one.
QStringList KqIniFile::readLines() const
{
    QString motivo;
    const std::optional<Contenido> c = leer(&motivo);
    return c ? c->lineas : QStringList();
}

QString KqIniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = readLines();
    int h, e;
    if (!findSection(lines, section, &h, &e))
        return def;
    for (int i = h + 1; i < e; ++i) {
        QString k, v;
        if (isKeyLine(lines[i], &k, &v) && same(k, key))
            return v;
    }
    return def;
}

bool KqIniFile::valueExists(const QString &section, const QString &key) const
{
    const QString marker = QStringLiteral("\x01missing\x01");
    return readString(section, key, marker) != marker;
}

bool KqIniFile::sectionExists(const QString &section) const
{
    int h, e;
    return findSection(readLines(), section, &h, &e);
}

QStringList KqIniFile::sectionKeys(const QString &section) const
{
    const QStringList lines = readLines();
    QStringList keys;
    int h, e;
    if (!findSection(lines, section, &h, &e))
        return keys;
    for (int i = h + 1; i < e; ++i) {
        QString k;
        if (isKeyLine(lines[i], &k, nullptr))
            keys << k;
    }
    return keys;
}

QStringList KqIniFile::sections() const
{
    QStringList out;
    for (const QString &l : readLines()) {
        QString name;
        if (isSectionLine(l, &name))
            out << name;
    }
    return out;
}

void KqIniFile::modify(const std::function<bool(QStringList &)> &change)
{
    const QFileInfo fi(m_file);
    QDir().mkpath(fi.absolutePath());
    QLockFile lock(m_file + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000))
        throw IniError(QStringLiteral("No se puede bloquear el fichero %1").arg(m_file));

    // A file that exists but cannot be read is never replaced by the one key.
    QString motivo;
    std::optional<Contenido> c = leer(&motivo);
    if (!c)
        throw IniError(QStringLiteral("No se puede escribir el fichero %1: %2").arg(m_file, motivo));
    if (!change(c->lineas))
        return;

    const QByteArray eol = c->crlf ? "\r\n" : "\n";
    QByteArray datos;
    for (const QString &l : std::as_const(c->lineas)) {
        datos += l.toUtf8();
        datos += eol;
    }
    std::optional<QFileDevice::Permissions> permisos;
    if (!QFileInfo::exists(m_file))
        permisos = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QString error;
    if (!GrabarFichero(m_file, datos, &error, permisos))
        throw IniError(error);
}

void KqIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString v = singleLine(value);
    modify([&](QStringList &lines) {
        int h, e;
        if (!findSection(lines, section, &h, &e)) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QStringLiteral("[%1]").arg(section) << QStringLiteral("%1=%2").arg(key, v);
            return true;
        }
        for (int i = h + 1; i < e; ++i) {
            QString k;
            if (isKeyLine(lines[i], &k, nullptr) && same(k, key)) {
                lines[i] = QStringLiteral("%1=%2").arg(k, v);
                return true;
            }
        }
        // Insert after the last non-blank line of the section.
        int at = e;
        while (at > h + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, QStringLiteral("%1=%2").arg(key, v));
        return true;
    });
}

void KqIniFile::deleteKey(const QString &section, const QString &key)
{
    modify([&](QStringList &lines) {
        int h, e;
        if (!findSection(lines, section, &h, &e))
            return false;
        bool changed = false;
        for (int i = e - 1; i > h; --i) {
            QString k;
            if (isKeyLine(lines[i], &k, nullptr) && same(k, key)) {
                lines.removeAt(i);
                changed = true;
            }
        }
        return changed;
    });
}

void KqIniFile::eraseSection(const QString &section)
{
    modify([&](QStringList &lines) {
        bool changed = false;
        int h, e;
        while (findSection(lines, section, &h, &e)) {
            for (int i = e - 1; i >= h; --i)
                lines.removeAt(i);
            changed = true;
        }
        return changed;
    });
}
