#pragma once

namespace peld {

// The outcome of one import of photos or documents.
struct ImportResult {
    int added = 0;
    int skipped = 0;

    friend bool operator==(const ImportResult &, const ImportResult &) = default;
};

} // namespace peld
