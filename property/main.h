#pragma once
// Main window of `vz`.
#include <QMainWindow>

class Tfrmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmain(QWidget *parent = nullptr);
};
