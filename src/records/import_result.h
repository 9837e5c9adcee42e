#pragma once

#include <QString>

namespace peld {

// What became of one file given to a store.
struct ImportOutcome {
    enum class Kind { added, skipped, notPicture, link, failed };
    Kind kind = Kind::skipped;
    QString reason; // the system's reason when failed
};

// The outcome of one import of photos or documents.
struct ImportResult {
    int added = 0;
    // Files not stored, for any reason; the counts below are the part of them with a
    // reason of their own, the rest had an extension the store does not take or were gone.
    int skipped = 0;
    int notPictures = 0; // photos whose content is not a picture of their kind
    int links = 0;       // links to other files, refused rather than followed
    int failed = 0;      // copying or recording failed
    QString failure;     // the system's reason for the first failure

    void count(const ImportOutcome &outcome)
    {
        using Kind = ImportOutcome::Kind;
        if (outcome.kind == Kind::added) {
            ++added;
            return;
        }
        ++skipped;
        if (outcome.kind == Kind::notPicture)
            ++notPictures;
        else if (outcome.kind == Kind::link)
            ++links;
        else if (outcome.kind == Kind::failed && failed++ == 0)
            failure = outcome.reason;
    }

    friend bool operator==(const ImportResult &, const ImportResult &) = default;
};

} // namespace peld
