#include "core/bound_task.h"
#include "core/errors.h"
#include "core/task_future.h"

#include <QTest>

#include <memory>

using namespace peld;

class TestBoundTask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bindingReachesALiveOwnerOnly_data();
    void bindingReachesALiveOwnerOnly();
    void onceAnswerKeepsTheFirstAnswer();
    void settledPromiseCarriesTheException();
};

void TestBoundTask::bindingReachesALiveOwnerOnly_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("ownerGoneFirst");
    QTest::newRow("value, owner alive") << false << false;
    QTest::newRow("value, owner gone") << false << true;
    QTest::newRow("error, owner alive") << true << false;
    QTest::newRow("error, owner gone") << true << true;
}

void TestBoundTask::bindingReachesALiveOwnerOnly()
{
    QFETCH(bool, fails);
    QFETCH(bool, ownerGoneFirst);
    const OnceAnswer<int> pending;
    auto owner = std::make_unique<QObject>();
    std::optional<int> got;
    std::optional<QString> error;
    bindResult(
        owner.get(), toTask(pending.future()), [&got](int value) { got = value; },
        [&error](const std::exception &e) { error = errorText(e); });
    // Bound after the first one, to a live object: once it has its answer, so has the first.
    QObject witness;
    bool witnessed = false;
    bindResult(
        &witness, pending.future(), [&witnessed](int) { witnessed = true; },
        [&witnessed](const std::exception &) { witnessed = true; });
    QVERIFY(!got && !error);
    if (ownerGoneFirst)
        owner.reset();
    if (fails)
        pending.fail(std::make_exception_ptr(UserError(QStringLiteral("The disk is full."))));
    else
        pending.answer(7);
    QTRY_VERIFY(witnessed);
    if (ownerGoneFirst) {
        QVERIFY(!got && !error);
    } else if (fails) {
        QTRY_COMPARE(error, std::optional<QString>(QStringLiteral("The disk is full.")));
        QVERIFY(!got);
    } else {
        QTRY_COMPARE(got, std::optional<int>(7));
        QVERIFY(!error);
    }
}

void TestBoundTask::onceAnswerKeepsTheFirstAnswer()
{
    const OnceAnswer<int> answer;
    const OnceAnswer<int> copy = answer;
    copy.answer(1);
    answer.answer(2);
    answer.fail(std::make_exception_ptr(UserError(QStringLiteral("late"))));
    QVERIFY(answer.answered());
    QVERIFY(answer.future().isFinished());
    QCOMPARE(answer.future().results(), QList<int>{1});
}

void TestBoundTask::settledPromiseCarriesTheException()
{
    QPromise<int> promise;
    QFuture<int> future = promise.future();
    promise.start();
    settlePromise(promise, []() -> int { throw UserError(QStringLiteral("No room left.")); });
    QVERIFY(future.isFinished());
    try {
        future.result();
        QFAIL("the failure was lost");
    } catch (const UserError &e) {
        QCOMPARE(errorText(e), QStringLiteral("No room left."));
    }
}

QTEST_GUILESS_MAIN(TestBoundTask)
#include "tst_bound_task.moc"
