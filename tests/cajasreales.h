#pragma once
// The real dialog service for a test that looks at the boxes themselves:
//
//   testutil::CajasReales cajas(carpeta->dialogs);   // the scripted service comes back after
//   ... the user's steps ...
//   QVERIFY(testutil::sobre(cajas.cajas.first(), dialogo));
//
// Each box is closed from a timer as soon as it shows, so nothing waits for
// a person.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "kqdialogs.h"

namespace testutil {

// While it lives, the real dialog service shows its boxes, and each box is
// closed from a timer as soon as it shows, so that nothing waits for a
// person; the text, the parent and the place of each one are kept.
// `despues` is the service installed when it goes (the scripted one of a
// ProgramFolder, say).
class CajasReales : public QObject {
public:
    struct Caja {
        QString texto;
        QPointer<QWidget> padre;
        QRect marco;
    };

    explicit CajasReales(std::shared_ptr<DialogService> despues = nullptr) : m_despues(std::move(despues))
    {
        DialogService::setInstance(nullptr);
        connect(&m_reloj, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *caja = qobject_cast<QMessageBox *>(w);
                if (!caja || !caja->isVisible() || m_cerradas.contains(caja))
                    continue;
                m_cerradas << caja;
                cajas << Caja{caja->text(), caja->parentWidget(), caja->frameGeometry()};
                caja->done(0);
            }
        });
        m_reloj.start(20);
    }
    ~CajasReales() override { DialogService::setInstance(m_despues); }

    QList<Caja> cajas;

private:
    std::shared_ptr<DialogService> m_despues;
    QList<QPointer<QMessageBox>> m_cerradas;
    QTimer m_reloj;
};

// The box's parent is `ventana` and it stands over it, not in the middle
// of the screen (nor where a window manager puts a box without a parent).
inline bool sobre(const CajasReales::Caja &caja, const QWidget *ventana)
{
    const QPoint centro = ventana->frameGeometry().center();
    if (caja.padre != ventana || (caja.marco.center() - centro).manhattanLength() >= 120) {
        qWarning("box \"%s\" over %s at %d,%d %dx%d; window centre %d,%d", qPrintable(caja.texto),
                 caja.padre ? caja.padre->metaObject()->className() : "nothing", caja.marco.x(), caja.marco.y(),
                 caja.marco.width(), caja.marco.height(), centro.x(), centro.y());
        return false;
    }
    return true;
}

} // namespace testutil
