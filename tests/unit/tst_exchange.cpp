/*
 * Runs a QTest class without test slots under a core application.
 */
#include <QTest>
class ExchangeTest : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(ExchangeTest)
#include "tst_exchange.moc"
