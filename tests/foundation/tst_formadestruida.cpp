// A form destroyed while it is shown, with the cursor in a box: hiding it
// moves the focus and the box finishes its edit, but no slot of the form
// may run once its destructor has begun, by whatever way it goes.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "rep_base.h"
#include "testutil.h"

namespace {

// Who ran, and whether the form's destruction had begun by then.
struct Traza {
    bool destruyendo = false;
    QStringList antes;
    QStringList tarde;
    void anotar(const QString &quien) { (destruyendo ? tarde : antes) << quien; }
};

// Connected the ways the suite's forms connect: a member slot, a lambda
// with the form as context, one with a child as context that reaches the
// form through its pointer, and the application's focus signal.
class TfrVigilada : public Tfrdep_base {
    Q_OBJECT
public:
    TfrVigilada(Traza &traza, QWidget *parent) : Tfrdep_base(parent), FTraza(traza)
    {
        edNombre = new QLineEdit(this);
        edNombre->setObjectName(QStringLiteral("edNombre"));
        edOtro = new QLineEdit(this);
        edOtro->setObjectName(QStringLiteral("edOtro"));
        auto *marco = new QVBoxLayout(this);
        marco->addWidget(edNombre);
        marco->addWidget(edOtro);
        connect(edNombre, &QLineEdit::editingFinished, this, &TfrVigilada::NombreTerminado);
        connect(edNombre, &QLineEdit::editingFinished, this, [this] { FTraza.anotar(QStringLiteral("lambda")); });
        connect(edNombre, &QLineEdit::editingFinished, edOtro, [this] { FTraza.anotar(QStringLiteral("hijo")); });
        connect(qApp, &QApplication::focusChanged, this, [this] { FTraza.anotar(QStringLiteral("foco")); });
        FormCreate();
    }
    ~TfrVigilada() override { FTraza.destruyendo = true; }

    void NombreTerminado() { FTraza.anotar(QStringLiteral("miembro")); }

    QLineEdit *edNombre;
    QLineEdit *edOtro;

private:
    Traza &FTraza;
};

} // namespace

class TstFormaDestruida : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { carpeta = std::make_unique<testutil::ProgramFolder>(false); }
    void cleanup() { carpeta.reset(); }

    void destruidaAbierta_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("delete") << "delete";
        QTest::newRow("deleteLater") << "deleteLater";
        QTest::newRow("with its parent window") << "padre";
    }
    void destruidaAbierta()
    {
        QFETCH(QString, como);
        auto *padre = new QWidget;
        padre->show();
        Traza traza;
        QPointer<TfrVigilada> f = new TfrVigilada(traza, como == QLatin1String("padre") ? padre : nullptr);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));

        // The connections work while the form lives.
        QTest::mouseClick(f->edNombre, Qt::LeftButton);
        QTRY_VERIFY(f->edNombre->hasFocus());
        QTest::keyClicks(f->edNombre, QStringLiteral("Ana"));
        QTest::keyClick(f->edNombre, Qt::Key_Tab);
        QTRY_VERIFY(f->edOtro->hasFocus());
        for (const char *quien : {"miembro", "lambda", "hijo", "foco"})
            QVERIFY2(traza.antes.contains(QLatin1String(quien)), quien);

        // The cursor left in the box, an edit under way.
        QTest::mouseClick(f->edNombre, Qt::LeftButton);
        QTRY_VERIFY(f->edNombre->hasFocus());
        QTest::keyClicks(f->edNombre, QStringLiteral(" Mar"));
        if (como == QLatin1String("delete")) {
            delete f.data();
        } else if (como == QLatin1String("deleteLater")) {
            f->deleteLater();
            QTRY_VERIFY(!f);
        } else {
            delete padre;
            padre = nullptr;
        }
        QVERIFY(!f);
        QVERIFY2(traza.tarde.isEmpty(), qPrintable(traza.tarde.join(u' ')));
        delete padre;
    }

private:
    std::unique_ptr<testutil::ProgramFolder> carpeta;
};

QTEST_MAIN(TstFormaDestruida)
#include "tst_formadestruida.moc"
