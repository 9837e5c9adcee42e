#pragma once

#include "core/errors.h"

namespace peld {

// A file that could not be opened, read or written, with the system's reason.
class FileAccessError : public UserError {
public:
    using UserError::UserError;
};

} // namespace peld
