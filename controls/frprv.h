#pragma once
// "Ver imagen": one picture fitted into a square frame, with its description.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TfrPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrPreview(QWidget *parent = nullptr);

    // A missing file leaves the frame empty (true); a file that cannot be
    // read gives false and the reason in `error`.
    bool MostrarImagen(const QString &path, QString *error = nullptr);
    void PonerInfo(const QString &texto);

    QFrame *marco = nullptr;
    QLabel *imagen = nullptr;
    QLabel *lbinfo = nullptr;
    QPushButton *Button1 = nullptr;
};
