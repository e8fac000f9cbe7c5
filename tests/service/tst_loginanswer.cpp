#include "DocumentoPendente.h"
#include "FDMemTable.h"
#include "JsonValue.h"
#include "LoginAnswer.h"

#include <QTest>

class TestLoginAnswer : public QObject {
    Q_OBJECT
private slots:
    void complete_data();
    void complete();
    void refused_data();
    void refused();
    void quota_data();
    void quota();
};

namespace {

QString answer(const QString& token, const QString& id, const QString& name, const QString& adm)
{
    return QStringLiteral(
        R"({"token":%1,"user":{"id":%2,"name":%3,"email":"a@b.c","avatar_url":"img\/a.png","adm":%4}})")
        .arg(token, id, name, adm);
}

} // namespace

void TestLoginAnswer::complete_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("adm");

    QTest::newRow("plain") << answer(R"("tk-1_2.3")", "7", R"("Ana")", "true") << "tk-1_2.3" << 7 << "Ana"
                           << true;
    // The strings arrive as they are: a slash, a backslash and a quote are not escaped again.
    QTest::newRow("slash in token") << answer(R"("ab\/c+d/e==")", "7", R"("A\\B \"C\"")", "false")
                                    << "ab/c+d/e==" << 7 << R"(A\B "C")" << false;
    QTest::newRow("adm as string true")
        << answer(R"("t")", "1", R"("n")", R"("true")") << "t" << 1 << "n" << true;
    QTest::newRow("adm True") << answer(R"("t")", "1", R"("n")", R"("True")") << "t" << 1 << "n" << false;
    QTest::newRow("adm false string")
        << answer(R"("t")", "1", R"("n")", R"("false")") << "t" << 1 << "n" << false;
    QTest::newRow("adm number") << answer(R"("t")", "1", R"("n")", "1") << "t" << 1 << "n" << false;
    QTest::newRow("id as string") << answer(R"("t")", R"("12")", R"("n")", "true") << "t" << 12 << "n"
                                  << true;
    QTest::newRow("id not a number") << answer(R"("t")", R"("x")", R"("n")", "true") << "t" << 0 << "n"
                                     << true;
    QTest::newRow("id 12.0") << answer(R"("t")", "12.0", R"("n")", "true") << "t" << 0 << "n" << true;
    QTest::newRow("id negative") << answer(R"("t")", "-3", R"("n")", "true") << "t" << -3 << "n" << true;
    QTest::newRow("id beyond 32 bits")
        << answer(R"("t")", "4294967296", R"("n")", "true") << "t" << 0 << "n" << true;
}

void TestLoginAnswer::complete()
{
    QFETCH(QString, body);
    const TLoginAnswerReading reading = ReadLoginAnswer(body);
    QCOMPARE(reading.kind, TLoginAnswerReading::Complete);
    QTEST(reading.answer.token, "token");
    QTEST(reading.answer.id, "id");
    QTEST(reading.answer.name, "name");
    QTEST(reading.answer.adm, "adm");
    QCOMPARE(reading.answer.email, QStringLiteral("a@b.c"));
    QCOMPARE(reading.answer.avatar_url, QStringLiteral("img/a.png"));
}

void TestLoginAnswer::refused_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("kind");

    const int incomplete = TLoginAnswerReading::Incomplete;
    const int notObject = TLoginAnswerReading::NotAnObject;
    const int noToken = TLoginAnswerReading::NoToken;
    QTest::newRow("array") << "[]" << notObject;
    QTest::newRow("not JSON") << "<html>ok</html>" << notObject;
    QTest::newRow("string") << R"("token")" << notObject;
    QTest::newRow("empty") << "" << notObject;
    QTest::newRow("trailing text") << R"({"token":"t"} x)" << notObject;
    QTest::newRow("no token") << R"({"user":{"id":1,"name":"n","email":"e","avatar_url":"a","adm":true}})"
                              << noToken;
    QTest::newRow("empty object") << "{}" << noToken;
    QTest::newRow("empty user") << R"({"user":{}})" << noToken;
    QTest::newRow("no user") << R"({"token":"t"})" << incomplete;
    QTest::newRow("user not an object") << R"({"token":"t","user":"ana"})" << incomplete;
    QTest::newRow("no email") << R"({"token":"t","user":{"id":1,"name":"n","avatar_url":"a","adm":true}})"
                              << incomplete;
    QTest::newRow("no adm") << R"({"token":"t","user":{"id":1,"name":"n","email":"e","avatar_url":"a"}})"
                            << incomplete;
    QTest::newRow("token an object")
        << R"({"token":{},"user":{"id":1,"name":"n","email":"e","avatar_url":"a","adm":true}})" << noToken;

    // A broken service, or anything between on plain http, can send these: read without
    // recursion, and refused beyond the nesting bound.
    const int tooDeep = TLoginAnswerReading::TooDeep;
    const auto nested = [](int depth, const QString& inner = {}) {
        return QString(depth, u'[') + inner + QString(depth, u']');
    };
    const auto withId = [](const QString& id) {
        return R"({"token":"t","user":{"id":)" + id
            + R"(,"name":"n","email":"e","avatar_url":"a","adm":true}})";
    };
    QTest::newRow("200 KB of [") << QString(200 * 1024, u'[') << tooDeep;
    QTest::newRow("200 KB of [ closed") << nested(100 * 1024) << tooDeep;
    QTest::newRow("200 KB of {\"a\":") << QStringLiteral(R"({"a":)").repeated(40 * 1024) << tooDeep;
    QTest::newRow("array at the bound") << nested(kMaxJsonDepth, QStringLiteral("1")) << notObject;
    QTest::newRow("array one level deeper") << nested(kMaxJsonDepth + 1, QStringLiteral("1")) << tooDeep;
    // The id two levels down, inside the answer and the user.
    QTest::newRow("id at the bound") << withId(nested(kMaxJsonDepth - 2)) << incomplete;
    QTest::newRow("id one level deeper") << withId(nested(kMaxJsonDepth - 1)) << tooDeep;
}

void TestLoginAnswer::refused()
{
    QFETCH(QString, body);
    QTEST(int(ReadLoginAnswer(body).kind), "kind");
}

void TestLoginAnswer::quota_data()
{
    QTest::addColumn<QString>("impressas"); // "<null>" for a null cell
    QTest::addColumn<QString>("permitidas");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("available");

    QTest::newRow("no limit") << "5"
                              << "0" << true << true;
    QTest::newRow("one of two") << "1"
                                << "2" << true << true;
    QTest::newRow("two of two") << "2"
                                << "2" << true << false;
    QTest::newRow("beyond") << "3"
                            << "2" << true << false;
    QTest::newRow("allowed null") << "0"
                                  << "<null>" << false << false;
    QTest::newRow("allowed empty") << "0"
                                   << "" << false << false;
    QTest::newRow("count not whole") << "1.5"
                                     << "2" << false << false;
    QTest::newRow("count text") << "true"
                                << "0" << false << false;
}

void TestLoginAnswer::quota()
{
    QFETCH(QString, impressas);
    QFETCH(QString, permitidas);
    QFETCH(bool, readable);
    QFETCH(bool, available);

    TFDMemTable table(QStringLiteral("WINDOWS-1252"));
    table.AddField(QStringLiteral("QTDE_IMPRESSAO"));
    table.AddField(QStringLiteral("qtde_imp_permitida"));
    table.Open();
    table.Append();
    table.Fields(0).setAsString(impressas);
    if (permitidas != u"<null>")
        table.Fields(1).setAsString(permitidas);
    table.Post();

    const auto cota = CotaImpressao(table, 0);
    QCOMPARE(bool(cota), readable);
    QCOMPARE(cota && cota->disponivel(), available);
    QVERIFY(!CotaImpressao(table, 1));
}

QTEST_GUILESS_MAIN(TestLoginAnswer)
#include "tst_loginanswer.moc"
