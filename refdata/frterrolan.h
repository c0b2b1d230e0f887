#pragma once
// The wizard of Terrolan, "Asistente para la importación de nuevos paises".
// Made after the data module has opened the suite's database; its creation
// downloads the package catalogue "wzpaises.ini" into the program folder
// (a download that reads as no catalogue is refused and the earlier file
// kept) and lists the countries it offers:
//
//   const auto asistente = ArrancarTerrolan(dm);   // null: no database of the suite, said
//   QObject::connect(asistente.get(), &QDialog::finished, &app, &QCoreApplication::quit);
//   asistente->show();
//
// "Importar" downloads the chosen country's package, checks it against its
// catalogue entry and puts it in place of every country, province and town;
// only after that commit does the package replace the earlier file. It
// says so and closes the wizard. Any failure is shown, leaves the tables
// and the files of the folder as they were, and shows the wizard again.
// "Cancelar" closes it.
#include <QList>
#include <memory>

#include "rep_deg.h"
#include "uterrolan.h"

class QComboBox;
class QLabel;
class QPushButton;
class Tdmgeneral;
class TfrDescarga;
class tkqlabelInfo;

class TForm1 : public TfrRep_degradado {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QLabel *Image1;
    tkqlabelInfo *tkqlabelInfo1;
    QLabel *Label1;
    QLabel *lbpaises;
    QLabel *Label3;
    QLabel *lbversion;
    QLabel *Label2;
    QComboBox *edPaises;
    QLabel *Label5;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // Item i of edPaises is entry i.
    QList<TEntradaCatalogo> Entradas;

    // Downloads `fichero` of the server into a private folder beside its
    // place in the program folder; null when it failed (already shown).
    std::unique_ptr<TFicheroDescargado> DescargarPlugin(TfrDescarga &descarga, const QString &fichero,
                                                        qint64 maximo);

    void BitBtn1Click();

private:
    void CargarCatalogo();
    // True when the package was installed; raises with the reason otherwise.
    bool Importar(const TEntradaCatalogo &entrada);
};

// The wizard on the data module's database, or null when that did not open
// or is another program's file: the reason has been shown, nothing has been
// downloaded or changed, and the program ends.
std::unique_ptr<TForm1> ArrancarTerrolan(const Tdmgeneral &dm);
