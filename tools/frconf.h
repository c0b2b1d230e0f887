#pragma once
// The preferences of vz: start-up options, interest rate, automatic backup,
// the password lock, folders, colour and interface language, all kept in
// "main.ini". MostrarConfiguracion (uexe.h) shows it modally for one use:
//
//   TfrConfig f;
//   f.exec();   // "Guardar preferencias" writes every key and closes;
//               // "Cerrar" and the close box write nothing
//
// The stored password is never read back: the edit starts empty and a text
// typed there replaces it; left empty with the lock already on, the stored
// one stays. A save that would lock without a password, an interest rate
// outside the index's range (utipo.h: negative rates included) or a write
// that fails is reported and the form stays open.
//
// Each tab is a widget of its own; every editor bears the name of its
// component, so tests find it with findChild. The folder, file and colour
// pickers go through Dialogos, which tests replace.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

#include "rep_base.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TRxCalcEdit;
class TRxSpinEdit;
class TkqAutoRunCheckBox;
class TkqwwwLabel;
class tkqlabelInfo;

// The settings the form edits, as "main.ini" holds them.
struct TPreferencias {
    bool autoBackup = false;
    int autoBackupNumero = 20;
    bool autoCheckWeb = false;
    bool askOut = false;
    QString pathDatabases;
    QString pathBackup;
    QString fileExport;
    bool activarPWD = false;
    QString password;   // the coded password; empty when there is none
    bool maximizar = false;
    QString euribor;    // decimal comma, as stored
    QColor color;
    bool pantallaInicial = false;
    bool inicioTips = false;
    QString idioma;

    static TPreferencias Leer();
    // Every key, one write each, in a fixed order; raises IniError at the
    // first that fails (the keys after it are not written).
    void Grabar() const;
};

// The pickers of the form; each returns empty (an invalid colour) when the
// user cancels.
struct TDialogosConfig {
    std::function<QString(QWidget *padre, const QString &inicio)> ElegirCarpeta;
    std::function<QString(QWidget *padre, const QString &titulo, const QString &inicio, const QString &filtro)> ElegirFichero;
    std::function<QColor(QWidget *padre, const QColor &inicial)> ElegirColor;
};

// "General": start-up options and the interface colour.
class TConfigGeneral : public QWidget {
    Q_OBJECT
public:
    TConfigGeneral(const TDialogosConfig &dialogos, QWidget *parent = nullptr);
    void Cargar(const TPreferencias &p);
    void Volcar(TPreferencias &p) const;

private:
    void TBXButton3Click();
    void PonerColor(const QColor &c);

    const TDialogosConfig &FDialogos;
    QColor FColor;
    QCheckBox *edMaximizar;
    QCheckBox *autoCheckWeb;
    TkqAutoRunCheckBox *kqAutoRunCheckBox1;
    QCheckBox *askOut;
    QCheckBox *PantallaInicial;
    QCheckBox *InicioTips;
    QPushButton *TBXButton3;
    QFrame *colorset;
};

// "Sistema": interest rate, automatic backup and the password lock.
class TConfigSistema : public QWidget {
    Q_OBJECT
public:
    explicit TConfigSistema(QWidget *parent = nullptr);
    void Cargar(const TPreferencias &p);
    // False, with the reason and the editor to correct, when the tab holds
    // something that must not be saved.
    bool Volcar(TPreferencias &p, QString *error, QWidget **editor) const;

private:
    void edActivarPWDChange();

    bool FBloqueoActivo = false;   // the lock was on when the form opened
    QLabel *lbEURIBOR;
    TRxCalcEdit *edEURIBOR;
    QCheckBox *autoBackup;
    TRxSpinEdit *edAutoBackUpNumero;
    QCheckBox *edActivarPWD;
    QLineEdit *edPassword;
};

// "Rutas": the databases and backup folders and the export file.
class TConfigRutas : public QWidget {
    Q_OBJECT
public:
    TConfigRutas(const TDialogosConfig &dialogos, QWidget *parent = nullptr);
    void Cargar(const TPreferencias &p);
    void Volcar(TPreferencias &p) const;

private:
    void ElegirCarpeta(QLineEdit *edit);
    void ElegirFichero();

    const TDialogosConfig &FDialogos;
    QLineEdit *edPathDatabases;
    QLineEdit *edPathDatabasesBackup;
    QLineEdit *edFileExport;
};

// "Idioma": the interface language and who translated it.
class TConfigIdioma : public QWidget {
    Q_OBJECT
public:
    TConfigIdioma(tkqidioma *idioma, QWidget *parent = nullptr);
    void Cargar(const TPreferencias &p);
    void Volcar(TPreferencias &p) const;

private:
    void idiomasChange();

    tkqidioma *FIdioma;
    QComboBox *idiomas;
    QLabel *lbTraducido;
    TkqwwwLabel *traducidopor;
    tkqlabelInfo *tkqlabelInfo1;
};

class TfrConfig : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrConfig(QWidget *parent = nullptr);

    void FormCreate() override;

    TDialogosConfig Dialogos;
    QTabWidget *PageControl;
    TConfigGeneral *General;
    TConfigSistema *Sistema;
    TConfigRutas *Rutas;
    TConfigIdioma *Idioma;
    QPushButton *TBXButton1;   // "Guardar preferencias"
    QPushButton *TBXButton2;   // "Cerrar"

private:
    void TBXButton1Click();

    TPreferencias FLeidas;
};
