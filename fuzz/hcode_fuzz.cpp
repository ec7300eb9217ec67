// libFuzzer target for the H-code library: random grey pictures through the C interface,
// random module matrices through the symbol reader, damaged printed codes, and random
// bit streams and codewords through the text reader and Reed-Solomon.
#include "ScanComponent/hcode/Hcode.h"
#include "ScanComponent/hcode/HcodeLayout.h"
#include "ScanComponent/hcode/HcodeText.h"
#include "ScanComponent/hcode/HcodeWriter.h"
#include "ScanComponent/hcode/ReedSolomon.h"
#include "ScanComponent/hcode/SymbolReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace morvane::hcode;

namespace {

// Reads the fuzz bytes front to back as a cursor. Once they run out, every read gives zero, so
// each path still runs on short inputs, at its smallest sizes.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Past the end it returns 0 without moving, so rest() stays at the end and restSize() stays 0.
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Combines two bytes into a value below 65536 and reduces it, so the result lies in
    // 0..modulo-1. With no bytes left it is 0.
    int number(int modulo) { return static_cast<int>((byte() | (byte() << 8)) % modulo); }
    const uint8_t* rest() const { return data_ + pos_; }
    size_t restSize() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Drives the C interface from start to end: it makes an 800×600 handle, sets the origin, decodes,
// and checks the reported length against the text written. It returns the decode status, or -1
// when the handle cannot be made.
int decodeGrey(const std::vector<uint8_t>& grey, int width, int height, int origin, int capacity) {
    HcodeHandle* raw = nullptr;
    if (Hcode_Create(&raw, 800, 600) != 0) {
        Hcode_Destroy(raw);
        return -1;
    }
    // Hcode_Destroy is the deleter, so the handle is released on every return after this point.
    std::unique_ptr<HcodeHandle, int (*)(HcodeHandle*)> handle(raw, Hcode_Destroy);
    Hcode_Set_Origin(raw, origin);
    std::vector<char> out(static_cast<size_t>(capacity));
    // The length goes in as the buffer's capacity and comes back as the text's length. A success
    // must report 0 ≤ length < capacity, with the written string no longer than that.
    int length = capacity;
    const int status = Hcode_Decode_gray(raw, grey.data(), width, height, out.data(), &length);
    if (status == 0 && (length < 0 || length >= capacity || std::strlen(out.data()) > static_cast<size_t>(length)))
        std::abort(); // the length must describe what was written
    return status;
}

void fuzzPicture(Input& in) {
    // Sizes run from 16 to 320 wide and 16 to 240 high. The origin is 0 or 1, and the capacity
    // runs from 1 to 1024.
    const int width = 16 + in.number(305), height = 16 + in.number(225);
    const int origin = in.byte() & 1, capacity = 1 + in.number(1024);
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height, 0);
    // The remaining bytes are tiled over the picture in a cycle. With none left, the picture stays
    // all black.
    if (in.restSize() > 0)
        for (size_t i = 0; i < grey.size(); ++i)
            grey[i] = in.rest()[i % in.restSize()];
    decodeGrey(grey, width, height, origin, capacity);
}

void fuzzMatrix(Input& in) {
    // Each side runs from 1 to 80 modules. The glyph bit decides whether the top-left corner
    // pattern is stamped in.
    const int width = 1 + in.number(80), height = 1 + in.number(80);
    const bool glyph = in.byte() & 1;
    ModuleMatrix m(width, height);
    const size_t bits = in.restSize() * 8;
    // The remaining input is used as a cycle of bits: module i takes bit i%8 of byte (i%bits)/8.
    // With no bytes left, every module stays as ModuleMatrix made it.
    for (size_t i = 0; i < m.modules.size() && bits > 0; ++i)
        m.modules[i] = (in.rest()[(i % bits) / 8] >> (i % 8)) & 1;
    // Only a matrix of at least 6×6 can hold the 6×6 corner pattern. A '#' in the pattern becomes
    // a set module.
    if (glyph && width >= 6 && height >= 6) {
        const auto& g = cornerGlyph(Corner::TopLeft);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                m.set(r, c, g[r][c] == '#');
    }
    HcodeLog log;
    SymbolReader::read(m, log, 1023);
}

// A printed code: the text must come back from its matrix, and a damaged picture of it
// must never break the decoder.
void fuzzPrinted(Input& in) {
    // The text is 0 to 79 bytes long, the module size is 4 to 9 pixels, and the shift is 0 to 39
    // pixels.
    const int length = in.byte() % 80;
    const int moduleSize = 4 + in.byte() % 6;
    const int shift = in.byte() % 40;
    std::string text;
    // The text stops early when the input runs out, so it can be shorter than the length drawn.
    for (int i = 0; i < length && in.restSize() > 0; ++i)
        text += static_cast<char>(in.byte());
    // Text the writer cannot encode ends this path quietly.
    auto matrix = HcodeWriter::encode(text);
    if (!matrix)
        return;
    HcodeLog log;
    auto back = SymbolReader::read(*matrix, log, 1023);
    // The round trip through the matrix must give back exactly the text that went in.
    if (!back || *back != text)
        std::abort();
    auto picture = HcodeWriter::render(*matrix, moduleSize, 4);
    // The picture moves by the shift to the right and down on a white ground. It is clipped to
    // 800×600, the size decodeGrey's handle is made with.
    const int width = std::min(picture.width + shift, 800), height = std::min(picture.height + shift, 600);
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y + shift < height && y < picture.height; ++y)
        for (int x = 0; x + shift < width && x < picture.width; ++x)
            grey[static_cast<size_t>(y + shift) * width + x + shift] =
                picture.pixels[static_cast<size_t>(y) * picture.width + x];
    // Each group of three bytes damages one pixel. Two bytes pick the place, scaled by 7919 and
    // reduced modulo the pixel count, and the third byte is the new grey value. Fewer than three
    // bytes ends the loop.
    while (in.restSize() >= 3) {
        const size_t at = static_cast<size_t>(in.number(1 << 16)) * 7919 % grey.size();
        grey[at] = in.byte();
    }
    // Only the length check and the absence of a crash apply here, not whether the text comes
    // back.
    decodeGrey(grey, width, height, 1, 1024);
}

void fuzzCoding(Input& in) {
    // Symbols are 6 to 8 bits wide, so nn is 63, 127 or 255. For 6 bits, codewords is 5 + byte%59,
    // which is 5..63. Parity is then 1..codewords-1.
    const int symbolBits = 6 + in.byte() % 3;
    const int nn = (1 << symbolBits) - 1;
    const int codewords = 5 + in.byte() % (nn - 4);
    const int parity = 1 + in.byte() % (codewords - 1);
    const auto p = rsParametersFor(symbolBits);
    ReedSolomon rs(symbolBits, p.fieldPoly, p.firstRoot, p.primitive, parity, nn - codewords);
    std::vector<uint8_t> word(static_cast<size_t>(codewords));
    // nn is all ones in symbolBits bits, so the mask keeps each symbol inside the field.
    for (auto& w : word)
        w = in.byte() & nn;
    auto before = word;
    // A word that decode refuses with a negative result must come back unchanged.
    if (rs.decode(word) < 0 && word != before)
        std::abort(); // a refused word is left as it was
    Bits bits;
    // The rest of the input becomes the bit stream, most significant bit of each byte first.
    while (in.restSize() > 0) {
        const uint8_t b = in.byte();
        for (int i = 7; i >= 0; --i)
            bits.push_back((b >> i) & 1);
    }
    decodeText(bits, 1023);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    // The first byte picks one of the four paths. Every later byte feeds that path.
    switch (in.byte() % 4) {
    case 0:
        fuzzPicture(in);
        break;
    case 1:
        fuzzMatrix(in);
        break;
    case 2:
        fuzzPrinted(in);
        break;
    default:
        fuzzCoding(in);
        break;
    }
    return 0;
}
