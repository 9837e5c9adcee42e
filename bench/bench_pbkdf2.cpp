// The unlock's key derivation against Python's hashlib.pbkdf2_hmac, measured in the same run.
//
// BM_UnlockDerivation: one PBKDF2-HMAC-SHA256 of 150,000 iterations with a 16-byte salt, as
// every unlock runs it; the baseline is hashlib.pbkdf2_hmac with the same inputs, timed inside
// one python3 process (start-up excluded). The counter "ratio" is our time / hashlib's time
// (goal: at most 1.5). Without python3 the benchmark reports an error and no ratio.

#include "frame/lock/pbkdf2.h"
#include "qt_benchmark.h"

#include <QProcess>

#include <chrono>
#include <optional>
#include <utility>

using namespace peld;

namespace {

const QByteArray kPassword("correct horse battery staple");

QByteArray salt16()
{
    QByteArray salt;
    for (char i = 0; i < 16; ++i)
        salt.append(char(0x40 + i));
    return salt;
}

// Seconds per derivation in hashlib, and its key in hex, or nothing when python3 cannot run.
std::optional<std::pair<double, QByteArray>> hashlibSecondsPerDerivation(int rounds)
{
    const QString script = QStringLiteral(
        "import hashlib, sys, time\n"
        "p = bytes.fromhex(sys.argv[1]); s = bytes.fromhex(sys.argv[2]); n = int(sys.argv[3]); r = int(sys.argv[4])\n"
        "k = hashlib.pbkdf2_hmac('sha256', p, s, n)\n"
        "t = time.perf_counter()\n"
        "for _ in range(r): hashlib.pbkdf2_hmac('sha256', p, s, n)\n"
        "print((time.perf_counter() - t) / r, k.hex())\n");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, QString::fromLatin1(kPassword.toHex()),
                  QString::fromLatin1(salt16().toHex()), QString::number(Pbkdf2::defaultIterations),
                  QString::number(rounds)});
    if (!python.waitForFinished(600'000) || python.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> parts = python.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    return std::make_pair(parts[0].toDouble(), parts[1]);
}

void BM_UnlockDerivation(benchmark::State &state)
{
    const QByteArray salt = salt16();
    QByteArray key;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        key = Pbkdf2::deriveNow(kPassword, salt, Pbkdf2::defaultIterations);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(key);
    }
    const double ours = seconds / double(state.iterations());
    const auto baseline = hashlibSecondsPerDerivation(int(state.iterations()));
    if (!baseline) {
        state.SkipWithError("python3 with hashlib is not available for the baseline");
        return;
    }
    if (baseline->second != key.toHex()) {
        state.SkipWithError("our key differs from hashlib's");
        return;
    }
    state.counters["ours_ms"] = ours * 1000;
    state.counters["hashlib_ms"] = baseline->first * 1000;
    state.counters["ratio"] = ours / baseline->first;
}
BENCHMARK(BM_UnlockDerivation)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return peld::bench::runBenchmarks(argc, argv); }
