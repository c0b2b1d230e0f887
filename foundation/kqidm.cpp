/*
 * Applies a language file to a form. The file's lines become a key-to-text table. A pass over the
 * owner's object tree then gives each label, button, menu, tab, action and data-set field the text
 * keyed by its Tag, and keeps the current text when that key is absent. CargarIdioma rescans the
 * language folder, picks the named file and runs the pass. Traducir reads the file once and lends
 * the table to Buscar through m_pase, which is cleared when the pass ends. Outside a pass,
 * Traduccion reads and parses the whole file again on each call.
 */
#include "kqidm.h"

#include "kqdataset.h"
#include "upath.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStringDecoder>
#include <QTabWidget>
#include <QWidget>

namespace {
// The dynamic property name shared by SetTag, GetTag and the tab-page test in TraducirObjeto.
const char *const kTag = "Tag";

QString decodificar(const QByteArray &linea)
{
    QStringDecoder cp1252("windows-1252");
    // When the Qt build has no Windows-1252 codec, the bytes are read as Latin-1 instead.
    if (cp1252.isValid())
        return cp1252.decode(linea);
    return QString::fromLatin1(linea);
}

// Blanks and control characters at both ends; a no-break space stays.
QString recortar(const QString &s)
{
    // Example: "\t clave \r" gives "clave", since both the tab and the CR are at or below 32.
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

bool leerBytes(const QString &fichero, QByteArray *datos)
{
    QFile f(fichero);
    // A missing or unreadable file gives false; callers then return the default or skip the pass.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *datos = f.readAll();
    return true;
}
} // namespace

void SetTag(QObject *objeto, int tag)
{
    if (objeto)
        objeto->setProperty(kTag, tag);
}

int GetTag(const QObject *objeto)
{
    if (!objeto)
        return 0;
    const QVariant v = objeto->property(kTag);
    // A Tag stored as text that is not a number converts to 0, the same as no Tag.
    return v.isValid() ? v.toInt() : 0;
}

QString PathIdiomas()
{
    return QDir(DirectorioPrograma()).filePath(QStringLiteral("idiomas"));
}

tkqidioma::tkqidioma(QObject *owner) : QObject(owner), m_owner(owner) {}

QHash<QString, QString> tkqidioma::LeerFichero(const QByteArray &datos)
{
    QHash<QString, QString> claves;
    // Lines are split on CR only. The LF of a CRLF pair, like every other byte below 32, is
    // dropped by the filter below, so "\r\n12=Aceptar" yields the key "12".
    for (const QByteArray &cruda : datos.split('\r')) {
        QByteArray linea;
        linea.reserve(cruda.size());
        for (char c : cruda)
            if (static_cast<unsigned char>(c) >= 32)
                linea.append(c);
        const qsizetype igual = linea.indexOf('=');
        // Lines without '=' are ignored. Only the first '=' splits, so a value may itself contain
        // '='.
        if (igual < 0)
            continue;
        const QString clave = recortar(decodificar(linea.left(igual)));
        if (claves.contains(clave))
            continue;
        // The value is cut to at most 255 bytes after the '=', before it is decoded and trimmed.
        claves.insert(clave, recortar(decodificar(linea.mid(igual + 1, 255))));
    }
    return claves;
}

void tkqidioma::Escanear()
{
    m_idiomas.clear();
    // Only regular files matching *.lng are listed, in no guaranteed order.
    const QFileInfoList ficheros = QDir(PathIdiomas()).entryInfoList(
        {QStringLiteral("*.lng")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &fi : ficheros)
        m_idiomas.append({fi.fileName(), fi.fileName()});
}

void tkqidioma::ListarIdiomas(QStringList &lista)
{
    lista.clear();
    Escanear();
    for (const TIdiomaEntrada &e : std::as_const(m_idiomas))
        lista << e.nombre;
}

void tkqidioma::CargarIdioma(const QString &nombre)
{
    if (nombre == m_nombre || nombre.contains(QLatin1String("default")))
        return;
    Escanear();
    // An unknown name leaves the previous file selected, and the pass below runs again with that
    // file.
    for (const TIdiomaEntrada &e : std::as_const(m_idiomas)) {
        if (e.nombre == nombre) {
            m_nombre = e.nombre;
            m_fichero = e.fichero;
            break;
        }
    }
    Traducir();
}

QString tkqidioma::Traduccion(const QString &clave, const QString &defecto)
{
    // During a pass the table already read is used, so no file is opened for each key.
    if (m_pase)
        return m_pase->value(clave, defecto);
    QByteArray datos;
    if (!leerBytes(QDir(PathIdiomas()).filePath(m_fichero), &datos))
        return defecto;
    return LeerFichero(datos).value(clave, defecto);
}

QString tkqidioma::Buscar(int tag, const QString &defecto) const
{
    // Reached only from Traducir's pass, while m_pase points at the table it read.
    return m_pase->value(QString::number(tag), defecto);
}

void tkqidioma::Traducir()
{
    const QString carpeta = PathIdiomas();
    if (!QFileInfo(carpeta).isDir())
        QDir().mkpath(carpeta);   // best effort: an unwritable folder only means no file
    const QString fichero = QDir(carpeta).filePath(m_fichero);
    // A missing language file is created empty and nothing is translated this time. NewOnly leaves
    // alone a file that appeared in the meantime.
    if (!QFileInfo::exists(fichero)) {
        QFile vacio(fichero);
        if (vacio.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            vacio.close();
        return;
    }
    // Read once, read-only: another program may be translating at the same time.
    QByteArray datos;
    if (!leerBytes(fichero, &datos))
        return;
    const QHash<QString, QString> claves = LeerFichero(datos);
    // An empty or keyless file leaves every text as built.
    if (claves.isEmpty() || !m_owner)
        return;
    // The table is a local of this call, so m_pase must be reset before returning.
    m_pase = &claves;
    if (auto *form = qobject_cast<QWidget *>(m_owner))
        form->setWindowTitle(Buscar(GetTag(form), form->windowTitle()));
    Recorrer(m_owner);
    m_pase = nullptr;
}

void tkqidioma::Recorrer(QObject *padre)
{
    for (QObject *hijo : padre->children()) {
        if (qobject_cast<tkqidioma *>(hijo))
            continue;
        // A form inside the form translates itself with its own component.
        auto *w = qobject_cast<QWidget *>(hijo);
        if (w && w->isWindow() && hijo->findChild<tkqidioma *>(QString(), Qt::FindDirectChildrenOnly))
            continue;
        // Qt's own inner widgets are not part of the form's design.
        if (!hijo->objectName().startsWith(QLatin1String("qt_")))
            TraducirObjeto(hijo);
        // Children of a skipped "qt_" object are still walked and translated.
        Recorrer(hijo);
    }
}

void tkqidioma::TraducirObjeto(QObject *o)
{
    const int tag = GetTag(o);
    if (auto *label = qobject_cast<QLabel *>(o)) {
        label->setText(Buscar(tag, label->text()));
    } else if (auto *boton = qobject_cast<QAbstractButton *>(o)) {
        boton->setText(Buscar(tag, boton->text()));
    } else if (auto *menu = qobject_cast<QMenu *>(o)) {
        menu->setTitle(Buscar(tag, menu->title()));
    } else if (auto *pestanas = qobject_cast<QTabWidget *>(o)) {
        // A tab's caption is its page's text: keyed by the page's Tag. A page
        // given no Tag keeps its caption rather than take the key "0".
        for (int i = 0; i < pestanas->count(); ++i) {
            const QWidget *pagina = pestanas->widget(i);
            if (pagina->property(kTag).isValid())
                pestanas->setTabText(i, Buscar(GetTag(pagina), pestanas->tabText(i)));
        }
    } else if (auto *accion = qobject_cast<QAction *>(o)) {
        // A submenu's own action follows the menu's Tag (handled above).
        auto *menu = qobject_cast<QMenu *>(accion->parent());
        if (menu && menu->menuAction() == accion)
            return;
        accion->setText(Buscar(tag, accion->text()));
    } else if (auto *datos = qobject_cast<TDataSet *>(o)) {
        for (int i = 0; i < datos->FieldCount(); ++i) {
            TField *campo = datos->Fields(i);
            // Fields are keyed by their own Tag member, not by the dynamic property.
            campo->DisplayLabel = Buscar(campo->Tag, campo->DisplayLabel);
        }
    }
}
