#pragma once
// Stands in for the browser: records the addresses the program asks it to
// open (install with QDesktopServices::setUrlHandler(scheme, &n, "abrir")).
#include <QList>
#include <QObject>
#include <QUrl>

namespace testutil {

class Navegador : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abiertas;
public Q_SLOTS:
    void abrir(const QUrl &url) { abiertas << url; }
};

} // namespace testutil
