#pragma once
// "Rotar foto": the three turns of a picture as thumbnails; a click writes
// the turned picture as a new copy, so the chosen file itself never changes.
#include <QDialog>
#include <QImage>

class QLabel;
class QProgressBar;
class QPushButton;

// 0: a quarter turn to the left, 1: a half turn, 2: a quarter turn to the right.
QImage Rotar(int modo, const QImage &origen);

// Writes `path` turned by `modo` as a new JPEG copy in the private picture
// folder; the file itself never changes. The copy's path, or false and why.
bool RotarFichero(int modo, const QString &path, QString *copia, QString *error = nullptr);

// A picture too large to be turned at its size is turned smaller: asks the
// user first, naming the picture by `nombre` (as the user knows it) and the
// size the turned copy keeps. True to go on (nothing to ask, or Yes).
bool ConfirmarRotacion(int modo, const QString &path, const QString &nombre);

class Tfrrotacion : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrrotacion(QWidget *parent = nullptr);

    // False (reason in `error`) when the picture cannot be read.
    bool MostrarRotaciones(const QString &path, QString *error = nullptr);
    // Writes the turned copy and closes with OK; on failure says why and stays open.
    bool AplicarRotacion(int modo);
    // The copy written by the last rotation and its turn (valid after the
    // form returned OK).
    QString FicheroRotado() const { return FRotado; }
    int ModoRotado() const { return FModo; }

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image3 = nullptr;
    QPushButton *TBXButton1 = nullptr;
    QProgressBar *barra = nullptr;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    QImage RotarConBarra(int modo, const QImage &origen);

    QString FPath;
    QString FRotado;
    int FModo = -1;
};
