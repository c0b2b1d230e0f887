/*
 * Ties a check box to an XDG autostart entry named after an id. The box is checked when the entry
 * in the user's autostart folder launches this executable, and toggling it writes or deletes that
 * entry. Writing quotes and escapes the program path for the Exec key, and reading undoes both so
 * the path can be compared. A failed write or delete reverts the box and shows the reason. With no
 * id the box toggles without touching any file.
 */
#include "kqAutoRunCheckBox.h"

#include "kqdialogs.h"
#include "kqfichero.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Any of these characters in the path forces the Exec argument into double quotes.
const QString kReservados = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// Escapes of a Desktop Entry string value, applied after the quoting.
QString escaparCadena(const QString &s)
{
    QString r;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': r += QLatin1String("\\\\"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\t': r += QLatin1String("\\t"); break;
        case '\r': r += QLatin1String("\\r"); break;
        default: r += c;
        }
    }
    return r;
}

QString desescaparCadena(const QString &s)
{
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != u'\\' || i + 1 >= s.size()) {
            r += c;
            continue;
        }
        switch (s.at(i + 1).unicode()) {
        case 's': r += u' '; break;
        case 'n': r += u'\n'; break;
        case 't': r += u'\t'; break;
        case 'r': r += u'\r'; break;
        case '\\': r += u'\\'; break;
        default: r += c; continue;   // not an escape: the backslash stays
        }
        // Skips the escaped character just consumed, so a backslash followed by s gives one space.
        ++i;
    }
    return r;
}

QString textoError(const QString &detalle)
{
    return QStringLiteral("No se ha podido cambiar el arranque automático de la aplicación.\r%1").arg(detalle);
}
} // namespace

TkqAutoRunCheckBox::TkqAutoRunCheckBox(QWidget *parent) : TkqAutoRunCheckBox(QString(), parent) {}

TkqAutoRunCheckBox::TkqAutoRunCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setToolTip(QStringLiteral("Si esta opción está activada la aplicación se ejecutará cuando arranque el ordenador"));
}

void TkqAutoRunCheckBox::setId(const QString &id)
{
    m_id = id;
    Loaded();
}

void TkqAutoRunCheckBox::Loaded()
{
    // Matches only when the entry's program equals this executable's path exactly. An entry for
    // another path, a hidden entry, an unreadable file or an empty id leaves the box unchecked.
    const bool activo = !m_id.isEmpty() && ProgramaEntrada(FicheroEntrada(m_id)) == ProgramaActual();
    setChecked(activo);
}

QString TkqAutoRunCheckBox::ProgramaActual()
{
    return QCoreApplication::applicationFilePath();
}

QString TkqAutoRunCheckBox::FicheroEntrada(const QString &id)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME is ignored, as the XDG base directory spec requires,
    // falling back to ~/.config.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("autostart/%1.desktop").arg(id));
}

QString TkqAutoRunCheckBox::EscaparExec(const QString &programa)
{
    QString arg = programa;
    // Percent signs are doubled first, since Exec treats % as a field code. ExecPrograma turns %%
    // back into %.
    arg.replace(u'%', QLatin1String("%%"));
    bool citar = false;
    for (QChar c : std::as_const(arg))
        citar = citar || kReservados.contains(c);
    if (citar) {
        QString q = QStringLiteral("\"");
        for (QChar c : std::as_const(arg)) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                q += u'\\';
            q += c;
        }
        arg = q + u'"';
    }
    // The string-level escaping comes last, so backslashes added inside the quotes are doubled
    // again in the file. ExecPrograma undoes the two layers in reverse order.
    return escaparCadena(arg);
}

QString TkqAutoRunCheckBox::ExecPrograma(const QString &exec)
{
    const QString s = desescaparCadena(exec);
    qsizetype i = 0;
    // Leading blanks are skipped. Then only the first argument is read: the program, quoted or
    // bare, up to the first blank.
    while (i < s.size() && (s.at(i) == u' ' || s.at(i) == u'\t' || s.at(i) == u'\n'))
        ++i;
    QString arg;
    if (i < s.size() && s.at(i) == u'"') {
        bool cerrado = false;
        for (++i; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (c == u'"') {
                cerrado = true;
                break;
            }
            if (c == u'\\' && i + 1 < s.size()) {
                const QChar n = s.at(i + 1);
                if (n == u'"' || n == u'`' || n == u'$' || n == u'\\') {
                    arg += n;
                    ++i;
                    continue;
                }
            }
            arg += c;
        }
        // An unterminated quote names no program, so the entry never matches.
        if (!cerrado)
            return QString();
    } else {
        while (i < s.size() && s.at(i) != u' ' && s.at(i) != u'\t' && s.at(i) != u'\n')
            arg += s.at(i++);
    }
    arg.replace(QLatin1String("%%"), QLatin1String("%"));
    return arg;
}

QString TkqAutoRunCheckBox::ProgramaEntrada(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString grupo, exec;
    bool oculto = false;
    // Only keys inside the [Desktop Entry] group count. The first Exec wins, and Hidden=true or
    // X-GNOME-Autostart-enabled=false makes the entry read as absent.
    for (QString linea : QString::fromUtf8(f.readAll()).split(u'\n')) {
        linea = linea.trimmed();
        if (linea.isEmpty() || linea.startsWith(u'#'))
            continue;
        if (linea.startsWith(u'[')) {
            grupo = linea;
            continue;
        }
        if (grupo != QLatin1String("[Desktop Entry]"))
            continue;
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString clave = linea.left(igual).trimmed();
        const QString valor = linea.mid(igual + 1).trimmed();
        if (clave == QLatin1String("Exec") && exec.isNull())
            exec = valor;
        else if (clave == QLatin1String("Hidden") && valor == QLatin1String("true"))
            oculto = true;   // a hidden entry counts as deleted
        else if (clave == QLatin1String("X-GNOME-Autostart-enabled") && valor == QLatin1String("false"))
            oculto = true;
    }
    return oculto || exec.isEmpty() ? QString() : ExecPrograma(exec);
}

bool TkqAutoRunCheckBox::EscribirEntrada(const QString &id, const QString &programa, QString *error)
{
    const QString fichero = FicheroEntrada(id);
    const QString carpeta = QFileInfo(fichero).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(carpeta)) {
        if (error)
            *error = QStringLiteral("No se puede crear la carpeta %1").arg(carpeta);
        return false;
    }
    const QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(escaparCadena(QFileInfo(programa).fileName()), EscaparExec(programa));
    return GrabarFichero(fichero, texto.toUtf8(), error);
}

bool TkqAutoRunCheckBox::BorrarEntrada(const QString &id, QString *error)
{
    QFile f(FicheroEntrada(id));
    // A missing entry already means off, so there is nothing to delete.
    if (!f.exists() || f.remove())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

void TkqAutoRunCheckBox::nextCheckState()
{
    // The base class flips the state first, so isChecked() already holds the wanted setting when
    // the file is written or deleted.
    QCheckBox::nextCheckState();
    if (m_id.isEmpty())
        return;
    const bool marcado = isChecked();
    QString error;
    const bool ok = marcado ? EscribirEntrada(m_id, ProgramaActual(), &error) : BorrarEntrada(m_id, &error);
    if (ok)
        return;
    // On failure the box goes back to the state that matches the file. setChecked does not call
    // nextCheckState, so nothing is retried.
    setChecked(!marcado);
    ShowMessage(textoError(error));
}
