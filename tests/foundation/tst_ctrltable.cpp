// The record controller's sequences, seen as the trace of the events it
// fires and the questions and messages it shows.
#include <QTest>
#include <QStringList>
#include <memory>

#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "kqdialogs.h"

namespace {

// Drives TkqCtrlTable through each of its public sequences with every event bound to a lambda that
// appends a token to one shared list, so the order of events, questions and messages can be
// compared as a single comma-joined string. TraceDialogs, installed as the DialogService instance,
// writes a token for each question or message into that same list before handing the call to
// ScriptedDialogs for its scripted answer. Each data row sets the starting modified flag, what
// onLocalizar reports and which event throws EDatabaseError. It also gives the expected trace, the
// final flag, the return value and whether the exception escapes. sinEventos runs the same
// sequences with no events bound. The three texts below are the ones TraceDialogs recognises and
// the one the failing step throws.
const QString kPreguntaGrabar = QStringLiteral("¿El registro se ha modificado, ¿Grabar?");
const QString kPreguntaBorrar = QStringLiteral("¿Desea borrar el registro actual?");
const QString kError = QStringLiteral("El campo PRECIOVENTA no admite el valor «abc»");

// Scripted answers that also write each question and message into the trace.
class TraceDialogs : public ScriptedDialogs {
public:
    // Keeps a pointer to the test's list, not a copy, so the list must still be alive whenever a
    // question or message is shown.
    explicit TraceDialogs(QStringList *traza) : m_traza(traza) {}
    int question(const QString &text, MsgIcon icon, const QList<int> &buttons) override
    {
        // Texts other than the two known questions become Q?, so an unexpected question still
        // shows in the trace and breaks the comparison. Example: kPreguntaBorrar with Warning and
        // Yes/No gives QBorrar(w).
        QString t = text == kPreguntaGrabar ? QStringLiteral("QGrabar")
                  : text == kPreguntaBorrar ? QStringLiteral("QBorrar")
                                            : QStringLiteral("Q?");
        t += icon == MsgIcon::Information ? QStringLiteral("(i)")
           : icon == MsgIcon::Warning     ? QStringLiteral("(w)")
                                          : QStringLiteral("(?)");
        // Only a button set other than exactly Yes, No in that order adds [botones]. No expected
        // trace contains it, so every question the controller asks must offer Yes/No.
        if (buttons != QList<int>{mbYes, mbNo})
            t += QStringLiteral("[botones]");
        *m_traza << t;
        // The answer comes from the base class; secuencias checks afterwards that the scripted
        // answers were all used up.
        return ScriptedDialogs::question(text, icon, buttons);
    }
    // Messages are traced as Msg: followed by their full text, which is how the rows' msg token is
    // matched.
    void showMessage(const QString &text) override
    {
        *m_traza << QStringLiteral("Msg:") + text;
        ScriptedDialogs::showMessage(text);
    }

private:
    // Not owned; the list belongs to the test function that created this object.
    QStringList *m_traza;
};

} // namespace

class TestCtrlTable : public QObject {
    Q_OBJECT
private slots:
    // DialogService keeps the shared TraceDialogs, whose list pointer refers to a local of the
    // finished test; clearing it here stops any later test from reaching that list.
    void cleanup() { DialogService::setInstance(nullptr); }
    void secuencias_data();
    void secuencias();
    void sinEventos();
};

void TestCtrlTable::secuencias_data()
{
    QTest::addColumn<QString>("secuencia");
    // The scripted button answers, one per expected question, in the order the questions are
    // asked.
    QTest::addColumn<QList<int>>("respuestas");
    QTest::addColumn<bool>("modificado");     // before the sequence
    QTest::addColumn<bool>("encontrado");     // what onLocalizar reports
    // Matched by prefix against each traced event name, so Siguiente also fails Siguiente(0);
    // empty means no step fails.
    QTest::addColumn<QString>("falla");       // the event that raises
    QTest::addColumn<QString>("traza");
    QTest::addColumn<bool>("modificadoFinal");
    QTest::addColumn<bool>("resultado");      // Grabar / PreguntarGrabar; true for the rest
    QTest::addColumn<bool>("lanza");          // the exception reaches the caller

    // The full trace of saving a found record: opened, located, put in edit mode, data written,
    // posted, flag cleared from 1 to 0, closed.
    const QString save = QStringLiteral("Abre,Localizar,Editar,Grabar,Post,Mod(1>0),Cierra");
    // When the controller handles a failure itself, this message comes after Cierra, so the data
    // is closed before the error is shown.
    const QString msg = QStringLiteral("Msg:") + kError;
    const QList<int> si{mbYes}, no{mbNo}, nada;

    QTest::newRow("Cargar encontrado, sin preguntar")
        << "Cargar" << nada << true << true << ""
        << "Abre,Localizar,Cargar,Mod(1>0),Cierra" << false << true << false;
    QTest::newRow("Cargar no encontrado carga igual")
        << "Cargar" << nada << false << false << ""
        << "Abre,Localizar,Cargar,Mod(0>0),Cierra" << false << true << false;
    QTest::newRow("Grabar encontrado edita")
        << "Grabar" << nada << true << true << "" << save << false << true << false;
    QTest::newRow("Grabar no encontrado añade")
        << "Grabar" << nada << true << false << ""
        << "Abre,Localizar,NuevoReg,Grabar,Post,Mod(1>0),Cierra" << false << true << false;
    // A failing Post is followed by Cancel and Cierra; the flag stays set and Grabar returns false
    // without rethrowing.
    QTest::newRow("Grabar con post fallido")
        << "Grabar" << nada << true << true << "Post"
        << "Abre,Localizar,Editar,Grabar,Post,Cancel,Cierra," + msg << true << false << false;
    QTest::newRow("Grabar con GrabarDatos fallido no hace post")
        << "Grabar" << nada << true << false << "Grabar"
        << "Abre,Localizar,NuevoReg,Grabar,Cancel,Cierra," + msg << true << false << false;
    // When opening fails nothing else runs, not even Cierra.
    QTest::newRow("Grabar con AbreDatos fallido no cierra")
        << "Grabar" << nada << true << true << "Abre" << "Abre," + msg << true << false << false;
    QTest::newRow("PreguntarGrabar sin cambios")
        << "PreguntarGrabar" << nada << false << true << "" << "" << false << true << false;
    QTest::newRow("PreguntarGrabar No")
        << "PreguntarGrabar" << no << true << true << "" << "QGrabar(i)" << true << true << false;
    QTest::newRow("PreguntarGrabar Sí con post fallido")
        << "PreguntarGrabar" << si << true << true << "Post"
        << "QGrabar(i),Abre,Localizar,Editar,Grabar,Post,Cancel,Cierra," + msg << true << false << false;
    QTest::newRow("Nuevo sin cambios")
        << "Nuevo" << nada << false << true << "" << "Default,Mod(0>0)" << false << true << false;
    QTest::newRow("Nuevo modificado Sí")
        << "Nuevo" << si << true << true << ""
        << "QGrabar(i)," + save + ",Default,Mod(0>0)" << false << true << false;
    QTest::newRow("Nuevo modificado No")
        << "Nuevo" << no << true << true << "" << "QGrabar(i),Default,Mod(1>0)" << false << true << false;
    // Default never runs here, so no blank record replaces the changes that could not be saved.
    QTest::newRow("Nuevo modificado Sí con post fallido conserva los cambios")
        << "Nuevo" << si << true << true << "Post"
        << "QGrabar(i),Abre,Localizar,Editar,Grabar,Post,Cancel,Cierra," + msg << true << true << false;
    QTest::newRow("Anterior modificado Sí")
        << "Anterior" << si << true << true << ""
        << "QGrabar(i)," + save + ",Abre,Localizar,Anterior(0),Cargar,Mod(0>0),Cierra" << false << true << false;
    QTest::newRow("Anterior modificado No")
        << "Anterior" << no << true << true << ""
        << "QGrabar(i),Abre,Localizar,Anterior(0),Cargar,Mod(1>0),Cierra" << false << true << false;
    QTest::newRow("Siguiente sin cambios")
        << "Siguiente" << nada << false << true << ""
        << "Abre,Localizar,Siguiente(0),Cargar,Mod(0>0),Cierra" << false << true << false;
    // After the failed save there is no Siguiente event: the controller stays on the modified
    // record.
    QTest::newRow("Siguiente modificado Sí con GrabarDatos fallido no se mueve")
        << "Siguiente" << si << true << true << "Grabar"
        << "QGrabar(i),Abre,Localizar,Editar,Grabar,Cancel,Cierra," + msg << true << true << false;
    QTest::newRow("Borrar Sí")
        << "Borrar" << si << true << true << ""
        << "QBorrar(w),Abre,Localizar,Delete,Cargar,Mod(1>0),Cierra" << false << true << false;
    QTest::newRow("Borrar No")
        << "Borrar" << no << true << true << "" << "QBorrar(w)" << true << true << false;
    // With onLocalizar reporting not found, Delete is skipped and only a reload follows.
    QTest::newRow("Borrar Sí de un registro no guardado no borra otro")
        << "Borrar" << si << false << false << ""
        << "QBorrar(w),Abre,Localizar,Cargar,Mod(0>0),Cierra" << false << true << false;
    // Unlike the Grabar rows, these failures escape to the caller, but Cierra still runs first. No
    // Mod event is fired, so the flag keeps its starting value.
    QTest::newRow("Cargar con CargarDatos fallido cierra y propaga")
        << "Cargar" << nada << true << true << "Cargar"
        << "Abre,Localizar,Cargar,Cierra" << true << true << true;
    QTest::newRow("Siguiente con movimiento fallido cierra y propaga")
        << "Siguiente" << nada << false << true << "Siguiente"
        << "Abre,Localizar,Siguiente(0),Cierra" << false << true << true;
    QTest::newRow("Borrar con Delete fallido cierra y propaga")
        << "Borrar" << si << true << true << "Delete"
        << "QBorrar(w),Abre,Localizar,Delete,Cierra" << true << true << true;
}

// Builds a fresh controller for each row, binds every event to paso and runs the named sequence.
// Only EDatabaseError is caught, so the lanza column can be checked.
void TestCtrlTable::secuencias()
{
    QFETCH(QString, secuencia);
    QFETCH(QList<int>, respuestas);
    QFETCH(bool, modificado);
    QFETCH(bool, encontrado);
    QFETCH(QString, falla);
    QFETCH(QString, traza);
    QFETCH(bool, modificadoFinal);
    QFETCH(bool, resultado);
    QFETCH(bool, lanza);

    QStringList t;
    auto dialogs = std::make_shared<TraceDialogs>(&t);
    dialogs->answers = respuestas;
    DialogService::setInstance(dialogs);

    TkqCtrlTable ctrl;
    // The handler is not bound yet, so this starting value leaves no Mod token in the trace.
    ctrl.SetModificado(modificado);   // before binding: not part of the trace

    // Records the event before possibly throwing, so the failing step is the last token before the
    // controller reacts. The isEmpty test is needed because every string starts with an empty one.
    auto paso = [&](const QString &nombre) {
        t << nombre;
        if (nombre.startsWith(falla) && !falla.isEmpty())
            throw EDatabaseError(kError);
    };
    ctrl.onAbreDatos = [&] { paso(QStringLiteral("Abre")); };
    ctrl.onCerrarDatos = [&] { paso(QStringLiteral("Cierra")); };
    // The controller reads the found or not-found answer through this out parameter.
    ctrl.onLocalizar = [&](bool &ok) { paso(QStringLiteral("Localizar")); ok = encontrado; };
    ctrl.onCargarDatos = [&] { paso(QStringLiteral("Cargar")); };
    ctrl.onGrabarDatos = [&] { paso(QStringLiteral("Grabar")); };
    ctrl.onDatosDefault = [&] { paso(QStringLiteral("Default")); };
    ctrl.onModoEditarRecord = [&] { paso(QStringLiteral("Editar")); };
    ctrl.onModoNuevoRecord = [&] { paso(QStringLiteral("NuevoReg")); };
    ctrl.onPost = [&] { paso(QStringLiteral("Post")); };
    ctrl.onCancel = [&] { paso(QStringLiteral("Cancel")); };
    ctrl.onDelete = [&] { paso(QStringLiteral("Delete")); };
    ctrl.onAnterior = [&](bool marca) { paso(QStringLiteral("Anterior(%1)").arg(int(marca))); };
    ctrl.onSiguiente = [&](bool marca) { paso(QStringLiteral("Siguiente(%1)").arg(int(marca))); };
    // The handler sees the old value; the new one is stored after it.
    ctrl.onModificaciones = [&](bool valor) {
        // Example: saving a modified record gives Mod(1>0), and reloading an unmodified one gives
        // Mod(0>0), which shows the event fires even when nothing changes.
        t << QStringLiteral("Mod(%1>%2)").arg(int(ctrl.Modificado())).arg(int(valor));
    };

    // Stays true for the sequences that return nothing, matching the true in their rows.
    bool r = true;
    bool lanzada = false;
    try {
        // Only Grabar and PreguntarGrabar return a value.
        if (secuencia == "Cargar") ctrl.Cargar();
        else if (secuencia == "Grabar") r = ctrl.Grabar();
        else if (secuencia == "PreguntarGrabar") r = ctrl.PreguntarGrabar();
        else if (secuencia == "Nuevo") ctrl.Nuevo();
        else if (secuencia == "Anterior") ctrl.Anterior();
        else if (secuencia == "Siguiente") ctrl.Siguiente();
        else if (secuencia == "Borrar") ctrl.Borrar();
        else QFAIL("secuencia desconocida");
    } catch (const EDatabaseError &e) {
        lanzada = true;
        // The escaping exception must carry the same message that paso threw.
        QCOMPARE(e.message(), kError);
    }

    QCOMPARE(t.join(u','), traza);
    QCOMPARE(ctrl.Modificado(), modificadoFinal);
    QCOMPARE(r, resultado);
    QCOMPARE(lanzada, lanza);
    QVERIFY(dialogs->answers.isEmpty());   // every scripted answer was asked for
}

// With no handlers bound every sequence must still finish without throwing, and only the dialogs
// leave tokens in the trace.
void TestCtrlTable::sinEventos()
{
    QStringList t;
    auto dialogs = std::make_shared<TraceDialogs>(&t);
    DialogService::setInstance(dialogs);
    TkqCtrlTable ctrl;

    QVERIFY(!ctrl.Modificado());
    // With no onLocalizar bound, Localizar reports not found.
    QVERIFY(!ctrl.Localizar());

    ctrl.SetModificado(true);
    ctrl.Cargar();
    QVERIFY(!ctrl.Modificado());

    ctrl.SetModificado(true);
    QVERIFY(ctrl.Grabar());
    QVERIFY(!ctrl.Modificado());

    ctrl.SetModificado(true);
    // No and then Nuevo: without handlers the flag is still cleared, as in the Nuevo modificado No
    // row.
    dialogs->answers = {mbNo};
    ctrl.Nuevo();
    QVERIFY(!ctrl.Modificado());

    ctrl.SetModificado(true);
    dialogs->answers = {mbYes};
    ctrl.Anterior();
    QVERIFY(!ctrl.Modificado());

    ctrl.SetModificado(true);
    dialogs->answers = {mbNo};
    ctrl.Siguiente();
    QVERIFY(!ctrl.Modificado());

    ctrl.SetModificado(true);
    // Two answers for two Borrar calls: No leaves the flag set, Yes clears it.
    dialogs->answers = {mbNo, mbYes};
    ctrl.Borrar();
    QVERIFY(ctrl.Modificado());
    ctrl.Borrar();
    QVERIFY(!ctrl.Modificado());

    // Cargar and Grabar ask nothing; Nuevo, Anterior and Siguiente each ask once whether to save;
    // each Borrar asks once.
    QCOMPARE(t.join(u','), QStringLiteral("QGrabar(i),QGrabar(i),QGrabar(i),QBorrar(w),QBorrar(w)"));

    // Fired on every call, also without a change of value.
    int veces = 0;
    // veces counts only true values, so both calls with an unchanged true must reach the handler.
    ctrl.onModificaciones = [&](bool valor) { veces += valor ? 1 : 0; };
    ctrl.SetModificado(true);
    ctrl.SetModificado(true);
    QCOMPARE(veces, 2);
}

QTEST_MAIN(TestCtrlTable)
#include "tst_ctrltable.moc"
