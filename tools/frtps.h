#pragma once
// The tip of the day "Sabias que...": one tip of the table FMTIPS drawn at
// random, again at each "Siguiente...". The main window shows it at its
// first activation when [Preferencias] "InicioTips" = "S", and from
// "Aviso del dia...":
//
//   MostrarTips();     // uexe.h: modal, for one use; a table that cannot
//                      // be read is reported and no dialog is shown
//
// The check box starts from "InicioTips", and every close, by any way,
// writes it back as "S" or "N". Tip texts are shown as plain text.
#include "rep_deg.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;
class TTable;

class TfrTips : public TfrRep_degradado {
    Q_OBJECT
public:
    // Raises EDatabaseError when FMTIPS cannot be read.
    explicit TfrTips(QWidget *parent = nullptr);
    void FormCreate() override;

    // "#1" and "#2" stand for two fixed headings; any other title is shown as it is.
    static QString TituloConsejo(const QString &title);
    // Draws a tip and shows it; red when its ISPRG is 1.
    void MostrarConsejo();

    QLabel *lbTitulo;
    QLabel *lbnfrases;
    QTextEdit *memo;
    QCheckBox *InicioTips;
    QPushButton *TBXButton2;   // "Siguiente..."
    QPushButton *TBXButton1;   // "Salir"
    TTable *tbtips;

public slots:
    void done(int resultado) override;
};
