/*
 * Silences TIFF warnings and sends error messages to standard error; the once flag makes a thread
 * that arrives during the set-up wait until both handlers are in place.
 */
#include "imaging/tifflibrary.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <tiffio.h>

namespace {

void errorToStandardError(const char* module, const char* format, va_list args)
{
    // vsnprintf cuts a message after 511 characters.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (module)
        std::fprintf(stderr, "TIFF error: %s: %s\n", module, text);
    else
        std::fprintf(stderr, "TIFF error: %s\n", text);
}

}  // namespace

void setUpTiffLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(errorToStandardError);
    });
}
