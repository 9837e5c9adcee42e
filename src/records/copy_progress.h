#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

namespace peld {

// How far the copying of one import has come, and whether the owner asked to stop it.
// The import counts on its copying thread; whoever shows it reads it from another.
class CopyProgress {
public:
    qint64 total() const { return total_.load(); }
    qint64 done() const { return done_.load(); }
    void addTotal(qint64 bytes) { total_ += bytes; }
    void addDone(qint64 bytes)
    {
        done_ += bytes;
        if (onPiece)
            onPiece(done_.load());
    }

    // Stops the copy under way at its next piece, and every file after it.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_.load(); }

    // Called on the copying thread after each piece; set before the import starts.
    std::function<void(qint64 done)> onPiece;

private:
    std::atomic<qint64> total_{0};
    std::atomic<qint64> done_{0};
    std::atomic<bool> cancelled_{false};
};

} // namespace peld
