#pragma once
// The error types of the run. A printed error line is the class name, ": " and the
// message, so every type carries the class name the caller's application knows.

#include <stdexcept>
#include <string>

namespace pt {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    virtual const char* className() const noexcept { return "Exception"; }
    std::string line() const { return std::string(className()) + ": " + what(); }
};

#define PT_DECLARE_ERROR(Name, Base)                                      \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        const char* className() const noexcept override { return #Name; } \
    }

PT_DECLARE_ERROR(EStreamError, Exception);
PT_DECLARE_ERROR(EFOpenError, EStreamError);
PT_DECLARE_ERROR(EFCreateError, EStreamError);
PT_DECLARE_ERROR(EWriteError, EStreamError);
PT_DECLARE_ERROR(EInOutError, Exception);
PT_DECLARE_ERROR(EArgumentException, Exception);
PT_DECLARE_ERROR(EArgumentOutOfRangeException, EArgumentException);
PT_DECLARE_ERROR(EDatabaseError, Exception);
PT_DECLARE_ERROR(EFDException, EDatabaseError);
PT_DECLARE_ERROR(ESQLiteNativeException, EFDException);
PT_DECLARE_ERROR(EConvertError, Exception);

#undef PT_DECLARE_ERROR

// "Cannot open file \"<path>\". <system text>" and its create twin, as the stream
// classes word them.
std::string cannotOpenFileMessage(const std::string& path, const std::string& systemText);
std::string cannotCreateFileMessage(const std::string& path, const std::string& systemText);

}  // namespace pt
