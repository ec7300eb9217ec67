#pragma once
#include <cstddef>
#include <cstdint>

// The boundary between the readers and their decoder module (libmorvane-decode.so, which
// carries ZXing and zbar). The module is loaded on the first decode, so commands that
// never read a picture start without those libraries. Only C types cross: the module
// and the client may each carry their own C++ runtime.
extern "C" {

// 8-bit grey pixels, rows of bytesPerRow bytes.
struct MorvaneGrey {
    const uint8_t* data;
    int width;
    int height;
    int bytesPerRow;
};

// Hears one code: its UTF-8 text and its result points as x,y pairs.
typedef void (*MorvaneCodeSink)(void* context, const char* text, size_t length, const float* points,
                                int pointCount);

struct MorvaneDecoders {
    // ZXing's QR reader (local-average binarizer, one symbol). With tryHarder it also tries
    // rotated and down-scaled copies. The sink hears the code found; 1 when found, else 0.
    int (*readQr)(const MorvaneGrey* grey, int tryHarder, MorvaneCodeSink sink, void* context);
    // ZXing's EAN-13/EAN-8 reader working hard: the sink hears every barcode found.
    void (*readEan)(const MorvaneGrey* grey, MorvaneCodeSink sink, void* context);
    // zbar with only EAN-13, EAN-8 (and UPC-E, to tell it apart) on. The pixels must be
    // packed (bytesPerRow == width). Returns how many symbols zbar saw; when exactly one,
    // and it is EAN-13, EAN-8, ISBN-10 or ISBN-13, the sink hears its digits.
    int (*scanEan)(const MorvaneGrey* grey, MorvaneCodeSink sink, void* context);
};
}

namespace morvane {

inline constexpr const char* kDecodeModuleName = "libmorvane-decode.so";
inline constexpr const char* kDecodersSymbol = "morvaneDecoders";

// The module's decoders, loaded once; null when the module is missing (a warning is
// logged once, and every read then finds nothing).
const MorvaneDecoders* decoderModule();

} // namespace morvane
