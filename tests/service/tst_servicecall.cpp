#include "CancelToken.h"
#include "ServiceCall.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <optional>

// A call on a worker: how it ends, what its follow-on gets, and that its busy state is undone
// on every path.
class TestServiceCall : public QObject {
    Q_OBJECT
private slots:
    void endings_data();
    void endings();
    void secondCallRefused();
    void contextGoneWhileWaiting();
    void ownerDestroyedWhileWaiting();
};

Q_DECLARE_METATYPE(TServiceCall::Outcome)

namespace {

// Work that waits until its call's token says stop, as a request on a silent peer does.
void untilCancelled()
{
    while (!TCancelToken::current()->cancelled())
        QThread::msleep(2);
}

} // namespace

void TestServiceCall::endings_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<TServiceCall::Outcome>("outcome");
    QTest::addColumn<QString>("error");
    QTest::newRow("completes") << "complete" << TServiceCall::Outcome::Completed << QString();
    QTest::newRow("cancelled") << "cancel" << TServiceCall::Outcome::Cancelled << QString();
    QTest::newRow("abandoned") << "abandon" << TServiceCall::Outcome::Abandoned << QString();
    QTest::newRow("throws") << "throw" << TServiceCall::Outcome::Failed << "o serviço falhou";
}

void TestServiceCall::endings()
{
    QFETCH(QString, how);
    QFETCH(TServiceCall::Outcome, outcome);
    QFETCH(QString, error);
    TServiceCall call;
    QSignalSpy busy(&call, &TServiceCall::busyChanged);
    std::optional<TServiceCall::Result> ended;
    std::optional<int> value;
    QThread* worker = nullptr;
    QVERIFY(call.start<int>(TServiceCall::Kind::Cancelable, QStringLiteral("a wait"),
        std::function<int()>([&how, &worker] {
            worker = QThread::currentThread();
            if (how == u"throw")
                throw VexloError(QStringLiteral("o serviço falhou"));
            if (how != u"complete")
                untilCancelled();
            return 42;
        }),
        this, [&](const TServiceCall::Result& result, std::optional<int>& answer) {
            // The follow-on runs on the owner's thread, once the call is no longer running.
            QCOMPARE(QThread::currentThread(), thread());
            QVERIFY(!call.running());
            ended = result;
            value = answer;
        }));
    QVERIFY(call.running());
    QVERIFY(TServiceCall::anyRunning());
    QCOMPARE(call.what(), QStringLiteral("a wait"));
    if (how == u"cancel")
        QVERIFY(call.cancel());
    if (how == u"abandon")
        call.abandon();
    QTRY_VERIFY(ended.has_value());
    QCOMPARE(ended->outcome, outcome);
    QCOMPARE(ended->error, error);
    QCOMPARE(value.has_value(), outcome == TServiceCall::Outcome::Completed);
    if (value)
        QCOMPARE(*value, 42);
    QVERIFY(worker && worker != thread());
    QVERIFY(!call.running());
    QVERIFY(!TServiceCall::anyRunning());
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    // Abandoned, it starts nothing more: the program is closing.
    QCOMPARE(call.start(TServiceCall::Kind::Cancelable, {}, [] {}, nullptr, {}), how != u"abandon");
    QTRY_VERIFY(!call.running());
}

// One call at a time: a second start while one runs is refused and leaves the first alone; a
// background call is not cancelled by the user.
void TestServiceCall::secondCallRefused()
{
    TServiceCall call;
    int done = 0;
    bool secondRan = false;
    QVERIFY(call.start(TServiceCall::Kind::Background, {}, untilCancelled, this,
        [&](const TServiceCall::Result&) { ++done; }));
    QVERIFY(!call.start(
        TServiceCall::Kind::Cancelable, {}, [&] { secondRan = true; }, this,
        [&](const TServiceCall::Result&) { ++done; }));
    QVERIFY(!call.cancel());
    QVERIFY(call.running());
    call.abandon();
    QTRY_COMPARE(done, 1);
    QVERIFY(!secondRan);
}

// The follow-on of a call whose context went away meanwhile is dropped; the call still ends.
void TestServiceCall::contextGoneWhileWaiting()
{
    TServiceCall call;
    bool followed = false;
    auto* context = new QObject;
    std::atomic<bool> go { false };
    QVERIFY(call.start(
        TServiceCall::Kind::Cancelable, {},
        [&go] {
            while (!go)
                QThread::msleep(2);
        },
        context, [&](const TServiceCall::Result&) { followed = true; }));
    delete context;
    go = true;
    QTRY_VERIFY(!call.running());
    QVERIFY(!followed);
    QVERIFY(!TServiceCall::anyRunning());
}

// The call's owner destroyed while its worker waits: the worker is stopped through its token,
// nothing follows, and nothing is left running.
void TestServiceCall::ownerDestroyedWhileWaiting()
{
    bool followed = false;
    std::atomic<bool> stopped { false };
    {
        TServiceCall call;
        QVERIFY(call.start(
            TServiceCall::Kind::Background, {},
            [&stopped] {
                untilCancelled();
                stopped = true;
            },
            nullptr, [&](const TServiceCall::Result&) { followed = true; }));
    }
    QVERIFY(stopped);
    QVERIFY(!TServiceCall::anyRunning());
    QCoreApplication::processEvents();
    QVERIFY(!followed);
}

QTEST_GUILESS_MAIN(TestServiceCall)
#include "tst_servicecall.moc"
