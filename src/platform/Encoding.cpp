/*
 * Converts bytes in a named charset to UTF-8 through ICU. It opens a converter, makes it stop at
 * the first invalid sequence, decodes into a UTF-16 buffer and encodes that as UTF-8. Any failure,
 * an unknown charset name included, gives nothing.
 */
#include "platform/Encoding.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

namespace morvane::text {

std::optional<std::string> fromCharset(const std::string& bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(charset, &status), &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    // Stop at the first byte sequence that is not valid instead of substituting it.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Sized at two units per byte plus two: 10 bytes get 22 units. A result that does not fit
    // fails the status and gives nothing.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), bytes.data(),
                              int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string utf8;
    icu::UnicodeString(reinterpret_cast<const UChar*>(out.data()), n).toUTF8String(utf8);
    return utf8;
}

} // namespace morvane::text
