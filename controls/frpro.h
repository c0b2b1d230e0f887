#pragma once
// Small always-on-top window that reports the steps of a picture reduction.
#include <QDialog>

class QLabel;
class QProgressBar;

class TfrProceso : public QDialog
{
    Q_OBJECT
public:
    explicit TfrProceso(QWidget *parent = nullptr);

    // Both repaint at once: the reduction runs without returning to the event loop.
    void SetProgreso(double valor);
    void SetMensaje(const QString &texto);

    QLabel *lbinfo = nullptr;
    QProgressBar *barra = nullptr;
};
