// How the client reads an integer from text: a cell, a user id, an answer's "ID" header.
#include "IntegerText.h"

#include <QTest>

// Qt Test calls the slot ending in _data first, then runs parseInteger once for each row it added.
class TestIntegerText : public QObject {
    Q_OBJECT

private slots:
    void parseInteger_data();
    void parseInteger();
};

void TestIntegerText::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << "57" << true << 57;
    QTest::newRow("plus sign") << "+57" << true << 57;
    QTest::newRow("minus sign") << "-57" << true << -57;
    // Leading zeros do not count towards the range, so the length of the text alone is no reason
    // to refuse it.
    QTest::newRow("leading zeros") << "000000000000000000000000000012" << true << 12;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // The literal 2147483648 does not fit in an int before the minus is applied, hence the long
    // long and the cast.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("below 32 bits") << "-2147483649" << false << 0;
    QTest::newRow("far beyond") << "99999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("plus alone") << "+" << false << 0;
    QTest::newRow("minus alone") << "-" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
    QTest::newRow("two signs, minus first") << "-+5" << false << 0;
    QTest::newRow("double plus") << "++5" << false << 0;
    QTest::newRow("leading blank") << " 5" << false << 0;
    QTest::newRow("trailing blank") << "5 " << false << 0;
    QTest::newRow("trailing text") << "12a" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("decimal point") << "2.0" << false << 0;
    // The NUL is joined in as a QChar because a plain C string would end at it and leave just "1",
    // which is valid.
    QTest::newRow("NUL inside") << QString(QStringLiteral("1") + QChar(0) + QStringLiteral("2")) << false
                                << 0;
    // Only the ASCII digits 0 to 9 count, even though Unicode classes this character and the next
    // as decimal digits.
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("1\u0662") << false << 0;
    QTest::newRow("full-width digit") << QString::fromUtf8("\uFF15") << false << 0;
    QTest::newRow("Latin-1 letter") << QString::fromUtf8("5\u00B2") << false << 0;
}

void TestIntegerText::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    // The leading colons are needed: inside the class the plain name means the test slot, which
    // takes no argument.
    const std::optional<int> value = ::parseInteger(text);
    QCOMPARE(value.has_value(), read);
    // In refused rows the 0 is a filler and is not compared. A failed comparison above leaves the
    // slot, so an empty optional is not dereferenced here.
    if (read)
        QTEST(*value, "value");
}

QTEST_GUILESS_MAIN(TestIntegerText)
#include "tst_integertext.moc"
