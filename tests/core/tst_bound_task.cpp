/*
 * Checks the task-binding helpers: a result bound to a QObject reaches its callbacks only while
 * that object lives, a coroutine guarded by its owner stops after a wait once the owner is gone, a
 * OnceAnswer settles once and its copies share that answer, and settlePromise stores a thrown
 * exception in the promise's future. Answers are given by hand through OnceAnswer. Delivery is
 * awaited with QTRY macros, which spin the event loop.
 */
#include "core/bound_task.h"
#include "core/errors.h"
#include "core/task_future.h"

#include <QCoroFuture>
#include <QTest>

#include <algorithm>
#include <memory>


using namespace peld;

class TestBoundTask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bindingReachesALiveOwnerOnly_data();
    void bindingReachesALiveOwnerOnly();
    void aGuardedCoroutineStopsWhenItsOwnerIsGone_data();
    void aGuardedCoroutineStopsWhenItsOwnerIsGone();
    void onceAnswerKeepsTheFirstAnswer();
    void settledPromiseCarriesTheException();
};

// Four rows cross a value against an error with the owner alive against the owner destroyed before
// the answer.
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
    // The owner's callbacks record either the value or the error's text; the rows check which of
    // them runs, if either.
    bindResult(
        owner.get(), toTask(pending.future()), [&got](int value) { got = value; },
        [&error](const std::exception &e) { error = errorText(e); });
    // Bound after the first one, to a live object: once it has its answer, so has the first.
    QObject witness;
    bool witnessed = false;
    bindResult(
        &witness, pending.future(), [&witnessed](int) { witnessed = true; },
        [&witnessed](const std::exception &) { witnessed = true; });
    // Binding alone delivers nothing, since no answer has been given yet.
    QVERIFY(!got && !error);
    // Destroying the owner before the answer must drop both of its callbacks.
    if (ownerGoneFirst)
        owner.reset();
    if (fails)
        pending.fail(std::make_exception_ptr(UserError(QStringLiteral("The disk is full."))));
    else
        pending.answer(7);
    QTRY_VERIFY(witnessed);
    // With the owner gone, neither callback may have run, whether the answer was a value or an
    // error.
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

namespace {

// An object with a coroutine of its own that writes to itself after each wait.
class Waiter : public QObject {
public:
    explicit Waiter(int *steps) : steps_(steps) {}

    // Each wait is followed by a LifeGuard check because the Waiter can be destroyed while the
    // coroutine is suspended; without it, sum_ and the step count would be written after the
    // object is gone.
    QCoro::Task<void> twoSteps(QFuture<int> first, QFuture<int> second)
    {
        const LifeGuard alive = guardedBy(this);
        const int a = co_await first;
        if (!alive)
            co_return;
        sum_ += a;
        ++*steps_;
        const int b = co_await second;
        if (!alive)
            co_return;
        sum_ += b;
        ++*steps_;
    }

    int sum() const { return sum_; }

private:
    // Points to a counter the test owns, so the count can still be read after the Waiter is
    // destroyed.
    int *steps_;
    int sum_ = 0;
};

} // namespace

// goneAfter is the index of the answer before which the Waiter is destroyed, where 2 means never;
// stepsTaken is how many steps should complete.
void TestBoundTask::aGuardedCoroutineStopsWhenItsOwnerIsGone_data()
{
    QTest::addColumn<int>("goneAfter");
    QTest::addColumn<int>("stepsTaken");
    QTest::newRow("gone before the first answer") << 0 << 0;
    QTest::newRow("gone between the answers") << 1 << 1;
    QTest::newRow("there to the end") << 2 << 2;
}

void TestBoundTask::aGuardedCoroutineStopsWhenItsOwnerIsGone()
{
    QFETCH(int, goneAfter);
    QFETCH(int, stepsTaken);
    int steps = 0;
    auto waiter = std::make_unique<Waiter>(&steps);
    // A second guard, held by the test, shows afterwards whether the Waiter still lives.
    const LifeGuard alive = guardedBy(waiter.get());
    QVERIFY(alive);
    const OnceAnswer<int> first;
    const OnceAnswer<int> second;
    // The future finishes whether the coroutine returns early at a check or runs to the end.
    const QFuture<void> done = toFuture(waiter->twoSteps(first.future(), second.future()));
    const OnceAnswer<int> *answers[] = {&first, &second};
    // Answers 1 and 2 are given in turn; with goneAfter 1, steps must read min(1,1)=1 after the
    // first and min(2,1)=1 after the second.
    for (int i = 0; i < 2; ++i) {
        if (goneAfter == i)
            waiter.reset();
        answers[i]->answer(i + 1);
        QTRY_COMPARE(steps, std::min(i + 1, stepsTaken));
    }
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(steps, stepsTaken);
    // The test's guard turns false once the Waiter is reset, so only the goneAfter 2 row sees it
    // true.
    QCOMPARE(bool(alive), goneAfter == 2);
    // Only a Waiter that lived to the end has added both answers, 1 + 2 = 3.
    if (waiter)
        QCOMPARE(waiter->sum(), 3);
}

void TestBoundTask::onceAnswerKeepsTheFirstAnswer()
{
    const OnceAnswer<int> answer;
    // The copy shares the original's state: its answer of 1 settles the original too, and the
    // later answer of 2 and the failure are ignored.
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
    // The thrown UserError does not escape settlePromise; it finishes the promise and is carried
    // in the future instead.
    settlePromise(promise, []() -> int { throw UserError(QStringLiteral("No room left.")); });
    QVERIFY(future.isFinished());
    try {
        // result() rethrows the stored exception, so reaching QFAIL means the exception was lost.
        future.result();
        QFAIL("the failure was lost");
    } catch (const UserError &e) {
        QCOMPARE(errorText(e), QStringLiteral("No room left."));
    }
}

// Runs the tests under a QCoreApplication, which gives the QTRY waits an event loop.
QTEST_GUILESS_MAIN(TestBoundTask)
#include "tst_bound_task.moc"
