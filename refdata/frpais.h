#pragma once
// The three small record dialogs of paises: a country (FMPAIS), a province
// (provincias) and a town (pueblos). Each edit is named after the column it
// shows, so the transfer moves it; an edit that names no column of the
// dialog's table (NPAIS, and PROVINCIA on the town dialog) is never filled
// or stored. The main window sets the key, then opens the dialog:
//
//   TfrProvincia f(this);
//   f.Pais = QStringLiteral("ES");
//   f.Provincia = 41;                        // left null for a new province
//   AbrirRegistro(f, /*nuevo=*/false);
//
// "Grabar..." stores the row (found by its key: edited; not found: added)
// and closes; a save the database refuses shows why and keeps the dialog
// open with the edits: an empty key ("El campo "Cód.Municipio" no puede
// quedar vacío") or a key that another row has ("Ya existe la provincia 3
// de ES") is refused before the engine sees it. A stored row opens with the
// cursor in its name. Its code changes only when no property, demand or
// "Datos propios" place uses it (else the save is refused, counting them);
// a province takes its towns along, a country its provinces and towns, in
// the save's one transaction. "Cancelar" closes without saving.
#include <QVariant>

#include "rep_reg.h"

class QFormLayout;
class QPushButton;
class TTable;
class TkqCtrlTable;
class TkqEditCustom;

class TfrRegistroReferencia : public TfrRegistro {
    Q_OBJECT
public:
    TkqCtrlTable *Controlador() const override { return control; }

    TkqCtrlTable *control;
    TTable *tabla;
    QPushButton *btGrabar;
    QPushButton *btCancelar;

    void btGrabarClick();

protected:
    TfrRegistroReferencia(const QString &nombreTabla, QWidget *parent);

    // An edit with history and upper case at word starts, on a new row of the form.
    TkqEditCustom *Editor(const char *nombre, const QString &etiqueta, int ancho);
    // The buttons, below the edits; then FormCreate.
    void Terminar();

    // The row's key values, in the table's key order.
    virtual QVariantList Clave() const = 0;
    // Runs before the edits are filled from a stored row.
    virtual void AntesDeCargar() {}
    // The message for a row whose key (the table's key values, in order)
    // another row has.
    virtual QString ClaveRepetida(const QVariantList &clave) const = 0;
    // The edit that takes the cursor when a stored row is shown.
    virtual TkqEditCustom *EditorNombre() const = 0;
    // A stored row's key goes from `antes` to `despues`, inside the save's
    // transaction, before the row is posted: raises when records use the
    // old key, else moves the rows that hang from it.
    virtual void CambiarClave(const QVariantList &antes, const QVariantList &despues) const = 0;

    void paintEvent(QPaintEvent *event) override;

private:
    // Raises, naming the edit by its label, when a key column of the row
    // about to be posted is empty.
    void ComprobarClaveCompleta() const;
    // Raises ClaveRepetida when the row about to be posted would take the
    // key of another row.
    void ComprobarClaveLibre() const;
    // The key of the row about to be posted, and the one it has stored
    // (empty for a new row).
    QVariantList ClaveNueva() const;
    QVariantList ClaveGuardada() const;

    QFormLayout *FEdits;
    bool FLocalizado = false;
};

class TfrPais : public TfrRegistroReferencia {
    Q_OBJECT
public:
    explicit TfrPais(QWidget *parent = nullptr);

    // The stored country being edited; empty for a new one, which is found
    // by the code typed in COD (a code that exists updates that country).
    QString Codigo;

    TkqEditCustom *COD;
    TkqEditCustom *PAIS;

protected:
    QVariantList Clave() const override;
    QString ClaveRepetida(const QVariantList &clave) const override;
    TkqEditCustom *EditorNombre() const override { return PAIS; }
    void CambiarClave(const QVariantList &antes, const QVariantList &despues) const override;
};

class TfrProvincia : public TfrRegistroReferencia {
    Q_OBJECT
public:
    explicit TfrProvincia(QWidget *parent = nullptr);

    QString Pais;
    QVariant Provincia;

    TkqEditCustom *PAIS;
    TkqEditCustom *NPAIS;
    TkqEditCustom *IdProvincia;
    TkqEditCustom *PROVINCIA;

protected:
    QVariantList Clave() const override { return {Pais, Provincia}; }
    QString ClaveRepetida(const QVariantList &clave) const override;
    TkqEditCustom *EditorNombre() const override { return PROVINCIA; }
    void CambiarClave(const QVariantList &antes, const QVariantList &despues) const override;
};

class TfrPoblacion : public TfrRegistroReferencia {
    Q_OBJECT
public:
    explicit TfrPoblacion(QWidget *parent = nullptr);

    QString Pais;
    QVariant Provincia;
    QVariant Pueblo;

    TkqEditCustom *PAIS;
    TkqEditCustom *NPAIS;
    TkqEditCustom *REFPROVINCIA;
    TkqEditCustom *PROVINCIA;
    TkqEditCustom *IDPUEBLO;
    TkqEditCustom *PUEBLO;

protected:
    QVariantList Clave() const override { return {Pais, Provincia, Pueblo}; }
    QString ClaveRepetida(const QVariantList &clave) const override;
    TkqEditCustom *EditorNombre() const override { return PUEBLO; }
    void CambiarClave(const QVariantList &antes, const QVariantList &despues) const override;
    // A stored town keeps its country and province: those edits are shut.
    void AntesDeCargar() override;
};
