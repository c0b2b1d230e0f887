/*
 * Declares the frameless splash window: a full-size picture label, with two web links and the
 * version over it.
 */
#pragma once
// Splash shown while `vz` starts.
#include <QWidget>
class QLabel;
class TkqwwwLabel;

class TfrPresentacion : public QWidget {
    Q_OBJECT
public:
    explicit TfrPresentacion(QWidget *parent = nullptr);
    static QString FicheroPresentacion();

    QLabel *presen;
    TkqwwwLabel *wwwDownload;
    TkqwwwLabel *kqwwwLabel1;
    QLabel *version;

private:
    void FormCreate();
};
