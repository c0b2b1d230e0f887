#pragma once
// Prints hand-made XML templates of the "plantillas" folder as one page:
// fixed texts, field values asked from the owner, and pictures, placed in
// whole millimetres from the paper's edges.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QPaintDevice;

// One template of the list: its title and the full path of its file.
struct EntradaPlantilla
{
    QString titulo;
    QString fichero;
};

// Resolution and offsets of the printable area, in device pixels.
struct MetricasImpresora
{
    int dpiX = 0;
    int dpiY = 0;
    int offsetX = 0;   // left of the printable area from the paper's left edge
    int offsetY = 0;   // top of the printable area from the paper's top edge

    static MetricasImpresora DePrinter(const QPrinter &printer);
    // A device whose origin is the paper's corner (an image, for instance).
    static MetricasImpresora DeDispositivo(const QPaintDevice &device);
};

class Tkqxmlprinter : public QObject
{
    Q_OBJECT
public:
    // sender, campo (the template's id in lower case), data (value back).
    using TonCampoData = std::function<void(Tkqxmlprinter *sender, const QString &campo, QString &data)>;

    enum class Resultado { Impreso, Cancelado, Error };

    // Alignment flags of an object.
    enum : int { alRight = 1, alLeft = 2, alCenterX = 4, alCenterY = 8, alTop = 16, alBottom = 32 };

    static constexpr int MaxTitulo = 100;
    // Largest distance a template may give, in millimetres either way.
    static constexpr int MaxMilimetros = 10000;

    explicit Tkqxmlprinter(QObject *owner = nullptr);

    // Fills the list from folder/plantillas/*.xml, sorted by file name.
    void CargarPlantillas(const QString &folder);
    const QList<EntradaPlantilla> &Plantillas() const { return FPlantillas; }
    int NumeroPlantillas() const { return FPlantillas.size(); }
    // Throws std::out_of_range for an index outside the list.
    EntradaPlantilla GetPlantilla(int index) const;

    // Asks for the printer in the print dialog, then prints. Every failure
    // has been shown to the user when Error comes back.
    Resultado ImprimirPlantilla(const QString &fileName, const QString &title);
    // Prints on a printer the caller has set up (copies included), no dialog.
    Resultado ImprimirPlantilla(const QString &fileName, const QString &title, QPrinter &printer);
    // Draws the template on an active painter with the given metrics: the
    // layout the printer gets, for previews and checks.
    Resultado DibujarPlantilla(const QString &fileName, QPainter &painter, const MetricasImpresora &metricas);

    // Millimetres to device pixels, rounded to the nearest (halves to even).
    static int MmAPixel(int mm, int dpi);
    // Flags of an "align" text: each lower-case word found anywhere sets its bit.
    static int LeerAlineacion(const QString &texto);

    TonCampoData onCampoData;

private:
    struct Preparado;
    bool Preparar(const QString &fileName, QList<Preparado> &out);
    void Dibujar(QPainter &painter, const MetricasImpresora &m, const QList<Preparado> &objetos);
    QString ValorCampo(const QString &id);
    QString FicheroImagen(const QString &fileName, const QString &id);

    QList<EntradaPlantilla> FPlantillas;
};
