#include "ServiceGED.h"

#include <QTest>

class TestPendentesParams : public QObject {
    Q_OBJECT
private slots:
    void where_data();
    void where();
    void layout();
};

void TestPendentesParams::where_data()
{
    QTest::addColumn<int>("empresa");
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QString>("start");

    QTest::newRow("company 1, user 42") << 1 << 42 << "(ctrl.id_empresa = 1) and (ctrl.usuario = 42) and (((";
    QTest::newRow("negative ids") << -7 << -2147483647 - 1
                                  << "(ctrl.id_empresa = -7) and (ctrl.usuario = -2147483648) and (((";
}

void TestPendentesParams::where()
{
    QFETCH(int, empresa);
    QFETCH(int, usuario);
    QFETCH(QString, start);
    const QString params = TServiceGED::DocumentosPendentesParams(empresa, usuario);
    const QString where = params.mid(params.indexOf(QStringLiteral(" &where=")) + 8);
    QCOMPARE(where,
        start
            + QStringLiteral("ctrl.qtde_impressao < ru.qtde_impressao) or (ru.qtde_impressao=0)) or "
                             "((ctrl.qtde_impressao < ruc.qtde_impressao) or (ruc.qtde_impressao=0)))"));
}

void TestPendentesParams::layout()
{
    // The entity value begins with a blank and each value before "&" ends with one.
    const QString params = TServiceGED::DocumentosPendentesParams(1, 42);
    QVERIFY(params.startsWith(QStringLiteral("?entity= ged_doc_ctrl_usr ctrl left outer join ")));
    QVERIFY(
        params.contains(QStringLiteral(" ruc on 1=1 &fields=distinct ctrl.id_doc_ctrl_usr, ctrl.doc_id,")));
    QVERIFY(params.contains(QStringLiteral(" as permite_sel_printer &where=(ctrl.id_empresa = 1)")));
    QCOMPARE(params.count(u'&'), 2);
    QCOMPARE(params.size(), 1457);
}

QTEST_GUILESS_MAIN(TestPendentesParams)
#include "tst_pendentesparams.moc"
