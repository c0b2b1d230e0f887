// The language file shipped in the program folder, "idiomas/default.lng":
// for every tagged text of every form it holds the form's own Spanish text,
// so the preferences list it, a translator starts from it, and choosing it
// changes nothing on screen.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStringDecoder>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "fmprgs.h"
#include "fravs.h"
#include "frcalx.h"
#include "frconf.h"
#include "frdona.h"
#include "frfav.h"
#include "frgst.h"
#include "frmsgi.h"
#include "frplan.h"
#include "frplcnf.h"
#include "frprg.h"
#include "frsgr.h"
#include "frsug.h"
#include "frtps.h"
#include "frvz.h"
#include "kqDBGRID.h"
#include "main.h"
#include "testutil.h"

namespace {

QString Fichero() { return QStringLiteral(SCHEMA_DIR "/idiomas/default.lng"); }

// A text the language pass replaces, keyed by its Tag.
struct Texto {
    int tag;
    QString texto;
    QString donde;
};

// What a form shows under a Tag, by the same classes the language pass
// translates (separators show no text and are left out).
QList<Texto> TextosConTag(QWidget *form)
{
    QList<Texto> textos;
    const QString nombre = QString::fromLatin1(form->metaObject()->className());
    if (GetTag(form))
        textos << Texto{GetTag(form), form->windowTitle(), nombre};
    for (QObject *o : form->findChildren<QObject *>()) {
        const QString donde = nombre + "." + o->objectName();
        if (auto *grid = qobject_cast<TkqDBGRID *>(o))
            for (const TkqGridField &c : grid->Fields())
                if (c.Tag)
                    textos << Texto{c.Tag, c.DisplayLabel, donde + "." + c.FieldName};
        if (auto *tabs = qobject_cast<QTabWidget *>(o))
            for (int i = 0; i < tabs->count(); ++i)
                if (GetTag(tabs->widget(i)))
                    textos << Texto{GetTag(tabs->widget(i)), tabs->tabText(i), donde + "#" + QString::number(i)};
        const int tag = GetTag(o);
        if (!tag || o->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (auto *l = qobject_cast<QLabel *>(o))
            textos << Texto{tag, l->text(), donde};
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            textos << Texto{tag, b->text(), donde};
        else if (auto *m = qobject_cast<QMenu *>(o))
            textos << Texto{tag, m->title(), donde};
        else if (auto *a = qobject_cast<QAction *>(o)) {
            auto *menu = qobject_cast<QMenu *>(a->parent());
            if (!a->isSeparator() && !(menu && menu->menuAction() == a))
                textos << Texto{tag, a->text(), donde};
        }
    }
    return textos;
}

} // namespace

class TstIdiomaDefecto : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;

    // Every form of vz with tagged texts, as it is created with the
    // language of "main.ini".
    static QList<Texto> TextosDeLosFormularios()
    {
        const QList<std::function<QWidget *()>> formularios = {
            [] { return new Tfrmain; },
            [] { return new TfrBusquedaavanzada; },
            [] { return new Tfresperando; },
            [] { return new TfrAvisadores; },
            [] { return new TfrAvisador; },
            [] { return new TfrGasto; },
            [] { return new TfrMensajeInmueble; },
            [] { return new TfrProgramas; },
            [] { return new Tfreditarprograma; },
            [] { return new Tfrcalculos; },
            [] { return new TfrConfig; },
            [] { return new TfrDonacion; },
            [] { return new TfrPlantilla; },
            [] { return new TfrConfiguraPagina; },
            [] { return new TfrSeguridad; },
            [] { return new TfrSugerencia; },
            [] { return new TfrTips; },
            [] { return new TfrDatosPropios; },
        };
        QList<Texto> textos;
        for (const auto &crear : formularios) {
            std::unique_ptr<QWidget> form(crear());
            textos << TextosConTag(form.get());
        }
        return textos;
    }

    QDir Idiomas() const { return QDir(QDir(pf->path()).filePath("idiomas")); }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(pf->ok);
        QVERIFY(Idiomas().mkpath("."));
        QVERIFY2(QFile::copy(Fichero(), Idiomas().filePath("default.lng")), qPrintable(Fichero()));
        // Texts a form fills in after the language pass have something to show.
        pf->set("Preferencias", "BackupDesde", "7");
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
        ExecSQL("insert into fminm (COD, DIR) values (1, 'Mayor 1')");
    }
    void cleanup()
    {
        prv.reset();
        dm.reset();
        pf.reset();
    }

    // A form translated with the file shows what it shows with its built-in
    // texts (a language file keeps no blanks at the ends of a text), and no
    // file is made or changed.
    void elegirloNoCambiaNada()
    {
        const QByteArray antes = testutil::leer(Idiomas().filePath("default.lng"));
        pf->set("Preferencias", "Idioma", "default");
        const QList<Texto> propios = TextosDeLosFormularios();
        pf->set("Preferencias", "Idioma", "");   // no language chosen: default.lng is read
        const QList<Texto> traducidos = TextosDeLosFormularios();
        QCOMPARE(traducidos.size(), propios.size());
        QStringList cambios;
        for (qsizetype i = 0; i < propios.size(); ++i)
            if (traducidos[i].texto.trimmed() != propios[i].texto.trimmed())
                cambios << QStringLiteral("%1 (%2): \"%3\" -> \"%4\"")
                               .arg(propios[i].donde).arg(propios[i].tag).arg(propios[i].texto, traducidos[i].texto);
        QVERIFY2(cambios.isEmpty(), qPrintable(cambios.join(u'\n')));
        QCOMPARE(Idiomas().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"default.lng"});
        QCOMPARE(testutil::leer(Idiomas().filePath("default.lng")), antes);
    }

    // Each tagged text has its line. A Tag that two controls show with
    // different texts has none, so each keeps its own.
    void tieneCadaTexto()
    {
        pf->set("Preferencias", "Idioma", "default");
        QMap<int, QSet<QString>> porTag;
        QMap<int, QString> donde;
        for (const Texto &t : TextosDeLosFormularios()) {
            porTag[t.tag] << t.texto;
            donde[t.tag] = t.donde;
        }
        QVERIFY(porTag.size() > 150);
        QFile f(Fichero());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QHash<QString, QString> claves = tkqidioma::LeerFichero(f.readAll());
        QStringList fallos;
        for (auto i = porTag.cbegin(); i != porTag.cend(); ++i) {
            const bool unico = i.value().size() == 1;
            if (unico != claves.contains(QString::number(i.key())))
                fallos << QStringLiteral("%1 %2").arg(i.key()).arg(donde[i.key()]);
        }
        QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
        // An untagged control is looked up under "0": the file has no such line.
        QVERIFY(!claves.contains("0"));
        QCOMPARE(claves.value("traducidoNombre"), QString("equipo de casmira"));
    }

    // Windows-1252 lines ended by CR LF: "key=value", or a note without "=".
    void formaDelFichero()
    {
        const QByteArray datos = testutil::leer(Fichero());
        QVERIFY(datos.endsWith("\r\n"));
        QStringDecoder cp1252("windows-1252");
        const QString texto = cp1252.decode(datos);
        QVERIFY(!cp1252.hasError());
        QVERIFY(texto.contains(QString::fromUtf8("240=Nuevo inmueble\r\n")));
        for (const QString &linea : texto.split("\r\n")) {
            QVERIFY2(!linea.contains(u'\n') && !linea.contains(u'\r'), qPrintable(linea));
            QVERIFY2(linea.section(u'=', 1).size() <= 255, qPrintable(linea));
        }
    }
};

QTEST_MAIN(TstIdiomaDefecto)
#include "tst_idiomadefecto.moc"
