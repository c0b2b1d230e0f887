// The range of the interest-rate index that the preferences, the
// calculator and Renovix share, as plain values.
#include <QtTest>

#include <limits>

#include "utipo.h"

class TstTipo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs an index value with whether TipoInteresValido accepts it and what
    // AcotarTipoInteres returns. Values from -5 to 25 inclusive are accepted, and non-finite
    // values clamp to 0 rather than to a bound.
    void rango_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("tipo");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<double>("acotado");
        QTest::newRow("usual") << 3.3 << true << 3.3;
        QTest::newRow("0") << 0.0 << true << 0.0;
        QTest::newRow("negative, as from 2015 to 2022") << -0.25 << true << -0.25;
        QTest::newRow("lower bound") << -5.0 << true << -5.0;
        QTest::newRow("upper bound") << 25.0 << true << 25.0;
        QTest::newRow("just below") << -5.01 << false << -5.0;
        QTest::newRow("just above") << 25.01 << false << 25.0;
        // 1e300 is finite, so it clamps to the upper bound 25, unlike infinity below.
        QTest::newRow("far above") << 1e300 << false << 25.0;
        QTest::newRow("infinite") << inf << false << 0.0;
        QTest::newRow("minus infinite") << -inf << false << 0.0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0.0;
    }
    // Both functions get the same input, and QTEST compares each result with its named column.
    void rango()
    {
        QFETCH(double, tipo);
        QTEST(TipoInteresValido(tipo), "valido");
        QTEST(AcotarTipoInteres(tipo), "acotado");
    }
};

QTEST_APPLESS_MAIN(TstTipo)
#include "tst_tipo.moc"
