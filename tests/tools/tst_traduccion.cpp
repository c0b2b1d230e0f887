#include <QTest>

#include "cnet.h"
#include "foundation/servidorweb.h"
#include "testutil.h"
#include "uttrad.h"

using testutil::ServidorWeb;
using Parametros = QList<QPair<QString, QString>>;

namespace {
// A translation page. Each extraction window reaches 200 characters past
// the end of its start marker's position, so the text box sits after some
// markup and carries a long attribute list, as on the real page: that is
// what lets a long translation fit.
QByteArray Pagina(const QByteArray &traduccion)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<html><head><title>Traductor</title>"
           + QByteArray(400, ' ')
           + "</head><body><textarea id=source name=t wrap=SOFT tabindex=0 dir=\"ltr\" spellcheck=\"false\" "
             "autocapitalize=\"off\" autocomplete=\"off\" autocorrect=\"off\" "
             "style=\"overflow-y: hidden; overflow-x: auto; box-sizing: border-box\">"
           + traduccion + "</textarea></body></html>";
}

// A line of an advert as a display line shows it: 160 characters, many of
// them accented, so its encoding is far longer than one request holds.
const QString LineaLarga = QString::fromUtf8(
    "Ático único en señorial edificio, salón con balcón, habitación principal, baño, calefacción, "
    "jardín, terraza, garaje, trastero, ascensor y más; también piscina común.");

// The letters a to z raised, as the client hands the page back.
QString MayusculasAZ(QString t)
{
    for (QChar &c : t)
        if (c >= u'a' && c <= u'z')
            c = c.toUpper();
    return t;
}

// Answers each request with its own text as the translation.
void Eco(ServidorWeb &servidor)
{
    servidor.alRecibir = [&servidor] {
        const QString texto = servidor.parametros(servidor.peticiones.size() - 1).value(3).second;
        servidor.respuestas = {Pagina(texto.toUtf8())};
    };
}
}

class TstTraduccion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codificarUrl_data();
    void codificarUrl();
    void peticion();
    void traducir_data();
    void traducir();
    void ampersand();
    void trozos_data();
    void trozos();
    void estado_data();
    void estado();
};

void TstTraduccion::codificarUrl_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("codificado");
    QTest::newRow("blank and accent") << QString::fromUtf8("casa con jardín") << "casa+con+jard%C3%ADn";
    QTest::newRow("ordinals and eñe") << QString::fromUtf8("1ª 2º año") << "1%C2%AA+2%C2%BA+a%C3%B1o";
    // Capitals and ü are encoded as well: the page is asked in UTF-8.
    QTest::newRow("capital accents and diaeresis") << QString::fromUtf8("ÁNGEL pingüino") << "%C3%81NGEL+ping%C3%BCino";
    // These would end the value or start another parameter.
    QTest::newRow("query characters") << "a&b=c+d#e%f?g/h" << "a%26b%3Dc%2Bd%23e%25f%3Fg%2Fh";
    QTest::newRow("unreserved kept") << "Az09-_.~" << "Az09-_.~";
    QTest::newRow("line break and euro") << QString::fromUtf8("1\r\n€") << "1%0D%0A%E2%82%AC";
    QTest::newRow("empty") << "" << "";
}

void TstTraduccion::codificarUrl()
{
    QFETCH(QString, texto);
    QFETCH(QString, codificado);
    QCOMPARE(CodificarUrl(texto), codificado);
}

// The request as sent: path, fixed keys and the pair percent-encoded ("|" as %7C).
void TstTraduccion::peticion()
{
    testutil::ProgramFolder pf(false);
    ServidorWeb servidor(Pagina("HOUSE WITH GARDEN"));
    pf.set("Web", "Traduccion", servidor.host());
    TkqClientWeb cliente;
    cliente.setObjectName(QStringLiteral("clienteweb"));
    QCOMPARE(TraducirPaso(cliente, QString::fromUtf8("casa con jardín"), QStringLiteral("es|en")),
             QStringLiteral("HOUSE WITH GARDEN"));
    QCOMPARE(servidor.peticiones.size(), 1);
    QCOMPARE(servidor.destino(0), QByteArray("/translate_t?hl=es&ie=UTF-8&langpair=es%7Cen&text=casa+con+jard%C3%ADn"));
    QVERIFY(servidor.peticiones.at(0).contains("\r\nHost: " + servidor.host().toLatin1() + "\r\n"));
}

// Pairs and texts are compared decoded, as the page reads them.
void TstTraduccion::traducir_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QList<QByteArray>>("respuestas");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QStringList>("pares");
    QTest::addColumn<QStringList>("textos");
    const QString casa = QString::fromUtf8("casa con jardín");
    QTest::newRow("english") << casa << "en" << QList<QByteArray>{Pagina("HOUSE WITH GARDEN")} << "House with garden"
                             << QStringList{"es|en"} << QStringList{casa};
    QTest::newRow("french goes through english")
        << casa << "fr" << QList<QByteArray>{Pagina("HOUSE WITH GARDEN"), Pagina("MAISON AVEC JARDIN")}
        << "Maison avec jardin" << QStringList{"es|en", "en|fr"} << QStringList{casa, "HOUSE WITH GARDEN"};
    QTest::newRow("starts with a digit") << "3 casas" << "en" << QList<QByteArray>{Pagina("3 HOUSES")} << "3 houses"
                                         << QStringList{"es|en"} << QStringList{"3 casas"};
    const QByteArray larga = QByteArray("HOUSE ").repeated(50);
    QTest::newRow("cut to 256") << casa << "en" << QList<QByteArray>{Pagina(larga)}
                                << "House " + QString::fromLatin1(larga.toLower()).mid(6, 250)
                                << QStringList{"es|en"} << QStringList{casa};
    QTest::newRow("no text box") << casa << "en" << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\n<html>error</html>"}
                                 << "" << QStringList{"es|en"} << QStringList{casa};
    // Nothing in English: nothing to send on for French.
    QTest::newRow("no english, no second step") << casa << "fr"
                                                << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\n<html>error</html>"} << ""
                                                << QStringList{"es|en"} << QStringList{casa};
    QTest::newRow("empty text asks nothing") << "" << "fr" << QList<QByteArray>{Pagina("X")} << "" << QStringList()
                                             << QStringList();
}

void TstTraduccion::traducir()
{
    QFETCH(QString, texto);
    QFETCH(QString, destino);
    QFETCH(QList<QByteArray>, respuestas);
    QFETCH(QString, esperado);
    QFETCH(QStringList, pares);
    QFETCH(QStringList, textos);
    testutil::ProgramFolder pf(false);
    ServidorWeb servidor;
    servidor.respuestas = respuestas;
    pf.set("Web", "Traduccion", servidor.host());
    TkqClientWeb cliente;
    const QString resultado = TraducirTexto(cliente, texto, destino);
    QCOMPARE(resultado, esperado);
    QVERIFY(resultado.size() <= 256);
    QCOMPARE(servidor.peticiones.size(), pares.size());
    for (int i = 0; i < pares.size(); ++i) {
        const Parametros p = servidor.parametros(i);
        QCOMPARE(p.value(2), qMakePair(QStringLiteral("langpair"), pares.at(i)));
        QCOMPARE(p.value(3), qMakePair(QStringLiteral("text"), textos.at(i)));
    }
}

// An "&" in the text stays inside the text value: the request carries the
// four keys and no more.
void TstTraduccion::ampersand()
{
    testutil::ProgramFolder pf(false);
    ServidorWeb servidor(Pagina("GARDEN & POOL"));
    pf.set("Web", "Traduccion", servidor.host());
    TkqClientWeb cliente;
    const QString texto = QString::fromUtf8("jardín & piscina=1 #2 100%+");
    QCOMPARE(TraducirTexto(cliente, texto, QStringLiteral("en")), QStringLiteral("Garden & pool"));
    const Parametros esperado{{"hl", "es"}, {"ie", "UTF-8"}, {"langpair", "es|en"}, {"text", texto}};
    QCOMPARE(servidor.parametros(0), esperado);
}

// A text whose encoding does not fit one address is asked in pieces that
// fit, cut at blanks (a word only when it alone is too long, never inside
// an escape), and every piece comes back in the result.
void TstTraduccion::trozos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<bool>("palabrasEnteras");
    QTest::addColumn<int>("minimoPeticiones");
    QTest::newRow("short line, one request") << QString::fromUtf8("casa con jardín") << "en" << true << 1;
    QTest::newRow("160 accented characters") << LineaLarga << "en" << true << 2;
    QTest::newRow("160 accented characters to french") << LineaLarga << "fr" << true << 4;
    QTest::newRow("one word longer than a request")
        << QString::fromUtf8("piso ") + QString::fromUtf8("áéíóúñ").repeated(10) + QString::fromUtf8(" con ático")
        << "en" << false << 2;
}

void TstTraduccion::trozos()
{
    QFETCH(QString, texto);
    QFETCH(QString, destino);
    QFETCH(bool, palabrasEnteras);
    QFETCH(int, minimoPeticiones);
    QVERIFY(texto.size() < 256);
    testutil::ProgramFolder pf(false);
    ServidorWeb servidor;
    Eco(servidor);
    pf.set("Web", "Traduccion", servidor.host());
    TkqClientWeb cliente;
    const QString resultado = TraducirTexto(cliente, texto, destino);

    QMap<QString, QStringList> enviados;   // language pair -> texts sent, in order
    for (int i = 0; i < servidor.peticiones.size(); ++i) {
        const QByteArray d = servidor.destino(i);
        // What the client keeps of the address after "http://".
        QVERIFY2(servidor.host().size() + d.size() <= 255, d.constData());
        for (qsizetype p = d.indexOf('%'); p >= 0; p = d.indexOf('%', p + 1))
            QVERIFY2(p + 2 < d.size() && isxdigit(d.at(p + 1)) && isxdigit(d.at(p + 2)), d.constData());
        enviados[servidor.parametros(i).value(2).second] << servidor.parametros(i).value(3).second;
    }
    QVERIFY(servidor.peticiones.size() >= minimoPeticiones);
    // Spanish goes out whole; the English answer goes on whole as well.
    QStringList pares{QStringLiteral("es|en")};
    QStringList originales{texto};
    if (destino != QLatin1String("en")) {
        pares << QStringLiteral("en|") + destino;
        originales << MayusculasAZ(texto);
    }
    QStringList claves = pares;
    claves.sort();
    QCOMPARE(enviados.keys(), claves);
    for (int i = 0; i < pares.size(); ++i) {
        const QStringList trozos = enviados.value(pares.at(i));
        QVERIFY(!trozos.isEmpty());
        if (palabrasEnteras)
            QCOMPARE(trozos.join(u' '), originales.at(i));
        QCOMPARE(trozos.join(QString()).remove(u' '), QString(originales.at(i)).remove(u' '));
    }
    if (palabrasEnteras)
        QVERIFY2(resultado.compare(texto, Qt::CaseInsensitive) == 0, qPrintable(resultado));
    QVERIFY2(QString(resultado).remove(u' ').compare(QString(texto).remove(u' '), Qt::CaseInsensitive) == 0,
             qPrintable(resultado));
    QVERIFY(resultado.at(0).isUpper());
}

// Why a translation came back empty, told apart and worded for the user:
// the page could not be had (the client's cause, with the service's
// address), it had no translation, or one longer than the client's reply
// window reads. A piece that fails leaves nothing of the others.
void TstTraduccion::estado_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<QByteArray>>("respuestas");
    QTest::addColumn<bool>("callar");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<EstadoTraduccion>("estado");
    QTest::addColumn<QString>("motivo");   // %1: the service's host
    const QString casa = QString::fromUtf8("casa con jardín");
    const QByteArray larga = "HTTP/1.1 200 OK\r\n\r\n<html><body><textarea name=t>" + QByteArray("HOUSE ").repeated(60)
                             + "</textarea></body></html>";
    const QString sinTraduccion = QString::fromUtf8("la página del servicio de traducción no trae ninguna traducción");
    const QString masLarga =
        QString::fromUtf8("la traducción que ha devuelto el servicio es más larga de lo que se puede leer");
    QTest::newRow("translated") << casa << QList<QByteArray>{Pagina("HOUSE WITH GARDEN")} << false
                                << "House with garden" << EstadoTraduccion::Traducida << "";
    QTest::newRow("no text box") << casa << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\n<html>error</html>"} << false
                                 << "" << EstadoTraduccion::SinRespuesta << sinTraduccion;
    QTest::newRow("empty text box") << casa << QList<QByteArray>{Pagina("")} << false << ""
                                    << EstadoTraduccion::SinRespuesta << sinTraduccion;
    QTest::newRow("silent server") << casa << QList<QByteArray>{Pagina("X")} << true << ""
                                   << EstadoTraduccion::SinRespuesta
                                   << "no se ha podido acceder a %1: el servidor no ha respondido a tiempo";
    QTest::newRow("page not found")
        << casa << QList<QByteArray>{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found"} << false << ""
        << EstadoTraduccion::SinRespuesta << "no se ha podido acceder a %1: el servidor ha respondido \"404 Not Found\"";
    QTest::newRow("no HTTP") << casa << QList<QByteArray>{"\x16\x03\x01 basura\r\n\r\n"} << false << ""
                             << EstadoTraduccion::SinRespuesta
                             << QString::fromUtf8("no se ha podido acceder a %1: la respuesta del servidor no es una "
                                                  "página web");
    // A text box on a page that is no whole page is not the translation.
    QByteArray errorConCaja = Pagina("HOUSE WITH GARDEN");
    errorConCaja.replace("200 OK", "500 Error");
    QTest::newRow("error page with a text box") << casa << QList<QByteArray>{errorConCaja} << false << ""
                                                << EstadoTraduccion::SinRespuesta
                                                << "no se ha podido acceder a %1: el servidor ha respondido \"500 Error\"";
    QByteArray cortada = Pagina("HOUSE WITH GARDEN");
    cortada.replace("\r\n\r\n", "\r\nContent-Length: 5000\r\n\r\n");
    QTest::newRow("page cut short after the text box")
        << casa << QList<QByteArray>{cortada} << false << "" << EstadoTraduccion::SinRespuesta
        << QString::fromUtf8("no se ha podido acceder a %1: el servidor ha cerrado la conexión con la descarga a medias "
                             "(%2 de 5000 bytes)")
               .arg("%1", QString::number(cortada.size() - cortada.indexOf("\r\n\r\n") - 4));
    QTest::newRow("text box longer than the window") << casa << QList<QByteArray>{larga} << false << ""
                                                     << EstadoTraduccion::MasLarga << masLarga;
    QTest::newRow("second piece longer than the window")
        << LineaLarga << QList<QByteArray>{Pagina("FIRST PART"), larga} << false << "" << EstadoTraduccion::MasLarga
        << masLarga;
    QTest::newRow("second piece without text box")
        << LineaLarga << QList<QByteArray>{Pagina("FIRST PART"), "HTTP/1.1 200 OK\r\n\r\n<html>error</html>"} << false
        << "" << EstadoTraduccion::SinRespuesta << sinTraduccion;
    QTest::newRow("second piece not found")
        << LineaLarga << QList<QByteArray>{Pagina("FIRST PART"), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}
        << false << "" << EstadoTraduccion::SinRespuesta
        << "no se ha podido acceder a %1: el servidor ha respondido \"404 Not Found\"";
}

void TstTraduccion::estado()
{
    QFETCH(QString, texto);
    QFETCH(QList<QByteArray>, respuestas);
    QFETCH(bool, callar);
    QFETCH(QString, esperado);
    QFETCH(EstadoTraduccion, estado);
    QFETCH(QString, motivo);
    testutil::ProgramFolder pf(false);
    ServidorWeb servidor;
    servidor.respuestas = respuestas;
    if (callar)
        servidor.modo = ServidorWeb::Callar;
    pf.set("Web", "Traduccion", servidor.host());
    TkqClientWeb cliente;
    cliente.PlazoRespuesta = 300;
    EstadoTraduccion obtenido = EstadoTraduccion::Traducida;
    QString dicho = QStringLiteral("(sin tocar)");
    QCOMPARE(TraducirTexto(cliente, texto, QStringLiteral("en"), &obtenido, &dicho), esperado);
    QCOMPARE(obtenido, estado);
    QCOMPARE(dicho, motivo.contains(QLatin1String("%1")) ? motivo.arg(servidor.host()) : motivo);
    QCOMPARE(servidor.peticiones.size(), respuestas.size());
}

QTEST_GUILESS_MAIN(TstTraduccion)
#include "tst_traduccion.moc"
