/*
 * Checks the program-wide TGV object: gv() creates it on first use from the current AppConfig,
 * publishes it through InstanciaGV, and returns the same object from then on. A TGV built directly
 * takes nothing from the configuration.
 */
#include "AppConfig.h"
#include "GV.h"

#include <QTest>

class TestGV : public QObject {
    Q_OBJECT
private slots:
    void createdOnceWithConfiguredValues();
    void newInstanceStartsEmpty();
};

void TestGV::createdOnceWithConfiguredValues()
{
    // Holds only while nothing in this process has called gv(), so this slot must stay ahead of
    // any test that does.
    QVERIFY(InstanciaGV == nullptr);
    AppConfig config;
    config.baseUrl = QStringLiteral("http://127.0.0.1:9006");
    config.tokenCompany = QStringLiteral("ABCDEFGHIJKL-MNOPQRSTUVW");
    config.passphrase = QStringLiteral("passphrase1");
    setAppConfig(config);

    TGV& first = gv();
    QCOMPARE(InstanciaGV, &first);
    QCOMPARE(first.BaseURL(), config.baseUrl);
    QCOMPARE(first.TokenCompany(), config.tokenCompany);
    QCOMPARE(first.TokenAuth(), QString());
    QCOMPARE(first.User().id(), 0);
    QCOMPARE(first.User().ID_Empresa(), 1);
    QCOMPARE(first.User().adm(), false);
    QVERIFY(first.User_Name_UltimoAcesso().isEmpty());
    QVERIFY(first.User_Senha_UltimoAcesso().isEmpty());
    QVERIFY(first.ImpressoraPadrao().isEmpty());

    // A second call changes nothing, even when the configuration has changed meanwhile.
    first.setTokenAuth(QStringLiteral("bearer-1"));
    // User() hands out the stored user itself, so the change is visible through the second call.
    first.User().setId(42);
    config.baseUrl = QStringLiteral("http://elsewhere:1");
    setAppConfig(config);
    TGV& second = gv();
    // Addresses are compared, because equal contents would not prove that no second object was
    // made.
    QCOMPARE(&second, &first);
    QCOMPARE(second.BaseURL(), QStringLiteral("http://127.0.0.1:9006"));
    QCOMPARE(second.TokenAuth(), QStringLiteral("bearer-1"));
    QCOMPARE(second.User().id(), 42);
    QCOMPARE(second.User().ID_Empresa(), 1);
}

void TestGV::newInstanceStartsEmpty()
{
    TGV state;
    // Empty although the preceding slot has left a base URL in the configuration.
    QVERIFY(state.BaseURL().isEmpty());
    QVERIFY(state.TokenCompany().isEmpty());
    QCOMPARE(state.User().ID_Empresa(), 1);
    QCOMPARE(state.User().name(), QString());
}

QTEST_GUILESS_MAIN(TestGV)
#include "tst_gv.moc"
