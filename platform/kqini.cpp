#include "kqini.h"
#include "kqfichero.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QStorageInfo>
#include <QStringDecoder>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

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

QString clave(const QString &nombre)
{
    return nombre.toCaseFolded();
}

// Writes replace the file by a rename, so even a write of the same size
// within the same clock tick shows as a new inode.
struct Identidad {
    dev_t dispositivo = 0;
    ino_t inodo = 0;
    off_t tamano = 0;
    qint64 modificado = 0;   // ns
    qint64 cambiado = 0;     // ns; catches in-place edits that put the time back
    bool operator==(const Identidad &) const = default;
};

Identidad identidad(const struct stat &st)
{
    auto ns = [](const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

} // namespace

// Qt says only "unknown" when the lock file was created but its few bytes
// did not fit on the disk.
QString CausaSinBloqueo(const QLockFile &lock, const QString &carpeta)
{
    switch (lock.error()) {
    case QLockFile::PermissionError: {
        const QStorageInfo disco(carpeta);
        return MotivoSistema(disco.isValid() && disco.isReadOnly() ? EROFS : EACCES);
    }
    case QLockFile::UnknownError: {
        const QStorageInfo disco(carpeta);
        if (disco.isValid() && disco.bytesAvailable() < 4096)
            return MotivoSistema(ENOSPC);
        break;
    }
    default:
        break;
    }
    return QString();
}

QString MotivoSinBloqueo(const QLockFile &lock, const QString &carpeta, const QString &fichero)
{
    const QString causa = CausaSinBloqueo(lock, carpeta);
    if (causa.isEmpty())
        return QStringLiteral("No se puede bloquear el fichero %1").arg(fichero);
    return QStringLiteral("No se puede escribir el fichero %1: %2").arg(fichero, causa);
}

// One file's lines, with the first header of each section found by name.
struct KqIniFile::Contenido {
    QStringList lineas;
    QByteArray fin = "\r\n";   // the line end it uses; a new file gets CRLF
    struct Seccion {
        int cabecera;
        int fin;   // the next header, or the end
    };
    QHash<QString, Seccion> secciones;
    QStringList nombres;   // in file order, as written

    explicit Contenido(QStringList l = {}, QByteArray finLinea = "\r\n") : lineas(std::move(l)), fin(std::move(finLinea))
    {
        // A name that heads two sections finds the first, as the writers do.
        bool abierta = false;
        QString nombre;
        for (int i = 0; i < lineas.size(); ++i) {
            if (!isSectionLine(lineas[i], &nombre))
                continue;
            if (abierta)
                secciones[clave(nombres.last())].fin = i;
            nombres << nombre;
            abierta = !secciones.contains(clave(nombre));
            if (abierta)
                secciones.insert(clave(nombre), {i, int(lineas.size())});
        }
    }
    const Seccion *seccion(const QString &nombre) const
    {
        const auto it = secciones.constFind(clave(nombre));
        return it == secciones.cend() ? nullptr : &*it;
    }
};

// Every file read by this process, by absolute path, with the identity it
// had when read. Kept for the whole run: settings files are few.
struct KqIniFile::Cache {
    struct Entrada {
        Identidad id;
        std::shared_ptr<const Contenido> contenido;
    };
    QMutex mutex;
    QHash<QString, Entrada> entradas;
};

KqIniFile::Cache &KqIniFile::cache()
{
    static Cache c;
    return c;
}

namespace {

QString rutaAbsoluta(const QString &fichero)
{
    return QFileInfo(fichero).absoluteFilePath();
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

QString KqIniFile::motivoIlegible(const QByteArray &bytes)
{
    // Text in these forms would be read as lines of stray bytes: its
    // sections and keys would be lost, and a write would mix two encodings.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringLiteral("está codificado en UTF-32, y solo se leen UTF-8 y Windows-1252");
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("está codificado en UTF-16, y solo se leen UTF-8 y Windows-1252");
    if (bytes.contains('\0'))
        return QStringLiteral("contiene caracteres nulos, que no son texto");
    return QString();
}

std::shared_ptr<const KqIniFile::Contenido> KqIniFile::analizar(const QByteArray &bytes)
{
    // Keep the line ending the file already uses: CRLF, LF or, from old Mac
    // editors, CR alone. Each of them ends a line when reading.
    QByteArray fin = "\r\n";
    const QByteArray inicio = bytes.left(65536);
    const qsizetype lf = inicio.indexOf('\n');
    const qsizetype cr = inicio.indexOf('\r');
    if (cr >= 0 && (lf < 0 || cr < lf))
        fin = cr + 1 == lf ? "\r\n" : "\r";
    else if (lf >= 0)
        fin = "\n";
    // One pass over the text: a large file is not copied once per kind of line end.
    const QString texto = decode(bytes);
    const QChar *c = texto.constData();
    const qsizetype n = texto.size();
    QStringList lineas;
    qsizetype desde = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] != u'\n' && c[i] != u'\r')
            continue;
        lineas << texto.mid(desde, i - desde);
        if (c[i] == u'\r' && i + 1 < n && c[i + 1] == u'\n')
            ++i;
        desde = i + 1;
    }
    if (desde < n)
        lineas << texto.mid(desde);
    return std::make_shared<const Contenido>(std::move(lineas), fin);
}

std::shared_ptr<const KqIniFile::Contenido> KqIniFile::leer(QString *motivo) const
{
    static const auto vacio = std::make_shared<const Contenido>();
    const QString ruta = rutaAbsoluta(m_file);
    Cache &c = cache();
    QMutexLocker bloqueo(&c.mutex);
    struct stat st;
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) {
        const int e = errno;
        c.entradas.remove(ruta);
        if (e == ENOENT || e == ENOTDIR)
            return vacio;
        *motivo = qt_error_string(e);
        return nullptr;
    }
    const auto it = c.entradas.constFind(ruta);
    if (it != c.entradas.cend() && it->id == identidad(st))
        return it->contenido;

    c.entradas.remove(ruta);
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!f.exists())
            return vacio;
        *motivo = f.errorString();
        return nullptr;
    }
    // The identity of what was opened, before and after reading: an edit in
    // place during the read leaves nothing in the cache.
    struct stat antes, despues;
    const bool conAntes = ::fstat(f.handle(), &antes) == 0;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *motivo = f.errorString();
        return nullptr;
    }
    *motivo = motivoIlegible(bytes);
    if (!motivo->isEmpty())
        return nullptr;
    auto contenido = analizar(bytes);
    if (conAntes && ::fstat(f.handle(), &despues) == 0 && identidad(antes) == identidad(despues))
        c.entradas.insert(ruta, {identidad(antes), contenido});
    return contenido;
}

// Readers give the defaults for a file they cannot read, as for a missing one.
std::shared_ptr<const KqIniFile::Contenido> KqIniFile::contenido() const
{
    QString motivo;
    auto c = leer(&motivo);
    return c ? c : std::make_shared<const Contenido>();
}

// Called under the file's lock, so no other writer of the suite can have
// replaced the file since it was written.
void KqIniFile::recordar(QStringList lineas, const QByteArray &fin) const
{
    const QString ruta = rutaAbsoluta(m_file);
    Cache &c = cache();
    QMutexLocker bloqueo(&c.mutex);
    struct stat st;
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) {
        c.entradas.remove(ruta);
        return;
    }
    c.entradas.insert(ruta, {identidad(st), std::make_shared<const Contenido>(std::move(lineas), fin)});
}

QString KqIniFile::readError() const
{
    QString motivo;
    if (leer(&motivo))
        return QString();
    return motivo.isEmpty() ? QStringLiteral("no se puede leer") : motivo;
}

QString KqIniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const auto c = contenido();
    const Contenido::Seccion *sec = c->seccion(section);
    if (!sec)
        return def;
    for (int i = sec->cabecera + 1; i < sec->fin; ++i) {
        QString k, v;
        if (isKeyLine(c->lineas[i], &k, &v) && same(k, key))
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
    return contenido()->seccion(section) != nullptr;
}

QStringList KqIniFile::sectionKeys(const QString &section) const
{
    const auto c = contenido();
    QStringList keys;
    const Contenido::Seccion *sec = c->seccion(section);
    if (!sec)
        return keys;
    for (int i = sec->cabecera + 1; i < sec->fin; ++i) {
        QString k;
        if (isKeyLine(c->lineas[i], &k, nullptr))
            keys << k;
    }
    return keys;
}

QStringList KqIniFile::sections() const
{
    return contenido()->nombres;
}

void KqIniFile::modify(const std::function<bool(QStringList &)> &change)
{
    const QFileInfo fi(m_file);
    QDir().mkpath(fi.absolutePath());
    QLockFile lock(m_file + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000))
        throw IniError(MotivoSinBloqueo(lock, fi.absolutePath(), m_file));

    // A file that exists but cannot be read is never replaced by the one key.
    QString motivo;
    const auto c = leer(&motivo);
    if (!c)
        throw IniError(QStringLiteral("No se puede escribir el fichero %1: %2").arg(m_file, motivo));
    QStringList lineas = c->lineas;
    if (!change(lineas))
        return;

    const QByteArray &eol = c->fin;
    QByteArray datos;
    for (const QString &l : std::as_const(lineas)) {
        datos += l.toUtf8();
        datos += eol;
    }
    // The suite's settings hold the agency's password in clear: whoever
    // made main.ini, it is left for its owner only. Other files made here
    // start so, and keep the mode they were given.
    std::optional<QFileDevice::Permissions> permisos;
    if (fi.fileName() == QLatin1String("main.ini") || !QFileInfo::exists(m_file))
        permisos = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QString error;
    if (!GrabarFichero(m_file, datos, &error, permisos))
        throw IniError(error);
    recordar(std::move(lineas), c->fin);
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
