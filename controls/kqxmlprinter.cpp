/*
 * Turns an XML template into a printed or drawn page in three stages. LectorPlantilla reads the
 * file with QXmlStreamReader into Objeto records. Preparar resolves each record into a Preparado:
 * literal text, a field value from onCampoData, or a decoded JPEG. Dibujar then places those on a
 * painter, converting millimetres to device pixels. Every read and decode is finished before any
 * drawing starts, and each problem is collected in a FalloPlantilla and shown to the user as one
 * Spanish message. CargarPlantillas reuses the same reader in a pass that reads only the title.
 */
#include "kqxmlprinter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kqfichero.h"
#include "kqdialogs.h"
#include "uimagen.h"

namespace kqxml {

// One "objeto" of a template, as read.
struct Objeto
{
    // Chosen from the "type" text without regard to case: "imagen" and "campo" pick those kinds,
    // and any other word makes a Texto.
    enum Tipo { Imagen, Campo, Texto };
    // Counted over every "objeto" element in document order, including the ones skipped in a
    // title-only pass, so messages name the same object whichever pass reads it.
    int numero = 0;   // 1-based among the "objeto" elements
    // Millimetres from the paper's edges, each within ±MaxMilimetros; a missing or non-numeric
    // value becomes 0.
    int left = 0, top = 0, width = 0, height = 0;
    // Bit set built by LeerAlineacion from the "align" text.
    int align = 0;
    // Printed as is for Texto, the field name for Campo, and for Imagen a file relative to the
    // template's folder or a '#' field.
    QString id;
    Tipo tipo = Texto;
    // Defaults kept when the template gives no font name or numeric size; picture objects never
    // use these.
    QString fuente = QStringLiteral("MS Sans Serif");
    // Points, accepted only from 1 to 1000.
    int tamano = 10;
    // Set only when the style text is exactly "bold".
    bool negrita = false;
};

} // namespace kqxml

using kqxml::Objeto;

// Built by Preparar and consumed by Dibujar: the object with its content already resolved, so
// drawing cannot fail on a file or a field.
struct Tkqxmlprinter::Preparado
{
    Objeto obj;
    QString texto;      // text and field objects
    QImage imagen;      // picture objects; null = nothing to draw
};

namespace {

// A template fault: which object (0 = none) and why.
struct FalloPlantilla
{
    // 0 makes textoFallo omit the "Objeto n" prefix, for errors that belong to the whole template.
    int objeto = 0;
    QString id;
    QString motivo;
};

// Text of the current element and everything below it. Leaves the reader on
// the element's end. Entities that the parser could not expand are refused.
bool textoElemento(QXmlStreamReader &r, QString &texto, QString &motivo)
{
    texto.clear();
    // Counts the open elements, starting with the current one, so nested text is joined:
    // <id>a<b>c</b>d</id> gives "acd". The loop stops once the current element's end has been
    // read.
    int nivel = 1;
    while (nivel > 0 && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: ++nivel; break;
        case QXmlStreamReader::EndElement: --nivel; break;
        case QXmlStreamReader::Characters: texto += r.text(); break;
        // The reason is set here; on a parser error motivo stays empty, so falloXml falls back to
        // the reader's own message.
        case QXmlStreamReader::EntityReference:
            motivo = QStringLiteral("la entidad \"%1\" no está permitida").arg(r.name());
            return false;
        default: break;
        }
    }
    if (r.hasError())
        return false;
    // Surrounding whitespace is dropped, so indented templates give clean values and an all-blank
    // element counts as empty.
    texto = texto.trimmed();
    return true;
}

// The XML reader's texts (Qt's, in English or in Qt's own translation) in
// the user's words.
struct TextoXml
{
    // Qt's English source text, also used as the key for its translation in the "QXmlStream"
    // context.
    const char *qt;
    // Spanish wording with the same %n placeholders, filled in order by motivoXml.
    const char *nuestro;
};
// Searched in order by motivoXml, and the first entry that matches wins.
const TextoXml kTextosXml[] = {
    {"Premature end of document.", "el documento termina sin cerrar todas sus etiquetas"},
    {"Extra content at end of document.", "hay más contenido después del final del elemento raíz"},
    {"Start tag expected.", "se esperaba una etiqueta de apertura"},
    {"Attribute '%1' redefined.", "el atributo '%1' está repetido"},
    {"Entity '%1' not declared.", "la entidad '%1' no está declarada"},
    {"Invalid XML character.", "hay un carácter que no se admite en XML"},
    {"Invalid XML name.", "hay un nombre de etiqueta o de atributo que no es válido"},
    {"Invalid document.", "el documento no es XML válido"},
    {"Invalid entity value.", "el valor de una entidad no es válido"},
    {"Invalid character reference.", "una referencia a un carácter no es válida"},
    {"Encountered incorrectly encoded content.", "el texto no está en la codificación que declara el documento"},
    {"Sequence ']]>' not allowed in content.", "la secuencia ']]>' no se admite en el texto"},
    {"Expected %1, but got '%2'.", "se esperaba %1 y hay '%2'"},
    {"Unexpected '%1'.", "sobra '%1'"},
    {"Unsupported XML version.", "la versión de XML no se admite"},
    {"Invalid XML version string.", "la versión de XML no es válida"},
    {"%1 is an invalid encoding name.", "%1 no es un nombre de codificación válido"},
    {"Encoding %1 is unsupported", "la codificación %1 no se admite"},
    {"The standalone pseudo attribute must appear after the encoding.",
     "en la declaración XML, \"standalone\" debe ir después de \"encoding\""},
    {"Standalone accepts only yes or no.", "\"standalone\" solo admite \"yes\" o \"no\""},
    {"Invalid attribute in XML declaration.", "la declaración XML tiene un atributo que no es válido"},
    {"XML declaration not at start of document.", "la declaración XML no está al principio del documento"},
    {"Namespace prefix '%1' not declared", "el prefijo de espacio de nombres '%1' no está declarado"},
    {"Illegal namespace declaration.", "una declaración de espacio de nombres no es válida"},
    {"Reference to unparsed entity '%1'.", "se hace referencia a la entidad sin analizar '%1'"},
    {"Invalid processing instruction name.", "el nombre de una instrucción de proceso no es válido"},
    {"%1 is an invalid processing instruction name.", "%1 no es un nombre válido de instrucción de proceso"},
    {"Expected character data.", "se esperaba texto"},
    {"Unexpected character '%1' in public id literal.", "el identificador público tiene un carácter '%1' inesperado"},
    {"NDATA in parameter entity declaration.", "una entidad de parámetro se declara con NDATA"},
    {"Recursive entity detected.", "una entidad se contiene a sí misma"},
    {"Reference to external entity '%1' in attribute value.", "un atributo hace referencia a la entidad externa '%1'"},
    {"Entity expands to more characters than the entity expansion limit.",
     "una entidad se expande a más caracteres de los permitidos"},
};

// `texto` read against a text of Qt's with %1 and %2: the values of those, in
// their order, or false when it is another text.
bool coincide(const QString &patron, const QString &texto, QStringList &valores)
{
    // Finds the single-digit placeholders %1 to %9 in Qt's text.
    static const QRegularExpression marca(QStringLiteral("%(\\d)"));
    // Builds an anchored expression in which the literal parts are escaped and each placeholder
    // becomes a (.*) group. For example, "Expected %1, but got '%2'." matches "Expected '>', but
    // got 'x'." with the groups "'>'" and "x".
    QString expresion = QStringLiteral("^");
    QList<int> orden;
    int desde = 0;
    for (auto it = marca.globalMatch(patron); it.hasNext();) {
        const auto m = it.next();
        expresion += QRegularExpression::escape(patron.mid(desde, m.capturedStart() - desde)) + QStringLiteral("(.*)");
        // Records which placeholder each group stands for, so a translation that swaps %1 and %2
        // still sends each value to its own number.
        orden << m.captured(1).toInt();
        desde = m.capturedEnd();
    }
    expresion += QRegularExpression::escape(patron.mid(desde)) + u'$';
    // DotMatchesEverything lets a captured value span line breaks.
    const auto m = QRegularExpression(expresion, QRegularExpression::DotMatchesEverythingOption).match(texto);
    if (!m.hasMatch())
        return false;
    // Sized to the highest placeholder number, so a text without placeholders leaves the list
    // empty.
    valores = QStringList(orden.isEmpty() ? 0 : *std::max_element(orden.cbegin(), orden.cend()));
    for (int i = 0; i < orden.size(); ++i)
        valores[orden[i] - 1] = m.captured(i + 1);
    return true;
}

// Where and why the template is not XML that can be read.
QString motivoXml(const QXmlStreamReader &r, const QByteArray &datos)
{
    // The position is taken from the reader where it stopped.
    const QString donde = QStringLiteral("línea %1, columna %2: ").arg(r.lineNumber()).arg(r.columnNumber());
    const QString qt = r.errorString();
    const char *cruce = "Opening and ending tag mismatch.";
    // errorString may come in English or translated, so both forms are compared.
    if (qt == QLatin1String(cruce) || qt == QCoreApplication::translate("QXmlStream", cruce)) {
        // The reader is left on the element still open; the tag that closed
        // it is the last one before the error.
        static const QRegularExpression cierre(QStringLiteral("</\\s*([^\\s>]+)\\s*>\\s*$"));
        // The decoded text is cut at the reader's character offset, and the expression takes the
        // closing tag that ends it.
        const auto m = cierre.match(QString::fromUtf8(datos).left(int(r.characterOffset())));
        // r.name() is still the element left open, which gives "<a> se cierra con </b>".
        if (!r.name().isEmpty() && m.hasMatch())
            return donde + QStringLiteral("la etiqueta <%1> se cierra con </%2>").arg(r.name(), m.captured(1));
        return donde + QStringLiteral("una etiqueta de cierre no corresponde a la etiqueta abierta");
    }
    for (const TextoXml &t : kTextosXml) {
        QStringList valores;
        if (coincide(QLatin1String(t.qt), qt, valores)
            || coincide(QCoreApplication::translate("QXmlStream", t.qt), qt, valores)) {
            QString nuestro = QString::fromUtf8(t.nuestro);
            // Each arg fills the lowest remaining placeholder, so valores[0] goes to %1,
            // valores[1] to %2, and so on.
            for (const QString &v : std::as_const(valores))
                nuestro = nuestro.arg(v);
            return donde + nuestro;
        }
    }
    // Used for reader texts that match no table entry.
    return donde + (r.error() == QXmlStreamReader::PrematureEndOfDocumentError
                        ? QStringLiteral("el documento está incompleto")
                        : QStringLiteral("el documento no es XML bien formado"));
}

// A whole number of millimetres: anything that is not one counts as 0, but a
// number no page can hold is a fault rather than an overflow later.
// True for a whole number too long for an int: it is out of any range,
// not "not a number".
bool enteroDesbordado(const QString &texto)
{
    // Optional sign and digits with surrounding spaces. "99999999999" fails toInt but matches
    // this, so it returns true; "abc" returns false.
    static const QRegularExpression entero(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    bool ok = false;
    texto.toInt(&ok);
    return !ok && entero.match(texto).hasMatch();
}

// "12mm" becomes 0 without error, "-10000" is accepted, and "10001" or an overflowing number is an
// error. The qint64 cast keeps abs from overflowing on the int minimum.
bool leerMilimetros(const QString &texto, const char *elemento, int &valor, QString &motivo)
{
    bool ok = false;
    const int v = texto.toInt(&ok);
    valor = ok ? v : 0;
    if (enteroDesbordado(texto) || std::abs(qint64(valor)) > Tkqxmlprinter::MaxMilimetros) {
        motivo = QStringLiteral("el valor de \"%1\" (%2) está fuera de los límites de la página")
                     .arg(QLatin1String(elemento), texto);
        return false;
    }
    return true;
}

// Reads one document once; when leer returns false, fallo says where and why, and titulo holds the
// first "title" read.
class LectorPlantilla
{
public:
    // Keeps the bytes so motivoXml can search the text for the closing tag of a mismatch.
    explicit LectorPlantilla(const QByteArray &datos) : r(datos), datos(datos) {}

    // Reads the whole document; objects only when asked for.
    bool leer(QList<Objeto> *objetos)
    {
        // Only the first top-level element is read; the reader's own error check after the loop
        // covers anything after it.
        bool raiz = false;
        while (!r.atEnd()) {
            const auto token = r.readNext();
            if (token == QXmlStreamReader::DTD) {
                // Hand-made templates need no DTD; without one no entity
                // (external files included) can reach the page.
                fallo.motivo = QStringLiteral("la plantilla contiene una declaración DOCTYPE, que no se admite");
                return false;
            }
            if (token == QXmlStreamReader::StartElement) {
                if (raiz) {
                    r.skipCurrentElement();
                    continue;
                }
                raiz = true;
                if (!leerRaiz(objetos))
                    return false;
            }
        }
        // Malformed XML is turned into a message with its line and column.
        if (r.hasError()) {
            fallo.motivo = motivoXml(r, datos);
            return false;
        }
        if (!raiz) {
            fallo.motivo = QStringLiteral("la plantilla no tiene elemento raíz");
            return false;
        }
        return true;
    }

    QString titulo;
    FalloPlantilla fallo;

private:
    // Only the first "title" counts, and unknown elements are skipped whole along with their
    // content.
    bool leerRaiz(QList<Objeto> *objetos)
    {
        bool conTitulo = false;
        int numero = 0;
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("title") && !conTitulo) {
                conTitulo = true;
                QString motivo;
                if (!textoElemento(r, titulo, motivo))
                    return falloXml(0, motivo);
            } else if (r.name() == QLatin1String("objeto")) {
                ++numero;
                // In the title-only pass objects are skipped unread, so their errors never stop a
                // template from being listed.
                if (!objetos) {
                    r.skipCurrentElement();
                    continue;
                }
                Objeto obj;
                obj.numero = numero;
                if (!leerObjeto(obj))
                    return false;
                objetos->append(obj);
            } else {
                r.skipCurrentElement();
            }
        }
        // readNextStartElement returns false both at the root's end and on a parser error, and
        // only the error is reported.
        if (r.hasError())
            return falloXml(0, QString());
        return true;
    }

    // Takes the first occurrence of each known child and skips repeats and unknown ones. It then
    // checks and converts the values, and on success leaves fallo empty.
    bool leerObjeto(Objeto &obj)
    {
        QString left, top, width, height, align, id, type, size, name, style;
        // hay, valores and nombres are parallel arrays: index i stands for the same element in all
        // three.
        bool hay[7] = {};
        QString *valores[7] = {&left, &top, &width, &height, &align, &id, &type};
        static const char *nombres[7] = {"left", "top", "width", "height", "align", "id", "type"};
        bool conFuente = false;
        QString motivo;
        while (r.readNextStartElement()) {
            bool leido = false;
            for (int i = 0; i < 7 && !leido; ++i) {
                if (r.name() == QLatin1String(nombres[i]) && !hay[i]) {
                    hay[i] = leido = true;
                    if (!textoElemento(r, *valores[i], motivo))
                        return falloXml(obj.numero, motivo, id);
                }
            }
            if (leido)
                continue;
            // Only the first "font" is read, and within it the first of each of "size", "name" and
            // "style".
            if (r.name() == QLatin1String("font") && !conFuente) {
                conFuente = true;
                bool hayFuente[3] = {};
                QString *fuente[3] = {&size, &name, &style};
                static const char *nombresFuente[3] = {"size", "name", "style"};
                while (r.readNextStartElement()) {
                    bool leidoFuente = false;
                    for (int i = 0; i < 3 && !leidoFuente; ++i) {
                        if (r.name() == QLatin1String(nombresFuente[i]) && !hayFuente[i]) {
                            hayFuente[i] = leidoFuente = true;
                            if (!textoElemento(r, *fuente[i], motivo))
                                return falloXml(obj.numero, motivo, id);
                        }
                    }
                    if (!leidoFuente)
                        r.skipCurrentElement();
                }
                if (r.hasError())
                    return falloXml(obj.numero, QString(), id);
                continue;
            }
            r.skipCurrentElement();
        }
        if (r.hasError())
            return falloXml(obj.numero, QString(), id);

        // Set before the measures are checked, so an error in one carries the object's number and
        // id; it is cleared again on success.
        fallo.objeto = obj.numero;
        fallo.id = id;
        // Stops at the first measure out of range, and that is the one reported.
        if (!leerMilimetros(left, "left", obj.left, fallo.motivo)
            || !leerMilimetros(top, "top", obj.top, fallo.motivo)
            || !leerMilimetros(width, "width", obj.width, fallo.motivo)
            || !leerMilimetros(height, "height", obj.height, fallo.motivo))
            return false;
        // Indices 4 to 6 are align, id and type, which must be present and non-empty; missing
        // measures only become 0.
        for (int i = 4; i < 7; ++i) {
            if (valores[i]->isEmpty()) {
                fallo.motivo = hay[i] ? QStringLiteral("el elemento \"%1\" está vacío").arg(QLatin1String(nombres[i]))
                                      : QStringLiteral("falta el elemento \"%1\"").arg(QLatin1String(nombres[i]));
                return false;
            }
        }
        obj.align = Tkqxmlprinter::LeerAlineacion(align);
        obj.id = id;
        // An unknown type falls through to Texto, so its id is printed as literal text.
        const QString tipo = type.toLower();
        obj.tipo = tipo == QLatin1String("imagen") ? Objeto::Imagen
                   : tipo == QLatin1String("campo") ? Objeto::Campo
                                                    : Objeto::Texto;
        if (obj.tipo != Objeto::Imagen) {
            bool ok = false;
            const int t = size.toInt(&ok);
            // A size that is not a number, or is absent, keeps the default of 10. An overflowing
            // one leaves t at 0 and is refused, as are "0" and "1001".
            if (ok || enteroDesbordado(size)) {
                // Qt cannot set a size below one point; a huge one stalls the layout.
                if (t < 1 || t > 1000) {
                    fallo.motivo = QStringLiteral("el tamaño de letra (%1) no es válido").arg(size);
                    return false;
                }
                obj.tamano = t;
            }
            if (!name.isEmpty())
                obj.fuente = name;
            obj.negrita = style == QLatin1String("bold");
        }
        fallo = FalloPlantilla();
        return true;
    }

    // An empty motivo means a parser error, so the reader's located message is used instead.
    bool falloXml(int objeto, const QString &motivo, const QString &id = QString())
    {
        fallo.objeto = objeto;
        fallo.id = id;
        fallo.motivo = !motivo.isEmpty() ? motivo : motivoXml(r, datos);
        return false;
    }

    QXmlStreamReader r;
    QByteArray datos;
};

// '\r' separates the heading from the detail, as in "La plantilla a.xml no se puede
// imprimir.\rObjeto 3 (id \"foto\"): falta el elemento \"type\"."
QString textoFallo(const QString &fichero, const FalloPlantilla &f)
{
    QString donde;
    if (f.objeto > 0)
        donde = f.id.isEmpty() ? QStringLiteral("Objeto %1: ").arg(f.objeto)
                               : QStringLiteral("Objeto %1 (id \"%2\"): ").arg(f.objeto).arg(f.id);
    return QStringLiteral("La plantilla %1 no se puede imprimir.\r%2%3.").arg(fichero, donde, f.motivo);
}

// Reads the whole file, and on failure motivo is QFile's error text.
bool leerFichero(const QString &fichero, QByteArray &datos, QString &motivo)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        motivo = f.errorString();
        return false;
    }
    datos = f.readAll();
    return true;
}

} // namespace

// The painter origin sits at the printable area's corner unless full-page mode is set, and Dibujar
// subtracts these offsets to measure from the paper's edge.
MetricasImpresora MetricasImpresora::DePrinter(const QPrinter &printer)
{
    MetricasImpresora m;
    m.dpiX = printer.logicalDpiX();
    m.dpiY = printer.logicalDpiY();
    // Without full-page mode the painter's origin is the printable area's corner.
    if (!printer.fullPage()) {
        // The printable rectangle in device pixels at the printer's resolution; its corner gives
        // the offsets.
        const QPoint esquina = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
        m.offsetX = esquina.x();
        m.offsetY = esquina.y();
    }
    return m;
}

// Offsets stay 0 because the device's origin is taken as the paper's corner.
MetricasImpresora MetricasImpresora::DeDispositivo(const QPaintDevice &device)
{
    MetricasImpresora m;
    m.dpiX = device.logicalDpiX();
    m.dpiY = device.logicalDpiY();
    return m;
}

Tkqxmlprinter::Tkqxmlprinter(QObject *owner) : QObject(owner) {}

// For example, 10 mm at 300 dpi gives 3000 / 25.4 = 118.11, which rounds to 118.
int Tkqxmlprinter::MmAPixel(int mm, int dpi)
{
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return int(std::nearbyint(double(mm) * double(dpi) / 25.4));
}

// A case-sensitive substring search, so words may come in any order: "center_x bottom" gives 4|32
// = 36, and "Right" sets nothing.
int Tkqxmlprinter::LeerAlineacion(const QString &texto)
{
    static const struct { const char *palabra; int flag; } palabras[] = {
        {"center_x", alCenterX}, {"center_y", alCenterY}, {"right", alRight},
        {"top", alTop},          {"bottom", alBottom},    {"left", alLeft},
    };
    int flags = 0;
    for (const auto &p : palabras)
        if (texto.contains(QLatin1String(p.palabra), Qt::CaseSensitive))
            flags |= p.flag;
    return flags;
}

// The list is cleared first and stays empty when the folder has no "plantillas" subfolder.
void Tkqxmlprinter::CargarPlantillas(const QString &folder)
{
    FPlantillas.clear();
    const QDir dir(QDir(folder).filePath(QStringLiteral("plantillas")));
    if (!dir.exists())
        return;
    // Hidden files stay out by default; read-only ones are left out as well.
    const QFileInfoList ficheros = dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : ficheros) {
        if (!(fi.permissions() & QFileDevice::WriteOwner))
            continue;
        EntradaPlantilla e;
        e.fichero = dir.filePath(fi.fileName());
        // The file name is the title when the file cannot be read, its XML fails, or it has no
        // title; such a file is still listed.
        e.titulo = fi.fileName();
        QByteArray datos;
        QString motivo;
        if (leerFichero(e.fichero, datos, motivo)) {
            LectorPlantilla lector(datos);
            if (lector.leer(nullptr) && !lector.titulo.isEmpty())
                e.titulo = lector.titulo;
        }
        // Titles are cut to MaxTitulo characters.
        e.titulo.truncate(MaxTitulo);
        FPlantillas.append(e);
    }
}

EntradaPlantilla Tkqxmlprinter::GetPlantilla(int index) const
{
    if (index < 0 || index >= FPlantillas.size())
        throw std::out_of_range(QStringLiteral("Índice de plantilla fuera de límites (%1)").arg(index).toStdString());
    return FPlantillas.at(index);
}

// With no handler, the page shows a visible note instead of the value. The handler gets the id in
// lower case, and data starts empty, so a handler that does not set it leaves a blank.
QString Tkqxmlprinter::ValorCampo(const QString &id)
{
    if (!onCampoData)
        return QStringLiteral("campo \"%1\" no definido").arg(id);
    QString data;
    onCampoData(this, id.toLower(), data);
    return data;
}

// A '#' id is a field: the handler gets it in lower case, '#' included, and data starts as the id,
// so it is returned unchanged unless the handler sets it.
QString Tkqxmlprinter::FicheroImagen(const QString &fileName, const QString &id)
{
    if (id.startsWith(u'#')) {
        if (!onCampoData)
            return id;
        QString data = id;
        onCampoData(this, id.toLower(), data);
        return data;
    }
    // Relative to the template's own folder: "dir/plantillas/a.xml" with "logo.jpg" gives
    // "dir/plantillas/logo.jpg".
    return QFileInfo(fileName).path() + u'/' + id;
}

// Shows a message and returns false on the first error. Pictures with no file, or a file that is
// not JPEG, are dropped without an error, so out can hold fewer entries than the template has
// objects.
bool Tkqxmlprinter::Preparar(const QString &fileName, QList<Preparado> &out)
{
    out.clear();
    QByteArray datos;
    QString motivo;
    if (!leerFichero(fileName, datos, motivo)) {
        // The braces build a FalloPlantilla with object 0, so the message has no object prefix.
        ShowMessage(textoFallo(fileName, {0, QString(), motivo}));
        return false;
    }
    QList<Objeto> objetos;
    LectorPlantilla lector(datos);
    if (!lector.leer(&objetos)) {
        ShowMessage(textoFallo(fileName, lector.fallo));
        return false;
    }
    for (const Objeto &obj : objetos) {
        Preparado p;
        p.obj = obj;
        if (obj.tipo == Objeto::Texto) {
            p.texto = obj.id;
        } else if (obj.tipo == Objeto::Campo) {
            p.texto = ValorCampo(obj.id);
        } else {
            const QString fichero = FicheroImagen(fileName, obj.id);
            if (fichero.isEmpty() || !QFileInfo(fichero).isFile())
                continue;
            const QString minusculas = fichero.toLower();
            // The extension is looked for anywhere in the lower-case path.
            if (minusculas.contains(QLatin1String(".jpg")) || minusculas.contains(QLatin1String(".jpeg"))) {
                // Decoded for its place on paper at 300 dpi, whatever the
                // device: a phone's photo is far more than a page needs, or
                // than Qt's reader takes in one go.
                constexpr int kDpiFoto = 300;
                // The drawn size at 300 dpi, at least 1 pixel per side: 50 mm gives 50 × 300 /
                // 25.4 = 590.55, so 591 pixels.
                const QSize medidas(std::max(1, MmAPixel(std::abs(obj.width), kDpiFoto)),
                                    std::max(1, MmAPixel(std::abs(obj.height), kDpiFoto)));
                QString error;
                if (!LeerImagenParaMedidas(fichero, medidas, p.imagen, &error)) {
                    // The text after the first '\r' is taken as the reason, its final period
                    // removed and its first letter lower-cased, so it fits inside textoFallo's
                    // sentence.
                    QString motivo = error.section(u'\r', 1).trimmed();
                    if (motivo.endsWith(u'.'))
                        motivo.chop(1);
                    if (!motivo.isEmpty())
                        motivo[0] = motivo[0].toLower();
                    ShowMessage(textoFallo(fileName, {obj.numero, obj.id,
                        QStringLiteral("no se puede leer la imagen %1: %2").arg(fichero, motivo)}));
                    return false;
                }
            } else {
                // Windows metafiles cannot be drawn here, and other kinds never were.
                if (minusculas.contains(QLatin1String(".wmf")))
                    qWarning() << "kqxmlprinter: metafile skipped" << fichero;
                continue;
            }
        }
        out.append(p);
    }
    return true;
}

// Each object is drawn between save and restore, so one text's font does not carry over to the
// next. Pictures are aligned in millimetres and texts in pixels.
void Tkqxmlprinter::Dibujar(QPainter &painter, const MetricasImpresora &m, const QList<Preparado> &objetos)
{
    for (const Preparado &p : objetos) {
        const Objeto &o = p.obj;
        painter.save();
        if (o.tipo == Objeto::Imagen) {
            // Pictures are aligned in millimetres, then each corner converted.
            int x = o.left, y = o.top;
            // Integer halving in millimetres: left 100 with width 51, centred, starts at 75.
            if (o.align & alCenterX)
                x -= o.width / 2;
            else if (o.align & alRight)
                x -= o.width;
            if (o.align & alCenterY)
                y -= o.height / 2;
            else if (o.align & alBottom)
                y -= o.height;
            // Each corner is converted on its own, and the far one is one pixel less because
            // QRect's two-point form is inclusive; pictures that touch in millimetres meet without
            // overlap. At 300 dpi, x 10 with width 10 spans pixels 118 to 235.
            const QRect r(QPoint(MmAPixel(x, m.dpiX) - m.offsetX, MmAPixel(y, m.dpiY) - m.offsetY),
                          QPoint(MmAPixel(x + o.width, m.dpiX) - m.offsetX - 1,
                                 MmAPixel(y + o.height, m.dpiY) - m.offsetY - 1));
            // A zero or negative width or height draws nothing.
            if (r.width() > 0 && r.height() > 0)
                painter.drawImage(r, p.imagen);
        } else {
            QFont fuente(o.fuente);
            fuente.setPointSize(o.tamano);
            fuente.setBold(o.negrita);
            painter.setFont(fuente);
            // Measured on the painter's device, so the sizes are in that device's pixels.
            const QFontMetricsF fm(painter.font(), painter.device());
            // Texts are aligned on their pixel sizes.
            const int w = o.width != 0 ? MmAPixel(o.width, m.dpiX) : int(std::ceil(fm.horizontalAdvance(p.texto)));
            const int h = o.height != 0 ? MmAPixel(o.height, m.dpiY) : int(std::ceil(fm.height()));
            int x = MmAPixel(o.left, m.dpiX), y = MmAPixel(o.top, m.dpiY);
            if (o.align & alCenterX)
                x -= w / 2;
            else if (o.align & alRight)
                x -= w;
            if (o.align & alCenterY)
                y -= h / 2;
            else if (o.align & alBottom)
                y -= h;
            const QRect r(x - m.offsetX, y - m.offsetY, w, h);
            // Text always starts at the top of its box; horizontally it follows the same flags
            // that placed the box.
            int flags = Qt::TextWordWrap | Qt::AlignTop;
            flags |= (o.align & alCenterX) ? Qt::AlignHCenter : (o.align & alRight) ? Qt::AlignRight : Qt::AlignLeft;
            if (r.width() > 0 && r.height() > 0)
                painter.drawText(r, flags, p.texto);   // clipped to r
        }
        painter.restore();
    }
}

namespace {
// Shows its own message, so callers only return Error.
bool existePlantilla(const QString &fileName)
{
    if (QFileInfo(fileName).isFile())
        return true;
    ShowMessage(QStringLiteral("No existe la plantilla ") + fileName);
    return false;
}
} // namespace

// The caller's painter must already be active. A std::exception thrown while preparing or drawing,
// such as one from the onCampoData handler, is shown as a template error.
Tkqxmlprinter::Resultado Tkqxmlprinter::DibujarPlantilla(const QString &fileName, QPainter &painter,
                                                         const MetricasImpresora &metricas)
{
    if (!existePlantilla(fileName))
        return Resultado::Error;
    try {
        QList<Preparado> objetos;
        if (!Preparar(fileName, objetos))
            return Resultado::Error;
        Dibujar(painter, metricas, objetos);
        return Resultado::Impreso;
    } catch (const std::exception &e) {
        ShowMessage(textoFallo(fileName, {0, QString(), QString::fromLocal8Bit(e.what())}));
    }
    return Resultado::Error;
}

Tkqxmlprinter::Resultado Tkqxmlprinter::ImprimirPlantilla(const QString &fileName, const QString &title,
                                                          QPrinter &printer)
{
    if (!existePlantilla(fileName))
        return Resultado::Error;
    try {
        // Everything that can fail is read before the job starts, so a bad
        // template never leaves half a page in the printer.
        QList<Preparado> objetos;
        if (!Preparar(fileName, objetos))
            return Resultado::Error;
        printer.setDocName(title.isEmpty() ? fileName : title);
        // Taken after the caller's or the dialog's setup, so the full-page mode and resolution
        // chosen there apply.
        const MetricasImpresora m = MetricasImpresora::DePrinter(printer);
        // Built before painting starts, and its Confirmar result is checked once the painter has
        // ended.
        TSalidaImpresora salida(printer);
        QPainter painter;
        if (!painter.begin(&printer)) {
            ShowMessage(QStringLiteral("No se ha podido iniciar la impresión de la plantilla ") + fileName);
            return Resultado::Error;
        }
        // Printers that cannot repeat a job get the page once per copy.
        const int copias = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
        bool ok = true;
        for (int i = 0; i < copias && ok; ++i) {
            // A new page goes between copies; if one fails, no more copies are drawn.
            if (i > 0)
                ok = printer.newPage();
            if (ok)
                Dibujar(painter, m, objetos);
        }
        // end is always called, even after a failed page, and its result is combined with the
        // loop's.
        ok = painter.end() && ok;
        QString error;
        if (!ok || printer.printerState() == QPrinter::Error || !salida.Confirmar(&error)) {
            // trimmed removes the trailing line break when error is empty.
            ShowMessage((QStringLiteral("No se ha podido imprimir la plantilla ") + fileName + u'\n' + error).trimmed());
            return Resultado::Error;
        }
        return Resultado::Impreso;
    } catch (const std::exception &e) {
        ShowMessage(textoFallo(fileName, {0, QString(), QString::fromLocal8Bit(e.what())}));
    }
    return Resultado::Error;
}

// The template is checked before the dialog opens, so a missing file never asks for a printer. A
// cancelled dialog returns Cancelado with no message.
Tkqxmlprinter::Resultado Tkqxmlprinter::ImprimirPlantilla(const QString &fileName, const QString &title)
{
    if (!existePlantilla(fileName))
        return Resultado::Error;
    QPrinter printer(QPrinter::HighResolution);
    // The dialog opens with one copy rather than a leftover count.
    printer.setCopyCount(1);
    // The owner becomes the dialog's parent only when it is a widget; otherwise the dialog has
    // none.
    QPrintDialog dialogo(&printer, qobject_cast<QWidget *>(parent()));
    if (dialogo.exec() != QDialog::Accepted)
        return Resultado::Cancelado;
    return ImprimirPlantilla(fileName, title, printer);
}
