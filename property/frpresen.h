#pragma once
// Splash shown while `vz` starts.
#include <QWidget>
class QLabel;

class TfrPresentacion : public QWidget {
    Q_OBJECT
public:
    explicit TfrPresentacion(QWidget *parent = nullptr);
    static QString FicheroPresentacion();

    QLabel *presen;
    QLabel *wwwDownload;
    QLabel *kqwwwLabel1;
    QLabel *version;

private:
    void FormCreate();
};
