// The stamp line from its template: every field, the quota without a limit, braces, and the
// templates that are refused.
#include "StampTemplate.h"

#include <QTest>
#include <QTimeZone>
#include <ctime>

// Lets a StampFields travel in a QVariant, which the data column and QFETCH need to hand it from a
// row to the test.
Q_DECLARE_METATYPE(StampFields)

class TestStampTemplate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void expand_data();
    void expand();
    void refused_data();
    void refused();
};

namespace {

// One value for each template field, all different from one another, so a swapped pair would show
// in the expected line. Rows that need other values change a copy.
StampFields sample()
{
    StampFields f;
    f.documento = QStringLiteral("Tabela de preços 2026");
    f.docId = 7;
    f.controle = 107;
    f.impressao = 2;
    f.cota = 3;
    f.usuario = QStringLiteral("Ana Souza");
    f.email = QStringLiteral("ana@vexlo.example");
    f.estacao = QStringLiteral("posto-04");
    f.impressora = QStringLiteral("VexloPDF");
    // 13:05 UTC is 10:05 in São Paulo.
    f.data = QDateTime(QDate(2026, 3, 1), QTime(13, 5, 59), QTimeZone::utc());
    f.id = QStringLiteral("6f1c2b9e-1d2a-4c3b-9a8e-0f5d6c7b8a91");
    return f;
}

}

// Runs once before the other slots, so the zone is set before a date is formatted.
void TestStampTemplate::initTestCase()
{
    // {data} is local time: fix the zone so the expected text holds on any machine.
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library read the TZ variable again; without it, a zone loaded earlier could stay
    // in use.
    tzset();
}

void TestStampTemplate::expand_data()
{
    QTest::addColumn<QString>("stampTemplate");
    QTest::addColumn<StampFields>("fields");
    QTest::addColumn<QString>("line");

    const StampFields f = sample();
    QTest::newRow("every field")
        << QStringLiteral("{documento}|{doc_id}|{controle}|{impressao}|{cota}|{usuario}|{email}|{estacao}|"
                          "{impressora}|{data}|{id}")
        << f
        << QStringLiteral("Tabela de preços 2026|7|107|2|3|Ana Souza|ana@vexlo.example|posto-04|VexloPDF|"
                          "01/03/2026 10:05|6f1c2b9e-1d2a-4c3b-9a8e-0f5d6c7b8a91");
    // A quota of 0 means no limit and prints as "sem limite" instead of a number.
    StampFields unlimited = f;
    unlimited.cota = 0;
    QTest::newRow("no limit") << QStringLiteral("Cópia controlada nº {impressao} de {cota}") << unlimited
                              << QStringLiteral("Cópia controlada nº 2 de sem limite");
    QTest::newRow("fields repeated, no field") << QStringLiteral("{id} {id}") << f << f.id + u' ' + f.id;
    QTest::newRow("plain text") << QStringLiteral("CÓPIA CONTROLADA") << f
                                << QStringLiteral("CÓPIA CONTROLADA");
    // A doubled brace stands for a literal one. Read from the left, {{ gives {, then id is plain
    // text and }} gives }; later {id} is a field, and the last }} gives a closing brace.
    QTest::newRow("braces") << QStringLiteral("{{id}} = {id}}}") << f
                            << QStringLiteral("{id} = ") + f.id + u'}';
    QTest::newRow("empty") << QString() << f << QString();

    // Each run of white space becomes one space and the trailing one goes, so the document reads
    // "Ata de reunião 12/2026". The 100-letter user name is cut to 79 letters and an ellipsis, 80
    // characters in all. The invalid date prints as nothing, which leaves the two slashes side by
    // side.
    StampFields odd = f;
    odd.documento = QStringLiteral("Ata\nde reunião\t 12/2026\r");
    odd.usuario = QString(100, u'x');
    odd.data = QDateTime();
    QTest::newRow("values kept to one line, long ones cut, no date")
        << QStringLiteral("{documento}/{usuario}/{data}/") << odd
        << QStringLiteral("Ata de reunião 12/2026/") + QString(79, u'x') + QChar(0x2026)
            + QStringLiteral("//");
}

void TestStampTemplate::expand()
{
    QFETCH(QString, stampTemplate);
    QFETCH(StampFields, fields);
    QFETCH(QString, line);
    // A template that expands as expected must also pass the check, so the two functions agree on
    // what is valid.
    QCOMPARE(StampTemplateError(stampTemplate), QString());
    QCOMPARE(ExpandStamp(stampTemplate, fields), line);
}

void TestStampTemplate::refused_data()
{
    QTest::addColumn<QString>("stampTemplate");
    QTest::addColumn<QString>("errorPart");

    // Positions count from 1 and point at the opening brace: "por {usuario} em " takes 17
    // characters, so {dia} is at 18.
    QTest::newRow("unknown field") << QStringLiteral("por {usuario} em {dia}")
                                   << QStringLiteral("{dia} at character 18");
    // Field names are case-sensitive, so the capital D makes this an unknown field.
    QTest::newRow("field name in capitals") << QStringLiteral("{Documento}") << QStringLiteral("{Documento}");
    QTest::newRow("empty field") << QStringLiteral("a {} b") << QStringLiteral("{}");
    QTest::newRow("not closed") << QStringLiteral("nº {impressao")
                                << QStringLiteral("character 4 is not closed");
    // The second opening brace comes before the first is closed, so the first one is reported even
    // though a closing brace follows.
    QTest::newRow("opened twice") << QStringLiteral("{id {id}") << QStringLiteral("not closed");
    QTest::newRow("closing brace alone")
        << QStringLiteral("id} {id}") << QStringLiteral("\"}\" at character 3");
    // U+FFFD is what a decoder puts in place of bytes it cannot read. Its presence means the text
    // was damaged before it got here, so the error speaks of the encoding rather than of a field.
    QTest::newRow("read with the wrong code page")
        << QStringLiteral("C\uFFFDpia {id}") << QStringLiteral("UTF-8");
}

void TestStampTemplate::refused()
{
    QFETCH(QString, stampTemplate);
    QFETCH(QString, errorPart);
    const QString error = StampTemplateError(stampTemplate);
    // Only a part of the message is compared, and the whole text is printed if that part is
    // missing.
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    // What cannot be read is printed as written rather than lost.
    QVERIFY(!ExpandStamp(stampTemplate, sample()).isEmpty());
}

QTEST_GUILESS_MAIN(TestStampTemplate)
#include "tst_stamptemplate.moc"
