#pragma once
// Error classes of the application side. Messages are Polish, UTF-8.
#include <stdexcept>
#include <string>

namespace zelny {

// Base of every error that ends a command with a message for the user.
class EZelnyError : public std::runtime_error {
public:
    explicit EZelnyError(const std::string& message) : std::runtime_error(message) {}
};

// A value rejected by a field's rules (table layer, text conversions).
class EDataError : public EZelnyError {
public:
    using EZelnyError::EZelnyError;
};

// A document or exchange file that cannot be read as it should.
class EZelnyFileError : public EZelnyError {
public:
    using EZelnyError::EZelnyError;
};

// Ends a command without a message: the user cancelled, or the failure was
// already shown.
class ESilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

} // namespace zelny
