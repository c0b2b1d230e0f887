#pragma once
// Pickers that show a province or town by name and give its key. Each one
// owns its query; a province picker can drive a linked town picker.
#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

// What an empty place box stands for at a save.
enum class TCasillaVacia {
    // Refused when the picker held a place, or a key that names none; a
    // record that had no place keeps none.
    RechazarSiHabiaLugar,
    // No place: stored empty, and the linked towns empty too.
    Admitir,
};

class TRxKqLookupEdit : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString Databasename READ Databasename WRITE SetDatabasename)
public:
    explicit TRxKqLookupEdit(QWidget *parent = nullptr);
    ~TRxKqLookupEdit() override;

    // Key of the row whose name the box shows (accents and case aside); while
    // the box shows no row's name, the key of the place it holds. A key given
    // to SetValor that no row has is never returned: the box shows it empty,
    // and a save refuses that box unless it may be empty (CasillaVacia).
    // Empty while the query is closed. A picker that shows what it gives
    // (the portfolio filter's) shows such a key by its name and returns only
    // the key its box shows.
    virtual QString GetValor() const;
    // Opens the query when closed and shows the row whose key equals `valor`.
    // Raises EDatabaseError when the query fails.
    virtual void SetValor(const QString &valor);
    // Connection name of the query ("beta"); subclasses set their SQL here.
    virtual void SetDatabasename(const QString &name);
    // Called on the linked picker when the source's choice changed.
    virtual void CambioEnlace(TRxKqLookupEdit *origen);

    QString Databasename() const { return FDatabasename; }

    // The linked picker; cleared by itself when that picker is destroyed.
    // Its list follows this picker from the first change check on.
    TRxKqLookupEdit *ComboEnlace() const { return FComboEnlace.data(); }
    void SetComboEnlace(TRxKqLookupEdit *enlace);

    TCasillaVacia CasillaVacia() const { return FCasillaVacia; }
    void SetCasillaVacia(TCasillaVacia v) { FCasillaVacia = v; }

    // Replaces the statement; values bind its "?" in order. Reopens the query
    // (and shows its first row) only when it was open.
    void SetSQL(const QString &sql, const QVariantList &valores = {});
    QString SQL() const { return FSQL; }

    QString LookupDisplay() const { return FLookupDisplay; }
    QString LookupField() const { return FLookupField; }
    void SetLookupDisplay(const QString &campo) { FLookupDisplay = campo; }
    void SetLookupField(const QString &campo) { FLookupField = campo; }

    bool Activa() const { return FActiva; }
    void Abrir();      // runs the statement; the cursor goes to the first row
    void Cerrar();
    // Runs the open statement again, for rows that changed since, and shows
    // `valor`. A closed picker stays closed.
    void Recargar(const QString &valor);
    int RecordCount() const { return int(FFilas.size()); }

    // Re-queries the linked picker when the shown text changed since the
    // last check. Run at the end of SetValor and by the two below. A failed
    // re-query raises, and the next check tries again.
    void ComprobarCambio();
    // On leaving the picker and on closing its list: a text that names a row
    // chooses it, then the change check. An emptied box that may be empty
    // (CasillaVacia) holds no place from then on. Any other text that names
    // no row (an emptied box included) stays as typed, marked, and the
    // picker keeps the place it holds: nothing else changes until the user
    // corrects it.
    void ConfirmarTexto();
    // Before a save: what the box shows becomes the picker's value and the
    // linked picker follows it. A text that names no row, or an empty box
    // that CasillaVacia refuses, raises, naming the field.
    void AplicarCambio();
    // The box shows a text that a save would refuse: one that names no row,
    // or an empty box that CasillaVacia refuses.
    bool TextoSinLugar() const;
    bool Marcado() const { return FMarcado; }
    // The field's name as its label shows it, else the object name.
    QString NombreCampo() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void focusOutEvent(QFocusEvent *e) override;
    // On: a key that no row has is shown by its name (NombreClave) or as it
    // is, and the text in the box decides the key (so what a filter applies
    // is what it shows).
    void SetMuestraClave(bool si) { FMuestraClave = si; }
    // The name of a key that the list lacks; empty when unknown.
    virtual QString NombreClave(const QString &clave) const;
    // The value bound to the statement's "?" (the linked province's key).
    QVariantList ValoresSQL() const { return FValores; }

private:
    struct TFila
    {
        QString clave;
        QString nombre;
    };
    // A way a name is written, as listed and as typing compares it.
    struct TForma
    {
        QString texto;
        QString plegado;
    };
    // The name itself, then the other ways it is written ("Roda, La" is
    // also "La Roda" and "Roda").
    struct TFormas
    {
        TForma nombre;
        std::vector<TForma> otras;
    };

    void llenarLista();
    void mostrarFila(int fila);
    int buscarTexto(const QString &texto, QString *forma) const;
    int filaDelTexto(const QString &texto) const;
    const TFormas &formas(int fila) const;
    bool muestraLoRetenido(const QString &texto) const;
    void actualizarMarca();
    void textoCambiado(const QString &texto);
    void textoEditado(const QString &texto);
    void indiceCambiado(int indice);
    void comprobarDesdeEvento();

    QString FDatabasename;
    QPointer<TRxKqLookupEdit> FComboEnlace;
    QPointer<TRxKqLookupEdit> FOrigenEnlace;   // the picker whose ComboEnlace this one is (a town's province)
    bool FEnlaceAvisado = false;   // the linked picker has followed this one at least once
    TCasillaVacia FCasillaVacia = TCasillaVacia::RechazarSiHabiaLugar;
    QString FUltimoTexto;
    QString FSQL;
    QVariantList FValores;
    QString FLookupDisplay;
    QString FLookupField;

    bool FActiva = false;
    std::vector<TFila> FFilas;
    mutable std::vector<TFormas> FFormas;   // the names as typing compares them, made when first needed
    int FCursor = -1;           // the place held: set by the program, a choice or a confirmed text
    QString FValorGuardado;     // key given to SetValor that no row has
    QString FTextoGuardado;     // what a filter picker shows for that key
    bool FMuestraClave = false;
    bool FActualizando = false;
    QString FTextoAnterior;     // to tell typing from deleting
    bool FTecleado = false;     // the text change under way is typing
    bool FMarcado = false;      // shown as a text that names no place
};

class TRxKqLookupEdit_Provincias : public TRxKqLookupEdit
{
    Q_OBJECT
public:
    explicit TRxKqLookupEdit_Provincias(QWidget *parent = nullptr);
    void SetDatabasename(const QString &name) override;
};

class TRxKqLookupEdit_FiltroProvincias : public TRxKqLookupEdit
{
    Q_OBJECT
public:
    explicit TRxKqLookupEdit_FiltroProvincias(QWidget *parent = nullptr);
    void SetDatabasename(const QString &name) override;

protected:
    QString NombreClave(const QString &clave) const override;
};

class TRxKqLookupEdit_Pueblos : public TRxKqLookupEdit
{
    Q_OBJECT
public:
    explicit TRxKqLookupEdit_Pueblos(QWidget *parent = nullptr);
    void SetDatabasename(const QString &name) override;
    void CambioEnlace(TRxKqLookupEdit *origen) override;
};

class TRxKqLookupEdit_FiltroPueblos : public TRxKqLookupEdit
{
    Q_OBJECT
public:
    explicit TRxKqLookupEdit_FiltroPueblos(QWidget *parent = nullptr);
    void SetDatabasename(const QString &name) override;
    void CambioEnlace(TRxKqLookupEdit *origen) override;

protected:
    QString NombreClave(const QString &clave) const override;
};
