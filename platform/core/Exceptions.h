#pragma once
// The exception classes of the class library. Every error the system raises is one of these.
#include <exception>
#include <string>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

// The base of every error the library raises: a message saying what went wrong.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string FMessage;
};

#define ORBEL_EXCEPTION_CLASS(Name, Base)                                   \
    class Name : public Base {                                              \
    public:                                                                 \
        using Base::Base;                                                   \
        const char* ClassName() const noexcept override { return #Name; }   \
    }

ORBEL_EXCEPTION_CLASS(EConvertError, Exception);     // a text that is not a value of its type
ORBEL_EXCEPTION_CLASS(ERangeError, Exception);       // an index outside its bounds
ORBEL_EXCEPTION_CLASS(EOutOfMemory, Exception);      // a request for more memory than can be had
ORBEL_EXCEPTION_CLASS(EInvalidOperation, Exception); // a control asked for something it cannot do
ORBEL_EXCEPTION_CLASS(EComponentError, Exception);   // naming, ownership and class registration
ORBEL_EXCEPTION_CLASS(EReadError, Exception);        // a malformed form description
ORBEL_EXCEPTION_CLASS(EResNotFound, Exception);      // a named resource that the program lacks
ORBEL_EXCEPTION_CLASS(EInvalidCast, Exception);      // an object of another class than expected

#undef ORBEL_EXCEPTION_CLASS

// The library's fixed messages.
inline constexpr const char* SRangeError = "Range check error";
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* SOutOfMemory = "Out of memory";
inline constexpr const char* SAssignError = "Cannot assign a %s to a %s";
inline constexpr const char* SParentRequired = "Control '%s' has no parent window";
inline constexpr const char* SResNotFound = "Resource %s not found";

// Fills the %s places of a fixed message in order.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

// Writes one line to the standard error. stdio rather than iostreams: a program that never
// reports anything then never sets up the streams.
void WriteErrorLine(std::string_view line);

}  // namespace orbel
ORBEL_API_END
