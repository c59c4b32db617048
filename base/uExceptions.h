#pragma once
// The program's own failures: a warning (EQuorix) or an error (EQuorixError).
#include <stdexcept>
#include <string>

// Base of the program's own exceptions; the message is a text of the string table.
class EQuorixBase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A warning that ends an operation ("File(s) not found.").
class EQuorix : public EQuorixBase {
public:
    using EQuorixBase::EQuorixBase;
};

// An error that ends an operation ("Text item not in range of file data.").
class EQuorixError : public EQuorixBase {
public:
    using EQuorixBase::EQuorixBase;
};

// The user cancelled an operation: neither a warning nor an error, so front ends can tell it
// apart, yet a catch of the common base still sees it. The message names the operation.
class EQuorixCancelled : public EQuorixBase {
public:
    using EQuorixBase::EQuorixBase;
};
