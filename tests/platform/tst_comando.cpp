// The command guard and Qt's own dialogs in Spanish.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqtraduccion.h"

class TstComando : public QObject {
    Q_OBJECT
    std::shared_ptr<ScriptedDialogs> dialogos;

private Q_SLOTS:
    // Each test installs a fresh scripted dialog service globally, so the texts it records belong
    // to that test alone. cleanup clears it so no later code reaches a stale instance.
    void init()
    {
        dialogos = std::make_shared<ScriptedDialogs>();
        DialogService::setInstance(dialogos);
    }
    void cleanup() { DialogService::setInstance(nullptr); }

    // An error of a command is logged and shown, and goes no further.
    void erroresSeMuestranYSeRegistran_data()
    {
        QTest::addColumn<int>("clase");
        QTest::addColumn<QString>("texto");
        QTest::newRow("std::exception") << 0 << "No se ha podido grabar";
        QTest::newRow("unknown") << 1 << "Error desconocido";
        QTest::newRow("empty text") << 2 << "Error desconocido";
    }
    void erroresSeMuestranYSeRegistran()
    {
        QFETCH(int, clase);
        QFETCH(QString, texto);
        // The error text is also logged as a warning. ignoreMessage marks it as expected, and the
        // test fails if it is never logged.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(texto));
        const bool ok = EjecutarComando([clase] {
            if (clase == 0)
                throw std::runtime_error("No se ha podido grabar");
            if (clase == 1)
                throw 42;
            // A message of only spaces counts as empty, so it shows the same fallback text as an
            // exception of unknown type.
            throw std::runtime_error("   ");
        });
        QVERIFY(!ok);
        QCOMPARE(dialogos->texts(), QStringList({texto}));
    }

    void comandoSinErrorNoMuestraNada()
    {
        int hecho = 0;
        QVERIFY(EjecutarComando([&] { ++hecho; }));
        QCOMPARE(hecho, 1);
        QVERIFY(dialogos->shown.isEmpty());
    }

    // The file chooser (and every other standard dialog) speaks Spanish.
    void dialogosDeQtEnEspanol()
    {
        QVERIFY(CargarTraduccionesQt());
        QFileDialog d(nullptr, QString(), QDir::tempPath());
        // The widget-based dialog is forced so that its QDialogButtonBox can be found and its
        // buttons read.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        auto *caja = d.findChild<QDialogButtonBox *>();
        QVERIFY(caja);
        QStringList textos;
        for (QAbstractButton *b : caja->buttons())
            textos << b->text().remove(u'&');
        QVERIFY2(textos.contains(QStringLiteral("Cancelar")), qPrintable(textos.join(u',')));
        QVERIFY2(textos.contains(QStringLiteral("Abrir")), qPrintable(textos.join(u',')));
    }
};

QTEST_MAIN(TstComando)
#include "tst_comando.moc"
