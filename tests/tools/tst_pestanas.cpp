// Tab captions of the suite's tabbed forms follow the language file, keyed
// by the Tags of their pages, as every other caption does.
#include <QTabWidget>
#include <QtTest>

#include "frconf.h"
#include "testutil.h"

class TstPestanas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void preferencias();
};

// The preferences: "General" 9, "Sistema" 147, "Rutas" 148, "Idioma" 149.
void TstPestanas::preferencias()
{
    testutil::ProgramFolder pf(false);
    QVERIFY(QDir(pf.path()).mkpath("idiomas"));
    QFile lng(pf.path() + "/idiomas/ingles.lng");
    QVERIFY(lng.open(QIODevice::WriteOnly));
    lng.write("145=Preferences\r\n9=General settings\r\n147=System\r\n148=Paths\r\n149=Langu\xE1ge\r\n");
    lng.close();
    pf.set("Preferencias", "Idioma", "ingles.lng");

    TfrConfig f;
    QCOMPARE(f.windowTitle(), QString("Preferences"));
    QStringList pestanas;
    for (int i = 0; i < f.PageControl->count(); ++i)
        pestanas << f.PageControl->tabText(i);
    QCOMPARE(pestanas, (QStringList{"General settings", "System", "Paths", QString::fromUtf8("Languáge")}));
}

QTEST_MAIN(TstPestanas)
#include "tst_pestanas.moc"
