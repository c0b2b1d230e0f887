#pragma once
// The list of demands (table FMAVS): every demand in a grid, with the
// commands to create, modify and delete them. The main window opens it:
//
//   TfrAvisadores d(this);
//   d.exec();
//
// A double click on the list modifies the current demand, or creates one
// when the list is empty.
#include "rep_base.h"

class QPushButton;
class QSqlQueryModel;
class TkqDBGRID;

class TfrAvisadores : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrAvisadores(QWidget *parent = nullptr);

    void FormCreate() override;

    QSqlQueryModel *qrAvisadores;
    TkqDBGRID *kqDBGRID1;
    QPushButton *btNuevo;
    QPushButton *btModificar;
    QPushButton *btBorrar;
    QPushButton *btCerrar;

    void btNuevoClick();
    void btModificarClick();
    void btBorrarClick();
    void kqDBGRID1DblClick();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Editar(bool nuevo);
    // Runs the query again; the cursor goes to the demand `id`, else stays
    // on the same line (or the last one).
    void Reabrir(int id = 0);
    // The ID of the current line; false when the list is empty.
    bool Seleccion(int *id) const;
};
