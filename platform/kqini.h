#pragma once
// Windows-style INI file shared by every program of the suite.
// Sections and keys match without regard to case; spellings, order and
// comments survive a write. Every write re-reads the file under a lock and
// replaces it atomically, so two programs writing different keys lose nothing.
// What was read is kept for the whole process (any KqIniFile on the same
// path shares it) and read again only when the file on disk has changed.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <functional>
#include <memory>

class IniError : public std::runtime_error {
public:
    explicit IniError(const QString &msg) : std::runtime_error(msg.toStdString()) {}
};

class QLockFile;

// Why a lock file (of an INI file, of a backup folder) could not be made:
// a full or read-only disk, missing rights, or just "cannot lock".
QString MotivoSinBloqueo(const QLockFile &lock, const QString &carpeta, const QString &fichero);
// The same reason alone, for a message that names what the user knows
// rather than the lock file; "" when nothing more than "cannot lock" is known.
QString CausaSinBloqueo(const QLockFile &lock, const QString &carpeta);

class KqIniFile {
public:
    explicit KqIniFile(QString fileName);

    const QString &fileName() const { return m_file; }

    // Why the file cannot be read: it cannot be opened, or its bytes are no
    // INI text (UTF-16 or UTF-32, or holding NUL characters). Empty when the
    // file is missing or can be read.
    QString readError() const;

    // A missing or unreadable file, section or key gives the default.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList sectionKeys(const QString &section) const;   // in file order, original spelling
    QStringList sections() const;

    // Throw IniError when the file cannot be written, or exists but cannot be
    // read (writing then would lose every other key). A new file, and
    // "main.ini" at every write, is left readable by its owner only.
    void writeString(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Decodes file bytes: UTF-8 when valid, else Windows-1252.
    static QString decode(const QByteArray &bytes);

private:
    struct Contenido;
    struct Cache;
    static Cache &cache();
    static QString motivoIlegible(const QByteArray &bytes);
    static std::shared_ptr<const Contenido> analizar(const QByteArray &bytes);
    // Empty for a missing file; null (and the reason) when it exists but cannot be read.
    std::shared_ptr<const Contenido> leer(QString *motivo) const;
    std::shared_ptr<const Contenido> contenido() const;
    void recordar(QStringList lineas, const QByteArray &fin) const;
    void modify(const std::function<bool(QStringList &)> &change);
    QString m_file;
};
